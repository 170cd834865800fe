// Closing the main window: settings first, an open video closed, the
// components released; a window whose start was refused writes nothing.

#include "app/frmmain.h"
#include "media/video/VideoFile.h"
#include "settings/StoredSettings.h"
#include "support/Fixtures.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace strovane {
namespace {

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSettingsStore(); }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
};

TEST_F(ShutdownTest, ClosingStoresTheChosenOptionsAndReleasesTheComponents) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    w.show();
    // Change them the way the user does: the keyboard on the lists.
    w.cmbFormat->setFocus();
    QTest::keyClick(w.cmbFormat, Qt::Key_End);
    w.Check1->click();
    QTest::keyClick(w.Combo1, Qt::Key_Down);
    QTest::keyClick(w.Combo1, Qt::Key_Down);
    ASSERT_EQ(w.cmbFormat->currentText(), "ras");
    ASSERT_EQ(w.Combo1->currentIndex(), 1);

    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.VideoFileIn, nullptr);
    EXPECT_EQ(w.ImageFile1, nullptr);
    const StoredSettings stored = LoadStoredSettings();
    EXPECT_EQ(stored.OutFormat, "ras");
    EXPECT_EQ(stored.TimeInterval, "20 frames             ") << "the blanks are kept";
    EXPECT_EQ(stored.OutPath, qEnvironmentVariable("HOME").toStdString());
}

TEST_F(ShutdownTest, ClosingWithAVideoOpenClosesItBeforeReleasingIt) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    w.VideoFileIn->Open(test::fixtureVideo(test::Fixture::H264Mp4).string());
    w.FileOpened = true;
    const std::shared_ptr<VideoFile> held = w.VideoFileIn; // outlives the window's reference
    ASSERT_TRUE(held->IsOpen());

    w.close();
    EXPECT_FALSE(held->IsOpen());
    EXPECT_FALSE(w.FileOpened);
    EXPECT_EQ(w.VideoFileIn, nullptr);
    EXPECT_EQ(LoadStoredSettings().OutFormat, "BMP") << "settings are written with a video open too";
}

TEST_F(ShutdownTest, AWindowIsUnloadedOnce) {
    frmmain w(desktop);
    ASSERT_TRUE(w.Form_Load());
    w.close();
    SaveStoredSettings({"GIF", "10 frames", "/elsewhere"});
    w.close(); // a second close must not store the window's values again
    EXPECT_EQ(LoadStoredSettings().OutFormat, "GIF");
}

} // namespace
} // namespace strovane
