#pragma once
// Fixture videos for the tests, made by the ffmpeg tool on first use and kept
// in the build tree (STROVANE_FIXTURE_DIR) for later runs. Any test target
// that links strovane_testsupport can use them:
//
//   auto path = strovane::test::fixtureVideo(strovane::test::Fixture::H264Mp4);
//   const auto& info = strovane::test::fixtureInfo(Fixture::H264Mp4);  // size, frames, rate
//
// Numbered fixtures draw the number of each frame (counting from 1) as eight
// black/white vertical bars, lowest bit on the left, so a test can tell which
// frame it got despite lossy codecs: shownFrameNumber(view). Frame sizes are
// tiny and frame counts small, so making all of them takes a few seconds.
// Colour-bar fixtures hold 8 bars of known RGB colours (barColour()).
//
// Making a fixture is safe when several test processes ask at once: each
// writes a temporary file and renames it into place.

#include "media/FrameBits.h"
#include "media/video/VideoFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace strovane::test {

enum class Fixture {
    H264Mp4,         // H.264 in MP4, B-frames, one keyframe for all 60 frames, AAC stereo 48 kHz
    Mpeg2Ps,         // MPEG-2 in an MPEG program stream, B-frames
    MjpegAvi,        // Motion JPEG in AVI, full range
    Wmv2Asf,         // WMV2 in ASF, 128x96 (smaller pictures smear the bars)
    Mpeg4Mov,        // MPEG-4 part 2 in QuickTime, B-frames
    Vp9Webm,         // VP9 in WebM (the container stores no frame count)
    TenBit,          // H.264 High 10 in Matroska
    OddSize,         // FFV1 65x49 in Matroska
    Rotated,         // H.264 in MP4 stored 64x48, to be shown turned 90 degrees clockwise (48x64)
    SizeChange,      // raw H.264: 10 frames of 64x48, then 10 of 96x64
    AudioOnly,       // PCM WAV, mono 44.1 kHz, 1 s
    Bars709Tagged,   // 1280x720, BT.709, limited range, tagged
    Bars709Untagged, // 1280x720, BT.709 matrix, no colour tags
    Bars601Untagged, // 640x480, BT.601 matrix, no colour tags
    BarsFullRange,   // 640x480 Motion JPEG, BT.601 full range
    // Tags that the size rule would get wrong: only the tag tells.
    Bars709Tagged480, // 640x480, BT.709 matrix, tagged BT.709
    Bars601Tagged720, // 1280x720, BT.601 matrix, tagged SMPTE 170M
    BarsFullRangeVp9, // 640x480 VP9, BT.601 full range told by the range flag alone (no J format)
    Rotated180,       // H.264 in MP4 stored 64x48, to be shown turned half round
    Mirrored,         // H.264 in MP4 stored 64x48, to be shown mirrored left to right
    // Awkward kinds real files are:
    XvidAvi,       // MPEG-4 part 2 in AVI, two B-frames, open groups of pictures, no stored times
    PackedAvi,     // the same with single B-frames packed DivX-style into the chunk before
    TsOneKeyframe, // H.264 in MPEG-TS with one keyframe for 80 frames (a saved HLS segment)
    SplicedMkv,    // H.264 in Matroska whose times restart at 0 at frame 41 (keyframe)
    Theora444,     // Theora 4:4:4 in Ogg, 65x49
    RawMpeg1,      // a raw MPEG-1 elementary stream: no container, no times
    InterlacedPs,  // interlaced MPEG-2 (field pictures) in a program stream
    // 12 frames of H.264 in MP4, 160x120 at 25 interlaced frames a second,
    // top field first, each field from its own instant of bars moving
    // sideways (so the frames comb), a keyframe every 6 frames, B-frames.
    InterlacedH264,
    SeiRotated,      // H.264 in Matroska turned by a display-orientation message in the stream
    DroppedFrameAvi, // MPEG-4 part 2 in AVI whose 21st chunk is empty: 39 pictures, frame 21 at 840 ms
    TrimmedMp4,      // H.264 MP4 cut by stream copy from 1.3 s: an edit list trims samples kept in the file
    TruncatedMp4,    // 320x240 H.264 MP4 of 180 frames cut off half-way (sample table complete)
    UndecodableLastAvi, // Motion JPEG in AVI whose last (30th) picture's bytes are zeroed: 29 decode
    AnamorphicPs, // MPEG-2 in a program stream, stored 64x48, shown at 16:9 (pixels 4:3 wide), as on DVD
    // H.264 in MP4 stored 64x48 with pixels 4:3 wide, shown turned a quarter
    // turn clockwise: upright 48x64 with pixels 3:4 (not in the numbered
    // set: its bars lie across the upright picture).
    AnamorphicRotated,
    // Long enough that writing every frame takes a while: 200 numbered
    // frames of 640x360 Motion JPEG in AVI (not in the numbered set, to keep
    // the generic tests quick).
    LongMjpegAvi,
    // H.264 MP4 (no B-frames) whose sample table lists 50 frames at 25 fps,
    // cut off right after the 30th sample's bytes: 30 frames decode.
    CutShortMp4,
    // A time-lapse of a frame a day: 40 Motion JPEG frames in Matroska,
    // frame k at (k - 1) * 86,400,000 ms, past 2^31 ms from frame 26 on.
    DailyMkv,
    // For seeking, 120 numbered frames each, a keyframe at least every 12
    // frames (kept out of the numbered set, to keep the generic tests quick):
    GopMp4, // H.264 in MP4, two B-frames
    GopTs,  // H.264 in MPEG-TS, two B-frames: the demuxer seeks by a search through the file
    GopMkv, // H.264 in Matroska, two B-frames
    // MPEG-1 in a program stream of small packs, open groups of 15 with two
    // B-frames: the first picture to start a pack carries a time, so some
    // P-pictures after a group's leading B-pictures carry one too.
    OpenGopPs,
    // Cut out of a longer MPEG-1 elementary stream (numbered frames, open
    // groups of 15, two B-frames) at its third group: it starts with an
    // I-picture whose two leading B-pictures the decoder drops. 60 frames,
    // the first showing 31. Raw, and remuxed into a program stream.
    CutOpenGopM1v,
    CutOpenGopPs,
    // H.264 in MPEG-TS, two recordings of 60 joined byte for byte (frames
    // 1-60 and 61-120), the times of the second starting again where the
    // first's did: the same times lie in both parts.
    SplicedTs,
    // The same with MPEG-2 in program streams (VOB files put one after the
    // other), few packets carrying a time or position of their own.
    SplicedPs,
    // H.264 in MP4 without B-frames whose sync-sample table names the
    // picture after each keyframe instead (the first kept): the demuxer seeks
    // to a picture from which nothing decodes before the next keyframe.
    WrongSyncMp4,
    // The same with MPEG-4 part 2, whose decoder presents the pictures made
    // from there, without their references, as if they were whole.
    WrongSyncMpeg4Mp4,
    // H.264 in MP4: 11 numbered frames, then a 12th (last) sample holding
    // only an access unit delimiter and an end-of-stream marker, no picture.
    EndMarkerMp4,
    // An animated GIF of 20 frames shown 8 to 13 hundredths each, 2.06 s in
    // all, the last for 12: the stream's rate is its clock's (100 ticks a second).
    VariableGif,
    // WMV2 in ASF, 2 frames a second apart: the stream's rate is its clock's
    // (1000 ticks a second) and no packet says how long a frame is shown.
    OneFpsAsf,
    // HDR: the chart (writeChart) of 8 frames of 128x72 at 25 a second, a
    // keyframe every 4, once as SDR and three times carried in HDR, BT.2020,
    // its white placed at HDR reference white (203 nits), as an SDR picture
    // is when it is put into HDR. Lossless: only the conversion tells.
    ChartSdr,   // H.264 4:2:0, BT.709, limited range, tagged
    ChartHlg,   // HEVC 10-bit, HLG
    ChartPq,    // HEVC 10-bit, PQ
    ChartVp9Pq, // VP9 profile 2 (10-bit) in WebM, PQ
    // Transparency: 4 frames of 64x48 in four upright bands, left to right
    // alpha 0, 28 (a faint reflection), 128 and 255, each band its own
    // colour (alphaBandColour); not in the numbered set.
    AlphaApng,      // animated PNG, RGBA
    AlphaGif,       // animated GIF: the two left bands transparent, the others opaque
    AlphaVp9Webm,   // VP9 with alpha in WebM (lossless): alpha beside each picture, alpha_mode 1
    AlphaVp8Webm,   // VP8 with alpha in WebM
    AlphaQtrleMov,  // QuickTime animation, ARGB, in MOV
    AlphaProResMov, // ProRes 4444 with alpha (12-bit decoded) in MOV
    // Deep samples:
    // FFV1 (lossless) 4:2:0 10-bit in Matroska, 64x48, 4 frames of smooth
    // gradients whose samples use all ten bits: a picture cut to 8 bits shows it.
    Ffv1TenBit,
    // HEVC Main 10 in Matroska, 64x48, 4 frames, BT.2020 primaries and
    // matrix, with the HLG (ARIB STD-B67) or the PQ (SMPTE ST 2084) transfer.
    HlgHevc,
    PqHevc,
    // ProRes 4444 in QuickTime with a 16-bit alpha channel, 64x48, 2 frames
    // of gradients, alpha rising from transparent at the left.
    Prores4444Alpha,
    // Pictures that change in known places (see ChangeFixtures.h), 160x120
    // H.264 in MP4 with B-frames; not in the numbered set:
    ScenesMp4,      // 180 frames in seven shots of test sources, spliced
    ScenesNoisyMp4, // the same with noise on every frame
    DuplicatesMp4,  // 70 frames: stills, and a small square moving for 15
};

