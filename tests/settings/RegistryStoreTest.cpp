#include "settings/CRegister.h"
#include "settings/RegistryText.h"

#include "ProbeProcess.h"
#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace strovane {
namespace {

using namespace registry;
using namespace std::string_literals;
namespace fs = std::filesystem;

const std::string Section = "\\Software\\Halvorix\\strovane";

using RegistryStoreTest = test::RegistryFixture;

TEST_F(RegistryStoreTest, NextProcessReadsEveryTextUnchanged) {
    const std::vector<std::string> texts = {"say \"cheese\"",
                                            "C:\\old\\windows\\path\\",
                                            "line one\nline two\r\n\ttabbed",
                                            "/home/åse/Bilder/写真 🎞",
                                            "\\\"\\n not an escape",
                                            "ends with backslash \\"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "value " + std::to_string(i) + " «ü»";
        ASSERT_EQ(test::runProcess({REGISTRY_PROBE, "save", Section, name, texts[i]}).exitCode, 0);
    }
    CRegister reg;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "value " + std::to_string(i) + " «ü»";
        const test::ProbeResult read = test::runProcess({REGISTRY_PROBE, "get", Section, name, "missing"});
        EXPECT_EQ(read.output, texts[i]);
        EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, name, "missing"), texts[i]);
    }
    // The file stays a text a person can read and mend.
    const std::string file = readFile(machineFile());
    EXPECT_EQ(file.rfind("STROVANE REGISTRY Version 1\n", 0), 0u);
    EXPECT_NE(file.find("[Software\\Halvorix\\strovane]\n"), std::string::npos);
    EXPECT_NE(file.find("\"value 0 «ü»\"=\"say \\\"cheese\\\"\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"line one\\nline two\\r\\n\\ttabbed\""), std::string::npos) << file;
}

struct DamagedFile {
    const char* what;
    std::string bytes;
};

class RegistryDamagedFileTest : public test::RegistryFixture,
                                public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(RegistryDamagedFileTest, IsMovedAsideNeverOverwritten) {
    const std::string damaged = GetParam().bytes;
    writeFile(machineFile(), damaged);
    CRegister reg;
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Bmp");
    EXPECT_FALSE(fs::exists(machineFile()));
    EXPECT_EQ(readFile(machineDir() / "system.reg.corrupt"), damaged);

    // The next save writes a good file beside the damaged copy.
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Png"));
    EXPECT_TRUE(parseRegistryText(readFile(machineFile())));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Png");

    // Damaged again: the first copy stays, the second gets a name of its own,
    // and a save reaching the damaged file first moves it aside too.
    writeFile(machineFile(), damaged + "x");
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "time folder", "20"));
    EXPECT_EQ(readFile(machineDir() / "system.reg.corrupt"), damaged);
    EXPECT_EQ(readFile(machineDir() / "system.reg.corrupt.1"), damaged + "x");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "time Folder", "1 minute"), "20");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Bmp");
}

const std::string GoodFile = "STROVANE REGISTRY Version 1\n\n[Software\\Halvorix\\strovane]\n"
                             "\"format folder\"=\"Jpeg\"\n\"time folder\"=\"10\"\n";

INSTANTIATE_TEST_SUITE_P(Fixtures, RegistryDamagedFileTest,
                         ::testing::Values(DamagedFile{"truncated", GoodFile.substr(0, GoodFile.size() - 8)},
                                           DamagedFile{"nul_filled", std::string(8192, '\0')},
                                           DamagedFile{"garbage", "\x7f"
                                                                  "ELF\x02\x01\x01\x00 binary \xff\xfe"s},
                                           DamagedFile{"oversized", "STROVANE REGISTRY Version 1\n" +
                                                                        std::string(1100000, ';')},
                                           DamagedFile{"other_text", "[Software]\nformat=Jpeg\n"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.what); });

// A save killed at any moment leaves the old file or the new one: the
// temporary file is renamed into place only when complete and on disk.
TEST_F(RegistryStoreTest, WriterKilledMidSaveLeavesAWholeFile) {
    const std::string first(200000, 'a');
    const std::string second(200000, 'b');
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "big", first));
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CRegister writer;
            for (int i = 0;; ++i)
                writer.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "big", i % 2 ? first : second);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        std::string why;
        const auto tree = parseRegistryText(readFile(machineFile()), &why);
        ASSERT_TRUE(tree) << "round " << round << ": " << why;
        const RegistryKey* key = findKey(*tree, {"Software", "Halvorix", "strovane"});
        ASSERT_NE(key, nullptr);
        const RegistryValue* value = findValue(*key, "big");
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->data == first + '\0' || value->data == second + '\0') << "round " << round;
    }
    EXPECT_FALSE(fs::exists(machineDir() / "system.reg.corrupt"));

    // The next writer clears what the killed ones left behind.
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "big", "small"));
    for (const auto& entry : fs::directory_iterator(machineDir()))
        EXPECT_EQ(entry.path().filename(), "system.reg");
}

} // namespace
} // namespace strovane
