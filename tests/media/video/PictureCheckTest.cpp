// Which H.264 and HEVC packets hold no picture: only units of known kinds
// without a slice, walked cleanly to the end. Anything damaged holds a
// picture, so that losing it still counts as a loss.

#include "media/video/PictureCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace strovane;

namespace {

struct ParametersDelete {
    void operator()(AVCodecParameters* p) const noexcept { avcodec_parameters_free(&p); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDelete>;

// Parameters of codec; with a configuration record of 4-byte lengths where
// lengthPrefixed, else none (units after start codes).
ParametersPtr parameters(AVCodecID codec, bool lengthPrefixed) {
    ParametersPtr par(avcodec_parameters_alloc());
    par->codec_id = codec;
    if (lengthPrefixed) {
        // avcC: version 1, ..., lengthSizeMinusOne 3 at byte 4. hvcC: version
        // 1, ..., lengthSizeMinusOne 3 at byte 21.
        const int size = codec == AV_CODEC_ID_HEVC ? 23 : 7;
        par->extradata = static_cast<std::uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
        par->extradata_size = size;
        par->extradata[0] = 1;
        par->extradata[codec == AV_CODEC_ID_HEVC ? 21 : 4] = 0xff;
    }
    return par;
}

using Bytes = std::vector<std::uint8_t>;

// Units, each with a 4-byte length or after a start code.
Bytes packet(const std::vector<Bytes>& units, bool lengthPrefixed) {
    Bytes out;
    for (const Bytes& u : units) {
        const auto n = static_cast<std::uint32_t>(u.size());
        const Bytes head = lengthPrefixed ? Bytes{std::uint8_t(n >> 24), std::uint8_t(n >> 16),
                                                  std::uint8_t(n >> 8), std::uint8_t(n)}
                                          : Bytes{0, 0, 0, 1};
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

bool noPicture(const ParametersPtr& par, const Bytes& bytes) {
    return ff::PictureCheck(*par).holdsNoPicture(bytes.data(), static_cast<int>(bytes.size()));
}

// H.264 unit headers: delimiter, end of stream, end of sequence, parameter
// sets, message, an IDR slice, a slice.
const Bytes Aud{0x09, 0xf0}, EndOfStream{0x0b}, EndOfSequence{0x0a}, Sps{0x67, 0x64, 0x00, 0x0a},
    Pps{0x68, 0xee}, Sei{0x06, 0x05, 0x01, 0x00, 0x80}, Idr{0x65, 0x88, 0x84}, Slice{0x41, 0x9a, 0x02};

TEST(PictureCheck, H264PacketsWithoutASliceHoldNoPicture) {
    const struct {
        const char* what;
        std::vector<Bytes> units;
        bool noPicture;
    } cases[] = {
        {"end of stream alone", {EndOfStream}, true},
        {"delimiter and end of stream", {Aud, EndOfStream}, true},
        {"end of sequence", {EndOfSequence}, true},
        {"parameter sets and a message", {Sps, Pps, Sei}, true},
        {"a slice", {Slice}, false},
        {"parameter sets and an IDR slice", {Sps, Pps, Idr}, false},
        {"a slice after the marker", {EndOfStream, Slice}, false},
        {"a unit with the forbidden bit", {Bytes{0x8b}}, false},
        {"a unit of a reserved kind", {Bytes{0x17}}, false},
        {"an empty unit", {Bytes{}}, false},
    };
    for (const bool prefixed : {true, false}) {
        const ParametersPtr par = parameters(AV_CODEC_ID_H264, prefixed);
        for (const auto& c : cases)
            EXPECT_EQ(noPicture(par, packet(c.units, prefixed)), c.noPicture)
                << c.what << (prefixed ? " (lengths)" : " (start codes)");
    }
}

TEST(PictureCheck, DamagedPacketsHoldAPicture) {
    const ParametersPtr prefixed = parameters(AV_CODEC_ID_H264, true);
    const ParametersPtr annexB = parameters(AV_CODEC_ID_H264, false);
    // Zeroed, as a damaged sample often is: lengths of 0, no start code.
    EXPECT_FALSE(noPicture(prefixed, Bytes(11, 0)));
    EXPECT_FALSE(noPicture(annexB, Bytes(11, 0)));
    // A length past the packet's end, and bytes left over after the last unit.
    Bytes cut = packet({Aud, EndOfStream}, true);
    cut.pop_back();
    EXPECT_FALSE(noPicture(prefixed, cut));
    Bytes trailing = packet({EndOfStream}, true);
    trailing.push_back(0);
    EXPECT_FALSE(noPicture(prefixed, trailing));
    // Something before the first start code.
    Bytes junk = packet({EndOfStream}, false);
    junk.insert(junk.begin(), 0x42);
    EXPECT_FALSE(noPicture(annexB, junk));
    EXPECT_FALSE(noPicture(prefixed, Bytes{}));
}

TEST(PictureCheck, HevcAndOtherCodecs) {
    const ParametersPtr hevc = parameters(AV_CODEC_ID_HEVC, true);
    // Headers: end of sequence (36), delimiter (35), an IDR slice (19); the
    // second byte's temporal id may not be 0.
    EXPECT_TRUE(noPicture(hevc, packet({Bytes{0x46, 0x01, 0x50}, Bytes{0x48, 0x01}}, true)));
    EXPECT_FALSE(noPicture(hevc, packet({Bytes{0x26, 0x01, 0xaf}}, true)));
    EXPECT_FALSE(noPicture(hevc, packet({Bytes{0x48, 0x00}}, true)));
    // Other codecs' packets are never looked into.
    const ParametersPtr mpeg4 = parameters(AV_CODEC_ID_MPEG4, false);
    EXPECT_FALSE(ff::PictureCheck(*mpeg4).applies());
    EXPECT_FALSE(noPicture(mpeg4, packet({EndOfStream}, false)));
    // Nor are large ones: only small packets are passed over.
    const ParametersPtr h264 = parameters(AV_CODEC_ID_H264, true);
    EXPECT_TRUE(noPicture(h264, packet({Sei}, true)));
    Bytes filler(ff::PictureCheck::LargestLooked, 0xff);
    filler[0] = 0x0c; // a filler unit
    EXPECT_FALSE(noPicture(h264, packet({filler}, true)));
}

} // namespace
