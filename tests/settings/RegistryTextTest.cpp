/*
 * Checks the text form of the registry tree in both directions: a tree built in memory is written
 * with formatRegistryText, read back with parseRegistryText and compared value by value and key by
 * key. Hand-edited text with comments, CRLF and spacing must be accepted. A table of damaged
 * inputs must each be refused with a reason that names a line.
 */
#include "settings/RegistryText.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace strovane::registry {
namespace {

using namespace std::string_literals;

// Appends the terminating NUL that string data is stored with, so text("a", "Bmp") holds the four
// bytes "Bmp\0".
RegistryValue text(std::string name, std::string value) {
    return {std::move(name), REG_SZ, value + '\0'};
}

// Every byte a value or name can hold comes back as it went in, and the file
// stays readable where the text is plain.
TEST(RegistryText, RoundTripKeepsEveryByte) {
    Tree tree;
    RegistryKey& key = createKey(tree, {"Software", "Halvorix", "strovane"});
    key.values = {
        text("format folder", "Bmp"),
        text("quote \"and\" backslash \\", "C:\\dir\\\"x\""),
        text("lines", "one\ntwo\r\nthree\tfour"),
        text("unicode ÆØÅ 日本", "/home/jörg/Видео/映画 🎞"),
        text("control", "\x01\x1f\x7f end"),
        text("", "the default value"),
        {"empty data", REG_SZ, ""},
        {"just the terminator", REG_SZ, "\0"s},
        {"inner nul", REG_SZ, "a\0b\0"s},
        {"binary", REG_BINARY, "\xff\x00\x10"s},
        {"*", REG_SZ, "a name that is only an asterisk\0"s},
    };
    // Added after the values so the round trip also shows that a key with no values survives and
    // that sibling keys keep the order they were created in.
    createKey(tree, {"Software", "Empty key"});
    createKey(tree, {"Another root child"});

    const std::string written = formatRegistryText(tree);
    // The written text must stay readable: a plain value appears as a quoted name and quoted data
    // directly under its section header, not escaped or hex-encoded.
    EXPECT_NE(written.find("[Software\\Halvorix\\strovane]\n\"format folder\"=\"Bmp\"\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("\"unicode ÆØÅ 日本\"=\"/home/jörg/Видео/映画 🎞\""),
              std::string::npos);

    std::string why;
    const auto back = parseRegistryText(written, &why);
    ASSERT_TRUE(back) << why;
    // Formatting the parsed tree again must give the same text byte for byte, so writing and
    // reading settle on one form.
    EXPECT_EQ(formatRegistryText(*back), written);
    // Looked up in different case: the lookup matches key names without regard to case.
    const RegistryKey* readKey = findKey(*back, {"software", "HALVORIX", "Strovane"});
    ASSERT_NE(readKey, nullptr);
    ASSERT_EQ(readKey->values.size(), key.values.size());
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        EXPECT_EQ(readKey->values[i].name, key.values[i].name);
        EXPECT_EQ(readKey->values[i].type, key.values[i].type);
        EXPECT_EQ(readKey->values[i].data, key.values[i].data) << key.values[i].name;
    }
    // Collects names two levels deep in file order, so the expected list shows Halvorix under
    // Software ahead of Software's later child "Empty key".
    std::vector<std::string> order;
    for (const RegistryKey& child : back->subkeys) {
        order.push_back(child.name);
        for (const RegistryKey& grandchild : child.subkeys)
            order.push_back(child.name + "\\" + grandchild.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Software", "Software\\Halvorix", "Software\\Empty key",
                                               "Another root child"}));
}

// Joins depth copies of name with backslashes: nestedPath(3) gives "k\k\k". A depth of 0 or 1
// gives the single name.
std::string nestedPath(std::size_t depth, const std::string& name = "k") {
    std::string path = name;
    for (std::size_t i = 1; i < depth; ++i)
        path += "\\" + name;
    return path;
}

