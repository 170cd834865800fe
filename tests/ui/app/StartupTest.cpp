// The main window after start-up: layout, captions, lists and control states;
// and the starts that are refused.

#include "app/frmmain.h"
#include "settings/StoredSettings.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "video/VideoView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace strovane {
namespace {

using test::ProgramFolder;
using test::ScriptedDesktop;

QString labelOf(QWidget* control) {
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(control))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(control))
        return g->title();
    return {};
}

QStringList entriesOf(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSettingsStore(); }

    ProgramFolder folder;
    ScriptedDesktop desktop{folder.path()};
};

TEST_F(StartupTest, EveryControlSitsWhereTheLayoutPutsItWithItsCaption) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    struct Row {
        QWidget* control;
        QWidget* container;
        QRect pixels;
        QString caption;
    };
    const QWidget* client = w.FrameInputFile->parentWidget();
    const Row rows[] = {
        {w.FrameInputFile, nullptr, {6, 10, 421, 53}, "Input Video File:"},
        {w.cmdFile, w.FrameInputFile, {326, 16, 89, 27}, "   Browse"},
        {w.txtFile, w.FrameInputFile, {12, 15, 309, 23}, ""},
        {w.Frame3, nullptr, {8, 62, 419, 53}, "File Information"},
        {w.LabelFrameCount, w.Frame3, {16, 25, 121, 17}, "Frame Count:"},
        {w.LabelFrameWidth, w.Frame3, {152, 25, 145, 17}, "Frame Width:"},
        {w.LabelFrameHeight, w.Frame3, {296, 25, 113, 17}, "Frame Height:"},
        {w.FrameView, nullptr, {7, 110, 421, 399}, ""},
        {w.SkinLabel3, w.FrameView, {12, 17, 89, 17}, "Preview Type:"},
        {w.ComboVideoSize, w.FrameView, {104, 16, 99, 21}, ""},
        {w.SkinLabel4, w.FrameView, {216, 16, 81, 17}, "output format:"},
        {w.cmbFormat, w.FrameView, {296, 16, 97, 21}, ""},
        {w.VideoView1, w.FrameView, {4, 53, 411, 126}, ""},
        {w.Slider1, w.FrameView, {7, 180, 401, 22}, ""},
        {w.Check1, w.FrameView, {14, 219, 17, 20}, "Check1"},
        {w.SkinLabel1, w.FrameView, {32, 221, 129, 25}, "save an image after each :"},
        {w.Combo1, w.FrameView, {160, 221, 153, 21}, ""},
        {w.SkinLabel2, w.FrameView, {72, 245, 81, 25}, "output folder :"},
        {w.txtOutPath, w.FrameView, {160, 245, 153, 25}, ""},
        {w.Command2, w.FrameView, {320, 244, 89, 27}, "Browse"},
        {w.Frame1, w.FrameView, {16, 267, 393, 57}, ""},
        {w.play, w.FrameView, {32, 285, 97, 29}, "play"},
        {w.Command1, w.FrameView, {136, 285, 137, 29}, "play and save per frames"},
        {w.cmdstop, w.FrameView, {280, 285, 121, 29}, "stop playing or saving "},
        {w.cmdSavePictureAs, w.FrameView, {79, 331, 135, 29}, "Save Frame To File "},
        {w.Command3, w.FrameView, {229, 333, 97, 29}, "Extract all frames"},
        {w.Command5, w.FrameView, {157, 365, 113, 29}, " video information"},
        {w.cmdNextFrame, w.FrameView, {10, 377, 87, 29}, "Next Frame"},
        {w.Command4, w.FrameView, {304, 204, 57, 25}, "Command4"},
        {w.StatusBar, nullptr, {0, 504, 439, 19}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control->metaObject()->className() + (": " + row.caption.toStdString()));
        EXPECT_EQ(row.control->parentWidget(), row.container ? row.container : client);
        EXPECT_EQ(row.control->geometry(), row.pixels);
        EXPECT_EQ(labelOf(row.control), row.caption);
    }
    EXPECT_EQ(client->size(), QSize(439, 523));
    EXPECT_EQ(entriesOf(w.ComboVideoSize),
              QStringList({"0  Shrink To Fit", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(entriesOf(w.cmbFormat),
              QStringList({"BMP", "GIF", "PNG", "JPEG", "EMF", "WMF", "PCX", "TGA", "j2k", "ras"}));
    EXPECT_EQ(entriesOf(w.Combo1), QStringList({"10 frames", "20 frames             ", "30 frames"}));
    EXPECT_EQ(w.Slider1->minimum(), 0);
    EXPECT_EQ(w.Slider1->maximum(), 100);
}

TEST_F(StartupTest, ControlsAndStateAfterStartUp) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    w.show();

    EXPECT_EQ(w.windowTitle(), "Strovane");
    EXPECT_EQ(w.width(), 458);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint)) << "the skin draws the caption";

    struct Row {
        QWidget* control;
        bool enabled;
    };
    for (const Row& row :
         {Row{w.cmdFile, true}, Row{w.Command2, true}, Row{w.cmbFormat, true}, Row{w.Check1, true},
          Row{w.Combo1, false}, Row{w.Command1, false}, Row{w.Command3, true}, Row{w.play, true},
          Row{w.cmdstop, true}, Row{w.cmdNextFrame, true}, Row{w.cmdSavePictureAs, true},
          Row{w.Command5, true}, Row{w.txtOutPath, false}, Row{w.txtFile, false}, Row{w.ComboVideoSize, true},
          Row{w.Slider1, true}}) {
        SCOPED_TRACE(labelOf(row.control).toStdString() + " " + row.control->metaObject()->className());
        EXPECT_EQ(row.control->isEnabled(), row.enabled);
    }
    EXPECT_FALSE(w.cmdNextFrame->isVisible());
    EXPECT_FALSE(w.Command4->isVisible());
    EXPECT_TRUE(w.cmdstop->isVisible());
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    EXPECT_EQ(w.Slider1->value(), 0);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer1->interval(), 50);
    EXPECT_EQ(w.Timer2->interval(), 200);
    EXPECT_EQ(w.ComboVideoSize->currentIndex(), 1);
    EXPECT_EQ(w.VideoView1->displaySize(), 1);
    EXPECT_EQ(w.cmbFormat->currentText(), "BMP");
    EXPECT_EQ(w.OutFormat, "BMP");
    EXPECT_FALSE(w.FileOpened);
    EXPECT_FALSE(w.StepInProgress);
    EXPECT_FALSE(w.StopRequested);
    EXPECT_EQ(w.FrameNumber, 1);
    EXPECT_EQ(w.ExtractIndex, 0);
    EXPECT_TRUE(w.FrameBits.empty());
    EXPECT_FALSE(w.Splash.isShown());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(desktop.calls, std::vector<QString>{"instance"});
}

