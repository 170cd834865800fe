/*
 * Rewrites fixture video files at the byte level to make damaged or unusual inputs. AVI files are
 * split by readAvi into the header bytes before the movi list and the payloads of the video
 * chunks. A function changes those payloads, and writeAvi builds a fresh movi list and index from
 * them, with key flags taken from each chunk's VOP type. Other functions patch cluster timestamps,
 * the sync-sample table or whole stretches of a file in place, or cut a file after a packet found
 * with ffprobe.
 */
#include "support/FixtureEdits.h"

#include "support/Files.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace strovane::test {
namespace {

using Bytes = std::string;

// Reads four bytes at at as little-endian: bytes 78 56 34 12 give 0x12345678. The caller must
// leave four bytes in range.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The inverse: 0x12345678 becomes the bytes 78 56 34 12.
Bytes le32(std::uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff), static_cast<char>(v >> 16 & 0xff),
            static_cast<char>(v >> 24 & 0xff)};
}

struct Video {
    Bytes head;                // RIFF header lists before the movi list
    std::vector<Bytes> chunks; // video chunk payloads, in file order
};

// The ffmpeg tool writes hdrl (and perhaps INFO, JUNK), then movi, then idx1.
Video readAvi(const std::filesystem::path& in) {
    const Bytes b = readFile(in);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "AVI ") != 0)
        throw std::runtime_error(in.string() + " is no AVI file");
    Video v;
    std::size_t at = 12;
    // Walks the top-level chunks after the 12-byte RIFF header. Each one is 8 bytes of tag and
    // size, then data padded to an even length, so a 5-byte chunk advances 14.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le32(b, at + 4);
        if (b.compare(at, 4, "LIST") == 0 && b.compare(at + 8, 4, "movi") == 0) {
            std::size_t c = at + 12;
            const std::size_t end = at + 8 + size;
            while (c + 8 <= end) {
                const std::uint32_t n = le32(b, c + 4);
                // Only "00dc" chunks are kept; any other chunk inside movi is dropped.
                if (b.compare(c, 4, "00dc") == 0)
                    v.chunks.push_back(b.substr(c + 8, n));
                c += 8 + n + (n & 1);
            }
            // Returns at the movi list, so idx1 and anything after it are dropped; writeAvi makes
            // a new index.
            return v;
        }
        v.head += b.substr(at, 8 + size + (size & 1));
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(in.string() + " has no movi list");
}

void writeAvi(const std::filesystem::path& out, const Video& v, const std::vector<bool>& keys) {
    Bytes body, index;
    for (std::size_t i = 0; i < v.chunks.size(); ++i) {
        const Bytes& c = v.chunks[i];
        // The index offset counts from the "movi" tag, which is 4 bytes before the body, and the
        // flag word is nonzero only for key chunks.
        index += "00dc" + le32(keys[i] ? 0x10 : 0) + le32(static_cast<std::uint32_t>(4 + body.size())) +
                 le32(static_cast<std::uint32_t>(c.size()));
        body +=
            "00dc" + le32(static_cast<std::uint32_t>(c.size())) + c + (c.size() & 1 ? Bytes(1, '\0') : "");
    }
    const Bytes movi = "LIST" + le32(static_cast<std::uint32_t>(4 + body.size())) + "movi" + body;
    const Bytes riff =
        "AVI " + v.head + movi + "idx1" + le32(static_cast<std::uint32_t>(index.size())) + index;
    writeFile(out, "RIFF" + le32(static_cast<std::uint32_t>(riff.size())) + riff);
}

const Bytes VopStart("\x00\x00\x01\xb6", 4);

// Returns the two top bits of the byte after the first start code, 0 for a key chunk, or -1 when
// the chunk has no start code or ends right after it.
int vopType(const Bytes& chunk) {
    const auto at = chunk.find(VopStart);
    return at == Bytes::npos || at + 4 >= chunk.size() ? -1 : static_cast<unsigned char>(chunk[at + 4]) >> 6;
}

std::vector<bool> keysOf(const Video& v) {
    std::vector<bool> keys;
    for (const Bytes& c : v.chunks)
        keys.push_back(vopType(c) == 0);
    return keys;
}

} // namespace

void packBFrames(const std::filesystem::path& in, const std::filesystem::path& out) {
    Video v = readAvi(in);
    Video packed{v.head, {}};
    std::vector<bool> keys;
    for (std::size_t i = 0; i < v.chunks.size(); ++i) {
        const Bytes& c = v.chunks[i];
        const int type = vopType(c);
        if ((type == 0 || type == 1) && i + 1 < v.chunks.size() && vopType(v.chunks[i + 1]) == 2) {
            const Bytes& b = v.chunks[i + 1];
            // Not-coded VOP: type P, modulo_time_base 0, marker, the B-VOP's
            // 5-bit time increment (25 fps), marker, vop_coded 0, stuffing.
            const auto at = b.find(VopStart);
            const unsigned bits =
                static_cast<unsigned char>(b[at + 4]) << 8 | static_cast<unsigned char>(b[at + 5]);
            // Takes the low five bits of the first byte after the B chunk's start code. If these
            // are 3, header is 0x4000|0x1000|0x180|0x40|0x0f = 0x51cf, written as the bytes 51 cf.
            const unsigned increment = bits >> 8 & 0x1f;
            const unsigned header = 1u << 14 | 1u << 12 | increment << 7 | 1u << 6 | 0x0f;
            packed.chunks.push_back(c + b);
            packed.chunks.push_back(VopStart +
                                    Bytes{static_cast<char>(header >> 8), static_cast<char>(header & 0xff)});
            keys.push_back(type == 0);
            keys.push_back(false);
            ++i;
        } else {
            packed.chunks.push_back(c);
            keys.push_back(type == 0);
        }
    }
    // The decoder learns from the stream's user data that B-frames are packed.
    Bytes& first = packed.chunks.front();
    // The user data is inserted before the first chunk's first start code, in front of any bytes
    // already there.
    first.insert(first.find(VopStart), Bytes("\x00\x00\x01\xb2", 4) + "DivX503b1393p");
    writeAvi(out, packed, keys);
}

