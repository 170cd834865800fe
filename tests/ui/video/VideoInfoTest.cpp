// The video information dialog: what it lists for a file, when it reads the
// file again, how it closes, and how it tells a file it cannot read.

#include "VideoWindow.h"

#include "media/video/VideoFile.h"
#include "support/TempDir.h"
#include "video/frmVideoInfo.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace strovane {
namespace {

using test::Fixture;

class VideoInfoTest : public test::VideoWindowTest {
protected:
    // Shows the dialog as the desktop would and makes it the active window,
    // then runs the test's look at it.
    void whileShown(const std::function<void(frmVideoInfo&)>& look) {
        // The user clicks in the main window, so that is the active one.
        EXPECT_TRUE(activate(w));
        desktop.onModal = [look](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(activate(dialog));
            look(static_cast<frmVideoInfo&>(dialog));
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(w.Command5, Qt::LeftButton);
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
    frmVideoInfo* dialog() const { return w.findChild<frmVideoInfo*>(); }
};

TEST_F(VideoInfoTest, ListsTheTracksOfTheFileInTheInputField) {
    open(Fixture::H264Mp4);
    w.setSlider1Value(30);
    const int frame = shownFrame();

    VideoFile reference;
    reference.Open(test::fixtureVideo(Fixture::H264Mp4).string());
    whileShown([&](frmVideoInfo& info) {
        const std::pair<QLineEdit*, QString> expected[] = {
            {info.txtHasVideo, "True"},
            {info.txtHasAudio, "True"},
            {info.txtWidth, "64"},
            {info.txtHeight, "48"},
            {info.txtCount, "60"},
            {info.txtFrameRate, "25"},
            {info.txtVideoFormatString, "h264"},
            {info.txtVideoDuration, QString::number(reference.VideoDuration())},
            {info.txtRate, QString::number(reference.VideoBitrate())},
            {info.txtChannels, "2"},
            {info.txtFrequency, "48000"},
            {info.txtFormatString, QString::fromStdString(reference.AudioCodecName())},
            {info.txtAudioDuration, QString::number(reference.AudioDuration())},
            {info.txtBitRate, QString::number(reference.AudioBitrate())},
            {info.txtSamplesCount, QString::number(reference.AudioSamplesCount())},
            {info.txtFormatTag, QString::number(reference.AudioFormatTag())},
        };
        for (const auto& [field, text] : expected)
            EXPECT_EQ(field->text(), text);
        EXPECT_NE(info.txtVideoDuration->text(), "0");
        EXPECT_TRUE(info.lblErr->text().isEmpty());
        EXPECT_FALSE(info.VideoInfo->IsOpen()) << "read, then closed again";
    });
    EXPECT_EQ(desktop.modalTitles, std::vector<QString>{"video information"});
    EXPECT_EQ(shownFrame(), frame) << "the preview keeps its place";
    EXPECT_EQ(w.Slider1->value(), 30);
    w.cmdNextFrame->click();
    EXPECT_EQ(shownFrame(), frame + 1);
}

TEST_F(VideoInfoTest, DressedInTheSkinAndLaidOutAsDesigned) {
    open(Fixture::H264Mp4);
    whileShown([](frmVideoInfo& info) {
        EXPECT_EQ(info.width(), frmVideoInfo::OuterWidth);
        EXPECT_NE(info.findChild<QWidget*>("SkinCaption"), nullptr) << "the skin draws its caption";
        EXPECT_EQ(info.cmdClose->text(), "&Close");
        const QWidget* client = info.cmdClose->parentWidget();
        EXPECT_EQ(info.cmdClose->geometry(), QRect(176, 280, 89, 27));
        EXPECT_EQ(info.FrameAudio->geometry(), QRect(32, 168, 369, 103));
        EXPECT_EQ(info.txtBitRate->geometry(), QRect(255, 55, 73, 19));
        EXPECT_EQ(info.txtFormatString->width(), 241);
        EXPECT_EQ(info.lblErr->geometry(), QRect(256, 12, 105, 41));
        EXPECT_GE(client->width(), info.FrameAudio->geometry().right()) << "nothing cut off";
    });
}

TEST_F(VideoInfoTest, AnEmptyInputFieldOpensNothing) {
    QTest::mouseClick(w.Command5, Qt::LeftButton);
    EXPECT_TRUE(desktop.modalTitles.empty());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(VideoInfoTest, ComingBackToTheDialogReadsTheFileAgain) {
    open(Fixture::H264Mp4);
    whileShown([](frmVideoInfo& info) {
        info.txtWidth->setText("stale");
        activateElsewhereAndBack(info);
        EXPECT_EQ(info.txtWidth->text(), "64");
    });
    // Outside the button's click nothing is read.
    dialog()->txtWidth->setText("stale");
    dialog()->show();
    activateElsewhereAndBack(*dialog());
    EXPECT_EQ(dialog()->txtWidth->text(), "stale");
    dialog()->hide();
}

TEST_F(VideoInfoTest, HiddenItKeepsTheLastFiguresClosedByItsFrameItStartsEmpty) {
    open(Fixture::H264Mp4);
    whileShown([](frmVideoInfo& info) {
        info.lblErr->setText("left over");
        QTest::mouseClick(info.cmdClose, Qt::LeftButton);
        EXPECT_FALSE(info.isVisible());
        EXPECT_TRUE(info.lblErr->text().isEmpty());
    });
    const frmVideoInfo* first = dialog();
    ASSERT_NE(first, nullptr);

    open(Fixture::Mpeg2Ps); // no audio track
    whileShown([](frmVideoInfo& info) {
        EXPECT_EQ(info.txtHasAudio->text(), "False");
        EXPECT_EQ(info.txtFrequency->text(), "48000") << "the earlier file's audio stays";
        EXPECT_EQ(info.txtCount->text(), "40");
        // By its frame: the skin's caption carries the close element.
        QToolButton* close = nullptr;
        for (auto* element : info.findChildren<QToolButton*>())
            if (element->property("element").toString() == "close")
                close = element;
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
    });
    EXPECT_EQ(dialog(), nullptr) << "unloaded";

    whileShown([](frmVideoInfo& info) {
        EXPECT_EQ(info.txtHasAudio->text(), "False");
        EXPECT_TRUE(info.txtFrequency->text().isEmpty()) << "a new dialog starts empty";
        EXPECT_EQ(info.txtCount->text(), "40");
    });
}

TEST_F(VideoInfoTest, AnAudioFileLeavesTheVideoFieldsEmpty) {
    open(Fixture::AudioOnly);
    whileShown([](frmVideoInfo& info) {
        EXPECT_EQ(info.txtHasVideo->text(), "False");
        EXPECT_EQ(info.txtHasAudio->text(), "True");
        EXPECT_TRUE(info.txtWidth->text().isEmpty());
        EXPECT_EQ(info.txtFrequency->text(), "44100");
        EXPECT_EQ(info.txtChannels->text(), "1");
    });
}

TEST_F(VideoInfoTest, AFileThatCannotBeReadIsToldOnceAndTheDialogStaysUsable) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "gone.mp4").string());
    ASSERT_TRUE(QFile::copy(pathOf(Fixture::H264Mp4), path));
    open(Fixture::H264Mp4);
    choose(path);
    ASSERT_TRUE(w.FileOpened);
    ASSERT_TRUE(QFile::remove(path));

    desktop.messageAnswers.push_back(MsgAnswer::OK);
    whileShown([&](frmVideoInfo& info) {
        ASSERT_EQ(desktop.messages.size(), 1u);
        const MessageRequest& message = desktop.messages.front();
        EXPECT_TRUE(message.prompt.startsWith(path + ": ")) << message.prompt.toStdString();
        EXPECT_EQ(message.icon, MsgIcon::Critical);
        EXPECT_EQ(info.lblErr->text(), message.prompt);
        EXPECT_TRUE(info.isVisible());

        activateElsewhereAndBack(info);
        EXPECT_EQ(desktop.messages.size(), 1u) << "the same failure is not told again at once";
        QTest::mouseClick(info.cmdClose, Qt::LeftButton);
        EXPECT_TRUE(info.lblErr->text().isEmpty());
    });
    EXPECT_TRUE(w.FileOpened) << "the preview's own file stays open";
    w.cmdNextFrame->click();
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
        EXPECT_EQ(GeneralNumber(c.value, c.locale), c.text) << c.value;
}

} // namespace
} // namespace strovane
