// What a user who may not write the machine's store gets. Root ignores file
// modes, so when the tests run as root the probe runs as "nobody".

#include "settings/CRegister.h"

#include "ProbeProcess.h"
#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace strovane {
namespace {

using namespace registry;
namespace fs = std::filesystem;

const std::string Section = "\\Software\\Halvorix\\strovane";
constexpr uid_t Nobody = 65534;

class RegistryAccessTest : public test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running as root needs setpriv to test as another user";
        // The other user must reach the folder and run the probe from it.
        fs::permissions(m_temp.path(), fs::perms(0755));
        m_probe = m_temp / "registry_probe";
        fs::copy_file(REGISTRY_PROBE, m_probe);
        fs::permissions(m_probe, fs::perms(0755));

        CRegister reg;
        ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Jpeg"));
        ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "time folder", "20"));
        fs::permissions(machineFile(), fs::perms(0444));
        fs::permissions(machineDir(), fs::perms(0555));
        m_machineBytes = readFile(machineFile());
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(machineDir(), fs::perms(0755), ec);
        RegistryFixture::TearDown();
    }

    // A config folder the probe's user owns, or one it may only read.
    void useConfigHome(const fs::path& dir, bool writable) {
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms(writable ? 0700 : 0555));
        if (writable && ::geteuid() == 0) {
            ASSERT_EQ(::chown(dir.c_str(), Nobody, Nobody), 0);
        }
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }

    test::ProbeResult probe(const std::string& command, const std::string& name, const std::string& value) {
        return runProbe({command, Section, name, value});
    }
    test::ProbeResult probeSettings(const std::string& format, const std::string& folder) {
        return runProbe({"settings", format, "1 minute", folder});
    }
    test::ProbeResult runProbe(const std::vector<std::string>& args) {
        std::vector<std::string> argv;
        if (::geteuid() == 0)
            argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        argv.push_back(m_probe.string());
        argv.insert(argv.end(), args.begin(), args.end());
        return test::runProcess(argv);
    }

    fs::path m_probe;
    std::string m_machineBytes;
};

// The mended loss: the user's choices land in the overlay and come back.
TEST_F(RegistryAccessTest, UserWhoMayNotWriteKeepsSettingsInOverlay) {
    useConfigHome(m_temp / "home-config", true);
    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Jpeg");
    EXPECT_EQ(probe("open", "all", "").output, "0");
    EXPECT_EQ(probe("save", "format folder", "Png").exitCode, 0);
    EXPECT_EQ(probe("save", "outpath folder", "/home/nobody/Bilder").exitCode, 0);

    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Png");
    EXPECT_EQ(probe("get", "outpath folder", "/").output, "/home/nobody/Bilder");
    EXPECT_EQ(probe("get", "time Folder", "1 minute").output, "20"); // still the machine's
    EXPECT_EQ(readFile(machineFile()), m_machineBytes);
    EXPECT_TRUE(fs::exists(m_temp / "home-config/strovane/registry/system-overlay.reg"));
}

// Without any place to write: the all-access open is refused for lack of
// rights, told apart from a missing key, and reading falls back to read-only.
TEST_F(RegistryAccessTest, ReadOnlyUserReadsThroughSecondOpen) {
    useConfigHome(m_temp / "locked-config", false);
    EXPECT_EQ(probe("open", "all", "").output, std::to_string(ERROR_ACCESS_DENIED));
    EXPECT_EQ(probe("open", "read", "").output, "0");
    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Jpeg");
    EXPECT_EQ(probe("get", "missing", "dflt").output, "dflt");
    EXPECT_EQ(probe("save", "format folder", "Png").exitCode, 1);
    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Jpeg");
    EXPECT_EQ(readFile(machineFile()), m_machineBytes);
}

// The program's own save, where neither the machine's folder nor the user's
// may be written: the failure names the file the user's settings go to.
TEST_F(RegistryAccessTest, ReadOnlyUserIsToldWhySettingsAreNotSaved) {
    const fs::path config = m_temp / "locked-config";
    useConfigHome(config, false);
    EXPECT_EQ(probeSettings("Png", "/home/nobody").output,
              (config / "strovane/registry/system-overlay.reg").string() + "\nPermission denied");
    EXPECT_EQ(readFile(machineFile()), m_machineBytes);

    useConfigHome(m_temp / "home-config", true);
    EXPECT_EQ(probeSettings("Png", "/home/nobody").output, "saved");
}

// A named pipe as the overlay must not stall the program: it is moved aside
// and the machine's settings show through until the next save.
TEST_F(RegistryAccessTest, APipeAsTheOverlayIsMovedAside) {
    const fs::path config = m_temp / "home-config";
    useConfigHome(config, true);
    const fs::path overlay = config / "strovane/registry/system-overlay.reg";
    fs::create_directories(overlay.parent_path());
    ASSERT_EQ(::mkfifo(overlay.c_str(), 0644), 0);
    if (::geteuid() == 0) {
        for (const fs::path& p : {overlay.parent_path().parent_path(), overlay.parent_path(), overlay})
            ASSERT_EQ(::chown(p.c_str(), Nobody, Nobody), 0);
    }
    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Jpeg");
    EXPECT_TRUE(fs::is_fifo(overlay.string() + ".corrupt"));
    EXPECT_EQ(probe("save", "format folder", "Png").exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(overlay)));
    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Png");
    EXPECT_EQ(readFile(machineFile()), m_machineBytes);
}

TEST_F(RegistryAccessTest, UnreadableStoreGivesDefaults) {
    useConfigHome(m_temp / "locked-config", false);
    if (::geteuid() != 0)
        GTEST_SKIP() << "only another user can be kept from reading our own file";
    fs::permissions(machineFile(), fs::perms(0400));
    EXPECT_EQ(probe("open", "read", "").output, std::to_string(ERROR_ACCESS_DENIED));
    EXPECT_EQ(probe("get", "format Folder", "Bmp").output, "Bmp");
    EXPECT_EQ(readFile(machineFile()), m_machineBytes);
}

} // namespace
} // namespace strovane