TEST_F(StartupTest, IdleStateFollowsTheCheckBoxAndBusyStateLeavesOnlyStop) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    const QList<QWidget*> group = {w.cmdFile,      w.Command2,         w.cmbFormat, w.Check1,
                                   w.Combo1,       w.Command1,         w.Command3,  w.play,
                                   w.cmdNextFrame, w.cmdSavePictureAs, w.Command5};
    w.setBusyState();
    for (QWidget* control : group)
        EXPECT_FALSE(control->isEnabled()) << labelOf(control).toStdString();
    EXPECT_TRUE(w.cmdstop->isEnabled());

    for (const bool checked : {false, true}) {
        w.Check1->setChecked(checked);
        w.setBusyState();
        w.setIdleState();
        for (QWidget* control : group) {
            const bool followsBox = control == w.Combo1 || control == w.Command1;
            EXPECT_EQ(control->isEnabled(), followsBox ? checked : true) << labelOf(control).toStdString();
        }
        EXPECT_TRUE(w.cmdstop->isEnabled());
    }
}

TEST_F(StartupTest, SecondInstanceEndsSilentlyBeforeAnythingElse) {
    SaveStoredSettings({"PNG", "10 frames", "/srv/pictures"});
    const QByteArray before = test::settingsStoreSnapshot();
    desktop.anotherInstanceRuns = true;
    folder.remove("Load.spl"); // would give a message if it were looked at
    frmmain w(desktop);
    EXPECT_FALSE(w.Form_Load());
    w.close();
    EXPECT_EQ(test::settingsStoreSnapshot(), before);
    EXPECT_EQ(desktop.calls, std::vector<QString>{"instance"});
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no skin was loaded";
}

