// The main window after start-up: layout, captions, lists and control states;
// and the starts that are refused.

#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "settings/StoredSettings.h"
#include "support/Layout.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "video/ControlStates.h"
#include "video/Preview.h"
#include "video/VideoView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace strovane {
namespace {

using test::ProgramFolder;
using test::ScriptedDesktop;

// Returns the caption of a button or label, or a group box's title. Any other widget gives "", so
// rows for edits, lists and sliders expect an empty caption.
QString labelOf(QWidget* control) {
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(control))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(control))
        return g->title();
    return {};
}

// Returns the item texts in index order, with their blanks untouched.
QStringList entriesOf(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

class StartupTest : public ::testing::Test {
protected:
    // Only the store is reset here. Each test builds its own window, so it can first prepare the
    // store or the program folder.
    void SetUp() override { test::resetSettingsStore(); }

    ProgramFolder folder;
    ScriptedDesktop desktop{folder.path()};
};

TEST_F(StartupTest, EveryControlSitsWholeAndUncoveredInItsGroupWithItsCaption) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    struct Row {
        QWidget* control;
        QWidget* container;
        QString caption;
    };
    // Rows whose container is nullptr must sit directly in this client widget.
    const QWidget* client = w.inputGroup->parentWidget();
    // Leading and trailing blanks are part of each expected caption; "   Browse" must match with
    // its three blanks.
    const Row rows[] = {
        {w.inputGroup, nullptr, "Input Video File:"},
        {w.browseVideoButton, w.inputGroup, "   Browse"},
        {w.videoPathEdit, w.inputGroup, ""},
        {w.fileInfoGroup, nullptr, "File Information"},
        {w.frameCountLabel, w.fileInfoGroup, "Frame Count:"},
        {w.frameWidthLabel, w.fileInfoGroup, "Frame Width:"},
        {w.frameHeightLabel, w.fileInfoGroup, "Frame Height:"},
        {w.previewGroup, nullptr, ""},
        {w.previewSizeLabel, w.previewGroup, "Preview Type:"},
        {w.previewSizeCombo, w.previewGroup, ""},
        {w.formatLabel, w.previewGroup, "output format:"},
        {w.formatCombo, w.previewGroup, ""},
        {w.videoView, w.previewGroup, ""},
        {w.positionSlider, w.previewGroup, ""},
        {w.saveEveryCheck, w.previewGroup, "Check1"},
        {w.saveEveryLabel, w.previewGroup, "save an image after each :"},
        {w.intervalCombo, w.previewGroup, ""},
        {w.outputFolderLabel, w.previewGroup, "output folder :"},
        {w.outputFolderEdit, w.previewGroup, ""},
        {w.browseFolderButton, w.previewGroup, "Browse"},
        {w.playbackGroup, w.previewGroup, ""},
        {w.playButton, w.previewGroup, "play"},
        {w.playAndSaveButton, w.previewGroup, "play and save per frames"},
        {w.stopButton, w.previewGroup, "stop playing or saving "},
        {w.saveFrameButton, w.previewGroup, "Save Frame To File "},
        {w.extractAllButton, w.previewGroup, "Extract all frames"},
        {w.videoInfoButton, w.previewGroup, " video information"},
        {w.statusBar, nullptr, ""},
    };
    for (const Row& row : rows) {
        // The parentheses make the right-hand side a std::string first. Adding the const char*
        // class name to it then concatenates, instead of doing pointer arithmetic.
        SCOPED_TRACE(row.control->metaObject()->className() + (": " + row.caption.toStdString()));
        // The playback buttons are expected as children of previewGroup, not of playbackGroup.
        EXPECT_EQ(row.control->parentWidget(), row.container ? row.container : client);
        EXPECT_EQ(labelOf(row.control), row.caption);
    }
    // Where exactly each control sits is the layout's business; that none is
    // cut off, covered or too narrow for its caption is the user's.
    EXPECT_EQ(test::layoutProblems(*client).join(QLatin1Char('\n')).toStdString(), "");
    // This is the client area's size in logical pixels.
    EXPECT_EQ(client->size(), QSize(439, 523));
    // Index 0 is the shrink-to-fit entry and the rest are the numbers 1 to 7.
    // ControlsAndStateAfterStartUp expects index 1, the entry "1", to be selected.
    EXPECT_EQ(entriesOf(w.previewSizeCombo),
              QStringList({"0  Shrink To Fit", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(entriesOf(w.formatCombo),
              QStringList({"BMP", "GIF", "PNG", "JPEG", "EMF", "WMF", "PCX", "TGA", "j2k", "ras"}));
    // The middle entry has 13 trailing blanks, which the other tests match exactly.
    EXPECT_EQ(entriesOf(w.intervalCombo), QStringList({"10 frames", "20 frames             ", "30 frames"}));
    EXPECT_EQ(w.positionSlider->minimum(), 0);
    EXPECT_EQ(w.positionSlider->maximum(), 100);
}

TEST_F(StartupTest, AScreenReaderTellsEveryControlApartByWhatItDoes) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    // What an assistive tool reads out for each control the keyboard reaches.
    std::map<QString, QString> spokenBy; // name read out -> control
    // Only controls the keyboard can reach are checked: a focus policy other than NoFocus, visible
    // within the window, and not a window of their own.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&w) || control->isWindow())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
        // Names are trimmed, so two that differ only by outer blanks count as the same name.
        const QString spoken = accessible->text(QAccessible::Name).trimmed();
        SCOPED_TRACE(control->objectName().toStdString() + ": \"" + spoken.toStdString() + "\"");
        EXPECT_FALSE(spoken.isEmpty());
        // The pattern rejects a name that starts with Check, Combo, Command or Text followed
        // directly by a digit. saveEveryCheck's caption "Check1", for example, must not be what is
        // read out.
        EXPECT_FALSE(spoken.contains(QRegularExpression(QStringLiteral("^(Check|Combo|Command|Text)\\d"))));
        // On a duplicate, emplace returns the entry already there, so the message names the
        // control that had the name first.
        const auto [earlier, isNew] = spokenBy.emplace(spoken, control->objectName());
        EXPECT_TRUE(isNew) << "also read out for " << earlier->second.toStdString();
    }
    // The box whose caption never shows, and the two buttons both captioned
    // "Browse".
    for (const char* name :
         {"save an image after each", "Browse for the input video file", "Browse for the output folder"})
        EXPECT_EQ(spokenBy.count(QString::fromLatin1(name)), 1u) << name;
}

TEST_F(StartupTest, ControlsAndStateAfterStartUp) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();

    EXPECT_EQ(w.windowTitle(), "Strovane");
    EXPECT_EQ(w.width(), 458);
    // The window must be frameless, because the skin draws the caption.
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint)) << "the skin draws the caption";

    struct Row {
        QWidget* control;
        bool enabled;
    };
    // The interval list and "play and save" start disabled because the box is unticked. Both edits
    // are disabled, so they only show their paths.
    for (const Row& row :
         {Row{w.browseVideoButton, true}, Row{w.browseFolderButton, true}, Row{w.formatCombo, true},
          Row{w.saveEveryCheck, true}, Row{w.intervalCombo, false}, Row{w.playAndSaveButton, false},
          Row{w.extractAllButton, true}, Row{w.playButton, true}, Row{w.stopButton, true},
          Row{w.saveFrameButton, true}, Row{w.videoInfoButton, true}, Row{w.outputFolderEdit, false},
          Row{w.videoPathEdit, false}, Row{w.previewSizeCombo, true}, Row{w.positionSlider, true}}) {
        SCOPED_TRACE(labelOf(row.control).toStdString() + " " + row.control->metaObject()->className());
        EXPECT_EQ(row.control->isEnabled(), row.enabled);
    }
    EXPECT_TRUE(w.stopButton->isVisible());
    EXPECT_FALSE(w.saveEveryCheck->isChecked());
    EXPECT_EQ(w.intervalCombo->currentIndex(), -1);
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_FALSE(w.playbackTimer->isActive());
    EXPECT_FALSE(w.playAndSaveTimer->isActive());
    // Index 1 is the entry "1", and the view's display size agrees with it.
    EXPECT_EQ(w.previewSizeCombo->currentIndex(), 1);
    EXPECT_EQ(w.videoView->displaySize(), 1);
    EXPECT_EQ(w.formatCombo->currentText(), "BMP");
    EXPECT_EQ(w.outputOptions().settings().format, "BMP");
    EXPECT_FALSE(w.preview().videoOpen());
    EXPECT_FALSE(w.preview().stepping());
    EXPECT_FALSE(w.preview().stopRequested());
    // The play-and-save counter starts at 1 and the extraction count starts at 0.
    EXPECT_EQ(w.exports().playAndSaveFrame(), 1);
    EXPECT_EQ(w.exports().extractedFrames(), 0);
    EXPECT_TRUE(w.preview().currentFrame().empty());
    EXPECT_FALSE(w.splash.isShown());
    EXPECT_TRUE(desktop.messages.empty());
    // The only desktop request start-up made is the single-instance check.
    EXPECT_EQ(desktop.calls, std::vector<QString>{"instance"});
}

