// A run of "Extract all frames" as the user lives it: the window answers and
// shows its progress while the run goes on, input to it is dropped rather
// than replayed afterwards, and closing the window asks whether to stop.
// What happens during the run is looked at by a timer, which the run's own
// event handling fires.

#include "ExportWindow.h"

#include "app/StatusLine.h"
#include "support/SettingsStore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

constexpr int Frames = 200; // of the long fixture
constexpr int Png = 2;      // output list position

class ExtractRunTest : public ExportTest {
protected:
    // Runs `during` the first time the window handles events while a run
    // goes on and has written pictures, and records the progress bar each
    // time.
    struct Sample {
        bool visible;
        int value;
        int maximum;
        QString text;
    };
    void watchTheRun(std::function<void()> during) {
        m_during = std::move(during);
        m_probe.setInterval(0);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            // From the run's first report, which shows the bar with the count.
            if (!w.exports().extracting() || !w.progressBar->isVisible())
                return;
            samples.push_back({w.progressBar->isVisible(), w.progressBar->value(), w.progressBar->maximum(),
                               w.progressBar->format()});
            // Once the run has written pictures, so that it has some in hand.
            if (m_during && w.progressBar->value() > 0)
                std::exchange(m_during, nullptr)();
        });
        m_probe.start();
    }

    fs::path subfolder() const { return out / "clip"; }

    // Every picture of the subfolder holds the frame of its name.
    void expectEachPictureHoldsItsFrame(int count) {
        EXPECT_EQ(filesIn(subfolder()), frameNames(count, ".png"));
        for (int frame = 1; frame <= count; ++frame)
            ASSERT_EQ(frameNumberInFile(subfolder() / ("Frame" + std::to_string(frame) + ".png")), frame);
    }

    std::vector<Sample> samples;

private:
    QTimer m_probe;
    std::function<void()> m_during;
};

TEST_F(ExtractRunTest, TheWindowShowsProgressAndDropsInputWhileTheRunGoesOn) {
    open(Fixture::LongMjpegAvi, "clip.avi");
    selectFormat(Png);
    EXPECT_FALSE(w.progressBar->isVisible()) << "only a run shows it";
    watchTheRun([this] {
        // The slider is never disabled: a key on it would seek under the run.
        QTest::keyClick(w.positionSlider, Qt::Key_End);
        QTest::mouseClick(w.positionSlider, Qt::LeftButton, {}, w.positionSlider->rect().center());
        // The run's own button stays enabled; a second run must not follow.
        QTest::mouseClick(w.extractAllButton, Qt::LeftButton);
        QTest::mouseClick(w.videoInfoButton, Qt::LeftButton);
    });
    extractAll();

    ASSERT_GE(samples.size(), 2u) << "the window handled events during the run";
    const QRegularExpression text(QStringLiteral("^\\d+ of 200(, \\d+:\\d\\d left)?$"));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].text.toStdString());
        EXPECT_TRUE(samples[i].visible);
        EXPECT_EQ(samples[i].maximum, Frames);
        EXPECT_TRUE(text.match(samples[i].text).hasMatch());
        if (i > 0) {
            EXPECT_GE(samples[i].value, samples[i - 1].value);
        }
    }
    EXPECT_GT(samples.back().value, samples.front().value) << "it advanced";

    EXPECT_FALSE(w.progressBar->isVisible()) << "hidden after the run";
    EXPECT_TRUE(desktop.messages.empty()) << "no second run, no question, no dialog";
    EXPECT_TRUE(desktop.modalTitles.empty());
    EXPECT_EQ(w.positionSlider->value(), 0);
    expectEachPictureHoldsItsFrame(Frames);
    // Nothing was kept to be replayed now.
    QTest::qWait(50);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(w.positionSlider->value(), 0);
}

TEST_F(ExtractRunTest, ClosingDuringARunAsksAndStopsOnlyOnYes) {
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        const bool stop = answer == MsgAnswer::Yes;
        SCOPED_TRACE(stop ? "Yes" : "No");
        if (!stop)
            open(Fixture::LongMjpegAvi, "clip.avi");
        fs::remove_all(subfolder());
        selectFormat(Png);
        desktop.messages.clear();
        desktop.messageAnswers.push_back(answer);
        watchTheRun([this] { w.close(); });
        const QByteArray settingsBefore = settingsStoreSnapshot();
        extractAll();

        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].prompt,
                  QStringLiteral("Frames are still being extracted. Stop extracting and quit?"));
        EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(desktop.messages[0].defaultButton, MsgDefault::Button2);
        if (!stop) {
            EXPECT_TRUE(w.isVisible());
            expectEachPictureHoldsItsFrame(Frames);
            continue;
        }
        EXPECT_FALSE(w.isVisible()) << "closed after the run";
        EXPECT_FALSE(w.statusLine->offersFolder()) << "a stopped run is not told as a whole one";
        // The pictures in hand were finished: a whole run's first frames,
        // each complete, and no temporary left beside them.
        const int written = static_cast<int>(filesIn(subfolder()).size());
        EXPECT_GT(written, 0);
        EXPECT_LT(written, Frames);
        expectEachPictureHoldsItsFrame(written);
        EXPECT_NE(settingsStoreSnapshot(), settingsBefore) << "the shutdown saved the settings";
        EXPECT_TRUE(settingsStoreSnapshot().contains("\"PNG\""));
    }
}

// The run is the engine's, on a worker: a box opened from the caption while
// it goes on (the about box, with its own event loop) does not hold it up.
TEST_F(ExtractRunTest, TheRunGoesOnWhileTheAboutBoxIsOpen) {
    open(Fixture::LongMjpegAvi, "clip.avi");
    selectFormat(Png);
    std::size_t writtenAtOpen = 0;
    std::size_t writtenAtClose = 0;
    desktop.onModal = [&](QDialog&) {
        writtenAtOpen = filesIn(subfolder()).size();
        // Up until the run has written more (more than its writers hold in
        // hand), or has ended; a run held up by the box would never do
        // either, so the box gives up after a while.
        QElapsedTimer up;
        up.start();
        while (w.exports().extracting() && filesIn(subfolder()).size() < writtenAtOpen + 20 &&
               up.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        writtenAtClose = filesIn(subfolder()).size();
        return int(QDialog::Accepted);
    };
    watchTheRun([this] { w.captionElementClicked(QStringLiteral("about")); });
    extractAll();

    ASSERT_EQ(desktop.modalTitles.size(), 1u) << "the about box was opened during the run";
    EXPECT_LT(writtenAtOpen, static_cast<std::size_t>(Frames)) << "opened before the run's end";
    EXPECT_GT(writtenAtClose, writtenAtOpen) << "pictures were written while the box was up";
    expectEachPictureHoldsItsFrame(Frames);
}

} // namespace
} // namespace strovane::test
