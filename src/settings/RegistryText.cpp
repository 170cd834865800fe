/*
 * Converts one registry tree to its text form and back. Formatting writes the magic line, the
 * root's values under an empty "[]" header, then every key depth-first as its own section headed
 * by its full path, and it stops once the text passes a limit. Parsing splits the text into lines
 * and checks the first line and the bytes. LineReader decodes value lines, sectionPath splits
 * headers, and TreeBuilder merges keys and values by folded name into a tree. That tree is then
 * formatted again against MaxTextSize, so an accepted file always has a savable tree.
 */
#include "settings/RegistryText.h"

#include "settings/Registry.h"

#include <cstddef>
#include <unordered_map>

namespace strovane::registry {

namespace {

// Indexed by a 4-bit nibble, 0 to 15; only lowercase digits are ever written.
constexpr char HexDigits[] = "0123456789abcdef";

bool isControl(unsigned char c) {
    // Bytes from 0x80 up are not control bytes, so UTF-8 text passes through unescaped.
    return c < 0x20 || c == 0x7f;
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Example: 0x1b is written as \x1b, from digits 1 (c >> 4) and b (c & 0xf).
            if (isControl(c)) {
                out += "\\x";
                out += HexDigits[c >> 4];
                out += HexDigits[c & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

bool isPlainString(const RegistryValue& value) {
    // Quoted only when the first NUL is the last byte. "Bmp\0" has size 4 and its NUL at 3, so it
    // is quoted. Empty data, "a\0b\0" (first NUL at 1) and data with no NUL (npos) all go to the
    // hex form.
    return value.type == REG_SZ && !value.data.empty() && value.data.find('\0') == value.data.size() - 1;
}

void appendValue(std::string& out, const RegistryValue& value) {
    // The default value has the empty name and is written as @.
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    if (isPlainString(value)) {
        // The terminating NUL is dropped here; data() appends it again when reading.
        appendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else {
        // The type is written in decimal, which is what data() reads. Bytes are comma-separated
        // with no blanks, and empty data leaves nothing after the colon.
        out += "hex(" + std::to_string(value.type) + "):";
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            const auto c = static_cast<unsigned char>(value.data[i]);
            if (i > 0)
                out += ',';
            out += HexDigits[c >> 4];
            out += HexDigits[c & 0xf];
        }
    }
    out += '\n';
}

// Writes the text until it would pass the limit. Every key gets its own
// section, so empty keys and the order of siblings survive the round trip;
// the path is one buffer grown and cut back, so the work is the text's size.
class Formatter {
public:
    // A limit of std::string::npos lets every text fit.
    explicit Formatter(std::size_t limit) : m_limit(limit) {}

    // Resets the output, so a formatter can run root again. Returns false as soon as the text is
    // over the limit.
    bool root(const Tree& tree) {
        m_out = RegistryTextMagic;
        m_out += '\n';
        if (!tree.values.empty()) {
            // The root's values need the empty "[]" header only when there are any; parsing maps
            // "[]" to the root.
            m_out += "\n[]\n";
            for (const RegistryValue& value : tree.values)
                appendValue(m_out, value);
        }
        // The short-circuit skips all subkeys once the root's values alone are too long.
        return fits() && subkeys(tree);
    }

    std::string take() { return std::move(m_out); }

private:
    bool fits() const { return m_out.size() <= m_limit; }

    // Writes key's subkeys in pre-order, each section before its children. m_path holds the path
    // of the key being written, and kept is its length before this child's name, so the path is
    // restored after the child.
    bool subkeys(const RegistryKey& key) {
        for (const RegistryKey& sub : key.subkeys) {
            const std::size_t kept = m_path.size();
            // The separator goes only between names, so a top-level key's header is "[Software]"
            // and not "[\Software]".
            if (kept > 0)
                m_path += '\\';
            m_path += sub.name;
            m_out += "\n[";
            m_out += m_path;
            m_out += "]\n";
            for (const RegistryValue& value : sub.values)
                appendValue(m_out, value);
            // The check runs after each whole section, so the text can pass the limit by at most
            // one section before the work stops.
            if (!fits() || !subkeys(sub))
                return false;
            m_path.resize(kept);
        }
        return true;
    }

    std::size_t m_limit;
    std::string m_out;
    // The backslash-joined path of the key whose section is being written.
    std::string m_path;
};

// Accepts both cases, although the formatter writes only lowercase; -1 means not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one line's worth of value syntax; a failure sets m_error.
class LineReader {
public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    bool atEnd() const { return m_pos >= m_line.size(); }
    // '\0' can stand for the end because parseRegistryText refuses lines holding a NUL byte before
    // any reader sees them.
    char peek() const { return atEnd() ? '\0' : m_line[m_pos]; }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            ++m_pos;
    }
    bool consume(std::string_view token) {
        if (m_line.substr(m_pos, token.size()) != token)
            return false;
        m_pos += token.size();
        return true;
    }

    // Starts at the opening quote and returns the unescaped text after the closing one. On failure
    // m_error is set and m_pos is left where reading stopped.
    std::optional<std::string> quoted() {
        if (!consume("\""))
            return fail("a quoted text was expected");
        std::string text;
        while (!atEnd()) {
            const char c = m_line[m_pos++];
            if (c == '"')
                return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash as the line's last byte is reported as unclosed text.
            if (atEnd())
                break;
            const char e = m_line[m_pos++];
            switch (e) {
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'x': {
                const int hi = hexValue(peek());
                // The second digit is read only when it lies inside the line; the first needs no
                // bounds check because peek gives '\0' at the end.
                const int lo = m_pos + 1 < m_line.size() ? hexValue(m_line[m_pos + 1]) : -1;
                if (hi < 0 || lo < 0)
                    return fail("\\x wants two hex digits");
                text += static_cast<char>(hi * 16 + lo);
                m_pos += 2;
                break;
            }
            default:
                return fail(std::string("unknown escape \\") + e);
            }
        }
        return fail("the quoted text is not closed");
    }

    // Accepts a quoted text (REG_SZ), "hex:" (REG_BINARY) or "hex(N):" with a decimal type N, each
    // followed by comma-separated byte pairs.
    std::optional<RegistryValue> data() {
        RegistryValue value;
        if (peek() == '"') {
            auto text = quoted();
            if (!text)
                return std::nullopt;
            value.type = REG_SZ;
            value.data = std::move(*text);
            // Putting back the NUL the formatter removed makes a quoted value read back with
            // exactly its saved bytes.
            value.data += '\0';
            return value;
        }
        if (consume("hex:")) {
            value.type = REG_BINARY;
        } else if (consume("hex(")) {
            std::uint64_t type = 0;
            const std::size_t start = m_pos;
            // Only decimal digits are taken, and at most 10 of them, so the 64-bit sum cannot
            // overflow. The range check below still refuses, for example, 4294967296.
            while (!atEnd() && hexValue(peek()) >= 0 && hexValue(peek()) < 10 && m_pos - start < 10)
                type = type * 10 + static_cast<std::uint64_t>(m_line[m_pos++] - '0');
            // "hex():" with no digits is refused.
            if (m_pos == start || type > 0xffffffffu || !consume("):"))
                return fail("hex(type): is malformed");
            value.type = static_cast<std::uint32_t>(type);
        } else {
            return fail("the data must be a quoted text or hex bytes");
        }
        skipBlanks();
        // The first byte needs no comma and each later one does; blanks may stand around commas.
        // "0a, 1B" gives two bytes, and a trailing comma fails on the missing digits.
        while (!atEnd()) {
            if (!value.data.empty() && !consume(","))
                return fail("hex bytes are separated by commas");
            skipBlanks();
            const int hi = hexValue(peek());
            const int lo = m_pos + 1 < m_line.size() ? hexValue(m_line[m_pos + 1]) : -1;
            if (hi < 0 || lo < 0)
                return fail("a hex byte wants two hex digits");
            value.data += static_cast<char>(hi * 16 + lo);
            m_pos += 2;
            skipBlanks();
        }
        return value;
    }

    const std::string& error() const { return m_error; }

private:
    // Returning nullopt_t lets one helper end both quoted() and data(), whatever optional type
    // each returns.
    std::nullopt_t fail(std::string why) {
        m_error = std::move(why);
        return std::nullopt;
    }

    std::string_view m_line;
    std::size_t m_pos = 0;
    std::string m_error;
};

// The key names of a section header; nullopt, with the reason, when the path
// breaks one of the limits every tree keeps.
std::optional<std::vector<std::string>> sectionPath(std::string_view inside, std::string& whyNot) {
    std::vector<std::string> path;
    // The whole length is checked before splitting, so an over-long header costs no more than one
    // comparison.
    if (inside.size() > MaxKeyPathLength) {
        whyNot = "a key path is longer than " + std::to_string(MaxKeyPathLength) + " bytes";
        return std::nullopt;
    }
    // "[]" names the root, as the formatter writes it.
    if (inside.empty())
        return path;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = inside.find('\\', start);
        const std::string_view part = inside.substr(start, end == std::string_view::npos ? end : end - start);
        // A leading, trailing or doubled backslash leaves an empty part and refuses the header.
        if (part.empty()) {
            whyNot = "a key path has an empty name in it";
            return std::nullopt;
        }
        if (part.size() > MaxKeyNameLength) {
            whyNot = "a key name is longer than " + std::to_string(MaxKeyNameLength) + " bytes";
            return std::nullopt;
        }
        // Checked before each append, so a path keeps at most MaxKeyDepth names and the next one
        // fails.
        if (path.size() == MaxKeyDepth) {
            whyNot = "keys nest deeper than " + std::to_string(MaxKeyDepth) + " levels";
            return std::nullopt;
        }
        path.emplace_back(part);
        if (end == std::string_view::npos)
            return path;
        start = end + 1;
    }
}

// Finds keys and values by folded name in constant time, so that a large or
// hostile file parses in time proportional to its size.
class TreeBuilder {
public:
    // Walks the path from the root and creates each missing key at the end of its sibling list.
    // Pointers to keys stay valid because subkeys is a std::list.
    RegistryKey& key(const std::vector<std::string>& path) {
        RegistryKey* key = &m_tree;
        std::size_t pathLength = 0;
        for (const std::string& part : path) {
            // The length of the child's path as its header will show it: one backslash between
            // names, none before the first. For {"Software","A"} this gives 8, then 10. Folding
            // keeps lengths, so it holds even when the header spells a name differently.
            pathLength += (key == &m_tree ? 0 : 1) + part.size();
            auto& children = m_children[key];
            auto [it, isNew] = children.try_emplace(foldName(part), nullptr);
            if (isNew) {
                key->subkeys.push_back(RegistryKey{part, {}, {}});
                it->second = &key->subkeys.back();
                // Only new keys are counted, so repeating a header adds nothing. {"Software","A"}
                // adds 12 + 14 = 26 bytes.
                m_headerBytes += pathLength + 4; // "\n[" path "]\n"
            }
            key = it->second;
        }
        return *key;
    }

    // What the section headers of every key made so far take in the text.
    std::size_t headerBytes() const { return m_headerBytes; }

    void value(RegistryKey& key, const std::string& name, RegistryValue value) {
        // The map stores an index into key.values, which stays valid because values are only
        // appended. A repeated name replaces the type and data but keeps the first spelling and
        // position.
        auto [it, isNew] = m_values[&key].try_emplace(foldName(name), key.values.size());
        if (isNew) {
            value.name = name;
            key.values.push_back(std::move(value));
        } else {
            key.values[it->second].type = value.type;
            key.values[it->second].data = std::move(value.data);
        }
    }

    Tree take() { return std::move(m_tree); }

private:
    Tree m_tree;
    // For each key's address, its children by folded name.
    std::unordered_map<const RegistryKey*, std::unordered_map<std::string, RegistryKey*>> m_children;
    // For each key's address, its values' indices by folded name.
    std::unordered_map<const RegistryKey*, std::unordered_map<std::string, std::size_t>> m_values;
    std::size_t m_headerBytes = 0;
};

} // namespace

std::string formatRegistryText(const Tree& tree) {
    // With no limit root cannot fail, so its result is not needed.
    Formatter formatter(std::string::npos);
    formatter.root(tree);
    return formatter.take();
}

std::optional<std::string> formatRegistryText(const Tree& tree, std::size_t limit) {
    Formatter formatter(limit);
    if (!formatter.root(tree))
        return std::nullopt;
    return formatter.take();
}

std::optional<Tree> parseRegistryText(std::string_view text, std::string* whyNot) {
    TreeBuilder tree;
    RegistryKey* current = nullptr;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<Tree> {
        if (whyNot != nullptr)
            *whyNot = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        // A final line without '\n' is still read. A trailing '\n' ends the loop without an extra
        // empty line, because pos then equals the size.
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Lines ending in CRLF are read like LF lines.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only tab is allowed. Any other control byte, NUL included, refuses the whole file; such
        // bytes in values must be written as \x escapes.
        for (char c : line) {
            if (isControl(static_cast<unsigned char>(c)) && c != '\t')
                return fail("a control character stands in the text");
        }
        // The first line must equal the magic exactly, with no blanks around it.
        if (lineNumber == 1) {
            if (line != RegistryTextMagic)
                return fail("the file does not begin with \"" + std::string(RegistryTextMagic) + "\"");
            continue;
        }

        LineReader reader(line);
        reader.skipBlanks();
        const char first = reader.peek();
        // Blank lines and lines whose first non-blank byte is ; or # are skipped.
        if (reader.atEnd() || first == ';' || first == '#')
            continue;
        if (first == '[') {
            // The last ']' closes the header, so a key name may contain ']'. Only blanks may
            // follow it.
            const std::size_t open = line.find('[');
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos ||
                line.find_first_not_of(" \t", close + 1) != std::string_view::npos)
                return fail("a section header must end with ]");
            std::string why;
            auto path = sectionPath(line.substr(open + 1, close - open - 1), why);
            if (!path)
                return fail(why);
            // A repeated header returns the same key, and its values merge with those already
            // read.
            current = &tree.key(*path);
            // A header names every key above it too, and each of those gets a
            // section of its own when saved: a few deep paths can stand for a
            // text many times the file's size.
            if (tree.headerBytes() > MaxTextSize)
                return fail("its keys would make the saved file larger than " + std::to_string(MaxTextSize) +
                            " bytes");
            continue;
        }
        if (first != '@' && first != '"')
            return fail("neither a section header nor a value");
        if (current == nullptr)
            return fail("a value stands before the first section header");

        std::string name;
        // "@" gives the empty name, the default value; a quoted name goes through the length
        // limit.
        if (!reader.consume("@")) {
            auto quotedName = reader.quoted();
            if (!quotedName)
                return fail(reader.error());
            name = std::move(*quotedName);
            if (name.size() > MaxValueNameLength)
                return fail("a value name is longer than " + std::to_string(MaxValueNameLength) + " bytes");
        }
        reader.skipBlanks();
        if (!reader.consume("="))
            return fail("= was expected after the value's name");
        reader.skipBlanks();
        auto value = reader.data();
        if (!value)
            return fail(reader.error());
        reader.skipBlanks();
        if (!reader.atEnd())
            return fail("unexpected text after the value");
        // A later value with the same folded name replaces the earlier one's data.
        tree.value(*current, name, std::move(*value));
    }
    // Reached only for empty text; any other text has at least a first line to check.
    if (lineNumber == 0)
        return fail("the file is empty");
    Tree parsed = tree.take();
    // Values written as hex can come back longer as quoted text: a tree that
    // could not be saved again is refused too.
    if (!formatRegistryText(parsed, MaxTextSize)) {
        if (whyNot != nullptr)
            *whyNot = "saved again, it would be larger than " + std::to_string(MaxTextSize) + " bytes";
        return std::nullopt;
    }
    return parsed;
}

} // namespace strovane::registry