struct FixtureInfo {
    Fixture kind;
    const char* name;
    int width; // upright size of the first frame
    int height;
    int frames;
    double fps;
    bool hasAudio;
    bool numbered; // frames show their number
};

const FixtureInfo& fixtureInfo(Fixture kind);
std::filesystem::path fixtureVideo(Fixture kind);

// The fixture's name as a test name may spell it ("h264-mp4" -> "h264_mp4"),
// for INSTANTIATE_TEST_SUITE_P over fixtures.
std::string fixtureTestName(const ::testing::TestParamInfo<Fixture>& param);

// All fixtures whose frames show their number (every video fixture but the bars).
std::vector<Fixture> numberedFixtures();

// The number drawn into a numbered fixture's frame, or -1 when the picture
// shows no such pattern.
int shownFrameNumber(const FrameView& frame);

struct Rgb {
    int r, g, b;
};
// The transparency fixtures' bands: colour and alpha of band 0..3, and the x
// of a band's middle.
constexpr int AlphaBands = 4;
Rgb alphaBandColour(int band);
int alphaBandAlpha(int band);
inline int alphaBandCentre(int band, int width) {
    return (2 * band + 1) * width / (2 * AlphaBands);
}
constexpr int BarCount = 8;
Rgb barColour(int bar);
// The x of the middle of a bar in a picture of the given width.
int barCentre(int bar, int width);

