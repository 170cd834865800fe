// sheet: a contact sheet whose tiles are the frames their labels name. The
// tiles are found where the layout puts them and read by the numbered
// fixture's bars; the labels and the header are read back by OCR, as a
// person would read them.

#include "CliRunner.h"
#include "media/sheet/ContactSheet.h"
#include "support/ChangeFixtures.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace strovane;
using namespace strovane::test;

namespace {

namespace fs = std::filesystem;

// The H.264 fixture: 60 numbered frames at 25 fps, 64x48.
constexpr int Frames = 60;
// This is the fixture's frame width over height, given to SheetGeometry so the expected tile cells
// match the 64x48 frames.
constexpr double Aspect = 64.0 / 48.0;
// The sheet header has two lines, read further down as the video's name and then its facts.
constexpr int HeaderLines = 2;

// r must lie inside sheet: each row copies 3 * r.width bytes starting at byte 3 * r.x.
FrameBits crop(const FrameBits& sheet, const SheetRect& r) {
    FrameBits part = FrameBits::allocate(r.width, r.height);
    const FrameView from = sheet.view();
    for (int y = 0; y < r.height; ++y)
        std::copy_n(from.row(r.y + y) + 3 * r.x, 3 * r.width, part.mutableRow(y));
    return part;
}

// What tesseract reads in a part of the sheet, enlarged as a reader would;
// only the characters given, where given.
std::string readText(const FrameBits& sheet, const SheetRect& r, const fs::path& dir,
                     const std::string& characters = {}) {
    const FrameBits part = crop(sheet, r);
    const fs::path ppm = dir / "part.ppm";
    {
        // This writes a binary PPM (P6 header, then raw RGB rows). The inner scope closes the file
        // before convert reads it.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << r.width << ' ' << r.height << "\n255\n";
        for (int y = 0; y < r.height; ++y)
            out.write(reinterpret_cast<const char*>(part.view().row(y)), 3 * r.width);
    }
    const fs::path png = dir / "part.png";
    // convert enlarges the part three times and adds a 30-pixel white border. tesseract --psm 7
    // reads it as a single line of text to stdout, and the whitelist limits the characters it may
    // report.
    const std::string command =
        "convert " + shellQuote(ppm) + " -resize 300% -bordercolor white -border 30 " + shellQuote(png) +
        " && tesseract " + shellQuote(png) + " - --psm 7" +
        (characters.empty() ? "" : " -c tessedit_char_whitelist=" + shellQuote(characters)) + " 2>/dev/null";
    std::string text;
    // If the pipe cannot be opened, text stays empty and the caller's comparison fails.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
            text += chunk;
        ::pclose(pipe);
    }
    // This strips the newline, spaces and form feed that tesseract leaves after the line, so
    // results compare equal to plain strings.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\f'))
        text.pop_back();
    return text;
}

// k is 1-based: frame 1 is at 0 ms and frame 4 at 120 ms.
std::int64_t timeOf(int k) {
    return (k - 1) * 40; // 25 fps
}

struct Sheet {
    FrameBits picture;
    SheetGeometry at;
};

// The expected layout is computed from the same grid, width and tile count given to the command.
// If sheet.bmp is unreadable, picture comes back empty, which callers assert against.
Sheet makeSheet(const TempDir& dir, const std::string& options, int tiles, int columns, int rows, int width) {
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    const CliResult r = runCli("sheet " + video + " --out sheet.bmp " + options, dir.path());
    EXPECT_EQ(r.exitCode, 0) << options << ": " << r.err;
    return {readBmp(dir / "sheet.bmp"), SheetGeometry({columns, rows, width}, tiles, Aspect, HeaderLines)};
}

// The frame numbers the tiles show, row by row.
std::vector<int> shownNumbers(const Sheet& s, int tiles) {
    // Each tile is cropped at the cell the geometry gives for index i, and the fixture's bars are
    // read as a frame number.
    std::vector<int> numbers;
    for (int i = 0; i < tiles; ++i)
        numbers.push_back(shownFrameNumber(crop(s.picture, s.at.cell(i)).view()));
    return numbers;
}

