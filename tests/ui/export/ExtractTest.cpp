// "Extract all frames" on real fixture videos: what a run writes, the
// question before an existing subfolder, the checks, and failed writes.

#include "ExportWindow.h"

#include "app/DeinterlaceToggle.h"
#include "app/StatusLine.h"
#include "media/video/VideoFile.h"
#include "settings/StoredSettings.h"
#include "support/Waiting.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

// What a finished run leaves: every operation control usable but play and
// save, whose box is not ticked.
const QString AfterARun =
    QStringLiteral("browseVideoButton browseFolderButton formatCombo saveEveryCheck extractAllButton "
                   "playButton stopButton saveFrameButton videoInfoButton");

using ExtractTest = ExportTest;

TEST_F(ExtractTest, WritesEveryFrameOnceInOrderNamedByTheRules) {
    const struct {
        Fixture video;
        const char* name;
        const char* subfolder;
        int format;
        const char* extension;
    } cases[] = {
        {Fixture::H264Mp4, "holiday.mp4", "holiday", 0, ".bmp"},  // B-frames: shown order is not decode order
        {Fixture::Vp9Webm, "my.clip.webm", "my.clip", 2, ".png"}, // the container keeps no frame count
        {Fixture::MjpegAvi, "sommar på ön.avi", "sommar på ön", 0, ".bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.video, c.name);
        selectFormat(c.format);
        // Stepped on first: the run still starts at the first frame.
        for (int step = 0; step < 3; ++step)
            w.preview().stepFrame();

        extractAll();

        EXPECT_TRUE(desktop.messages.empty());
        const int frames = fixtureInfo(c.video).frames;
        const fs::path subfolder = out / c.subfolder;
        ASSERT_EQ(filesIn(subfolder), frameNames(frames, c.extension));
        // Each file holds the frame it is named after: the frames went out
        // in their shown order, each once.
        for (int frame = 1; frame <= frames; ++frame) {
            const fs::path file = subfolder / ("Frame" + std::to_string(frame) + c.extension);
            EXPECT_EQ(frameNumberInFile(file), frame) << file;
        }
        EXPECT_EQ(w.exports().extractedFrames(), frames);
        EXPECT_EQ(w.positionSlider->value(), 0);
        EXPECT_EQ(w.preview().currentFrameNumber(), 1) << "back on the first frame";
        EXPECT_EQ(w.statusBar->currentMessage(), QStringLiteral("Extracted %1 frames to %2")
                                                     .arg(frames)
                                                     .arg(QString::fromStdString(subfolder.string())));
        EXPECT_EQ(enabledControls(w), AfterARun);
        EXPECT_EQ(w.exports().playAndSaveFrame(), 1);
    }
}

// With deinterlacing switched on, the run writes the pictures the preview
// shows: every frame of an interlaced video deinterlaced.
TEST_F(ExtractTest, WithDeinterlacingOnEveryPictureIsDeinterlaced) {
    open(Fixture::InterlacedH264, "camcorder.mp4");
    w.deinterlaceToggle().action()->trigger();
    ASSERT_TRUE(navigationSettled(w.preview()));
    extractAll();
    EXPECT_TRUE(desktop.messages.empty());

    VideoFile video;
    PictureOptions options;
    options.deinterlace = true;
    video.SetPictureOptions(options);
    video.Open(fixtureVideo(Fixture::InterlacedH264).string());
    const int frames = fixtureInfo(Fixture::InterlacedH264).frames;
    for (int frame = 1; frame <= frames; ++frame) {
        const FrameBits bits = video.GetFrameBits();
        const FrameView expected = bits.view();
        const fs::path file = out / "camcorder" / ("Frame" + std::to_string(frame) + ".bmp");
        const QImage written =
            QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(written.width(), expected.width()) << file;
        ASSERT_EQ(written.height(), expected.height()) << file;
        bool same = true;
        for (int y = 0; y < expected.height() && same; ++y)
            same =
                std::equal(expected.row(y), expected.row(y) + 3 * expected.width(), written.constScanLine(y));
        EXPECT_TRUE(same) << file << " is not the deinterlaced frame";
    }
}

// A stored output folder whose name is not UTF-8 shows with stand-ins, yet
// the run writes into that very folder.
TEST_F(ExtractTest, WritesIntoAStoredFolderWhoseNameIsNotText) {
    const fs::path bytesFolder = work / "Vid\xe9os";
    fs::create_directory(bytesFolder);
    ASSERT_TRUE(saveStoredSettings({"BMP", "1 minute", bytesFolder.string()}).saved);
    w.outputOptions().loadSettings(); // as the window's start does
    ASSERT_EQ(w.outputOptions().outputFolderPath(), bytesFolder.string());
    EXPECT_TRUE(w.outputFolderEdit->text().endsWith(QStringLiteral("/Vid\ufffdos")));

    open(Fixture::MjpegAvi, "clip.avi");
    extractAll();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(filesIn(bytesFolder / "clip"), frameNames(fixtureInfo(Fixture::MjpegAvi).frames, ".bmp"));
    EXPECT_EQ(filesIn(work / "Vid\xef\xbf\xbdos"), std::set<std::string>{}) << "no folder of the shown name";
}

// A video whose last picture does not decode ends before the count its
// packets promised: the run writes what decoded, names no missing picture
// in a message, and the count shown becomes what decoded.
TEST_F(ExtractTest, AVideoThatEndsBeforeItsCountWritesWhatDecodedAndSaysSo) {
    open(Fixture::UndecodableLastAvi, "damaged.avi");
    EXPECT_EQ(frameCountShown(*w.frameCountLabel), QStringLiteral("Frame Count: 30"))
        << "as the packets promise";
    extractAll();
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(filesIn(out / "damaged"), frameNames(29, ".bmp"));
    EXPECT_EQ(frameCountShown(*w.frameCountLabel), QStringLiteral("Frame Count: 29"));
    EXPECT_EQ(enabledControls(w), AfterARun);
}

TEST_F(ExtractTest, AnExistingSubfolderIsOverwrittenOnlyAfterYes) {
    open(Fixture::MjpegAvi, "clip.avi");
    const int frames = fixtureInfo(Fixture::MjpegAvi).frames;
    const fs::path subfolder = out / "clip";
    selectFormat(2);
    extractAll();
    ASSERT_EQ(filesIn(subfolder), frameNames(frames, ".png"));
    std::ofstream(subfolder / "notes.txt") << "kept";

    // No: nothing is written, not even the first frame that is missing.
    selectFormat(0);
    w.saveEveryCheck->click();
    desktop.messageAnswers.push_back(MsgAnswer::No);
    extractAll();
    ASSERT_EQ(desktop.messages.size(), 1u);
    const MessageRequest& question = desktop.messages.back();
    EXPECT_EQ(question.prompt, QStringLiteral("Do you want to overwrite the existing folder?"));
    EXPECT_EQ(question.title, QStringLiteral("Strovane"));
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_EQ(question.defaultButton, MsgDefault::Button2);
    EXPECT_EQ(filesIn(subfolder).size(), static_cast<std::size_t>(frames) + 1);
    EXPECT_EQ(enabledControls(w),
              QStringLiteral("browseVideoButton browseFolderButton formatCombo saveEveryCheck intervalCombo "
                             "extractAllButton playButton stopButton "
                             "saveFrameButton videoInfoButton"))
        << "play and save stays off after No, even with its box ticked";

    // Yes: the same frames as into a new folder, the first included; what
    // was there in another format stays.
    desktop.messageAnswers.push_back(MsgAnswer::Yes);
    extractAll();
    EXPECT_EQ(desktop.messages.size(), 2u);
    std::set<std::string> expected = frameNames(frames, ".png");
    expected.merge(frameNames(frames, ".bmp"));
    expected.insert("notes.txt");
    EXPECT_EQ(filesIn(subfolder), expected);
    for (int frame : {1, 2, frames})
        EXPECT_EQ(frameNumberInFile(subfolder / ("Frame" + std::to_string(frame) + ".bmp")), frame);
}

TEST_F(ExtractTest, PlaybackWhileTheQuestionIsOpenDoesNotShiftTheRun) {
    open(Fixture::MjpegAvi, "clip.avi");
    const int frames = fixtureInfo(Fixture::MjpegAvi).frames;
    extractAll();
    fs::remove_all(out / "clip");
    fs::create_directories(out / "clip");

    QTest::mouseClick(w.playButton, Qt::LeftButton);
    desktop.whileMessageIsUp = [this] {
        for (int tick = 0; tick < 3; ++tick)
            w.preview().playbackTick();
    };
    desktop.messageAnswers.push_back(MsgAnswer::Yes);
    extractAll();
    desktop.whileMessageIsUp = nullptr;
    QTest::mouseClick(w.stopButton, Qt::LeftButton);

    EXPECT_EQ(desktop.messages.size(), 1u) << "the question only";
    EXPECT_EQ(filesIn(out / "clip"), frameNames(frames, ".bmp"));
    EXPECT_EQ(frameNumberInFile(out / "clip" / "Frame1.bmp"), 1);
}

TEST_F(ExtractTest, AOneFrameVideoGivesItsFrameAlsoWhenOverwriting) {
    open(Fixture::Bars601Untagged, "still.mp4");
    const fs::path frame1 = out / "still" / "Frame1.bmp";
    extractAll();
    ASSERT_EQ(filesIn(out / "still"), frameNames(1, ".bmp"));

    fs::remove(frame1);
    desktop.messageAnswers.push_back(MsgAnswer::Yes);
    extractAll();
    EXPECT_EQ(filesIn(out / "still"), frameNames(1, ".bmp"));
    EXPECT_EQ(QImage(QString::fromStdString(frame1.string())).size(), QSize(640, 480));
}

TEST_F(ExtractTest, ChecksBeforeARun) {
    // No input file: only the message; the slider does not move.
    w.positionSlider->setValue(40);
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    extractAll();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, QStringLiteral("please Enter the input file"));
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(w.positionSlider->value(), 40);
    EXPECT_EQ(enabledControls(w), AfterARun);

    // A missing output folder: the message, then the end of a run; nothing is
    // written and no folder made.
    open(Fixture::MjpegAvi, "clip.avi");
    w.preview().stepFrame();
    setOutputFolder(out / "gone");
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    extractAll();
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].prompt,
              QStringLiteral(" The output folder doesn't exist,please change the output folder"));
    EXPECT_EQ(desktop.messages[1].icon, MsgIcon::None);
    EXPECT_FALSE(fs::exists(out / "gone"));
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_EQ(enabledControls(w), AfterARun);
}

