/*
 * Checks CRegister's registry-style calls against a store kept in files: how section paths are
 * trimmed, names matched without regard to case, defaults for missing entries, the "*" default
 * value, deletion and key listing, and the loadStoredSettings and saveStoredSettings pair built
 * over it. Each TEST_F runs in RegistryFixture, whose machineDir, machineFile, configHome and
 * overlayFile give the places the store writes, so tests can read machineFile directly to see what
 * a save left. The raw RegOpenKeyExA and RegSetValueExA calls reach the same store, which lets a
 * test set a value in a form CRegister does not write itself.
 */
#include "settings/CRegister.h"
#include "settings/RegistryTree.h"
#include "settings/StoredSettings.h"

#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace strovane {

// Static wrapper through which the trim cases reach CRegister::REGTrimPath.
class CRegisterPeer {
public:
    static std::string trim(const std::string& path) { return CRegister::REGTrimPath(path); }
};

namespace {

using namespace registry;
using test::RegistryFixture;

// The section most tests use starts with a backslash, so every get and save through it goes
// through trimming; a delete with an empty name does not trim and fails on it.
const std::string Section = "\\Software\\Halvorix\\strovane";

// At most one backslash comes off each end. A lone backslash and a pair both become empty, since
// each end takes one. Two leading backslashes before x leave one before x, and a doubled pair at
// both ends around a leaves one at each side.
TEST(CRegisterTrim, OneBackslashGoesAtEachEnd) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},     {"\\", ""},           {"\\\\", ""},     {"a", "a"},       {"\\a", "a"},
        {"a\\", "a"}, {"\\a\\b\\", "a\\b"}, {"\\\\x", "\\x"}, {"x\\\\", "x\\"}, {"\\\\a\\\\", "\\a\\"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CRegisterPeer::trim(in), out) << in;
}

using CRegisterTest = RegistryFixture;

// Saved with a backslash at both ends, the value is found under every trimmed spelling and any mix
// of upper and lower case.
TEST_F(CRegisterTest, SectionWithOrWithoutOuterBackslashesIsOneKey) {
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "\\Software\\Halvorix\\strovane\\", "a", "1"));
    for (const char* section : {"Software\\Halvorix\\strovane", "\\Software\\Halvorix\\strovane",
                                "Software\\Halvorix\\strovane\\", "SOFTWARE\\halvorix\\STROVANE"})
        EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, section, "a", "default"), "1") << section;
    // Two leading backslashes keep one, which makes a path with an empty key name.
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, "\\\\Software\\Halvorix\\strovane", "a", "default"),
              "default");
    // A save through a path with an empty key name fails and leaves the value saved earlier at 1.
    EXPECT_FALSE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "\\\\Software\\Halvorix\\strovane", "a", "2"));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "a", "default"), "1");
}

// Misses return the default without creating the machine folder or the config home. After a save
// creates the file, further misses leave it byte for byte unchanged.
TEST_F(CRegisterTest, MissingKeyOrValueGivesDefaultAndCreatesNothing) {
    CRegister reg;
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Bmp");
    EXPECT_EQ(reg.REGGetSetting(HKEY_CURRENT_USER, Section, "*", "d"), "d");
    EXPECT_FALSE(std::filesystem::exists(machineDir()));
    EXPECT_FALSE(std::filesystem::exists(configHome()));

    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "other", "x"));
    const std::string before = readFile(machineFile());
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "format Folder", "Bmp"), "Bmp");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section + "\\Missing", "other", "d"), "d");
    // GetAllKeys lists subkeys only, so a section that holds just the value "other" lists nothing.
    EXPECT_TRUE(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software\\Halvorix\\strovane").empty());
    EXPECT_EQ(readFile(machineFile()), before);
}

// The terminator-only value below reads back as empty text, so the default seen after saving an
// empty text comes from how that save is stored, not from every empty text counting as missing.
TEST_F(CRegisterTest, EmptyTextReadsBackAsTheDefault) {
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "outpath folder", ""));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "outpath folder", "/home/me"), "/home/me");
    // A value that holds only its terminator is an empty text, not a missing one.
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Halvorix\\strovane", 0, KEY_ALL_ACCESS, &key), 0);
    ASSERT_EQ(RegSetValueExA(key, "terminator only", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), 0);
    RegCloseKey(key);
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "terminator only", "d"), "");
}

