// Opening a video through the input Browse button: the dialog's request, the
// labels, the refusals and their messages, and cancelling.

#include "VideoWindow.h"

#include "media/MediaError.h"
#include "media/video/VideoFile.h"
#include "support/TempDir.h"
#include "support/Waiting.h"
#include "video/ControlStates.h"
#include "video/VideoFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QTimer>
#include <QUrl>

namespace strovane {
namespace {

using test::Fixture;

// Fixture for opening videos. It adds a temporary folder and a helper that writes arbitrary files
// into it, so a test can offer the window a file that exists but is not a video.
class OpenVideoTest : public test::VideoWindowTest {
protected:
    // Builds the path inside the temporary folder and writes the bytes. A failed open is only a
    // non-fatal expectation, so the test goes on with the returned path. The QFile closes when it
    // leaves scope, so the bytes are on disk before the path is used.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QString::fromStdString((dir / name.toStdString()).string());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Lives as long as the fixture, so files written here last through the whole test.
    test::TempDir dir;
};

TEST_F(OpenVideoTest, TheDialogAsksForAVideoAndTheFirstFrameShows) {
    open(Fixture::H264Mp4);
    // Asserted rather than expected, because front() below needs at least one request.
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    const FileDialogRequest& request = desktop.fileRequests.front();
    EXPECT_EQ(request.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(request.title, "Open Video File");
    EXPECT_TRUE(request.fileName.isEmpty());
    EXPECT_EQ(request.filterIndex, 1);
    // Asserted so that the indexes 0, 2 and 4 used next stay inside the list.
    ASSERT_EQ(request.filters.size(), 5u);
    EXPECT_EQ(request.filters[0].description, "All files (*.*)");
    EXPECT_EQ(request.filters[2].description, "Mpeg files (*.mpg, *.mpeg)");
    EXPECT_EQ(request.filters[2].patterns, QStringList({"*.mpg", "*.mpeg"}));
    EXPECT_EQ(request.filters[4].patterns, QStringList({"*.mov", "*.qt"}));

    // The 64x48 fixture with 60 frames shows its first frame, at time 0.
    EXPECT_EQ(w.videoPathEdit->text(), pathOf(Fixture::H264Mp4));
    EXPECT_EQ(w.frameWidthLabel->text(), "Frame Width: 64");
    EXPECT_EQ(w.frameHeightLabel->text(), "Frame Height: 48");
    EXPECT_EQ(test::frameCountShown(*w.frameCountLabel), "Frame Count: 60");
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(status(), "Current Time: 0ms    Current Frame: 1");
    EXPECT_TRUE(desktop.messages.empty());

    // A second file replaces the first, from its own first frame.
    w.preview().moveSlider(50);
    // The slider was moved to 50 first, so the slider at 0 and frame 1 show the new file starting
    // over. The width of 65 shows the labels were rewritten.
    open(Fixture::OddSize);
    EXPECT_EQ(w.frameWidthLabel->text(), "Frame Width: 65");
    EXPECT_EQ(test::frameCountShown(*w.frameCountLabel), "Frame Count: 20");
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_EQ(shownFrame(), 1);
}

// The width label counts stored pixels, while the view scales the picture to its display shape. 48
// high at 16:9 gives 48*16/9 = 85.3, drawn 85 wide.
TEST_F(OpenVideoTest, AnAnamorphicVideoIsPreviewedInItsDisplayShapeAndCountedInStoredPixels) {
    open(Fixture::AnamorphicPs);
    EXPECT_EQ(w.frameWidthLabel->text(), "Frame Width: 64");
    EXPECT_EQ(w.videoView->pictureRect().size(), QSize(85, 48)) << "64x48 stored, shown at 16:9";
    // The next video has square pixels again.
    open(Fixture::H264Mp4);
    // The 16:9 shape is not carried over to the next file.
    EXPECT_EQ(w.videoView->pictureRect().size(), QSize(64, 48));
}

TEST_F(OpenVideoTest, ARefusedFileClosesTheOldOneAndKeepsItsPath) {
    open(Fixture::H264Mp4);
    w.preview().moveSlider(50);
    // The space, '%' and '#' in the name are characters that URL handling treats specially. The
    // path edit must still show the name exactly as written.
    const QString bogus = writeFile(QStringLiteral("notes 100% #1.avi"), "not a video at all\n");
    // Queued before choosing, because the refusal's message box takes its answer from this queue
    // while choose() runs.
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    choose(bogus);

    ASSERT_EQ(desktop.messages.size(), 1u);
    const MessageRequest& message = desktop.messages.front();
    EXPECT_EQ(message.prompt, "Specified file is not a video file or format is not supported");
    EXPECT_EQ(message.title, "Strovane");
    EXPECT_EQ(message.buttons, MsgButtons::OK);
    EXPECT_EQ(message.icon, MsgIcon::None);
    // Both the preview's flag and the VideoFile itself report closed, so the earlier video is not
    // kept after the refusal.
    EXPECT_FALSE(w.preview().videoOpen());
    EXPECT_FALSE(w.preview().video()->IsOpen());
    EXPECT_EQ(w.videoPathEdit->text(), bogus);
    // The slider had been at 50 and goes back to 0 with the refusal.
    EXPECT_EQ(w.positionSlider->value(), 0);

    // With nothing open the preview stays still.
    w.preview().stepFrame();
    // Stepping with nothing open raises no further message.
    EXPECT_EQ(desktop.messages.size(), 1u);
}

// An audio-only file opens without a message. The width and count labels keep the previous video's
// values, and the view has no frame.
TEST_F(OpenVideoTest, AnAudioFileOpensAndLeavesTheLabels) {
    open(Fixture::H264Mp4);
    ASSERT_EQ(test::frameCountShown(*w.frameCountLabel), "Frame Count: 60");
    open(Fixture::AudioOnly);
    EXPECT_EQ(w.frameWidthLabel->text(), "Frame Width: 64");
    EXPECT_EQ(w.frameCountLabel->text(), "Frame Count: 60");
    EXPECT_EQ(status(), "no Picture");
    EXPECT_TRUE(w.videoView->frame().empty());
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(OpenVideoTest, CancellingStopsPlaybackAndChangesNothingElse) {
    open(Fixture::H264Mp4);
    w.preview().startPlayback();
    // Waits up to 5 s so that playback is really advancing before the cancel.
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 3, 5000);
    // Started by hand, so that both timers are running when Browse is clicked.
    w.playAndSaveTimer->start();
    const int frame = shownFrame();
    const bool checkEnabled = w.saveEveryCheck->isEnabled();

    // An empty answer makes the file dialog return no choice.
    desktop.fileAnswers.push_back(std::nullopt);
    QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
    EXPECT_FALSE(w.playbackTimer->isActive());
    EXPECT_FALSE(w.playAndSaveTimer->isActive());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_TRUE(w.preview().videoOpen());
    EXPECT_EQ(w.videoPathEdit->text(), pathOf(Fixture::H264Mp4));
    EXPECT_EQ(w.saveEveryCheck->isEnabled(), checkEnabled) << "no control's state changes";
    // After 30 ms the shown frame is unchanged, which shows no timer tick advanced it after the
    // cancel.
    QTest::qWait(30);
    EXPECT_EQ(shownFrame(), frame);
}

TEST_F(OpenVideoTest, AFailingVideoCallStopsPlaybackAndNamesTheFileAndReason) {
    open(Fixture::H264Mp4);
    w.preview().startPlayback();
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    // runGuarded catches the thrown MediaError. It stops playback and shows a critical message
    // made of the error's file, ": " and its reason.
    w.preview().runGuarded(
        [] { throw MediaError("/videos/clip.mp4", "Invalid data found when processing input"); });
    EXPECT_FALSE(w.playbackTimer->isActive());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages.front().prompt, "/videos/clip.mp4: Invalid data found when processing input");
    EXPECT_EQ(desktop.messages.front().icon, MsgIcon::Critical);

    // A failure that names no file is told with the file in videoPathEdit.
    EXPECT_EQ(videoFailureText("/v/a.avi", std::bad_alloc()), "/v/a.avi: std::bad_alloc");
    // A MediaError with an empty file name takes the path passed in instead.
    EXPECT_EQ(videoFailureText("/v/a.avi", MediaError("", "out of memory")), "/v/a.avi: out of memory");
}

TEST_F(OpenVideoTest, AVideoDroppedOnTheWindowOpensAsIfChosen) {
    // Sends a drag-enter and then a drop with the same data, and reports whether the drop was
    // accepted. The window is expected to decide the same way on both events.
    const auto drop = [this](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &enter);
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &event);
        EXPECT_EQ(enter.isAccepted(), event.isAccepted());
        return event.isAccepted();
    };
    const QUrl video = QUrl::fromLocalFile(pathOf(Fixture::MjpegAvi));