TEST_F(ExtractTest, AFailedWriteEndsTheRunWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& subfolder)> prepare;
        bool asksFirst;      // the subfolder exists before the run
        const char* failing; // the path the message names, below the output folder
        const char* reason;
        std::set<std::string> written; // at least these: the frames before the failure
    };
    const Case cases[] = {
        {"a folder stands where the third frame goes",
         [](const fs::path& sub) { fs::create_directories(sub / "Frame3.bmp"); },
         true,
         "clip/Frame3.bmp",
         "directory",
         {"Frame1.bmp", "Frame2.bmp", "Frame3.bmp"}},
        {"a file stands where the subfolder goes",
         [](const fs::path& sub) { std::ofstream(sub.string()) << "x"; },
         false,
         "clip",
         "File exists",
         {}},
        {"the subfolder is read-only",
         [](const fs::path& sub) {
             fs::create_directories(sub);
             fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
         },
         true,
         "clip/Frame1.bmp",
         "Permission denied",
         {}},
    };
    open(Fixture::MjpegAvi, "clip.avi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.reason) == "Permission denied" && ::geteuid() == 0) {
            std::cout << "skipped as root, whom permissions do not stop: " << c.what << '\n';
            continue;
        }
        const fs::path root = work / c.what;
        fs::create_directories(root);
        setOutputFolder(root);
        c.prepare(root / "clip");
        desktop.messages.clear();
        desktop.statesAtMessage.clear();
        if (c.asksFirst)
            desktop.messageAnswers.push_back(MsgAnswer::Yes);
        desktop.messageAnswers.push_back(MsgAnswer::OK);

        extractAll();

        ASSERT_EQ(desktop.messages.size(), c.asksFirst ? 2u : 1u);
        const MessageRequest& failure = desktop.messages.back();
        EXPECT_TRUE(failure.prompt.contains(QString::fromStdString((root / c.failing).string())))
            << failure.prompt.toStdString();
        EXPECT_TRUE(failure.prompt.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive))
            << failure.prompt.toStdString();
        EXPECT_EQ(failure.icon, MsgIcon::Critical);
        EXPECT_EQ(desktop.statesAtMessage.back(), QStringLiteral("saveEveryCheck extractAllButton"))
            << "still inside the run";
        EXPECT_EQ(enabledControls(w), AfterARun);
        EXPECT_EQ(w.positionSlider->value(), 0);
        EXPECT_FALSE(w.statusBar->currentMessage().startsWith(QStringLiteral("Extracted")))
            << "the failure has been told";
        EXPECT_FALSE(w.statusLine->offersFolder());
        if (fs::is_directory(root / "clip")) {
            const std::set<std::string> written = filesIn(root / "clip");
            EXPECT_TRUE(std::includes(written.begin(), written.end(), c.written.begin(), c.written.end()));
            EXPECT_EQ(written.count("Frame30.bmp"), 0u) << "the run ended at the failure";
            fs::permissions(root / "clip", fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

// The end of a run that went through is told in the status text, which a
// click, or Ctrl+Shift+O, turns into the folder in the file manager; the
// next frame shown takes the status text back.
TEST_F(ExtractTest, AFinishedRunNamesItsFolderWhichAClickOrCtrlShiftOOpens) {
    open(Fixture::MjpegAvi, "clip.avi");
    const int frames = fixtureInfo(Fixture::MjpegAvi).frames;
    const QString subfolder = QString::fromStdString((out / "clip").string());
    QLabel& text = *w.statusLine->label();

    // Before any run: nothing to open.
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(desktop.openedDocuments.empty());

    extractAll();
    const QString told = QStringLiteral("Extracted %1 frames to %2").arg(frames).arg(subfolder);
    ASSERT_EQ(w.statusBar->currentMessage(), told);
    EXPECT_EQ(text.accessibleName(), told) << "what a screen reader reads";
    EXPECT_TRUE(text.isVisible());
    EXPECT_TRUE(w.statusLine->offersFolder());

    desktop.viewers = {""}; // a file manager: the folder's name has no suffix
    QTest::mouseClick(&text, Qt::LeftButton, {}, text.rect().center());
    QTest::keyClick(w.videoPathEdit, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(desktop.openedDocuments, (std::vector<QString>{subfolder, subfolder}));
    EXPECT_TRUE(desktop.messages.empty());

    // No file manager, or one that fails, or the folder gone: said, naming it.
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::size_t handedOver;
    } failures[] = {
        {"no file manager", [this] { desktop.viewers = {}; }, 0},
        {"the opener fails",
         [this] {
             desktop.viewers = {""};
             desktop.openFails = true;
         },
         1},
        {"the folder is gone", [this] { fs::remove_all(out / "clip"); }, 0},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        failure.prepare();
        desktop.messages.clear();
        desktop.openedDocuments.clear();
        desktop.messageAnswers.push_back(MsgAnswer::OK);
        QTest::mouseClick(&text, Qt::LeftButton, {}, text.rect().center());
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_TRUE(desktop.messages[0].prompt.contains(QStringLiteral("\n%1\n").arg(subfolder)))
            << desktop.messages[0].prompt.toStdString();
        EXPECT_EQ(desktop.openedDocuments.size(), failure.handedOver);
    }

    // The next frame shown writes its position; a click then opens nothing.
    w.preview().stepFrame();
    EXPECT_TRUE(w.statusBar->currentMessage().startsWith(QStringLiteral("Current Time:")));
    EXPECT_EQ(text.accessibleName(), w.statusBar->currentMessage());
    EXPECT_FALSE(w.statusLine->offersFolder());
    desktop.messages.clear();
    QTest::mouseClick(&text, Qt::LeftButton, {}, text.rect().center());
    EXPECT_TRUE(desktop.messages.empty());
}

} // namespace
} // namespace strovane::test