// Each text overwrites the same value "v" and must come back byte for byte: quotes, backslashes,
// line breaks, non-ASCII UTF-8, a trailing space and 5000 bytes.
TEST_F(CRegisterTest, TextsReadBackUnchanged) {
    CRegister reg;
    for (const std::string& value :
         std::vector<std::string>{"Bmp", "a \"quoted\" \\ path\\", "two\nlines\r\n", "/home/jörg/Видео/映画",
                                  "trailing space ", std::string(5000, 'x')}) {
        ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "v", value));
        EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "v", "d"), value);
    }
}

// "*" and the empty name both mean the key's default value, stored in the file as @=. Names that
// merely contain a star, such as "a*" and "**", are ordinary values. Deleting "*" succeeds once
// and then fails.
TEST_F(CRegisterTest, AsteriskAloneIsTheDefaultValue) {
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "*", "default value"));
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "a*", "starred name"));
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "**", "two stars"));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "*", "d"), "default value");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "", "d"), "default value");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "a*", "d"), "starred name");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "**", "d"), "two stars");
    EXPECT_NE(readFile(machineFile()).find("@=\"default value\""), std::string::npos);

    EXPECT_TRUE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, Section, "*"));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "*", "d"), "d");
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "a*", "d"), "starred name");
    EXPECT_FALSE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, Section, "*")); // already gone
    EXPECT_TRUE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, Section, "a*"));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "**", "d"), "two stars");
}

// An empty store loads the defaults Bmp, "1 minute", the home folder and "0", and loading alone
// writes no file. A save of the four fields in that order loads back unchanged, quotes and spaces
// in the folder included.
TEST_F(CRegisterTest, StoredSettingsMatchNamesWithoutRegardToCase) {
    ::setenv("HOME", "/home/jörg", 1); // the default output folder is the user's home
    const StoredSettings fresh = loadStoredSettings();
    EXPECT_EQ(fresh.format, "Bmp");
    EXPECT_EQ(fresh.interval, "1 minute");
    EXPECT_EQ(fresh.outputFolder, "/home/jörg");
    EXPECT_EQ(fresh.deinterlace, "0");
    EXPECT_FALSE(std::filesystem::exists(machineFile()));

    ASSERT_TRUE(saveStoredSettings({"JPEG", "20", "/srv/Bilder \"neu\"", "1"}).saved);
    const StoredSettings loaded = loadStoredSettings();
    EXPECT_EQ(loaded.format, "JPEG");
    EXPECT_EQ(loaded.interval, "20");
    EXPECT_EQ(loaded.outputFolder, "/srv/Bilder \"neu\"");
    EXPECT_EQ(loaded.deinterlace, "1");

    // Saving again under differently cased names keeps one value each, named
    // as first written.
    CRegister reg;
    // "FORMAT FOLDER" replaces the stored "format folder" value rather than adding a second one,
    // and the file keeps the lower-case spelling: neither "FORMAT" nor "Folder" appears in it.
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "FORMAT FOLDER", "PNG"));
    EXPECT_EQ(loadStoredSettings().format, "PNG");
    const std::string file = readFile(machineFile());
    EXPECT_NE(file.find("\"format folder\"=\"PNG\""), std::string::npos) << file;
    EXPECT_EQ(file.find("FORMAT"), std::string::npos) << file;
    EXPECT_EQ(file.find("Folder"), std::string::npos) << file;
}

