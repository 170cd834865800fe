// The about box: its version line, its skin, and a missing skin file.

#include "about/Version.h"
#include "about/frmabout.h"
#include "app/frmmain.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"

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
        EXPECT_EQ(VersionLine(c.major, c.minor, c.revision), c.line);
}

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSettingsStore(); }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
};

TEST_F(AboutTest, DressedByItsOwnSkinAndBuiltAfreshEachTime) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    std::vector<frmabout*> boxes;
    desktop.onModal = [&](QDialog& box) {
        auto& about = dynamic_cast<frmabout&>(box);
        boxes.push_back(&about);
        EXPECT_EQ(about.width(), 458);
        EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_NE(about.Skin1, w.Skin) << "the box has a skin engine of its own";
        EXPECT_EQ(about.cmdOK->property("skinSection").toString(), "DefaultButt");
        EXPECT_EQ(about.lblDisclaimer->property("skinSection").toString(), "Label");
        EXPECT_EQ(about.cmdOK->geometry(), QRect(176, 184, 89, 27));
        EXPECT_FALSE(about.lblDisclaimer->text().isEmpty());
        EXPECT_EQ(about.Label1->text().count(QLatin1Char('\n')), 1) << "web site, then e-mail";
        return int(QDialog::Accepted);
    };
    w.Skin_ClickElement("about");
    w.Skin_ClickElement("about");
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(AboutTest, MissingSkinFileGivesItsMessageOnceAndNoBox) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    w.show();
    folder.remove("strovane.skn");
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    w.Skin_ClickElement("about");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, "Can't load skin file");
    EXPECT_EQ(desktop.messages[0].title, "Strovane");
    EXPECT_EQ(desktop.messages[0].buttons, MsgButtons::OK);
    EXPECT_TRUE(desktop.modalTitles.empty());
    EXPECT_TRUE(w.isVisible()) << "the main window is not affected";
}

} // namespace
} // namespace strovane