// The HDR fixtures' chart: across its top two thirds, eight bars of 16
// pixels (chartColour), the same in every frame; below them a strip of one
// grey that steps up from frame to frame (chartStrip), so that each frame's
// picture is its own.
constexpr int ChartBars = 8;
Rgb chartColour(int bar);
int chartStrip(int frame); // the grey of frame (1-based)

// Whether two RGB24 frames hold the same pixels (false when either is empty).
bool samePixels(const FrameBits& a, const FrameBits& b);

// Runs a command that writes RGB24 pictures of one size to its output, and
// reads them until it ends: all or nothing (empty where the command failed,
// even half-way). Pictures of other pixel formats give their bytes a pixel
// (6 for rgb48le, 8 for rgba64le).
std::vector<std::vector<std::uint8_t>> rawRgbPictures(const std::string& command, int width, int height,
                                                      int bytesPerPixel = 3);

// An independent decode by the ffmpeg tool on one thread, each frame as the
// decoder presents it: every frame as RGB24 rows
// (width * 3 bytes each, no padding), upright. Empty on failure.
std::vector<std::vector<std::uint8_t>> referenceFrames(const std::filesystem::path& video, int width,
                                                       int height);

// Every picture of the video, read on from the start with the engine, made
// as options asks.
std::vector<FrameBits> readAllFrames(const std::filesystem::path& video, const PictureOptions& options = {});

// Runs the ffmpeg tool with these arguments (quoted by the caller where
// needed); true on success.
bool runFfmpeg(const std::string& arguments);

} // namespace strovane::test
