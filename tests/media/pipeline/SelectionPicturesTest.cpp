// A selection writes the very pictures a full extraction writes for the
// frames it keeps, under the same names: skipping a frame, or not decoding
// it at all, changes nothing in the frames around it.

#include "media/image/ImageFormats.h"
#include "media/pipeline/ExtractFrames.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// The name labels the test through PrintTo and the name generator. Deinterlacing is off unless the
// case turns it on.
struct SelectionCase {
    const char* name;
    Fixture video;
    FrameSelection select;
    bool deinterlace = false;
};

// FramePoint values as parseFramePoint yields them; the time variant takes milliseconds.
FramePoint frameAt(long long k) {
    return {FramePoint::Kind::Frame, k};
}
FramePoint timeAt(long long ms) {
    return {FramePoint::Kind::Time, ms};
}

// Every frame gets a name here, so only the selection decides which files are written. Both runs
// of a case share the fixture, deinterlace setting and format, and differ only in select.
ExtractResult extractTo(const SelectionCase& c, const FrameSelection& select, const fs::path& folder) {
    fs::create_directory(folder);
    VideoFile video;
    video.SetPictureOptions({.deinterlace = c.deinterlace});
    video.Open(fixtureVideo(c.video).string());
    video.GetFrameBits(); // as the command-line tool does, before it seeks back
    video.Seek(0);
    ExtractOptions options;
    options.format = findImageFormat("bmp");
    options.select = select;
    options.fileFor = [&](int k) { return (folder / ("Frame" + std::to_string(k) + ".bmp")).string(); };
    options.workers = 2;
    return extractFrames(video, options);
}

// The frames the decoder marks as keyframes, read one by one from the start.
std::set<std::string> keyframeFiles(Fixture fixture) {
    VideoFile video;
    video.Open(fixtureVideo(fixture).string());
    std::set<std::string> names;
    for (FrameBits bits = video.GetFrameBits(); !bits.empty(); bits = video.GetFrameBits())
        if (video.CurrentIsKeyframe())
            names.insert("Frame" + std::to_string(video.CurrentFrame()) + ".bmp");
    return names;
}

void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.name;
}

class SelectionPictures : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionPictures, AreThoseOfAFullExtraction) {
    const SelectionCase& c = GetParam();
    TempDir dir;
    const ExtractResult all = extractTo(c, {}, dir / "all");
    const ExtractResult some = extractTo(c, c.select, dir / "some");
    // The full extraction must succeed before its files can serve as the reference.
    ASSERT_FALSE(all.readError || all.writeError);
    ASSERT_FALSE(some.readError || some.writeError) << (some.readError ? some.readError->what() : "");

    const std::set<std::string> kept = filesIn(dir / "some");
    ASSERT_FALSE(kept.empty());
    // The selection must actually drop frames, and each kept file must match the full run's file
    // of the same name byte for byte.
    EXPECT_LT(kept.size(), filesIn(dir / "all").size());
    EXPECT_EQ(some.written, static_cast<int>(kept.size()));
    for (const std::string& name : kept) {
        ASSERT_TRUE(fs::exists(dir / "all" / name)) << name;
        EXPECT_EQ(readFile(dir / "some" / name), readFile(dir / "all" / name)) << name;
    }
    // Only a selection whose sole setting is keyframesOnly, judged by the defaults every 1 and
    // rateNum 0, is checked against the decoder's keyframe list; any range, rate or stride narrows
    // it further.
    if (c.select.keyframesOnly && !c.select.from && !c.select.to && c.select.every == 1 &&
        c.select.rateNum == 0) {
        EXPECT_EQ(kept, keyframeFiles(c.video));
    }
}

FrameSelection every(long long n) {
    FrameSelection s;
    s.every = n;
    return s;
}
// Case names read rate(2, 3) as two frames every three seconds, i.e. rateNum / rateDen per second.
FrameSelection rate(long long num, long long den) {
    FrameSelection s;
    s.rateNum = num;
    s.rateDen = den;
    return s;
}
FrameSelection range(FramePoint from, FramePoint to) {
    FrameSelection s;
    s.from = from;
    s.to = to;
    return s;
}
FrameSelection keyframes() {
    FrameSelection s;
    s.keyframesOnly = true;
    return s;
}
// Combines three limits: the span 0.5 s to 3.7 s, a rate of 5 with the default denominator, and
// every second frame of those.
FrameSelection mixed() {
    FrameSelection s = range(timeAt(500), timeAt(3700));
    s.rateNum = 5;
    s.every = 2;
    return s;
}
FrameSelection keyframesIn(FramePoint from, FramePoint to) {
    FrameSelection s = range(from, to);
    s.keyframesOnly = true;
    return s;
}

// Thirteen cases across the MP4, TS, MKV and interlaced fixtures; each test name is the case's
// name field.
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionPictures,
    ::testing::Values(
        SelectionCase{"GopMp4Every7", Fixture::GopMp4, every(7)},
        SelectionCase{"GopMp4Fps3", Fixture::GopMp4, rate(3, 1)},
        SelectionCase{"GopMp4Fps2Over3", Fixture::GopMp4, rate(2, 3)},
        SelectionCase{"GopMp4Frames20To50", Fixture::GopMp4, range(frameAt(20), frameAt(50))},
        SelectionCase{"GopMp4TimeRangeFps5Every2", Fixture::GopMp4, mixed()},
        SelectionCase{"GopMp4Keyframes", Fixture::GopMp4, keyframes()},
        SelectionCase{"GopMp4KeyframesFrom30To100", Fixture::GopMp4, keyframesIn(frameAt(30), frameAt(100))},
        SelectionCase{"GopMp4KeyframesFrom1sTo3s", Fixture::GopMp4, keyframesIn(timeAt(1000), timeAt(3000))},
        SelectionCase{"GopTsKeyframes", Fixture::GopTs, keyframes()},
        SelectionCase{"GopTsEvery5", Fixture::GopTs, every(5)},
        SelectionCase{"GopMkvKeyframes", Fixture::GopMkv, keyframes()},
        // The deinterlacer makes each picture from the frames
        // around it too, kept or not.
        SelectionCase{"InterlacedEvery2", Fixture::InterlacedH264, every(2), true},
        SelectionCase{"InterlacedKeyframes", Fixture::InterlacedH264, keyframes(), true}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