TEST(RegistryText, KeysNestAsDeepAsThePlatformAllows) {
    const auto tree =
        parseRegistryText("STROVANE REGISTRY Version 1\n[" + nestedPath(MaxKeyDepth) + "]\n@=\"deep\"\n");
    ASSERT_TRUE(tree);
    // Exactly MaxKeyDepth levels must parse; the next level up is among the damaged cases below.
    EXPECT_EQ(findKey(*tree, std::vector<std::string>(MaxKeyDepth, "K"))->values.at(0).data, "deep\0"s);
}

// What people write by hand: comments, blank lines, CRLF, spaces round "=".
TEST(RegistryText, AcceptsHandEditedText) {
    const auto tree = parseRegistryText("STROVANE REGISTRY Version 1\r\n"
                                        "; my settings\r\n"
                                        "\r\n"
                                        "[Software\\Halvorix\\strovane]   \r\n"
                                        "  \"time folder\" = \"20\"\r\n"
                                        "\"Time Folder\"=\"30\"\r\n"
                                        "@=hex(1):41,42,00\r\n");
    ASSERT_TRUE(tree);
    const RegistryKey* key = findKey(*tree, {"Software", "Halvorix", "strovane"});
    ASSERT_NE(key, nullptr);
    // The two "time folder" lines differ only in case, so they merge into one value and the key
    // holds two values, not three.
    ASSERT_EQ(key->values.size(), 2u);
    EXPECT_EQ(key->values[0].name, "time folder"); // case as first written, data as last
    EXPECT_EQ(key->values[0].data, "30\0"s);
    EXPECT_EQ(key->values[1].data, "AB\0"s);
}

// One damaged input; what labels the case and becomes its test name.
struct Damaged {
    const char* what;
    std::string text;
};

class RegistryTextDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(RegistryTextDamaged, IsRefusedWithAReason) {
    std::string why;
    EXPECT_FALSE(parseRegistryText(GetParam().text, &why));
    // The reason must point at a position ("line ..."), not only say that parsing failed.
    EXPECT_NE(why.find("line "), std::string::npos) << why;
}

// Base text for the truncated cases: 45 characters end inside "[Software\Halvor", and dropping the
// last 4 leaves the value open at "Jp.
const std::string Good =
    "STROVANE REGISTRY Version 1\n\n[Software\\Halvorix\\strovane]\n\"format folder\"=\"Jpeg\"\n";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RegistryTextDamaged,
    ::testing::Values(
        Damaged{"empty", ""}, Damaged{"cut inside a value", Good.substr(0, Good.size() - 4)},
        Damaged{"cut inside a header", Good.substr(0, 45)}, Damaged{"nul filled", std::string(4096, '\0')},
        Damaged{"nul after header", "STROVANE REGISTRY Version 1\n" + std::string(64, '\0')},
        Damaged{"garbage", "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"s},
        Damaged{"no magic line", "[Software]\n\"a\"=\"b\"\n"},
        Damaged{"value before any section", "STROVANE REGISTRY Version 1\n\"a\"=\"b\"\n"},
        Damaged{"nested too deep", "STROVANE REGISTRY Version 1\n[" + nestedPath(MaxKeyDepth + 1) + "]\n"},
        Damaged{"empty key name", "STROVANE REGISTRY Version 1\n[Software\\\\x]\n"},
        Damaged{"key name too long",
                "STROVANE REGISTRY Version 1\n[" + std::string(MaxKeyNameLength + 1, 'k') + "]\n"},
        Damaged{"deep keys outgrow the file",
                "STROVANE REGISTRY Version 1\n[" + nestedPath(MaxKeyDepth, "kkkkkkkkkk") + "]\n"},
        Damaged{"unknown escape", "STROVANE REGISTRY Version 1\n[a]\n\"a\"=\"\\q\"\n"},
        Damaged{"odd hex", "STROVANE REGISTRY Version 1\n[a]\n\"a\"=hex(1):4\n"},
        Damaged{"text after value", "STROVANE REGISTRY Version 1\n[a]\n\"a\"=\"b\" c\n"}),
    [](const auto& caseInfo) {
        // Test names may hold only letters, digits and underscores, so "nul filled" becomes
        // "nul_filled".
        std::string name = caseInfo.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

} // namespace
} // namespace strovane::registry
