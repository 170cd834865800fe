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

bool namespacesWork() {
    return std::system("unshare -rm true >/dev/null 2>&1") == 0;
}

// A store that cannot be written (a read-only mount, which stops root too, or
// a full disk) keeps its file whole; the read-only one sends the user's
// changes to the overlay, so they are not lost either.
TEST_F(RegistryStoreTest, ReadOnlyOrFullDiskKeepsTheStoredFileWhole) {
    if (!namespacesWork())
        GTEST_SKIP() << "this machine cannot create user and mount namespaces (unshare -rm)";
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "format folder", "Jpeg"));
    const std::string before = readFile(machineFile());
    // $1 the machine folder (its file copied beside it as $1.saved), $2 the
    // probe, $3 how to spoil the folder, $4 the section, $5 the value to save.
    const std::string script = R"sh(set -e
case $3 in
  readonly) mount --bind "$1" "$1"; mount -o remount,bind,ro "$1" ;;
  full) mount -t tmpfs -o size=8k none "$1"; cp "$1.saved" "$1/system.reg" ;;
esac
set +e
"$2" save "$4" "format folder" "$5"; echo "saved=$?"
echo "read=$("$2" get "$4" "format Folder" Bmp)"
echo "files=$(ls -A "$1")"
cat "$1/system.reg")sh";
    struct Case {
        const char* spoil;
        std::string value;
        const char* expected;
    };
    for (const Case& c : {Case{"readonly", "Png", "saved=0\nread=Png\n"},
                          Case{"full", std::string(64 * 1024, 'x'), "saved=1\nread=Jpeg\n"}}) {
        SCOPED_TRACE(c.spoil);
        fs::copy_file(machineFile(), machineDir().string() + ".saved", fs::copy_options::overwrite_existing);
        const test::ProbeResult r =
            test::runProcess({"unshare", "-rm", "sh", "-c", script, "sh", machineDir().string(),
                              REGISTRY_PROBE, c.spoil, Section, c.value});
        EXPECT_EQ(r.output.rfind(c.expected, 0), 0u) << r.output;
        EXPECT_NE(r.output.find("files=system.reg\n" + before), std::string::npos) << r.output;
        EXPECT_EQ(readFile(machineFile()), before);
    }
    // Outside the namespace the read-only mount is gone; the overlay keeps the change.
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Jpeg");
    EXPECT_NE(readFile(overlayFile()).find("\"format folder\"=\"Png\""), std::string::npos);
}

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
