// "Save Frame To File ": the dialog it asks, the format the chosen file type
// writes whatever the name, and what cancel and a failed write do.

#include "ExportWindow.h"

#include "media/video/VideoFile.h"
#include "support/SettingsStore.h"

#include <QImage>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <fstream>

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

// Reads at most count bytes from the start of the file. The string is cut to what was actually
// read, so a shorter file gives fewer bytes and a missing file gives an empty string; the header
// comparison then fails instead of reading past the data.
std::string firstBytes(const fs::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

using SaveFrameTest = ExportTest;

TEST_F(SaveFrameTest, TheChosenTypeDecidesTheFormatAndTheNameIsKept) {
    // Opening shows frame 1. The three steps below move the preview to frame 4, which the proposed
    // name "holiday Frame4" and the saved picture both check.
    const fs::path video = open(Fixture::MjpegAvi, "holiday.avi");
    for (int step = 0; step < 3; ++step)
        w.preview().stepFrame();

    // Each case is a name typed into the dialog, the 1-based filter position chosen with it, and
    // the leading bytes the written file must start with. Only the chosen position decides those
    // bytes; the name's extension does not.
    const struct {
        const char* name;
        int type;
        std::string magic;
    } cases[] = {
        {"shot.bmp", 9, "\x89PNG"}, // PNG data under a .bmp name
        {"shot", 1, "BM"},          // no extension added
        {"shot.png", 2, "\xFF\xD8\xFF"},
        {"shot.png", 4, std::string("II*\0", 4)}, // the existing file replaced without a question
    };
    // The dialog starts on position 1. Each later case expects the position the previous case
    // chose, for example 9 and then 1.
    int expectedType = 1; // the shared dialog starts on the first type
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as type " + std::to_string(c.type));
        const fs::path file = work / c.name;
        // The scripted desktop consumes this queued answer when the click opens the save dialog.
        desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(file.string()), c.type});
        QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);

        // This is fatal so that back() is never called on an empty list.
        ASSERT_FALSE(desktop.fileRequests.empty());
        const FileDialogRequest& asked = desktop.fileRequests.back();
        EXPECT_EQ(asked.mode, FileDialogRequest::Mode::Save);
        EXPECT_EQ(asked.title, QStringLiteral("Save Picture To File"));
        // The proposed name is in the video's folder: the video's stem, " Frame" and the on-screen
        // frame number, with no extension.
        EXPECT_EQ(asked.fileName, QString::fromStdString((video.parent_path() / "holiday Frame4").string()));
        // There is no overwrite prompt. The last case writes over the shot.png from the case
        // before it, and nothing is asked.
        EXPECT_FALSE(asked.overwritePrompt);
        EXPECT_EQ(asked.filterIndex, expectedType) << "the dialog keeps the type last chosen";
        // The list has 11 filter entries, numbered from 0 here. Entry 3 is the one chosen as type
        // 4.
        ASSERT_EQ(asked.filters.size(), 11u);
        EXPECT_EQ(asked.filters[3].description, QStringLiteral("TIF Files (*.tif)"));
        // The patterns are kept exactly as listed, including the repeated "*.TIF".
        EXPECT_EQ(asked.filters[3].patterns, QStringList({"*.TIF", "*.TIF", "*.cpt"}));
        EXPECT_EQ(asked.filters[10].description, QStringLiteral("JPEG2000 Files (*.j2k)"));

        EXPECT_EQ(firstBytes(file, c.magic.size()), c.magic);
        // No message box means the write succeeded.
        EXPECT_TRUE(desktop.messages.empty());
        expectedType = c.type;
    }
    // The only frame ever shown was frame 4, so every case saves that frame.
    EXPECT_EQ(frameNumberInFile(work / "shot.bmp"), 4) << "the frame on screen";
    // "out" and "videos" come from the fixture. Exactly three new files proves three things:
    // "shot" got no extension, the .bmp name holds PNG data, and shot.png was replaced in place
    // rather than copied.
    EXPECT_EQ(filesIn(work.path()), (std::set<std::string>{"out", "shot", "shot.bmp", "shot.png", "videos"}));
}

TEST_F(SaveFrameTest, ThePictureIsTheFrameOnScreenAtTheClickWhateverPlaybackDoesBehindTheDialog) {
    // The clip has 30 frames and opens on frame 1.
    const fs::path video = open(Fixture::MjpegAvi, "clip.avi"); // 30 frames
    // Each tick fires the playback timer's timeout signal directly and synchronously, so playback
    // advances one frame per tick without waiting on real time.
    const auto play = [this](int ticks) {
        for (int tick = 0; tick < ticks; ++tick)
            ASSERT_TRUE(QMetaObject::invokeMethod(w.playbackTimer, "timeout", Qt::DirectConnection));
    };
    QTest::mouseClick(w.playButton, Qt::LeftButton);
    // Nine ticks after play move frame 1 to frame 10.
    play(9);
    ASSERT_EQ(w.preview().video()->CurrentFrame(), 10);

    // ticksBehindTheDialog is how far playback runs while the dialog is up. frame is the frame on
    // screen at the click, which both the proposed name and the saved picture must show.
    const struct {
        const char* name;
        int ticksBehindTheDialog;
        int frame;
    } cases[] = {
        {"moved on.bmp", 5, 10},    // playback moves on to frame 15
        {"played out.bmp", 40, 15}, // ... and past the end: "no Picture" behind the dialog
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The desktop runs this callback while the dialog is shown. Playback therefore moves
        // before the answer is returned.
        desktop.whileFileDialogIsUp = [&] { play(c.ticksBehindTheDialog); };
        desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString((work / c.name).string()), 1});
        // The second case's click sees frame 15, where the first case left playback. Its 40 ticks
        // then run past the clip's 30 frames, and the picture must still be frame 15.
        QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);
        EXPECT_EQ(desktop.fileRequests.back().fileName,
                  QString::fromStdString(
                      (video.parent_path() / ("clip Frame" + std::to_string(c.frame))).string()));
        // This checks that the saved picture matches the frame captured at the click, whatever was
        // on screen once the dialog closed.
        EXPECT_EQ(frameNumberInFile(work / c.name), c.frame) << "the frame of its proposed name";
        EXPECT_TRUE(desktop.messages.empty());
    }
}