TEST_F(StartupTest, IdleStateFollowsTheCheckBoxAndBusyStateLeavesOnlyStop) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    // The stop button is left out of this group because it stays enabled in both states.
    const QList<QWidget*> group = {
        w.browseVideoButton, w.browseFolderButton, w.formatCombo, w.saveEveryCheck,  w.intervalCombo,
        w.playAndSaveButton, w.extractAllButton,   w.playButton,  w.saveFrameButton, w.videoInfoButton};
    // In the busy state every control in the group is disabled.
    w.controlStates().showControlState(ControlState::PlayingAndSaving);
    for (QWidget* control : group)
        EXPECT_FALSE(control->isEnabled()) << labelOf(control).toStdString();
    EXPECT_TRUE(w.stopButton->isEnabled());

    // For each state of the box, the window passes through the busy state and then back to idle.
    // Idle re-enables everything except the interval list and "play and save", which follow the
    // box.
    for (const bool checked : {false, true}) {
        w.saveEveryCheck->setChecked(checked);
        w.controlStates().showControlState(ControlState::PlayingAndSaving);
        w.controlStates().showControlState(ControlState::Idle);
        for (QWidget* control : group) {
            const bool followsBox = control == w.intervalCombo || control == w.playAndSaveButton;
            EXPECT_EQ(control->isEnabled(), followsBox ? checked : true) << labelOf(control).toStdString();
        }
        EXPECT_TRUE(w.stopButton->isEnabled());
    }
}

