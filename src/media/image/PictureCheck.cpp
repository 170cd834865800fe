#include "media/image/PictureCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strovane {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le16(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}
std::uint32_t le32(const std::uint8_t* at) {
    return le16(at) | le16(at + 2) << 16;
}
std::uint32_t be16(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0] << 8 | at[1]);
}
std::uint32_t be32(const std::uint8_t* at) {
    return be16(at) << 16 | be16(at + 2);
}

} // namespace

// Reads parts of one open file by position; what each format's check is given.
class PictureReader {
public:
    PictureReader(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    std::uint64_t size() const { return m_size; }

    // The n bytes at offset, or nothing when the file is shorter.
    bool read(std::uint64_t offset, std::size_t n, Bytes& out) const {
        if (offset > m_size || n > m_size - offset)
            return false;
        out.resize(n);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(m_fd, out.data() + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }
    bool head(std::size_t n, Bytes& out) const { return read(0, n, out); }
    bool tail(std::size_t n, Bytes& out) const { return n <= m_size && read(m_size - n, n, out); }
    bool tailIs(std::initializer_list<std::uint8_t> bytes) const {
        Bytes end;
        return tail(bytes.size(), end) && std::equal(bytes.begin(), bytes.end(), end.begin());
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

// The checks, one a format, each named by its format's row (ImageFormatRows.h).

// BITMAPFILEHEADER's size field, and pixels enough for the dimensions.
bool wholeBmp(const PictureReader& p) {
    Bytes h;
    if (!p.head(54, h) || h[0] != 'B' || h[1] != 'M' || le32(&h[2]) != p.size())
        return false;
    const std::uint64_t offset = le32(&h[10]);
    const auto width = static_cast<std::int32_t>(le32(&h[18]));
    const auto height = static_cast<std::int32_t>(le32(&h[22]));
    const std::uint32_t bits = le16(&h[28]);
    if (le32(&h[14]) < 40 || width <= 0 || height == 0 || le16(&h[26]) != 1 || offset < 54 ||
        offset > p.size())
        return false;
    if (le32(&h[30]) != 0) // compressed: the size field is all there is
        return true;
    const std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const auto rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    return bits != 0 && offset + row * rows <= p.size();
}

// True-colour TGA. Run-length data tells its length only when decoded; ours
// ends with the TGA 2.0 footer, which a file cut anywhere has lost.
bool wholeTga(const PictureReader& p) {
    constexpr std::string_view Signature("TRUEVISION-XFILE.\0", 18);
    constexpr std::size_t FooterSize = 26;
    Bytes h;
    if (!p.head(18, h))
        return false;
    const std::uint32_t type = h[2];
    const std::uint64_t pixels = std::uint64_t{le16(&h[12])} * le16(&h[14]);
    const std::uint32_t depth = h[16];
    if (h[1] > 1 || pixels == 0 || (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return false;
    const std::uint64_t start = 18 + h[0] + (h[1] == 1 ? std::uint64_t{le16(&h[5])} * ((h[7] + 7u) / 8) : 0);
    const std::uint64_t pixelBytes = pixels * ((depth + 7) / 8);
    Bytes footer;
    const bool footed = p.size() >= start + FooterSize && p.tail(FooterSize, footer) &&
                        std::equal(Signature.begin(), Signature.end(), footer.begin() + 8);
    const std::uint64_t end = p.size() - (footed ? FooterSize : 0);
    if (footed && (le32(&footer[0]) >= end || le32(&footer[4]) >= end))
        return false;
    if (type == 1 || type == 2 || type == 3)
        return start + pixelBytes <= end;
    if (type == 9 || type == 10 || type == 11) // at least one packet header per 128 pixels
        return footed && start + pixelBytes / 128 <= end;
    return false;
}

// PCX states neither its length nor an end: the runs are counted to the
// end of the last line, reading the whole file but keeping none of it.
// What follows must be exactly the 256-colour palette where there is one.
bool wholePcx(const PictureReader& p) {
    constexpr std::size_t HeaderSize = 128;
    Bytes h;
    if (!p.head(HeaderSize, h) || h[0] != 0x0A || h[2] > 1)
        return false;
    const std::uint32_t bits = h[3], planes = h[65], lineBytes = le16(&h[66]);
    const std::uint32_t xMin = le16(&h[4]), yMin = le16(&h[6]), xMax = le16(&h[8]), yMax = le16(&h[10]);
    if (xMax < xMin || yMax < yMin || planes == 0 || planes > 4 ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return false;
    if (lineBytes == 0 || lineBytes < ((xMax - xMin + 1) * bits + 7) / 8)
        return false;
    const std::uint64_t total = std::uint64_t{lineBytes} * planes * (yMax - yMin + 1);
    std::uint64_t at = HeaderSize;
    if (h[2] == 0) {
        at += total;
    } else {
        Bytes chunk;
        std::uint64_t decoded = 0;
        std::size_t i = 0;
        bool countPending = false;
        while (decoded < total || countPending) {
            if (i == chunk.size()) {
                const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, p.size() - at));
                if (n == 0 || !p.read(at, n, chunk))
                    return false;
                at += n;
                i = 0;
            }
            const std::uint8_t b = chunk[i++];
            if (countPending) {
                countPending = false;
            } else if ((b & 0xC0) == 0xC0) {
                decoded += b & 0x3F;
                countPending = true; // its value byte follows
                continue;
            } else {
                ++decoded;
            }
        }
        at -= chunk.size() - i; // the first byte after the pixels
    }
    const bool palette = bits == 8 && planes == 1;
    if (!palette)
        return at == p.size();
    Bytes marker;
    return p.size() >= 769 && at == p.size() - 769 && p.read(at, 1, marker) && marker[0] == 0x0C;
}

// Sun raster: its length field, or the dimensions where it is zero.
bool wholeRas(const PictureReader& p) {
    Bytes h;
    if (!p.head(32, h) || be32(&h[0]) != 0x59a66a95)
        return false;
    const std::uint64_t width = be32(&h[4]), height = be32(&h[8]), depth = be32(&h[12]);
    const std::uint64_t length = be32(&h[16]), type = be32(&h[20]), mapLength = be32(&h[28]);
    if (width == 0 || height == 0 || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return false;
    const std::uint64_t expected = (width * depth + 15) / 16 * 2 * height;
    if (type == 2) // run-length encoded: the length field is the only measure
        return length != 0 && 32 + mapLength + length <= p.size();
    return (type == 0 || type == 1 || type == 3) && 32 + mapLength + std::max(expected, length) <= p.size();
}

bool wholePng(const PictureReader& p) {
    constexpr std::array<std::uint8_t, 16> Start{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    Bytes h;
    return p.head(24, h) && std::equal(Start.begin(), Start.end(), h.begin()) && be32(&h[16]) != 0 &&
           be32(&h[20]) != 0 && p.size() >= 24 + 9 + 12 + 12 &&
           p.tailIs({0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
}

bool wholeJpeg(const PictureReader& p) {
    Bytes h;
    return p.head(3, h) && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF && p.size() >= 6 &&
           p.tailIs({0xFF, 0xD9});
}

// The last block of image data (or of an extension) ends with an empty
// sub-block, then the trailer.
bool wholeGif(const PictureReader& p) {
    Bytes h;
    return p.head(13, h) &&
           (std::memcmp(h.data(), "GIF87a", 6) == 0 || std::memcmp(h.data(), "GIF89a", 6) == 0) &&
           le16(&h[6]) != 0 && le16(&h[8]) != 0 && p.size() >= 13 + 10 + 2 && p.tailIs({0x00, 0x3B});
}

// Bytes of one value of a TIFF field type; 0 for a type this check does not know.
namespace {

std::uint64_t tiffTypeSize(std::uint32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
        return 2; // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
        return 4; // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
        return 8; // RATIONAL, SRATIONAL, DOUBLE
    default:
        return 0;
    }
}

// Classic TIFF: the first directory, every value it keeps apart from it and
// every strip or tile it lists lie within the file. libtiff writes the
// directory and its values after the pixels, so a file cut short has lost
// part of them.
} // namespace

bool wholeTiff(const PictureReader& p) {
    Bytes h;
    if (!p.head(8, h))
        return false;
    const bool little = h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0;
    const bool big = h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42;
    if (!little && !big)
        return false;
    const auto u16 = [little](const std::uint8_t* at) { return little ? le16(at) : be16(at); };
    const auto u32 = [little](const std::uint8_t* at) { return little ? le32(at) : be32(at); };
    const std::uint64_t directory = u32(&h[4]);
    Bytes count, entries;
    if (directory < 8 || !p.read(directory, 2, count))
        return false;
    const std::uint32_t n = u16(count.data());
    if (n == 0 || !p.read(directory + 2, std::size_t{n} * 12 + 4, entries))
        return false;
    for (std::uint32_t e = 0; e < n; ++e) {
        const std::uint8_t* entry = &entries[e * 12];
        const std::uint64_t bytes = tiffTypeSize(u16(entry + 2)) * u32(entry + 4);
        if (bytes > 4 && u32(entry + 8) + bytes > p.size())
            return false;
    }

    // The values of one SHORT or LONG entry, in place or where it points.
    const auto values = [&](std::uint32_t tag, std::vector<std::uint64_t>& out) {
        for (std::uint32_t e = 0; e < n; ++e) {
            const std::uint8_t* entry = &entries[e * 12];
            if (u16(entry) != tag)
                continue;
            const std::uint32_t type = u16(entry + 2), items = u32(entry + 4);
            if ((type != 3 && type != 4) || items == 0 || items > (1u << 24))
                return false;
            const std::size_t width = type == 3 ? 2 : 4;
            Bytes stored;
            if (items * width <= 4)
                stored.assign(entry + 8, entry + 12);
            else if (!p.read(u32(entry + 8), items * width, stored))
                return false;
            out.clear();
            for (std::uint32_t i = 0; i < items; ++i)
                out.push_back(width == 2 ? u16(&stored[i * 2]) : u32(&stored[i * 4]));
            return true;
        }
        return false;
    };
    std::vector<std::uint64_t> offsets, lengths;
    if (!(values(273, offsets) && values(279, lengths)) && !(values(324, offsets) && values(325, lengths)))
        return false;
    if (offsets.size() != lengths.size())
        return false;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        if (offsets[i] + lengths[i] > p.size())
            return false;
    return true;
}

// A JPEG 2000 codestream: SOC and SIZ first, EOC last.
bool wholeJ2k(const PictureReader& p) {
    Bytes h;
    return p.head(4, h) && h[0] == 0xFF && h[1] == 0x4F && h[2] == 0xFF && h[3] == 0x51 && p.size() >= 6 &&
           p.tailIs({0xFF, 0xD9});
}

// Enhanced metafile: the header's byte count, and the EOF record last.
bool wholeEmf(const PictureReader& p) {
    Bytes h, end;
    return p.head(88, h) && le32(&h[0]) == 1 && le32(&h[40]) == 0x464D4520 && le32(&h[48]) == p.size() &&
           p.size() >= 88 + 20 && p.tail(20, end) && le32(&end[0]) == 14 && le32(&end[4]) == 20 &&
           le32(&end[16]) == 20;
}

// Windows metafile: the header's size in 16-bit words, and the end record
// last; the placeable header before it, where there is one, whole.
bool wholeWmf(const PictureReader& p) {
    constexpr std::uint64_t PlaceableSize = 22;
    Bytes h;
    if (!p.head(4, h))
        return false;
    std::uint64_t start = 0;
    if (le32(h.data()) == 0x9AC6CDD7) {
        if (!p.head(PlaceableSize, h))
            return false;
        std::uint32_t checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            checksum ^= le16(&h[i]);
        if (checksum != le16(&h[20]))
            return false;
        start = PlaceableSize;
    }
    if (!p.read(start, 18, h))
        return false;
    const std::uint32_t type = le16(&h[0]), version = le16(&h[4]);
    return (type == 1 || type == 2) && le16(&h[2]) == 9 && (version == 0x0100 || version == 0x0300) &&
           start + std::uint64_t{le32(&h[6])} * 2 == p.size() && p.size() >= start + 18 + 6 &&
           p.tailIs({3, 0, 0, 0, 0, 0});
}

bool isWholePicture(const std::string& path, const ImageFormat& format) {
    // A link is never a picture of ours (the writer replaces links), and a
    // FIFO under the name must not hold the check up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       format.isWhole(PictureReader(fd, static_cast<std::uint64_t>(info.st_size)));
    ::close(fd);
    return whole;
}

} // namespace strovane
