// The about box: its version line, its skin, and a missing skin file.

#include "about/AboutBox.h"
#include "about/Version.h"
#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "support/Layout.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "video/Preview.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(VersionLineTest, FourPartsWithTheBuildNumberZero) {
    struct Case {
        int major, minor, revision;
        const char* line;
    };
    for (const Case& c : {Case{2, 5, 17, "Version 2.5.0.17"}, Case{1, 4, 0, "Version 1.4.0.0"},
                          Case{10, 0, 3, "Version 10.0.0.3"}, Case{0, 0, 0, "Version 0.0.0.0"}})
        EXPECT_EQ(versionLine(c.major, c.minor, c.revision), c.line);
}

// Each test starts from reset settings; desktop is declared after folder because it is built from
// folder's path.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSettingsStore(); }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
};

TEST_F(AboutTest, DressedByItsOwnSkinAndBuiltAfreshEachTime) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    std::vector<AboutBox*> boxes;
    // onModal stands in for running the box: it checks the box and returns Accepted instead of
    // waiting for a user.
    desktop.onModal = [&](QDialog& box) {
        auto& about = dynamic_cast<AboutBox&>(box);
        boxes.push_back(&about);
        EXPECT_EQ(about.width(), 458);
        EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_NE(about.skin, w.skin) << "the box has a skin engine of its own";
        EXPECT_EQ(about.okButton->property("skinSection").toString(), "DefaultButt");
        EXPECT_EQ(about.disclaimerLabel->property("skinSection").toString(), "Label");
        // Comparing the joined list with "" makes a failure print every layout problem found
        // around the OK button.
        EXPECT_EQ(test::layoutProblems(*about.okButton->parentWidget()).join(QLatin1Char('\n')).toStdString(),
                  "");
        EXPECT_FALSE(about.disclaimerLabel->text().isEmpty());
        EXPECT_EQ(about.addressLabel->text().count(QLatin1Char('\n')), 1) << "web site, then e-mail";
        return int(QDialog::Accepted);
    };
    w.captionElementClicked("about");
    // Each click must bring up a box of its own, hence two entries afterwards.
    w.captionElementClicked("about");
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(AboutTest, MissingSkinFileGivesItsMessageOnceAndNoBox) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();
    // The skin file goes only after start has succeeded, so only the about box meets its absence.
    folder.remove("strovane.skn");
    // One OK is queued to answer the one message expected.
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    w.captionElementClicked("about");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, "Can't load skin file");
    EXPECT_EQ(desktop.messages[0].title, "Strovane");
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::OK);
    // No recorded modal title means no box was shown at all.
    EXPECT_TRUE(desktop.modalTitles.empty());
    EXPECT_TRUE(w.isVisible()) << "the main window is not affected";
}

} // namespace
} // namespace strovane
