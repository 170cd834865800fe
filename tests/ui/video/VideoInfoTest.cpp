// The video information dialog: what it lists for a file, when it reads the
// file again, how it closes, and how it tells a file it cannot read.

#include "VideoWindow.h"

#include "media/video/FrameIndexCache.h"
#include "media/video/VideoFile.h"
#include "support/Layout.h"
#include "support/TempDir.h"
#include "video/VideoInfoDialog.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace strovane {
namespace {

using test::Fixture;

class VideoInfoTest : public test::VideoWindowTest {
protected:
    // Shows the dialog as the desktop would and makes it the active window,
    // then runs the test's look at it.
    void whileShown(const std::function<void(VideoInfoDialog&)>& look) {
        // The user clicks in the main window, so that is the active one.
        EXPECT_TRUE(activate(w));
        desktop.onModal = [look](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(activate(dialog));
            auto& info = static_cast<VideoInfoDialog&>(dialog);
            // The figures that wait for the count pass fill in when it is in,
            // and the dialog lets go of the file then.
            EXPECT_TRUE(QTest::qWaitFor([&info] { return !info.video || !info.video->IsOpen(); }, 30'000));
            look(info);
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(w.videoInfoButton, Qt::LeftButton);
    }
    // Waits for the widget's own activation: a dialog counts as active in
    // Qt's eyes already while its owner is.
    static bool activate(QWidget& window) {
        window.activateWindow();
        return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
    }
    static void activateElsewhereAndBack(QWidget& dialog) {
        QWidget other;
        other.show();
        EXPECT_TRUE(activate(other));
        EXPECT_TRUE(activate(dialog));
    }
    VideoInfoDialog* dialog() const { return w.findChild<VideoInfoDialog*>(); }
};

TEST_F(VideoInfoTest, ListsTheTracksOfTheFileInTheInputField) {
    open(Fixture::H264Mp4);
    w.preview().moveSlider(30);
    const int frame = shownFrame();

    VideoFile reference;
    reference.Open(test::fixtureVideo(Fixture::H264Mp4).string());
    whileShown([&](VideoInfoDialog& info) {
        const std::pair<QLineEdit*, QString> expected[] = {
            {info.hasVideoField, "True"},
            {info.hasAudioField, "True"},
            {info.widthField, "64"},
            {info.heightField, "48"},
            {info.frameCountField, "60"},
            {info.frameRateField, "25"},
            {info.videoCodecField, "h264"},
            {info.videoDurationField, QString::number(reference.VideoDuration())},
            {info.videoBitRateField, QString::number(reference.VideoBitrate())},
            {info.channelsField, "2"},
            {info.frequencyField, "48000"},
            {info.audioCodecField, QString::fromStdString(reference.AudioCodecName())},
            {info.audioDurationField, QString::number(reference.AudioDuration())},
            {info.audioBitRateField, QString::number(reference.AudioBitrate())},
            {info.samplesCountField, QString::number(reference.AudioSamplesCount())},
            {info.formatTagField, QString::number(reference.AudioFormatTag())},
        };
        for (const auto& [field, text] : expected)
            EXPECT_EQ(field->text(), text);
        EXPECT_NE(info.videoDurationField->text(), "0");
        EXPECT_TRUE(info.errorLabel->text().isEmpty());
        EXPECT_FALSE(info.video->IsOpen()) << "read, then closed again";
    });
    EXPECT_EQ(desktop.modalTitles, std::vector<QString>{"video information"});
    EXPECT_EQ(shownFrame(), frame) << "the preview keeps its place";
    EXPECT_EQ(w.positionSlider->value(), 30);
    w.preview().stepFrame();
    EXPECT_EQ(shownFrame(), frame + 1);
}

// HDR video names its dynamic range and primaries beside the codec (SDR
// video, above, the codec alone); the preview shows it tone-mapped, the
// chart's mid-grey at its SDR level rather than the washed-out one.
TEST_F(VideoInfoTest, HdrVideoNamesItsDynamicRangeAndPrimariesBesideTheCodec) {
    const std::pair<Fixture, QString> cases[] = {
        {Fixture::ChartHlg, "hevc, HDR (HLG), BT.2020"},
        {Fixture::ChartVp9Pq, "vp9, HDR (PQ), BT.2020"},
        {Fixture::ChartSdr, "h264"},
    };
    for (const auto& [kind, codec] : cases) {
        open(kind);
        const FrameView shown = w.videoView->frame().view();
        ASSERT_FALSE(shown.empty());
        const std::uint8_t* midGrey =
            shown.row(shown.height() / 3) + 3 * (shown.width() / test::ChartBars / 2);
        EXPECT_NEAR(midGrey[1], test::chartColour(0).g, 3) << codec.toStdString();
        whileShown([&codec](VideoInfoDialog& info) { EXPECT_EQ(info.videoCodecField->text(), codec); });
    }
}

TEST_F(VideoInfoTest, DressedInTheSkinWithNothingCutOffOrCovered) {
    open(Fixture::H264Mp4);
    whileShown([](VideoInfoDialog& info) {
        EXPECT_EQ(info.width(), VideoInfoDialog::OuterWidth);
        EXPECT_NE(info.findChild<QWidget*>("SkinCaption"), nullptr) << "the skin draws its caption";
        EXPECT_EQ(info.closeButton->text(), "&Close");
        const QWidget* client = info.closeButton->parentWidget();
        EXPECT_EQ(test::layoutProblems(*client).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_GE(client->width(), info.audioGroup->geometry().right()) << "nothing cut off";
    });
}

TEST_F(VideoInfoTest, AnEmptyInputFieldOpensNothing) {
    QTest::mouseClick(w.videoInfoButton, Qt::LeftButton);
    EXPECT_TRUE(desktop.modalTitles.empty());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(dialog(), nullptr);
}

// An ASF gives its clock's tick (1000 a second) as the rate: the rate shown
// is the frames' average, which comes with the count pass, and is filled in
// with the count where the pass is in only after the dialog has read the file.
TEST_F(VideoInfoTest, TheRateOfAFileTimedFrameByFrameComesWithTheCount) {
    open(Fixture::H264Mp4);
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "two-seconds.asf").string());
    ASSERT_TRUE(QFile::copy(pathOf(Fixture::OneFpsAsf), path));
    w.videoPathEdit->setText(path);
    ff::holdFramePasses(true);
    QTimer::singleShot(300, [] { ff::holdFramePasses(false); });
    whileShown([](VideoInfoDialog& info) {
        EXPECT_EQ(info.frameCountField->text(), "2");
        EXPECT_EQ(info.frameRateField->text(), "1");
        EXPECT_EQ(info.videoDurationField->text(), "2000");
    });
    ff::holdFramePasses(false);
}

TEST_F(VideoInfoTest, ComingBackToTheDialogReadsTheFileAgain) {
    open(Fixture::H264Mp4);
    whileShown([](VideoInfoDialog& info) {
        info.widthField->setText("stale");
        activateElsewhereAndBack(info);
        EXPECT_EQ(info.widthField->text(), "64");
    });
    // Outside the button's click nothing is read.
    dialog()->widthField->setText("stale");
    dialog()->show();
    activateElsewhereAndBack(*dialog());
    EXPECT_EQ(dialog()->widthField->text(), "stale");
    dialog()->hide();
}

TEST_F(VideoInfoTest, HiddenItKeepsTheLastFiguresClosedByItsFrameItStartsEmpty) {
    open(Fixture::H264Mp4);
    whileShown([](VideoInfoDialog& info) {
        info.errorLabel->setText("left over");
        QTest::mouseClick(info.closeButton, Qt::LeftButton);
        EXPECT_FALSE(info.isVisible());
        EXPECT_TRUE(info.errorLabel->text().isEmpty());
    });
    const VideoInfoDialog* first = dialog();
    ASSERT_NE(first, nullptr);

    open(Fixture::Mpeg2Ps); // no audio track
    whileShown([](VideoInfoDialog& info) {
        EXPECT_EQ(info.hasAudioField->text(), "False");
        EXPECT_EQ(info.frequencyField->text(), "48000") << "the earlier file's audio stays";
        EXPECT_EQ(info.frameCountField->text(), "40");
        // By its frame: the skin's caption carries the close element.
        QToolButton* close = nullptr;
        for (auto* element : info.findChildren<QToolButton*>())
            if (element->property("element").toString() == "close")
                close = element;
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
    });
    EXPECT_EQ(dialog(), nullptr) << "unloaded";

    whileShown([](VideoInfoDialog& info) {
        EXPECT_EQ(info.hasAudioField->text(), "False");
        EXPECT_TRUE(info.frequencyField->text().isEmpty()) << "a new dialog starts empty";
        EXPECT_EQ(info.frameCountField->text(), "40");
    });
}

TEST_F(VideoInfoTest, AnAudioFileLeavesTheVideoFieldsEmpty) {
    open(Fixture::AudioOnly);
    whileShown([](VideoInfoDialog& info) {
        EXPECT_EQ(info.hasVideoField->text(), "False");
        EXPECT_EQ(info.hasAudioField->text(), "True");
        EXPECT_TRUE(info.widthField->text().isEmpty());
        EXPECT_EQ(info.frequencyField->text(), "44100");
        EXPECT_EQ(info.channelsField->text(), "1");
    });
}

TEST_F(VideoInfoTest, AFileThatCannotBeReadIsToldOnceAndTheDialogStaysUsable) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "gone.mp4").string());
    ASSERT_TRUE(QFile::copy(pathOf(Fixture::H264Mp4), path));
    open(Fixture::H264Mp4);
    choose(path);
    ASSERT_TRUE(w.preview().videoOpen());
    ASSERT_TRUE(QFile::remove(path));

