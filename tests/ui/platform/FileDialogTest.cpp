// The shared file dialog object: the filter notation, cancelling, and the
// file-type position it keeps between uses.

#include "platform/FileDialog.h"
#include "support/ScriptedDesktop.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

// The filter string alternates description and patterns, separated by '|'. Patterns are split on
// ';' with spaces trimmed, and a trailing '|' adds no entry.
TEST(ParseFilterTest, ReadsTheOpenAndSaveFiltersOfTheProgram) {
    const auto open =
        parseFilter("All files (*.*)|*.*|AVI Files (*.avi)|*.avi|Mpeg files (*.mpg, *.mpeg)|*.mpg; "
                    "*.mpeg|Windows Media files (*.wmv, *.asf)|*.wmv; *.asf|Quick Time Files "
                    "(*.mov, *.qt)|*.mov; *.qt|");
    ASSERT_EQ(open.size(), 5u);
    EXPECT_EQ(open[0].description, "All files (*.*)");
    EXPECT_EQ(open[0].patterns, QStringList{"*.*"});
    EXPECT_EQ(open[2].description, "Mpeg files (*.mpg, *.mpeg)");
    EXPECT_EQ(open[2].patterns, QStringList({"*.mpg", "*.mpeg"}));

    const auto save =
        parseFilter("BMP Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|TIF "
                    "Files (*.tif)|*.TIF;*.TIF;*.cpt|PCX Files (*.pcx)|*.pcx|");
    ASSERT_EQ(save.size(), 5u);
    // Repeated patterns are kept as given.
    EXPECT_EQ(save[3].patterns, QStringList({"*.TIF", "*.TIF", "*.cpt"}));
}

TEST(ParseFilterTest, DropsEntriesWithoutPatterns) {
    EXPECT_TRUE(parseFilter("").empty());
    EXPECT_TRUE(parseFilter("Only a description").empty());
    // "Nothing" has an empty pattern field and is dropped. "Last" has no trailing '|' and is kept.
    const auto entries = parseFilter("Pictures|*.png|Nothing||Last|*.x");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].description, "Last");
}

class FileDialogTest : public ::testing::Test {
protected:
    test::ScriptedDesktop desktop{"/nowhere"};
    FileDialog dialog{desktop, nullptr};
};

TEST_F(FileDialogTest, CancelIsAnAnswerThatLeavesNoName) {
    dialog.Filter = "A|*.a|B|*.b|";
    dialog.FilterIndex = 2;
    // Both show methods are tried through member pointers. Each gets a queued cancel.
    for (const auto show : {&FileDialog::ShowOpen, &FileDialog::ShowSave}) {
        dialog.FileName = "/v/proposed";
        desktop.fileAnswers.push_back(std::nullopt);
        // Starting from true proves the false comes from the call itself.
        bool shown = true;
        EXPECT_NO_THROW(shown = (dialog.*show)());
        EXPECT_FALSE(shown);
        // A cancel clears the name that was proposed.
        EXPECT_EQ(dialog.FileName, "");
        EXPECT_EQ(dialog.FilterIndex, 2) << "the type position stays for the next dialog";
    }
}

TEST_F(FileDialogTest, KeepsTheChosenTypePositionForTheNextDialog) {
    dialog.Filter = "A|*.a|B|*.b|C|*.c|";
    dialog.DialogTitle = "Open Video File";
    dialog.FileName = "/v/x";
    // The answer chooses position 3, which the dialog then keeps as FilterIndex.
    desktop.fileAnswers.push_back(FileDialogAnswer{"/v/chosen.c", 3});
    ASSERT_TRUE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, "/v/chosen.c");
    EXPECT_EQ(dialog.FilterIndex, 3);

    desktop.fileAnswers.push_back(FileDialogAnswer{"/v/saved", 3});
    dialog.ShowSave();
    ASSERT_EQ(desktop.fileRequests.size(), 2u);
    const FileDialogRequest& first = desktop.fileRequests[0];
    EXPECT_EQ(first.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(first.title, "Open Video File");
    EXPECT_EQ(first.fileName, "/v/x");
    // FilterIndex was never set before this first show, so the request used 1.
    EXPECT_EQ(first.filterIndex, 1) << "an unset position means the first entry";
    EXPECT_FALSE(first.overwritePrompt);
    EXPECT_EQ(desktop.fileRequests[1].mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(desktop.fileRequests[1].filterIndex, 3);

    // A position past a shorter list opens on the first entry.
    dialog.Filter = "A|*.a|";
    desktop.fileAnswers.push_back(std::nullopt);
    dialog.ShowOpen();
    EXPECT_EQ(desktop.fileRequests[2].filterIndex, 1);
}

} // namespace
} // namespace strovane
