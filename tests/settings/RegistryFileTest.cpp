// What stands in the store's place on disk: something that is not a file, a
// file with odd permission bits, a tree deeper or larger than any settings.

#include "settings/CRegister.h"
#include "settings/RegistryText.h"

#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace strovane {
namespace {

using namespace registry;
namespace fs = std::filesystem;

const std::string Section = "\\Software\\Halvorix\\strovane";
const std::string Magic = "STROVANE REGISTRY Version 1\n";

using RegistryFileTest = test::RegistryFixture;

// A socket bound at path and closed again: the name stays behind.
void makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_F(RegistryFileTest, SomethingNotAFileInTheStoresPlaceIsMovedAside) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::file_type aside; // what the moved-aside name is afterwards
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         fs::file_type::fifo},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"socket", makeSocket, fs::file_type::socket},
        {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(machineDir());
        fs::create_directories(machineDir());
        c.make(machineFile());
        CRegister reg;
        EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Bmp");
        EXPECT_FALSE(fs::exists(fs::symlink_status(machineFile())));
        EXPECT_EQ(fs::symlink_status(machineDir() / "system.reg.corrupt").type(), c.aside);

        ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Png"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(machineFile())));
        EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Png");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null")) << "the link was moved, never what it points to";
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// The replacement keeps the permissions of the file it replaces, never a
// set-ID or sticky bit, whether the old file is there or reached by a link.
TEST_F(RegistryFileTest, AReplacedFileKeepsOnlyItsPermissionBits) {
    struct Case {
        mode_t before;
        bool throughLink;
        mode_t after;
    };
    for (const Case c : {Case{06777, false, 0777}, Case{06777, true, 0777}, Case{01777, false, 0777},
                         Case{04640, false, 0640}, Case{0600, false, 0600}}) {
        SCOPED_TRACE(std::to_string(c.before) + (c.throughLink ? " through a link" : ""));
        fs::remove_all(machineDir());
        fs::create_directories(machineDir());
        const fs::path real = c.throughLink ? m_temp / "elsewhere.reg" : machineFile();
        writeFile(real, Magic);
        ASSERT_EQ(::chmod(real.c_str(), c.before), 0);
        if (c.throughLink)
            fs::create_symlink(real, machineFile());

        ASSERT_TRUE(CRegister().REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Png"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(machineFile())));
        EXPECT_EQ(modeOf(machineFile()), c.after);
        EXPECT_EQ(modeOf(machineFile()) & 07000, 0u);
    }
}

TEST_F(RegistryFileTest, ANewFileIsReadableByAll) {
    const mode_t saved = ::umask(022);
    const bool written = CRegister().REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Png");
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(machineFile()), 0644u);
}

// One section header names every key above it, and each of those is a
// section of its own once saved: a file of a few deep paths stands for a text
// far larger than itself.
std::string chain(std::size_t depth, std::size_t nameLength) {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
        if (i > 0)
            path += '\\';
        path += std::to_string(i % 10) + std::string(nameLength - 1, 'n');
    }
    return path;
}

struct HostileTree {
    const char* what;
    std::string text;
};

class RegistryHostileTreeTest : public test::RegistryFixture,
                                public ::testing::WithParamInterface<HostileTree> {};

TEST_P(RegistryHostileTreeTest, IsRefusedOnLoadAndMovedAside) {
    writeFile(machineFile(), GetParam().text);
    CRegister reg;
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Bmp");
    EXPECT_FALSE(fs::exists(machineFile()));
    EXPECT_TRUE(readFile(machineDir() / "system.reg.corrupt") == GetParam().text); // not printed: megabytes

    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Png"));
    EXPECT_LT(readFile(machineFile()).size(), 200u);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RegistryHostileTreeTest,
    ::testing::Values(
        // 505 names of 2,000 bytes: a 1 MB file, a 255 MB text once saved.
        HostileTree{"long_names_deep", Magic + "[" + chain(505, 2000) + "]\n"},
        HostileTree{"key_name_too_long",
                    Magic + "[Software\\" + std::string(MaxKeyNameLength + 1, 'k') + "]\n"},
        HostileTree{"key_path_too_long", Magic + "[" + chain(200, MaxKeyNameLength) + "]\n"},
        // Every limit kept, yet 512 keys of 30-byte names make 4 MB of headers.
        HostileTree{"headers_past_the_file_limit", Magic + "[" + chain(MaxKeyDepth, 30) + "]\n"},
        HostileTree{"value_name_too_long",
                    Magic + "[a]\n\"" + std::string(MaxValueNameLength + 1, 'v') + "\"=\"x\"\n"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.what); });

// A tree as deep as the platform allows, with names and paths at their
// limits, loads, takes a change and reads back.
TEST_F(RegistryFileTest, ADeepTreeWithinTheLimitsLoadsAndSaves) {
    const std::string deepest = chain(MaxKeyDepth, 1);
    const std::string longest = chain((MaxKeyPathLength + 1) / (MaxKeyNameLength + 1), MaxKeyNameLength);
    ASSERT_EQ(longest.size(), MaxKeyPathLength);
    const std::string valueName(MaxValueNameLength, 'v');
    const std::string text =
        Magic + "[" + deepest + "]\n\"deep\"=\"yes\"\n[" + longest + "]\n\"" + valueName + "\"=\"long\"\n";
    writeFile(machineFile(), text);

    CRegister reg;
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, deepest, "deep", "no"), "yes");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, longest, valueName, "no"), "long");
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, deepest, "deeper", "too"));
    EXPECT_FALSE(fs::exists(machineDir() / "system.reg.corrupt"));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, deepest, "deep", "no"), "yes");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, deepest, "deeper", "no"), "too");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, longest, valueName, "no"), "long");
}

// Calls cannot make a tree that the next load would refuse.
TEST_F(RegistryFileTest, CallsStopAtTheLimitsALoadKeeps) {
    struct Case {
        std::string section;
        std::string name;
        bool saved;
    };
    const std::string longestName(MaxKeyNameLength, 'k');
    const Case cases[] = {
        {Section + "\\" + longestName, "a", true},
        {Section + "\\" + longestName + "k", "a", false},
        {Section, std::string(MaxValueNameLength, 'v'), true},
        {Section, std::string(MaxValueNameLength + 1, 'v'), false},
        {chain(MaxKeyDepth, 1), "a", true},
        {chain(MaxKeyDepth + 1, 1), "a", false},
        {chain((MaxKeyPathLength + 1) / (MaxKeyNameLength + 1), MaxKeyNameLength), "a", true},
        {chain((MaxKeyPathLength + 1) / (MaxKeyNameLength + 1) + 1, MaxKeyNameLength), "a", false},
    };
    CRegister reg;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.section.size()) + " " + std::to_string(c.name.size()));
        EXPECT_EQ(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, c.section, c.name, "x"), c.saved);
        EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, c.section, c.name, "none"), c.saved ? "x" : "none");
    }
    std::string why;
    EXPECT_TRUE(parseRegistryText(readFile(machineFile()), &why)) << why;
}

} // namespace
} // namespace strovane
