// The output options driven as the user drives them: the interval box and
// list, the format list and the folder picker.

#include "app/OutputOptions.h"
#include "app/MainWindow.h"
#include "export/Exports.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "support/TempDir.h"
#include "video/Preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace strovane {
namespace {

// Each test gets a fresh settings store, a program folder, a scripted desktop and a started, shown
// window. Members are built in the order they are declared, so the desktop exists before the
// window that takes it.
class OutputOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is reset before start() so the window reads the default settings, not those a
        // previous test left behind.
        test::resetSettingsStore();
        ASSERT_TRUE(w.start());
        w.show();
    }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
    MainWindow w{desktop};
};

TEST_F(OutputOptionsTest, TheBoxEnablesTheIntervalListAndPlayAndSaveAndKeepsTheChoice) {
    // The click lands at a fixed point near the box's left edge, not at the widget's centre where
    // QTest clicks by default.
    QTest::mouseClick(w.saveEveryCheck, Qt::LeftButton, {}, QPoint(7, 10));
    ASSERT_TRUE(w.saveEveryCheck->isChecked());
    EXPECT_TRUE(w.intervalCombo->isEnabled()) << "also with no interval chosen yet";
    EXPECT_TRUE(w.playAndSaveButton->isEnabled());
    // The list is enabled but still has no entry chosen.
    EXPECT_EQ(w.intervalCombo->currentIndex(), -1);

    // From index -1 the first Down selects index 0 and the second selects index 1. That entry is
    // "20 frames" followed by 13 blanks, and the settings keep those blanks exactly.
    QTest::keyClick(w.intervalCombo, Qt::Key_Down);
    QTest::keyClick(w.intervalCombo, Qt::Key_Down);
    EXPECT_EQ(w.outputOptions().settings().interval, "20 frames" + std::string(13, ' '));

    // Unticking disables the list and the button, but it clears neither the selection nor the
    // interval in the settings.
    QTest::mouseClick(w.saveEveryCheck, Qt::LeftButton, {}, QPoint(7, 10));
    EXPECT_FALSE(w.saveEveryCheck->isChecked());
    EXPECT_FALSE(w.intervalCombo->isEnabled());
    EXPECT_FALSE(w.playAndSaveButton->isEnabled());
    EXPECT_EQ(w.intervalCombo->currentIndex(), 1) << "the list keeps its selection";
    EXPECT_EQ(w.outputOptions().settings().interval, "20 frames" + std::string(13, ' '));

    // The box is given the focus so that Space reaches it, as a keyboard user would do it.
    w.saveEveryCheck->setFocus();
    QTest::keyClick(w.saveEveryCheck, Qt::Key_Space);
    EXPECT_TRUE(w.intervalCombo->isEnabled()) << "the keyboard toggles it too";
}

TEST_F(OutputOptionsTest, ChoosingAFormatCopiesTheEntrysText) {
    // The list starts on BMP at index 0, so Down moves to GIF. End jumps to the last entry, and
    // its lower-case text is copied as it stands.
    QTest::keyClick(w.formatCombo, Qt::Key_Down);
    EXPECT_EQ(w.outputOptions().settings().format, "GIF");
    QTest::keyClick(w.formatCombo, Qt::Key_End);
    EXPECT_EQ(w.outputOptions().settings().format, "ras");
}

// All the rows run on one window, so each row's expectation follows from the folder the row before
// it left. A cancel (empty answer) and a relative path both keep the last folder that was
// accepted. A trailing slash is dropped, except on the root.
TEST_F(OutputOptionsTest, BrowseForTheOutputFolder) {
    struct Case {
        QString answer; // what the folder dialog gives back
        QString shown;  // outputFolderEdit and settings.outputFolder afterwards
    };
    const QString home = qEnvironmentVariable("HOME");
    const Case cases[] = {
        {"/srv/pictures", "/srv/pictures"},
        {"/srv/pictures/", "/srv/pictures"},
        {"/", "/"},
        {"/srv/Bilder für Oma", "/srv/Bilder für Oma"},
        {"", "/srv/Bilder für Oma"},              // cancelled: kept
        {"relative/path", "/srv/Bilder für Oma"}, // no file-system path: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // The answer is queued before the click that opens the picker.
        desktop.folderAnswers.push_back(c.answer);
        QTest::mouseClick(w.browseFolderButton, Qt::LeftButton);
        EXPECT_EQ(w.outputFolderEdit->text(), c.shown);
        EXPECT_EQ(w.outputOptions().settings().outputFolder, c.shown.toStdString());
    }
    // Every click asks for a folder, including the cancelled one and the rejected one. The
    // rejected relative path brings up no message either.
    ASSERT_EQ(desktop.folderRequests.size(), std::size(cases));
    EXPECT_EQ(desktop.folderRequests[0].title, "Select a folder");
    EXPECT_TRUE(desktop.messages.empty());
}

// The picker opens in the folder now shown if it still exists, and in HOME otherwise. Traced:
// first home, then kept, then home again because gone was removed, then "/", and a cancel leaves
// "/".
TEST_F(OutputOptionsTest, ThePickerStartsInTheOutputFolderOrHomeWhenItIsGone) {
    const QString home = qEnvironmentVariable("HOME");
    const test::TempDir scratch;
    const QString kept = QString::fromStdString((scratch / "Bilder für Oma").string());
    const QString gone = QString::fromStdString((scratch / "unplugged").string());
    // Both folders are made, so the answers name real folders. gone is deleted only after it has
    // been chosen.
    QDir().mkpath(kept);
    QDir().mkpath(gone);
    struct Case {
        QString answer;    // the folder chosen, which the next picker starts in
        QString nextStart; // where the next picker starts
    };
    const Case cases[] = {
        {kept, kept},
        {gone, home}, // removed before the next click below
        {"/", "/"},
        {"", "/"}, // cancelled: the folder shown stays
    };
    // start is where the click about to be made should open. It moves on to c.nextStart after each
    // click, so a row's nextStart is checked by the next row's click, and the last row's nextStart
    // is never checked.
    QString start = home; // the default output folder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        desktop.folderAnswers.push_back(c.answer);
        QTest::mouseClick(w.browseFolderButton, Qt::LeftButton);
        // back() is the request made by this click.
        EXPECT_EQ(desktop.folderRequests.back().startFolder, start);
        // Removing the folder after the click that chose it means the folder shown no longer
        // exists when the next picker opens.
        if (c.answer == gone)
            QDir(gone).removeRecursively();
        start = c.nextStart;
    }
}

TEST_F(OutputOptionsTest, CancellingTheFirstBrowseKeepsTheDefaultFolder) {
    // Cancelling before any folder was chosen leaves HOME, the default, in both the edit and the
    // settings.
    desktop.folderAnswers.push_back("");
    QTest::mouseClick(w.browseFolderButton, Qt::LeftButton);
    EXPECT_EQ(w.outputFolderEdit->text(), qEnvironmentVariable("HOME"));
    EXPECT_EQ(w.outputOptions().settings().outputFolder, qEnvironmentVariable("HOME").toStdString());
}

} // namespace
} // namespace strovane