TEST(CliSheet, TilesAreEvenlySpacedFramesLabelledWithTheirTimeAndNumber) {
    TempDir dir;
    const Sheet s = makeSheet(dir, "--grid 3x3 --width 1200", 9, 3, 3, 1200);
    ASSERT_FALSE(s.picture.empty());
    ASSERT_EQ(s.picture.view().width(), s.at.width);
    ASSERT_EQ(s.picture.view().height(), s.at.height);
    // The middle frame of each ninth of 60 frames.
    const std::vector<int> expected{4, 11, 17, 24, 31, 37, 44, 51, 57};
    EXPECT_EQ(shownNumbers(s, 9), expected);
    // The time at the left of each label, the number at the right.
    for (int i = 0; i < 9; ++i) {
        const int k = expected[static_cast<std::size_t>(i)];
        const SheetRect label = s.at.label(i);
        // Splitting as width / 2 and width - width / 2 covers every column even when the width is
        // odd: 201 gives 100 and 101.
        const SheetRect left{label.x, label.y, label.width / 2, label.height};
        const SheetRect right{label.x + label.width / 2, label.y, label.width - label.width / 2,
                              label.height};
        EXPECT_EQ(readText(s.picture, left, dir.path(), "0123456789:."), sheetTime(timeOf(k)))
            << "tile " << i;
        EXPECT_EQ(readText(s.picture, right, dir.path(), "#0123456789"), "#" + std::to_string(k))
            << "tile " << i;
    }
    // Each header line is read from a strip 1.5 times headerPixels tall: the first strip holds the
    // name, the one below it the facts.
    const int line = s.at.headerPixels * 3 / 2;
    EXPECT_EQ(readText(s.picture, {0, s.at.headerTop, s.at.width, line}, dir.path()), "h264-mp4");
    const std::string facts = readText(s.picture, {0, s.at.headerTop + line, s.at.width, line}, dir.path());
    // Only the presence of each fact is checked, not its order or separators.
    for (const char* fact : {"0:02.400", "64x48", "h264", "25 fps", "60 frames"})
        EXPECT_NE(facts.find(fact), std::string::npos) << fact << " in \"" << facts << '"';
}

TEST(CliSheet, SelectionsFillTheGridWithTheFramesTheyTake) {
    struct Case {
        std::string options;
        std::vector<int> frames;
    };
    for (const Case& c : {
             // Fewer than the grid holds: only the rows they need.
             Case{"--every 10", {1, 11, 21, 31, 41, 51}},
             Case{"--from 20 --to 23", {20, 21, 22, 23}},
             // More than it holds: spread over what was taken.
             Case{"--from 20 --to 29", {20, 21, 22, 23, 24, 25, 26, 27, 28}},
         }) {
        TempDir dir;
        // The tile count is the number of frames the sheet should show: 4 or 6 when fewer than
        // nine are taken. For frames 20 to 29 it is 9, because the grid holds nine.
        const int tiles = static_cast<int>(c.frames.size());
        const Sheet s = makeSheet(dir, "--grid 3x3 --width 600 " + c.options, tiles, 3, 3, 600);
        ASSERT_FALSE(s.picture.empty()) << c.options;
        // The height must match the geometry built for this tile count, so unused rows must not be
        // drawn.
        EXPECT_EQ(s.picture.view().height(), s.at.height) << c.options;
        EXPECT_EQ(shownNumbers(s, tiles), c.frames) << c.options;
    }
}

// Thirty frames for nine tiles: each tile a frame the selection takes, in
// order, from the first to near the end.
TEST(CliSheet, ManyFramesAreSpreadOverTheWholeSelection) {
    TempDir dir;
    const Sheet s = makeSheet(dir, "--grid 3x3 --width 600 --every 2", 9, 3, 3, 600);
    const std::vector<int> shown = shownNumbers(s, 9);
    EXPECT_EQ(shown.front(), 1);
    // The last tile must be at frame 50 or later, showing the spread reaches near the end of the
    // 60 frames.
    EXPECT_GE(shown.back(), Frames - 10);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // --every 2 takes frames 1, 3, ..., 59, so every tile must show an odd number.
        EXPECT_EQ(shown[i] % 2, 1) << "tile " << i << " shows frame " << shown[i];
        if (i > 0) {
            EXPECT_GT(shown[i], shown[i - 1]);
            // Thirty taken frames over nine tiles puts tiles about 3.3 picks, or about 6.7 frames,
            // apart. A limit of 12 allows for rounding while still catching a skipped stretch.
            EXPECT_LE(shown[i] - shown[i - 1], 12) << "a gap between tiles " << i - 1 << " and " << i;
        }
    }
}

// One tile for each shot of the spliced fixture, the number on each label
// that of the shot's first frame.
TEST(CliSheet, ScenesGiveATileForEachShot) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::ScenesMp4));
    const CliResult r =
        runCli("sheet " + video + " --grid 4x2 --width 1200 --scenes --out sheet.bmp", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int> starts = sceneStarts();
    const FrameBits picture = readBmp(dir / "sheet.bmp");
    // The tile count is the number of shots. 160.0 / 120.0 is the aspect given for the scenes
    // fixture's frames, and only the number half of each label is read.
    const SheetGeometry at({4, 2, 1200}, static_cast<int>(starts.size()), 160.0 / 120.0, HeaderLines);
    ASSERT_EQ(picture.view().height(), at.height);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const SheetRect label = at.label(static_cast<int>(i));
        const SheetRect right{label.x + label.width / 2, label.y, label.width - label.width / 2,
                              label.height};
        EXPECT_EQ(readText(picture, right, dir.path(), "#0123456789"), "#" + std::to_string(starts[i]))
            << "tile " << i;
    }
}