    // Not taken: several files, a folder, a remote address, a busy window.
    EXPECT_FALSE(drop({video, QUrl::fromLocalFile(pathOf(Fixture::H264Mp4))}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QString::fromStdString(dir.path().string()))}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/clip.avi"))}));
    // The PlayingAndSaving state makes the window busy, so even a single local video is refused.
    w.controlStates().showControlState(ControlState::PlayingAndSaving);
    EXPECT_FALSE(drop({video}));
    // None of the refused drops opened a file or filled the path edit.
    EXPECT_FALSE(w.preview().videoOpen());
    EXPECT_TRUE(w.videoPathEdit->text().isEmpty());
    // Back to Idle, so the same single-file drop is accepted next.
    w.controlStates().showControlState(ControlState::Idle);

    // Started by hand to show that an accepted drop stops playback.
    w.playbackTimer->start();
    EXPECT_TRUE(drop({video}));
    EXPECT_FALSE(w.playbackTimer->isActive());
    EXPECT_TRUE(w.preview().videoOpen());
    EXPECT_EQ(w.videoPathEdit->text(), pathOf(Fixture::MjpegAvi));
    EXPECT_EQ(test::frameCountShown(*w.frameCountLabel), "Frame Count: 30");
    EXPECT_EQ(shownFrame(), 1);
    // No file request was made, so the drop opens the file without the dialog.
    EXPECT_TRUE(desktop.fileRequests.empty());
}

} // namespace
} // namespace strovane
