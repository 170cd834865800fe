#include "cli/JsonText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace strovane::cli {
namespace {

// The length of the well-formed UTF-8 sequence s starts at, 0 when there is
// none. The ranges of the second byte rule out overlong forms, surrogates
// (ED A0..BF) and code points past U+10FFFF, as RFC 3629 says.
std::size_t sequenceAt(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const auto continuation = [&](std::size_t i) { return at + i < s.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // what the second byte may be
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!continuation(1) || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(i))
            return 0;
    return length;
}

} // namespace

bool isUtf8(std::string_view s) {
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t length = sequenceAt(s, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t length = sequenceAt(s, at);
        const char c = s[at];
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD, for this byte alone
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            // DEL, U+2028 and U+2029 may stand in a JSON string as they are.
            out.append(s, at, length);
        }
        at += length;
    }
    return out + '"';
}

std::string base64(std::string_view s) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((s.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < s.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, s.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < n ? static_cast<unsigned char>(s[at + i]) : 0u);
        for (std::size_t i = 0; i < 4; ++i)
            out += i <= n ? digits[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return out;
}

} // namespace strovane::cli
