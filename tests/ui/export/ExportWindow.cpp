/*
 * Test fixture helpers for the export tests. The recording desktop notes which operation controls
 * are enabled each time a message box comes up, runs the test's hook, then answers as the scripted
 * desktop does. SetUp links that desktop to the window before starting it, and gives every test
 * the `out` folder as its output folder through the folder picker. The open, extract and wait
 * helpers drive the window by real clicks and turn the event loop until the run is over.
 */
#include "ExportWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "platform/ControlChange.h"
#include "support/Pictures.h"
#include "support/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>

namespace fs = std::filesystem;

namespace strovane::test {

// Walks the table in its fixed order and names each enabled control, separated by single spaces;
// with only the two Browse buttons enabled this gives "browseVideoButton browseFolderButton", and
// with none enabled an empty string.
QString enabledControls(const MainWindow& w) {
    const std::pair<const char*, const QWidget*> controls[] = {
        {"browseVideoButton", w.browseVideoButton},
        {"browseFolderButton", w.browseFolderButton},
        {"formatCombo", w.formatCombo},
        {"saveEveryCheck", w.saveEveryCheck},
        {"intervalCombo", w.intervalCombo},
        {"playAndSaveButton", w.playAndSaveButton},
        {"extractAllButton", w.extractAllButton},
        {"playButton", w.playButton},
        {"stopButton", w.stopButton},
        {"saveFrameButton", w.saveFrameButton},
        {"videoInfoButton", w.videoInfoButton},
    };
    QStringList names;
    for (const auto& [name, control] : controls)
        if (control->isEnabled())
            names << QString::fromLatin1(name);
    return names.join(QLatin1Char(' '));
}

MsgAnswer RecordingDesktop::messageBox(QWidget* owner, const MessageRequest& request) {
    // Recorded before the hook and the scripted answer run, so it holds the state as the box
    // appears; an empty string when no window was linked.
    statesAtMessage.push_back(window != nullptr ? enabledControls(*window) : QString());
    if (whileMessageIsUp)
        whileMessageIsUp();
    return ScriptedDesktop::messageBox(owner, request);
}

std::optional<FileDialogAnswer> RecordingDesktop::fileDialog(QWidget* owner,
                                                             const FileDialogRequest& request) {
    if (whileFileDialogIsUp)
        whileFileDialogIsUp();
    return ScriptedDesktop::fileDialog(owner, request);
}

void ExportTest::SetUp() {
    resetSettingsStore();
    // Linked before start, so any message box from then on can record the window's state.
    desktop.window = &w;
    ASSERT_TRUE(w.start());
    w.show();
    fs::create_directories(out);
    // The picker's answer is queued just before the click that opens it; every test therefore
    // begins with `out` chosen.
    setOutputFolder(out);
}

fs::path ExportTest::open(Fixture kind, const std::string& name) {
    const fs::path video = work / "videos" / name;
    fs::create_directories(video.parent_path());
    fs::copy_file(fixtureVideo(kind), video, fs::copy_options::overwrite_existing);
    // Queued before the click, so the dialog the click opens finds this path as its answer.
    desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(video.string()), 1});
    QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
    // EXPECT rather than ASSERT, so the path is still returned and the test reports the failure.
    EXPECT_TRUE(w.preview().videoOpen()) << video;
    return video;
}

void ExportTest::setOutputFolder(const fs::path& chosen) {
    desktop.folderAnswers.push_back(QString::fromStdString(chosen.string()));
    QTest::mouseClick(w.browseFolderButton, Qt::LeftButton);
}

void ExportTest::selectFormat(int position) {
    setIndexAndRun(*w.formatCombo, position, [this] { w.outputOptions().formatChosen(); });
}

void ExportTest::extractAll() {
    QTest::mouseClick(w.extractAllButton, Qt::LeftButton);
    // The run goes on on its worker; the window takes its end from the event loop.
    waitForTheRunsEnd();
}

void ExportTest::waitForTheRunsEnd() {
    QElapsedTimer clock;
    clock.start();
    // Turns the event loop in 20 ms slices so the window can take the run's end; fails once 120 s
    // have passed.
    while (w.exports().extracting()) {
        ASSERT_LT(clock.elapsed(), 120'000) << "the run never ended";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // What the end of a run queued (a close asked for during it) runs now.
    QCoreApplication::processEvents();
}

void ExportTest::tickPlayAndSaveTimer() {
    ASSERT_TRUE(w.playAndSaveTimer->isActive());
    // The timer's own signal, so the tick goes the way a real one goes.
    ASSERT_TRUE(QMetaObject::invokeMethod(w.playAndSaveTimer, "timeout", Qt::DirectConnection));
}

std::set<std::string> ExportTest::frameNames(std::initializer_list<int> frames,
                                             const std::string& extension) {
    std::set<std::string> names;
    for (int frame : frames)
        names.insert("Frame" + std::to_string(frame) + extension);
    return names;
}

// With a count of 3 and ".png" this gives Frame1.png, Frame2.png and Frame3.png.
std::set<std::string> ExportTest::frameNames(int count, const std::string& extension) {
    std::set<std::string> names;
    for (int frame = 1; frame <= count; ++frame)
        names.insert("Frame" + std::to_string(frame) + extension);
    return names;
}

int frameNumberInFile(const fs::path& file) {
    return frameNumberIn(QImage(QString::fromStdString(file.string())));
}

} // namespace strovane::test