TEST_F(StartupTest, SecondInstanceEndsSilentlyBeforeAnythingElse) {
    // Stored settings are written first, so that the byte snapshot can show that nothing rewrites
    // them.
    ASSERT_TRUE(saveStoredSettings({"PNG", "10 frames", "/srv/pictures"}).saved);
    const QByteArray before = test::settingsStoreSnapshot();
    desktop.anotherInstanceRuns = true;
    // With Load.spl gone, any look at it would add a message and a call, and both checks below
    // would fail.
    folder.remove("Load.spl"); // would give a message if it were looked at
    MainWindow w(desktop);
    EXPECT_FALSE(w.start());
    // close() after a refused start must leave the store byte for byte as it was.
    w.close();
    EXPECT_EQ(test::settingsStoreSnapshot(), before);
    EXPECT_EQ(desktop.calls, std::vector<QString>{"instance"});
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no skin was loaded";
}

// A missing Load.spl ends the start with one message, and its prompt, title, button and icon are
// checked exactly. The OK answer is queued for that message.
TEST_F(StartupTest, MissingSplashFileShowsItsMessageAndEndsTheStart) {
    ASSERT_TRUE(saveStoredSettings({"PNG", "10 frames", "/srv/pictures"}).saved);
    const QByteArray before = test::settingsStoreSnapshot();
    folder.remove("Load.spl");
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    MainWindow w(desktop);
    EXPECT_FALSE(w.start());
    w.close();
    EXPECT_EQ(test::settingsStoreSnapshot(), before) << "a refused start writes no settings";
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, "Can't load skin file");
    EXPECT_EQ(desktop.messages[0].title, "Strovane");
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::None);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no skin was loaded";
    // After this refused start both components are null, whereas a successful start makes them
    // non-null.
    EXPECT_EQ(w.preview().video(), nullptr);
    EXPECT_EQ(w.exports().imageWriter(), nullptr);
}

