#pragma once
// The main window set up for the export tests: started with a scripted
// desktop, a fixture video opened through the input Browse button under a
// name of the test's choosing, and an output folder of its own. Every
// message box also records which operation controls were enabled while it
// was up, so a test sees the states in the middle of a run.

#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "export/Exports.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/TempDir.h"
#include "video/Preview.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace strovane::test {

// The names of the enabled operation controls, in the window's table order:
// "browseVideoButton browseFolderButton formatCombo saveEveryCheck intervalCombo playAndSaveButton
// extractAllButton playButton stopButton saveFrameButton videoInfoButton".
QString enabledControls(const MainWindow& w);

class RecordingDesktop : public ScriptedDesktop {
public:
    using ScriptedDesktop::ScriptedDesktop;
    const MainWindow* window = nullptr;
    std::vector<QString> statesAtMessage; // enabledControls() while each message was up
    // Runs while a message is up, as the timers' ticks would in a real
    // message box's event loop.
    std::function<void()> whileMessageIsUp;
    // Runs while a file dialog is up, as the timers' ticks would behind a real one.
    std::function<void()> whileFileDialogIsUp;
    MsgAnswer messageBox(QWidget* owner, const MessageRequest& request) override;
    std::optional<FileDialogAnswer> fileDialog(QWidget* owner, const FileDialogRequest& request) override;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Copies the fixture into the test's video folder as `name` and opens it.
    std::filesystem::path open(Fixture kind, const std::string& name = "clip.mp4");
    // The output folder as the folder picker sets it.
    void setOutputFolder(const std::filesystem::path& chosen);
    void selectFormat(int position);
    void tickPlayAndSaveTimer(); // one tick of the play-and-save timer, as the timer gives it
    // Clicks "Extract all frames" and waits until the window has taken the
    // end of the run it started (at once when it started none).
    void extractAll();
    void waitForTheRunsEnd();

    // The file names in a folder, sorted; empty when it does not exist.
    // "Frame1.bmp" ... "Frame<count>.bmp".
    static std::set<std::string> frameNames(std::initializer_list<int> frames, const std::string& extension);
    static std::set<std::string> frameNames(int count, const std::string& extension);

    ProgramFolder folder;
    RecordingDesktop desktop{folder.path()};
    MainWindow w{desktop};
    TempDir work;
    std::filesystem::path out = work / "out";
};

// The frame number shown in a picture file that Qt reads (BMP, PNG, JPEG),
// -1 when it shows none or cannot be read.
int frameNumberInFile(const std::filesystem::path& file);

} // namespace strovane::test