void emptyVideoChunk(const std::filesystem::path& in, const std::filesystem::path& out, int k) {
    Video v = readAvi(in);
    // Key flags come from the original chunks, so an emptied or zeroed key chunk is still listed
    // as a key.
    const std::vector<bool> keys = keysOf(v);
    // k counts from 0; at() throws when it is past the last chunk.
    v.chunks.at(static_cast<std::size_t>(k)).clear();
    writeAvi(out, v, keys);
}

void zeroVideoChunk(const std::filesystem::path& in, const std::filesystem::path& out, int k) {
    Video v = readAvi(in);
    const std::vector<bool> keys = keysOf(v);
    Bytes& chunk = v.chunks.at(static_cast<std::size_t>(k));
    chunk.assign(chunk.size(), '\0');
    writeAvi(out, v, keys);
}

void restartClusterTimes(const std::filesystem::path& file) {
    Bytes b = readFile(file);
    const Bytes cluster("\x1f\x43\xb6\x75", 4);
    int seen = 0;
    for (auto at = b.find(cluster); at != Bytes::npos; at = b.find(cluster, at + 4)) {
        std::size_t p = at + 4;
        const auto first = static_cast<unsigned char>(b[p]);
        int length = 1;
        // The size field's length is the position of the first set bit in its first byte: 0x81
        // gives 1 byte and 0x01 gives 8.
        for (unsigned mask = 0x80; mask != 0 && !(first & mask); mask >>= 1)
            ++length;
        p += static_cast<std::size_t>(length);
        if (static_cast<unsigned char>(b[p]) != 0xE7)
            throw std::runtime_error(file.string() + ": a cluster does not start with its timestamp");
        // Reads the timestamp's size from a single byte, and each cluster after the first gets
        // that many zero bytes. Every later cluster then claims the same time as the start.
        const int size = static_cast<unsigned char>(b[p + 1]) & 0x7f;
        if (seen++ > 0)
            for (int i = 0; i < size; ++i)
                b[p + 2 + static_cast<std::size_t>(i)] = '\0';
    }
    if (seen < 2)
        throw std::runtime_error(file.string() + ": fewer than two clusters");
    writeFile(file, b);
}

void shiftSyncSamples(const std::filesystem::path& file) {
    Bytes b = readFile(file);
    // Only the first "stss" found is changed; the 4-byte size in front of it must lie inside the
    // file.
    const auto at = b.find("stss");
    if (at == Bytes::npos || at < 4 || b.size() < at + 12)
        throw std::runtime_error(file.string() + ": no sync-sample table");
    const auto be32 = [&](std::size_t i) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = v << 8 | static_cast<unsigned char>(b[i + k]);
        return v;
    };
    // type(4) version+flags(4) entry count(4) entries(4 each)
    const std::uint32_t entries = be32(at + 8);
    if (entries < 2 || b.size() < at + 12 + 4 * std::size_t{entries})
        throw std::runtime_error(file.string() + ": a sync-sample table of fewer than two entries");
    // Every entry but the first moves one sample later: 1, 9, 17 become 1, 10, 18.
    for (std::size_t i = 1; i < entries; ++i) {
        const std::size_t entry = at + 12 + 4 * i;
        const std::uint32_t v = be32(entry) + 1;
        for (std::size_t k = 0; k < 4; ++k)
            b[entry + k] = static_cast<char>(v >> (24 - 8 * k) & 0xff);
    }
    writeFile(file, b);
}

void cutAtGroupOfPictures(const std::filesystem::path& in, const std::filesystem::path& out, int group) {
    const Bytes b = readFile(in);
    const Bytes groupStart("\0\0\1\xb8", 4);
    const auto firstGroup = b.find(groupStart);
    auto at = firstGroup;
    // Finds the start of the group-th group. group 1 or less keeps the whole file; group 3 removes
    // groups 1 and 2 but keeps the bytes before the first group.
    for (int k = 1; k < group && at != Bytes::npos; ++k)
        at = b.find(groupStart, at + 1);
    if (firstGroup == Bytes::npos || at == Bytes::npos)
        throw std::runtime_error(in.string() + ": fewer groups of pictures than " + std::to_string(group));
    writeFile(out, b.substr(0, firstGroup) + b.substr(at));
}

bool cutAfterPacket(const std::filesystem::path& in, const std::filesystem::path& out, int n) {
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries packet=pos,size -of csv=p=0 " + shellQuote(in);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::size_t end = 0;
    unsigned long long size = 0, pos = 0; // (the tool puts the size first)
    // Reads lines up to the nth, so n of 0 or less, or a stream with fewer than n packets, leaves
    // end at 0 and the function returns false.
    for (int k = 1; k <= n && std::fscanf(pipe, "%llu,%llu", &size, &pos) == 2; ++k)
        if (k == n)
            end = static_cast<std::size_t>(pos + size);
    ::pclose(pipe);
    if (end == 0)
        return false;
    writeFile(out, readFile(in).substr(0, end));
    return true;
}

} // namespace strovane::test
