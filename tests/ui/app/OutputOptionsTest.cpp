// The output options driven as the user drives them: the interval box and
// list, the format list and the folder picker.

#include "app/frmmain.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace strovane {
namespace {

class OutputOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetSettingsStore();
        ASSERT_TRUE(w.Form_Load());
        w.show();
    }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
    frmmain w{desktop};
};

TEST_F(OutputOptionsTest, TheBoxEnablesTheIntervalListAndPlayAndSaveAndKeepsTheChoice) {
    QTest::mouseClick(w.Check1, Qt::LeftButton, {}, QPoint(7, 10));
    ASSERT_TRUE(w.Check1->isChecked());
    EXPECT_TRUE(w.Combo1->isEnabled()) << "also with no interval chosen yet";
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_EQ(w.Combo1->currentIndex(), -1);

    QTest::keyClick(w.Combo1, Qt::Key_Down);
    QTest::keyClick(w.Combo1, Qt::Key_Down);
    EXPECT_EQ(w.TimeInterval, QStringLiteral("20 frames") + QString(13, QLatin1Char(' ')));

    QTest::mouseClick(w.Check1, Qt::LeftButton, {}, QPoint(7, 10));
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_FALSE(w.Combo1->isEnabled());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.Combo1->currentIndex(), 1) << "the list keeps its selection";
    EXPECT_EQ(w.TimeInterval, QStringLiteral("20 frames") + QString(13, QLatin1Char(' ')));

    w.Check1->setFocus();
    QTest::keyClick(w.Check1, Qt::Key_Space);
    EXPECT_TRUE(w.Combo1->isEnabled()) << "the keyboard toggles it too";
}

TEST_F(OutputOptionsTest, ChoosingAFormatCopiesTheEntrysText) {
    QTest::keyClick(w.cmbFormat, Qt::Key_Down);
    EXPECT_EQ(w.OutFormat, "GIF");
    QTest::keyClick(w.cmbFormat, Qt::Key_End);
    EXPECT_EQ(w.OutFormat, "ras");
}

TEST_F(OutputOptionsTest, BrowseForTheOutputFolder) {
    struct Case {
        QString answer; // what the folder dialog gives back
        QString shown;  // txtOutPath and OutPath afterwards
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
        desktop.folderAnswers.push_back(c.answer);
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        EXPECT_EQ(w.txtOutPath->text(), c.shown);
        EXPECT_EQ(w.OutPath, c.shown);
    }
    ASSERT_EQ(desktop.folderRequests.size(), std::size(cases));
    EXPECT_EQ(desktop.folderRequests[0].title, "Select a folder");
    EXPECT_EQ(desktop.folderRequests[0].startFolder, "/");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(OutputOptionsTest, CancellingTheFirstBrowseKeepsTheDefaultFolder) {
    desktop.folderAnswers.push_back("");
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    EXPECT_EQ(w.txtOutPath->text(), qEnvironmentVariable("HOME"));
    EXPECT_EQ(w.OutPath, qEnvironmentVariable("HOME"));
}

} // namespace
} // namespace strovane
