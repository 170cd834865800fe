// extract --scenes and --skip-duplicates: on videos whose pictures change in
// known places, exactly the first frame of each shot, or exactly the frames
// that changed, with the score each was kept by in the manifest.

#include "CliRunner.h"
#include "ManifestReader.h"
#include "cli/Arguments.h"
#include "cli/SelectionOptions.h"
#include "media/pipeline/ChangeFilter.h"
#include "support/ChangeFixtures.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace strovane;
using namespace strovane::test;
namespace fs = std::filesystem;

namespace {

// The frame numbers of the pictures written into folder, in order.
std::vector<int> framesIn(const fs::path& folder) {
    std::vector<int> numbers;
    for (const std::string& name : filesIn(folder)) {
        std::smatch m;
        if (std::regex_match(name, m, std::regex("Frame([0-9]+)\\.bmp")))
            numbers.push_back(std::stoi(m[1]));
        else
            ADD_FAILURE() << "unexpected file " << name;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Runs extract with the options before the video (so an option's optional
// value is followed by the path) and returns the frames written.
std::vector<int> extracted(Fixture kind, const std::string& options, const fs::path& dir) {
    const CliResult r = runCli("extract --quiet " + options + " " + shellQuote(fixtureVideo(kind)), dir);
    EXPECT_EQ(r.exitCode, 0) << options << ": " << r.err;
    return framesIn(dir / fixtureInfo(kind).name);
}

std::vector<int> within(const std::vector<int>& frames, int first, int last) {
    std::vector<int> out;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(out),
                 [&](int k) { return k >= first && k <= last; });
    return out;
}

TEST(CliScenes, WritesTheFirstFrameOfEachShotAndNoOther) {
    // Shots of stills, steady motion, zooming and shifting colours, cut
    // with B-frames; once clean, once with noise on every frame.
    for (const Fixture kind : {Fixture::ScenesMp4, Fixture::ScenesNoisyMp4}) {
        SCOPED_TRACE(fixtureInfo(kind).name);
        TempDir dir;
        EXPECT_EQ(extracted(kind, "--scenes", dir.path()), sceneStarts());
    }
}

TEST(CliScenes, ComeAfterTheRangeAndBeforeEvery) {
    const std::vector<int> starts = sceneStarts(); // 1 31 56 76 106 126 156
    struct Case {
        const char* options;
        std::vector<int> expected;
    };
    // The range's first frame starts its first shot, wherever it lies.
    std::vector<int> ranged{40};
    for (const int k : within(starts, 41, 130))
        ranged.push_back(k);
    std::vector<int> everySecond;
    for (std::size_t i = 0; i < ranged.size(); i += 2)
        everySecond.push_back(ranged[i]);
    for (const Case& c :
         {Case{"--scenes --from 40 --to 130", ranged}, Case{"--from 1.56s --to 5.2s --scenes", ranged},
          Case{"--scenes --from 40 --to 130 --every 2", everySecond},
          // From a cut on: it is the first frame, and the cut is not written twice.
          Case{"--scenes --from 56", within(starts, 56, 180)}}) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        EXPECT_EQ(extracted(Fixture::ScenesMp4, c.options, dir.path()), c.expected);
    }
}

TEST(CliScenes, SkipDuplicatesKeepsExactlyTheFramesThatChanged) {
    // Stills coded afresh every 8 frames (their repeats differ by some
    // levels) against a square of 8 pixels moving 3 a frame.
    TempDir dir;
    const std::vector<int> changed = changedFrames();
    EXPECT_EQ(extracted(Fixture::DuplicatesMp4, "--skip-duplicates", dir.path()), changed);
    // Nothing is a duplicate at 0 that differs at all; the first is always kept.
    TempDir strict;
    const std::vector<int> all = extracted(Fixture::DuplicatesMp4, "--skip-duplicates 0", strict.path());
    EXPECT_GT(all.size(), changed.size());
    EXPECT_TRUE(std::includes(all.begin(), all.end(), changed.begin(), changed.end()));
}

TEST(CliScenes, TheManifestGivesTheScoreEachFrameWasKeptBy) {
    struct Case {
        Fixture fixture;
        std::string options;
        std::vector<int> frames;
        double threshold; // kept frames score above it; negative: no scores
    };
    const Case cases[] = {
        {Fixture::ScenesMp4, "--scenes", sceneStarts(), ChangeFilter::DefaultSceneThreshold},
        // The lowest cut of the fixture scores about 16.
        {Fixture::ScenesMp4, "--scenes=14", sceneStarts(), 14},
        {Fixture::DuplicatesMp4, "--skip-duplicates", changedFrames(),
         ChangeFilter::DefaultDuplicateThreshold},
        {Fixture::ScenesMp4, "--every 60", {1, 61, 121}, -1},
    };
    for (const Case& c : cases) {
        for (const char* manifest : {"m.csv", "m.jsonl"}) {
            SCOPED_TRACE(c.options + " " + manifest);
            TempDir dir;
            EXPECT_EQ(extracted(c.fixture, c.options + " --manifest " + manifest, dir.path()), c.frames);
            const std::vector<ManifestRow> rows = readManifest(dir / manifest);
            ASSERT_EQ(rows.size(), c.frames.size());
            for (const ManifestRow& row : rows) {
                SCOPED_TRACE(row.frame);
                // The first frame is kept for being first, by no score.
                if (c.threshold < 0 || row.frame == 1)
                    EXPECT_FALSE(row.score);
                else
                    EXPECT_GT(row.score.value_or(-1), c.threshold);
            }
        }
    }
}

// The options' values as extract reads them: the word after the option is
// its value only when it is a number.
TEST(CliScenes, AnOptionalValueIsTakenOnlyWhenItIsANumber) {
    const std::vector<cli::Option> known = {
        {"scenes", true, true}, {"skip-duplicates", true, true}, {"every", true}, {"quiet", false}};
    const double scenesDefault = ChangeFilter::DefaultSceneThreshold;
    const int duplicatesDefault = ChangeFilter::DefaultDuplicateThreshold;
    struct Case {
        std::vector<std::string> words;
        std::optional<double> scenes;
        std::optional<int> duplicates;
        std::vector<std::string> videos;
    };
    const Case cases[] = {
        {{"--scenes", "v.mp4"}, scenesDefault, {}, {"v.mp4"}},
        {{"v.mp4", "--scenes"}, scenesDefault, {}, {"v.mp4"}},
        {{"--scenes", "5", "v.mp4"}, 5, {}, {"v.mp4"}},
        {{"--scenes=12.5", "v.mp4"}, 12.5, {}, {"v.mp4"}},
        {{"--scenes", "0", "v.mp4"}, 0, {}, {"v.mp4"}},
        {{"--scenes", "--quiet", "v.mp4"}, scenesDefault, {}, {"v.mp4"}},
        {{"--scenes", "2023-clip.mp4"}, scenesDefault, {}, {"2023-clip.mp4"}},
        {{"--scenes", "--", "7"}, scenesDefault, {}, {"7"}},
        {{"--skip-duplicates", "v.mp4", "w.mp4"}, {}, duplicatesDefault, {"v.mp4", "w.mp4"}},
        {{"--skip-duplicates", "3", "v.mp4"}, {}, 3, {"v.mp4"}},
        {{"--skip-duplicates=255", "v.mp4"}, {}, 255, {"v.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const cli::Arguments args = cli::parseArguments(c.words, known, cli::Videos::Any);
        const FrameSelection s = cli::selectionOptions(args);
        EXPECT_EQ(s.sceneThreshold, c.scenes);
        EXPECT_EQ(s.duplicateThreshold, c.duplicates);
        EXPECT_EQ(args.videos, c.videos);
    }
}

TEST(CliScenes, BadValuesAreBadUsageNamingTheOption) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::DuplicatesMp4));
    struct Case {
        std::string arguments;
        const char* named;
    };
    for (const Case& c : {
             Case{"--scenes 101 " + video, "--scenes"},
             Case{"--scenes -1 " + video, "--scenes"},
             Case{"--scenes 1e1 " + video, "--scenes"},
             Case{"--scenes 12.345 " + video, "--scenes"},
             Case{"--scenes=abc " + video, "--scenes"},
             Case{"--scenes= " + video, "--scenes"},
             Case{"--skip-duplicates 256 " + video, "--skip-duplicates"},
             Case{"--skip-duplicates 2.5 " + video, "--skip-duplicates"},
             Case{"--skip-duplicates=-3 " + video, "--skip-duplicates"},
             Case{"--scenes --skip-duplicates " + video, "--scenes and --skip-duplicates"},
         }) {
        SCOPED_TRACE(c.arguments);
        const CliResult r = runCli("extract --quiet " + c.arguments, dir.path());
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(contains(r.err, "strovane-cli: " + std::string(c.named))) << r.err;
        EXPECT_TRUE(filesIn(dir.path()).empty()) << "nothing written";
    }
}

} // namespace
