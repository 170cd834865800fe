#include "settings/RegistryText.h"

#include "settings/Registry.h"

#include <cstddef>
#include <unordered_map>

namespace strovane::registry {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

bool isControl(unsigned char c) {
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
    return value.type == REG_SZ && !value.data.empty() && value.data.find('\0') == value.data.size() - 1;
}

void appendValue(std::string& out, const RegistryValue& value) {
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    if (isPlainString(value)) {
        appendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else {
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

// Every key gets its own section, so empty keys and the order of siblings
// survive the round trip.
void appendKey(std::string& out, const RegistryKey& key, const std::string& path) {
    out += "\n[" + path + "]\n";
    for (const RegistryValue& value : key.values)
        appendValue(out, value);
    for (const RegistryKey& sub : key.subkeys)
        appendKey(out, sub, path.empty() ? sub.name : path + "\\" + sub.name);
}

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

    std::optional<RegistryValue> data() {
        RegistryValue value;
        if (peek() == '"') {
            auto text = quoted();
            if (!text)
                return std::nullopt;
            value.type = REG_SZ;
            value.data = std::move(*text);
            value.data += '\0';
            return value;
        }
        if (consume("hex:")) {
            value.type = REG_BINARY;
        } else if (consume("hex(")) {
            std::uint64_t type = 0;
            const std::size_t start = m_pos;
            while (!atEnd() && hexValue(peek()) >= 0 && hexValue(peek()) < 10 && m_pos - start < 10)
                type = type * 10 + static_cast<std::uint64_t>(m_line[m_pos++] - '0');
            if (m_pos == start || type > 0xffffffffu || !consume("):"))
                return fail("hex(type): is malformed");
            value.type = static_cast<std::uint32_t>(type);
        } else {
            return fail("the data must be a quoted text or hex bytes");
        }
        skipBlanks();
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
    std::nullopt_t fail(std::string why) {
        m_error = std::move(why);
        return std::nullopt;
    }

    std::string_view m_line;
    std::size_t m_pos = 0;
    std::string m_error;
};

std::optional<std::vector<std::string>> sectionPath(std::string_view inside) {
    std::vector<std::string> path;
    if (inside.empty())
        return path;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = inside.find('\\', start);
        const std::string_view part = inside.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty())
            return std::nullopt;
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
    RegistryKey& key(const std::vector<std::string>& path) {
        RegistryKey* key = &m_tree;
        for (const std::string& part : path) {
            auto& children = m_children[key];
            auto [it, isNew] = children.try_emplace(foldName(part), nullptr);
            if (isNew) {
                key->subkeys.push_back(RegistryKey{part, {}, {}});
                it->second = &key->subkeys.back();
            }
            key = it->second;
        }
        return *key;
    }

    void value(RegistryKey& key, const std::string& name, RegistryValue value) {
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
    std::unordered_map<const RegistryKey*, std::unordered_map<std::string, RegistryKey*>> m_children;
    std::unordered_map<const RegistryKey*, std::unordered_map<std::string, std::size_t>> m_values;
};

} // namespace

std::string formatRegistryText(const Tree& tree) {
    std::string out(RegistryTextMagic);
    out += '\n';
    if (!tree.values.empty()) {
        out += "\n[]\n";
        for (const RegistryValue& value : tree.values)
            appendValue(out, value);
    }
    for (const RegistryKey& sub : tree.subkeys)
        appendKey(out, sub, sub.name);
    return out;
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
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (char c : line) {
            if (isControl(static_cast<unsigned char>(c)) && c != '\t')
                return fail("a control character stands in the text");
        }
        if (lineNumber == 1) {
            if (line != RegistryTextMagic)
                return fail("the file does not begin with \"" + std::string(RegistryTextMagic) + "\"");
            continue;
        }

        LineReader reader(line);
        reader.skipBlanks();
        const char first = reader.peek();
        if (reader.atEnd() || first == ';' || first == '#')
            continue;
        if (first == '[') {
            const std::size_t open = line.find('[');
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos ||
                line.find_first_not_of(" \t", close + 1) != std::string_view::npos)
                return fail("a section header must end with ]");
            auto path = sectionPath(line.substr(open + 1, close - open - 1));
            if (!path)
                return fail("a key path has an empty name in it");
            if (path->size() > MaxKeyDepth)
                return fail("keys nest deeper than " + std::to_string(MaxKeyDepth) + " levels");
            current = &tree.key(*path);
            continue;
        }
        if (first != '@' && first != '"')
            return fail("neither a section header nor a value");
        if (current == nullptr)
            return fail("a value stands before the first section header");

        std::string name;
        if (!reader.consume("@")) {
            auto quotedName = reader.quoted();
            if (!quotedName)
                return fail(reader.error());
            name = std::move(*quotedName);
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
        tree.value(*current, name, std::move(*value));
    }
    if (lineNumber == 0)
        return fail("the file is empty");
    return tree.take();
}

} // namespace strovane::registry