    desktop.messageAnswers.push_back(MsgAnswer::OK);
    whileShown([&](VideoInfoDialog& info) {
        ASSERT_EQ(desktop.messages.size(), 1u);
        const MessageRequest& message = desktop.messages.front();
        EXPECT_TRUE(message.prompt.startsWith(path + ": ")) << message.prompt.toStdString();
        EXPECT_EQ(message.icon, MsgIcon::Critical);
        EXPECT_EQ(info.errorLabel->text(), message.prompt);
        EXPECT_TRUE(info.isVisible());

        activateElsewhereAndBack(info);
        EXPECT_EQ(desktop.messages.size(), 1u) << "the same failure is not told again at once";
        QTest::mouseClick(info.closeButton, Qt::LeftButton);
        EXPECT_TRUE(info.errorLabel->text().isEmpty());
    });
    EXPECT_TRUE(w.preview().videoOpen()) << "the preview's own file stays open";
    w.preview().stepFrame();
    EXPECT_EQ(shownFrame(), 2);
}

TEST(GeneralNumberTest, ShortestFormWithTheUsersDecimalSeparator) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        double value;
        const QLocale& locale;
        QString text;
    };
    const Case cases[] = {
        {25, english, "25"},          {29.97, english, "29.97"},
        {29.97, german, "29,97"},     {30000.0 / 1001, english, "29.97002997003"},
        {12345.5, german, "12345,5"}, {0, english, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generalNumber(c.value, c.locale), c.text) << c.value;
}

} // namespace
} // namespace strovane
