// A later start of the program hands its video to this window (the scripted
// desktop passes it on as the running program's socket would): the window
// comes to the front and opens it as Browse would, with Browse's own refusal
// for a file that is no video; while frames are being saved, or a dialog of
// the program is open, the video is not opened and the message names it.

#include "ExportWindow.h"

#include "platform/ControlChange.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

class OtherStartTest : public ExportTest {
protected:
    // A fixture copied under a name with spaces and letters beyond ASCII.
    QString copyOf(Fixture kind, const QString& name) {
        const fs::path video = work / "other videos" / name.toStdString();
        fs::create_directories(video.parent_path());
        fs::copy_file(fixtureVideo(kind), video, fs::copy_options::overwrite_existing);
        return QString::fromStdString(video.string());
    }
    QString openPath() const { return w.videoPathEdit->text(); }
    // The one message of a refused hand-over names the video, and the video
    // open before stays open.
    void expectRefused(const char* reason, const QString& other, const fs::path& stillOpen) {
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].prompt, QString::fromLatin1(reason).arg(other));
        EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(openPath(), QString::fromStdString(stillOpen.string()));
    }
};

TEST_F(OtherStartTest, TheWindowComesToTheFrontAndOpensTheVideoAsBrowseWould) {
    const fs::path first = open(Fixture::H264Mp4, "first.mp4");
    QTest::mouseClick(w.playButton, Qt::LeftButton);
    ASSERT_TRUE(w.playbackTimer->isActive());
    w.showMinimized();
    ASSERT_TRUE(w.isMinimized());

    const QString other = copyOf(Fixture::Wmv2Asf, QStringLiteral("Été à la mer 视频.asf"));
    desktop.otherStart(other);

    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(openPath(), other);
    EXPECT_TRUE(w.preview().videoOpen());
    EXPECT_EQ(w.frameWidthLabel->text(), "Frame Width: 128");
    EXPECT_EQ(frameCountShown(*w.frameCountLabel),
              QStringLiteral("Frame Count: %1").arg(fixtureInfo(Fixture::Wmv2Asf).frames));
    EXPECT_FALSE(w.playbackTimer->isActive()) << "playback of the first video stopped, as Browse stops it";
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(desktop.fileRequests.size(), 1u) << "no dialog for the handed video";
}

TEST_F(OtherStartTest, APlainStartOnlyBringsTheWindowToTheFront) {
    open(Fixture::H264Mp4, "first.mp4");
    const QString before = openPath();
    w.showMinimized();
    desktop.otherStart(QString());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(openPath(), before);
    EXPECT_TRUE(w.preview().videoOpen());
    EXPECT_TRUE(desktop.messages.empty());
}

// The same file chosen with Browse and handed over gives the same message;
// the input field shows which file it was.
TEST_F(OtherStartTest, AFileThatIsNoVideoGetsBrowsesRefusal) {
    const QString text = QString::fromStdString((work / "notes.mp4").string());
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all\n");
    file.close();
    const QString missing = QString::fromStdString((work / "gone.mp4").string());

    for (const QString& path : {text, missing}) {
        SCOPED_TRACE(path.toStdString());
        desktop.messages.clear();
        desktop.messageAnswers = {MsgAnswer::OK, MsgAnswer::OK};
        desktop.fileAnswers.push_back(FileDialogAnswer{path, 1});
        QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
        desktop.otherStart(path);
        ASSERT_EQ(desktop.messages.size(), 2u);
        EXPECT_EQ(desktop.messages[1].prompt, desktop.messages[0].prompt);
        EXPECT_EQ(openPath(), path);
        EXPECT_FALSE(w.preview().videoOpen());
    }
}

TEST_F(OtherStartTest, DuringAnExtractionTheVideoIsNotOpenedAndTheMessageNamesIt) {
    const fs::path running = open(Fixture::LongMjpegAvi, "clip.avi");
    const QString other = copyOf(Fixture::H264Mp4, QStringLiteral("other clip.mp4"));
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    bool asked = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!asked && w.exports().extracting() && w.progressBar->isVisible() && w.progressBar->value() > 0) {
            asked = true;
            desktop.otherStart(other);
        }
    });
    probe.start();
    extractAll();
    probe.stop();

    ASSERT_TRUE(asked) << "the run ended before the window handled events";
    ASSERT_NO_FATAL_FAILURE(
        expectRefused("Frames are still being extracted; %1 was not opened.", other, running));
    EXPECT_EQ(filesIn(out / "clip").size(), 200u) << "the run went on to its end";
}

TEST_F(OtherStartTest, DuringPlayAndSaveTheVideoIsNotOpenedAndTheRunGoesOn) {
    const fs::path running = open(Fixture::H264Mp4, "clip.mp4");
    QTest::mouseClick(w.saveEveryCheck, Qt::LeftButton, {}, QPoint(7, 10));
    setIndexAndRun(*w.intervalCombo, 0, [this] { w.outputOptions().intervalChosen(); });
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    ASSERT_TRUE(w.playAndSaveTimer->isActive());
    const QString other = copyOf(Fixture::Wmv2Asf, QStringLiteral("other.asf"));
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    desktop.otherStart(other);

    ASSERT_NO_FATAL_FAILURE(
        expectRefused("Frames are still being saved; %1 was not opened.", other, running));
    EXPECT_TRUE(w.playAndSaveTimer->isActive());
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
}

// A dialog of the program may be about the open video or be choosing one:
// it stays, in front, and the video waits for the user.
TEST_F(OtherStartTest, WhileADialogIsOpenTheVideoIsNotOpened) {
    const fs::path first = open(Fixture::H264Mp4, "first.mp4");
    QDialog dialog(&w);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    const QString other = copyOf(Fixture::Wmv2Asf, QStringLiteral("other.asf"));
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    desktop.otherStart(other);

    ASSERT_NO_FATAL_FAILURE(expectRefused("Close the open dialog first; %1 was not opened.", other, first));
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
}

} // namespace
} // namespace strovane::test