// A save that fails says which file did not take it and why; the values it
// could write are still written.
TEST_F(CRegisterTest, StoredSettingsThatAreNotSavedNameTheFileAndTheReason) {
    // spoil prepares the failure, file gives the path the result must name, reason is the expected
    // text, and formatAfter is what a load returns after the failed save.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        StoredSettings settings;
        std::function<std::filesystem::path()> file;
        std::string reason;
        std::string formatAfter; // what the next load reads
    };
    // First case: plain files where the machine folder and the config folder would go make every
    // save fail with "Not a directory"; the result names overlayFile and nothing is written, so
    // the load gives Bmp. Second case: an output folder of MaxTextSize bytes would push the file
    // past 1 MiB; the result names machineFile, yet the format PNG is written.
    const Case cases[] = {
        {"files where the store's folders would be, which stop root too",
         [&] {
             writeFile(machineDir(), "");
             writeFile(configHome() / "strovane", "");
         },
         {"PNG", "1 minute", "/srv"},
         [&] { return overlayFile(); },
         "Not a directory",
         "Bmp"},
        {"an output folder too long for the store",
         [] {},
         {"PNG", "1 minute", std::string(MaxTextSize, 'x')},
         [&] { return machineFile(); },
         "the settings would make it larger than 1 MiB",
         "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both trees are removed before each case, so the first case's files cannot spoil the
        // second.
        std::filesystem::remove_all(machineDir());
        std::filesystem::remove_all(configHome());
        c.spoil();
        const SettingsSaveResult result = saveStoredSettings(c.settings);
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.file, c.file().string());
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(loadStoredSettings().format, c.formatAfter);
    }
}

// An empty value name deletes the key itself. The section is taken as given, so the leading
// backslash makes the delete fail and the value stays.
TEST_F(CRegisterTest, DeleteWithEmptyNameDeletesTheKeyAsGiven) {
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, Section, "a", "1"));
    // The section is not trimmed here, and a leading backslash is no key path.
    EXPECT_FALSE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, Section, ""));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "a", "d"), "1");
    // A key with subkeys stays, as on the platform.
    EXPECT_FALSE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Software\\Halvorix", ""));

    // The key path matches in any case. Afterwards the parent key remains, empty, and a second
    // delete of the same key fails, as does deleting a value in a key that does not exist.
    EXPECT_TRUE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "software\\halvorix\\STROVANE", ""));
    EXPECT_EQ(reg.REGGetSetting(HKEY_LOCAL_MACHINE, Section, "a", "d"), "d");
    EXPECT_EQ(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software"), std::vector<std::string>{"Halvorix"});
    EXPECT_TRUE(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software\\Halvorix").empty());
    EXPECT_FALSE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Software\\Halvorix\\strovane", ""));
    EXPECT_FALSE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Software\\Nowhere", "a"));
}

// Keys list in the order they were made, not sorted, with names kept as written. A leading
// backslash is not trimmed here, so that path lists nothing. A name of 254 bytes still fits with
// its terminator.
TEST_F(CRegisterTest, GetAllKeysListsInCreationOrderUpToTheBufferLimit) {
    CRegister reg;
    const std::vector<std::string> names = {"zeta", "Alpha", "mid dle", "ÆØÅ", std::string(254, 'k')};
    for (const std::string& name : names)
        ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "Software\\List\\" + name, "v", "1"));
    EXPECT_EQ(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software\\List"), names);
    EXPECT_EQ(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "\\Software\\List"), std::vector<std::string>{});
    EXPECT_TRUE(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software\\Nowhere").empty());

    // A name of 255 bytes does not fit with its terminator: the listing ends there.
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "Software\\List\\" + std::string(255, 'l'), "v", "1"));
    // "after" is made after the 255-byte name, so the listing, which stops at that name, does not
    // show it.
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "Software\\List\\after", "v", "1"));
    EXPECT_EQ(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software\\List"), names);

    // Deleting one keeps the others' order; a new one goes last.
    ASSERT_TRUE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Software\\List\\Alpha", ""));
    // A key recreated under another case counts as new and goes last. Deleting the 255-byte name
    // lets "after" appear in the listing in its place.
    ASSERT_TRUE(reg.REGSaveSetting(HKEY_LOCAL_MACHINE, "Software\\List\\ALPHA", "v", "1"));
    ASSERT_TRUE(reg.REGDeleteSetting(HKEY_LOCAL_MACHINE, "Software\\List\\" + std::string(255, 'l'), ""));
    const std::vector<std::string> after = {"zeta",  "mid dle", "ÆØÅ", std::string(254, 'k'),
                                            "after", "ALPHA"};
    EXPECT_EQ(reg.GetAllKeys(HKEY_LOCAL_MACHINE, "Software\\List"), after);
}

} // namespace
} // namespace strovane