TEST_F(SaveFrameTest, NothingWithoutAVideoAndNothingSaidOnCancel) {
    // No video is open yet.
    QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);
    EXPECT_TRUE(desktop.fileRequests.empty()) << "no video open: no dialog";

    open(Fixture::MjpegAvi, "clip.avi");
    // An empty answer is a cancel.
    desktop.fileAnswers.push_back(std::nullopt);
    QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);
    // open() itself used the dialog, so the save dialog is the second request.
    EXPECT_EQ(desktop.fileRequests.size(), 2u) << "the open dialog, then the save dialog";
    EXPECT_TRUE(desktop.messages.empty());
    // The cancel wrote no file.
    EXPECT_EQ(filesIn(work.path()), (std::set<std::string>{"out", "videos"}));
}

TEST_F(SaveFrameTest, AFailedWriteIsReported) {
    open(Fixture::MjpegAvi, "clip.avi");
    // A folder with this name makes writing a file to that path fail.
    fs::create_directories(work / "taken.bmp");
    const struct {
        fs::path file;
        const char* reason;
    } cases[] = {
        {work / "missing" / "shot.bmp", "No such file or directory"},
        {work / "taken.bmp", "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Messages are cleared on each pass so that the count of 1 below belongs to this case
        // alone.
        desktop.messages.clear();
        desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(c.file.string()), 1});
        // The queued answer closes the error box the failed write raises.
        desktop.messageAnswers.push_back(MsgAnswer::OK);
        QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);
        ASSERT_EQ(desktop.messages.size(), 1u);
        const QString prompt = desktop.messages[0].prompt;
        EXPECT_TRUE(prompt.contains(QString::fromStdString(c.file.string()))) << prompt.toStdString();
        // The reason is matched without regard to case, as the error text is taken from the
        // system.
        EXPECT_TRUE(prompt.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive))
            << prompt.toStdString();
        EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    }
    // The failed write did not create the missing parent folder.
    EXPECT_FALSE(fs::exists(work / "missing"));
}

// A frame with alpha keeps it where the format holds it (TGA), and goes over
// white where it does not (BMP), as pages show pictures.
TEST_F(SaveFrameTest, AFrameWithAlphaKeepsItOrGoesOverWhite) {
    // The fixture frame is 64 by 48 pixels. Each band across its width has its own colour and
    // alpha.
    open(Fixture::AlphaApng, "logo.png");
    const fs::path bmp = work / "logo.bmp", tga = work / "logo.tga";
    // Position 1 writes BMP.
    desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(bmp.string()), 1});
    QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);
    // Position 8 writes TGA.
    desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(tga.string()), 8});
    QTest::mouseClick(w.saveFrameButton, Qt::LeftButton);
    ASSERT_TRUE(desktop.messages.empty());

    const QImage flat(QString::fromStdString(bmp.string()));
    // The size confirms the whole frame was written.
    ASSERT_EQ(flat.size(), QSize(64, 48));
    EXPECT_FALSE(flat.hasAlphaChannel());
    // (Qt reads no TGA: its header tells 32 bits a pixel, 8 of them alpha.)
    const std::string header = firstBytes(tga, 18);
    ASSERT_EQ(header.size(), 18u);
    EXPECT_EQ(header[16], 32);
    EXPECT_EQ(header[17] & 0x0f, 8);
    for (int band = 0; band < AlphaBands; ++band) {
        // Band centres are sampled on row 24, the middle of the 48 rows.
        const int x = alphaBandCentre(band, 64);
        const Rgb c = alphaBandColour(band);
        const int a = alphaBandAlpha(band);
        // This blends over white with rounding. With a = 128 and v = 0: (0 + 127*255 + 127) / 255
        // = 32512 / 255 = 127. a = 255 gives v unchanged, and a = 0 gives 255.
        const auto overWhite = [a](int v) { return (a * v + (255 - a) * 255 + 127) / 255; };
        EXPECT_EQ(flat.pixelColor(x, 24), QColor(overWhite(c.r), overWhite(c.g), overWhite(c.b))) << band;
    }
}

} // namespace
} // namespace strovane::test
