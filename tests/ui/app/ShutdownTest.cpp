// Closing the main window: settings first, an open video closed, the
// components released; a window whose start was refused writes nothing.

#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "media/video/VideoFile.h"
#include "settings/StoredSettings.h"
#include "support/Fixtures.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SettingsStore.h"
#include "support/TempDir.h"
#include "video/Preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace strovane {
namespace {

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetSettingsStore(); }
    void TearDown() override { test::resetSettingsStore(); }

    test::ProgramFolder folder;
    test::ScriptedDesktop desktop{folder.path()};
};

TEST_F(ShutdownTest, ClosingStoresTheChosenOptionsAndReleasesTheComponents) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.show();
    // Change them the way the user does: the keyboard on the lists.
    w.formatCombo->setFocus();
    QTest::keyClick(w.formatCombo, Qt::Key_End);
    w.saveEveryCheck->click();
    QTest::keyClick(w.intervalCombo, Qt::Key_Down);
    QTest::keyClick(w.intervalCombo, Qt::Key_Down);
    ASSERT_EQ(w.formatCombo->currentText(), "ras");
    ASSERT_EQ(w.intervalCombo->currentIndex(), 1);

    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.preview().video(), nullptr);
    EXPECT_EQ(w.exports().imageWriter(), nullptr);
    const StoredSettings stored = loadStoredSettings();
    EXPECT_EQ(stored.format, "ras");
    EXPECT_EQ(stored.interval, "20 frames             ") << "the blanks are kept";
    EXPECT_EQ(stored.outputFolder, qEnvironmentVariable("HOME").toStdString());
}

TEST_F(ShutdownTest, ClosingWithAVideoOpenClosesItBeforeReleasingIt) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.preview().openVideo(QString::fromStdString(test::fixtureVideo(test::Fixture::H264Mp4).string()));
    ASSERT_TRUE(w.preview().videoOpen());
    const std::shared_ptr<VideoFile> held = w.preview().video(); // outlives the window's reference
    ASSERT_TRUE(held->IsOpen());

    w.close();
    EXPECT_FALSE(held->IsOpen());
    EXPECT_FALSE(w.preview().videoOpen());
    EXPECT_EQ(w.preview().video(), nullptr);
    EXPECT_EQ(loadStoredSettings().format, "BMP") << "settings are written with a video open too";
}

// A store that takes no settings is told, naming its file and the reason,
// and the window still closes and releases everything.
TEST_F(ShutdownTest, SettingsThatCannotBeStoredAreToldAndTheWindowStillCloses) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.preview().openVideo(QString::fromStdString(test::fixtureVideo(test::Fixture::H264Mp4).string()));
    ASSERT_TRUE(w.preview().videoOpen());
    test::blockSettingsStore();
    desktop.messageAnswers.push_back(MsgAnswer::OK);

    EXPECT_TRUE(w.close());
    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString overlay = qEnvironmentVariable("XDG_CONFIG_HOME") + "/strovane/registry/system-overlay.reg";
    EXPECT_EQ(desktop.messages[0].prompt, "The settings were not saved.\n\n" + overlay + ": Not a directory");
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(w.preview().videoOpen());
    EXPECT_EQ(w.preview().video(), nullptr);
    EXPECT_EQ(w.exports().imageWriter(), nullptr);
}

TEST_F(ShutdownTest, AWindowIsUnloadedOnce) {
    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    w.close();
    ASSERT_TRUE(saveStoredSettings({"GIF", "10 frames", "/elsewhere"}).saved);
    w.close(); // a second close must not store the window's values again
    EXPECT_EQ(loadStoredSettings().format, "GIF");
}

// A file name is bytes, not always UTF-8 text: a start and a close that leave
// the folder alone store it again byte for byte; a folder chosen meanwhile
// replaces it.
TEST_F(ShutdownTest, TheStoredFolderIsStoredAgainByteForByte) {
    const test::TempDir scratch;
    const std::string existing = (scratch / "Vid\xe9os").string();
    std::filesystem::create_directory(existing);
    const std::string folders[] = {existing,
                                   "/srv/Vid\xe9os",
                                   "/srv/cut \xc3",
                                   "/srv/\xed\xa0\x80",
                                   "/srv/\xff\xfe/inner",
                                   "/srv/Bilder f\xc3\xbcr Oma"};
    for (const std::string& stored : folders) {
        SCOPED_TRACE(QByteArray::fromStdString(stored).toHex(' ').toStdString());
        ASSERT_TRUE(saveStoredSettings({"PNG", "10 frames", stored}).saved);
        {
            MainWindow w(desktop);
            ASSERT_TRUE(w.start());
            EXPECT_EQ(w.outputOptions().outputFolderPath(), stored);
            w.close();
        }
        EXPECT_EQ(loadStoredSettings().outputFolder, stored);
    }

    MainWindow w(desktop);
    ASSERT_TRUE(w.start());
    desktop.folderAnswers.push_back("/srv/pictures");
    QTest::mouseClick(w.browseFolderButton, Qt::LeftButton);
    w.close();
    EXPECT_EQ(loadStoredSettings().outputFolder, "/srv/pictures");
}

} // namespace
} // namespace strovane
