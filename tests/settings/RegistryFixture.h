/*
 * Saves STROVANE_REGISTRY_DIR, XDG_CONFIG_HOME and HOME, then points the first two into the
 * fixture's temporary folder, which derived tests can read through the path helpers. TearDown puts
 * each variable back as it was, unsetting any that was absent, so HOME is restored even though
 * only a test changes it. readFile and writeFile move raw bytes without any text conversion.
 */
#pragma once
// Points the registry's machine folder and the user's config folder at a fresh
// temporary folder, so no test ever touches /var/lib/strovane or ~/.config.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace strovane::test {

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        remember("STROVANE_REGISTRY_DIR", m_savedRegistryDir);
        remember("XDG_CONFIG_HOME", m_savedConfigHome);
        remember("HOME", m_savedHome);
        ::setenv("STROVANE_REGISTRY_DIR", machineDir().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    }
    void TearDown() override {
        restore("STROVANE_REGISTRY_DIR", m_savedRegistryDir);
        restore("XDG_CONFIG_HOME", m_savedConfigHome);
        restore("HOME", m_savedHome);
    }

    std::filesystem::path machineDir() const { return m_temp / "machine"; }
    std::filesystem::path configHome() const { return m_temp / "config"; }
    std::filesystem::path machineFile() const { return machineDir() / "system.reg"; }
    std::filesystem::path overlayFile() const {
        return configHome() / "strovane/registry/system-overlay.reg";
    }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A missing or unreadable file gives an empty string, because the failed stream yields no
        // characters.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        // Parent folders are made first, and any existing content is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    TempDir m_temp;

private:
    // An unset variable leaves the slot empty, which restore turns into unsetenv rather than an
    // empty value.
    static void remember(const char* name, std::optional<std::string>& slot) {
        if (const char* value = std::getenv(name))
            slot = value;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::optional<std::string> m_savedRegistryDir;
    std::optional<std::string> m_savedConfigHome;
    std::optional<std::string> m_savedHome;
};

} // namespace strovane::test