TEST(CliSheet, FastTakesTheKeyframeAtOrBeforeEachPlace) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    fs::create_directory(dir / "keys");
    // The true keyframes come from the file names extract --keyframes writes, FrameN.bmp, parsed
    // from the digits after the five-letter prefix.
    const CliResult keys = runCli("extract " + video + " --keyframes --quiet --out keys", dir.path());
    ASSERT_EQ(keys.exitCode, 0) << keys.err;
    std::set<int> keyframes;
    for (const auto& entry : fs::directory_iterator(dir / "keys" / "h264-mp4"))
        if (const std::string name = entry.path().stem().string(); name.rfind("Frame", 0) == 0)
            keyframes.insert(std::stoi(name.substr(5)));
    fs::remove_all(dir / "keys");
    const Sheet s = makeSheet(dir, "--grid 4x4 --width 800 --fast", 16, 4, 4, 800);
    // Tiles that would show the same keyframe show it once.
    std::vector<int> shown;
    // The scan stops after as many tiles as there are keyframes, or at the first tile whose number
    // reads as zero or less, which is taken as a tile without a frame.
    for (int i = 0; i < 16 && shown.size() < keyframes.size(); ++i) {
        const int k = shownFrameNumber(crop(s.picture, s.at.cell(i)).view());
        if (k <= 0)
            break;
        shown.push_back(k);
    }
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(keyframes.count(shown[i]), 1u) << "tile " << i << " shows frame " << shown[i];
        if (i > 0) {
            // A strictly rising order means no keyframe appears twice and the tiles follow the
            // video.
            EXPECT_GT(shown[i], shown[i - 1]);
        }
    }
}

TEST(CliSheet, TheFormatFollowsTheNameOrIsGiven) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    struct Case {
        std::string options;
        std::string file;
        std::string magic;
    };
    // These are the leading bytes of JPEG, PNG and GIF files. The .pic case shows --format decides
    // the format when the name's extension gives none.
    for (const Case& c : {Case{"--out sheet.jpg", "sheet.jpg", "\xFF\xD8\xFF"},
                          Case{"--out sheet.png", "sheet.png", "\x89PNG"},
                          Case{"--out sheet.pic --format gif", "sheet.pic", "GIF8"}}) {
        const CliResult r = runCli("sheet " + video + " --grid 2x2 --width 400 " + c.options, dir.path());
        ASSERT_EQ(r.exitCode, 0) << c.options << ": " << r.err;
        std::ifstream in(dir / c.file, std::ios::binary);
        // Only as many bytes as the signature are read. A missing file leaves zeros, so the
        // comparison fails.
        std::string start(c.magic.size(), '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        EXPECT_EQ(start, c.magic) << c.options;
    }
}

TEST(CliSheet, BadUsageAndBadInputAreToldAndWriteNothing) {
    TempDir dir;
    const std::string video = shellQuote(fixtureVideo(Fixture::H264Mp4));
    struct Case {
        std::string options;
        int exitCode;
        std::string says;
    };
    // This file has a video's name but text contents, to reach the case where the input cannot be
    // opened as a video.
    std::ofstream(dir / "not-a-video.mp4") << "hello";
    // Option errors are expected to exit with 2. A start past the 60 frames, and an unreadable
    // video, are expected to exit with 1. Each message must contain the text given in says.
    for (const Case& c : {
             Case{video + " --out s.png --grid 0x4", 2, "--grid"},
             Case{video + " --out s.png --grid 4", 2, "--grid"},
             Case{video + " --out s.png --grid 4xa", 2, "--grid"},
             Case{video + " --out s.png --grid 51x1", 2, "--grid"},
             Case{video + " --out s.png --width 10", 2, "--width"},
             Case{video + " --out s.png --fast --every 2", 2, "--fast"},
             Case{video + " --out s.xyz", 2, "--format"},
             Case{video, 2, "--out"},
             Case{video + " --out s.png --from 99", 1, "--from 99"},
             Case{"not-a-video.mp4 --out s.png", 1, "not-a-video.mp4"},
         }) {
        const CliResult r = runCli("sheet " + c.options, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.options << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.options << ": " << r.err;
        // After every case, neither output name may exist, so a failure must not leave a partial
        // sheet behind.
        EXPECT_FALSE(fs::exists(dir / "s.png")) << c.options;
        EXPECT_FALSE(fs::exists(dir / "s.xyz")) << c.options;
    }
}

} // namespace