TEST_F(StartupTest, MissingSplashFileShowsItsMessageAndEndsTheStart) {
    SaveStoredSettings({"PNG", "10 frames", "/srv/pictures"});
    const QByteArray before = test::settingsStoreSnapshot();
    folder.remove("Load.spl");
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    frmmain w(desktop);
    EXPECT_FALSE(w.Form_Load());
    w.close();
    EXPECT_EQ(test::settingsStoreSnapshot(), before) << "a refused start writes no settings";
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, "Can't load skin file");
    EXPECT_EQ(desktop.messages[0].title, "Strovane");
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::None);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no skin was loaded";
    EXPECT_EQ(w.VideoFileIn, nullptr);
    EXPECT_EQ(w.ImageFile1, nullptr);
}

TEST_F(StartupTest, FirstStartShowsTheDefaultsAndClosingStoresThem) {
    const QString home = qEnvironmentVariable("HOME");
    {
        frmmain w(desktop);
        ASSERT_TRUE(w.Form_Load());
        EXPECT_EQ(w.cmbFormat->currentText(), "BMP");
        EXPECT_EQ(w.OutFormat, "BMP") << "the entry's own text replaces the stored \"Bmp\"";
        EXPECT_EQ(w.TimeInterval, "1 minute");
        EXPECT_EQ(w.Combo1->currentIndex(), -1) << "the stored interval is never shown";
        EXPECT_EQ(w.OutPath, home);
        EXPECT_EQ(w.txtOutPath->text(), home);
        EXPECT_NE(w.VideoFileIn, nullptr);
        EXPECT_NE(w.ImageFile1, nullptr);
        w.close();
    }
    const StoredSettings stored = LoadStoredSettings();
    EXPECT_EQ(stored.OutFormat, "BMP");
    EXPECT_EQ(stored.TimeInterval, "1 minute");
    EXPECT_EQ(stored.OutPath, home.toStdString());

    frmmain again(desktop);
    ASSERT_TRUE(again.Form_Load());
    EXPECT_EQ(again.cmbFormat->currentText(), "BMP");
    EXPECT_EQ(again.txtOutPath->text(), home);
}

TEST_F(StartupTest, StoredFormatSelectsItsEntryWhateverItsCase) {
    struct Case {
        const char* stored;
        QString shown; // also what OutFormat becomes
    };
    // A format no entry names falls back to the first entry.
    for (const Case& c : {Case{"jpeg", "JPEG"}, Case{"JPEG", "JPEG"}, Case{"J2K", "j2k"}, Case{"Ras", "ras"},
                          Case{"tiff", "BMP"}, Case{"", "BMP"}, Case{"JPEG ", "BMP"}}) {
        SCOPED_TRACE(c.stored);
        SaveStoredSettings({c.stored, "20 frames             ", "/srv/pictures"});
        frmmain w(desktop);
        ASSERT_TRUE(w.Form_Load());
        EXPECT_EQ(w.cmbFormat->currentText(), c.shown);
        EXPECT_EQ(w.OutFormat, c.shown);
        EXPECT_EQ(w.TimeInterval, "20 frames             ");
        EXPECT_EQ(w.txtOutPath->text(), "/srv/pictures");
        EXPECT_EQ(w.OutPath, "/srv/pictures");
    }
}

} // namespace
} // namespace strovane