// From a reset store the window shows the defaults: BMP, the interval "1 minute" and HOME. Closing
// stores them, and a second window reads them back.
TEST_F(StartupTest, FirstStartShowsTheDefaultsAndClosingStoresThem) {
    const QString home = qEnvironmentVariable("HOME");
    {
        MainWindow w(desktop);
        ASSERT_TRUE(w.start());
        EXPECT_EQ(w.formatCombo->currentText(), "BMP");
        EXPECT_EQ(w.outputOptions().settings().format, "BMP")
            << "the entry's own text replaces the stored \"Bmp\"";
        // "1 minute" names no entry in the list, yet it is kept in the settings and written back
        // on close.
        EXPECT_EQ(w.outputOptions().settings().interval, "1 minute");
        EXPECT_EQ(w.intervalCombo->currentIndex(), -1) << "the stored interval is never shown";
        EXPECT_EQ(w.outputOptions().settings().outputFolder, home.toStdString());
        EXPECT_EQ(w.outputFolderEdit->text(), home);
        EXPECT_NE(w.preview().video(), nullptr);
        EXPECT_NE(w.exports().imageWriter(), nullptr);
        w.close();
    }
    const StoredSettings stored = loadStoredSettings();
    EXPECT_EQ(stored.format, "BMP");
    EXPECT_EQ(stored.interval, "1 minute");
    EXPECT_EQ(stored.outputFolder, home.toStdString());

    MainWindow again(desktop);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.formatCombo->currentText(), "BMP");
    EXPECT_EQ(again.outputFolderEdit->text(), home);
}

// The stored format is matched to an entry regardless of case but otherwise exactly, so "JPEG "
// with its trailing blank matches nothing. The chosen entry's own text then becomes
// settings.format; "J2K", for example, becomes "j2k".
TEST_F(StartupTest, StoredFormatSelectsItsEntryWhateverItsCase) {
    struct Case {
        const char* stored;
        QString shown; // also what settings.format becomes
    };
    // A format no entry names falls back to the first entry.
    for (const Case& c : {Case{"jpeg", "JPEG"}, Case{"JPEG", "JPEG"}, Case{"J2K", "j2k"}, Case{"Ras", "ras"},
                          Case{"tiff", "BMP"}, Case{"", "BMP"}, Case{"JPEG ", "BMP"}}) {
        SCOPED_TRACE(c.stored);
        // The interval and folder stored alongside it stay as stored, whatever the format does.
        ASSERT_TRUE(saveStoredSettings({c.stored, "20 frames             ", "/srv/pictures"}).saved);
        MainWindow w(desktop);
        ASSERT_TRUE(w.start());
        EXPECT_EQ(w.formatCombo->currentText(), c.shown);
        EXPECT_EQ(w.outputOptions().settings().format, c.shown.toStdString());
        EXPECT_EQ(w.outputOptions().settings().interval, "20 frames             ");
        EXPECT_EQ(w.outputFolderEdit->text(), "/srv/pictures");
        EXPECT_EQ(w.outputOptions().settings().outputFolder, "/srv/pictures");
    }
}

} // namespace
} // namespace strovane
