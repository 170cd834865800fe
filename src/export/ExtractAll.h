#pragma once
// "Extract all frames": every frame of the open video into the output
// subfolder, one picture each, named by the frame file name rule. The click
// checks the input and the folders and asks before an existing subfolder, on
// the window's thread; the run itself is the engine's extraction on a worker
// (ExtractionRunner), and the window meanwhile only draws: the frames the run
// reaches, and its progress beside the status text. Input to the window is
// dropped for the run, not kept for after it; closing the window asks
// whether to stop, and a stopped run ends after the pictures in hand.

#include "export/ExportServices.h"
#include "export/ExtractionRunner.h"
#include "platform/FileSystem.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace strovane {

class BusyWindow;

class ExtractAll : public QObject {
    Q_OBJECT
public:
    explicit ExtractAll(const ExportServices& services);
    ~ExtractAll() override;

    // The click on "Extract all frames". Ignored while a run goes on.
    void extractAllFrames();
    // From the click that starts a run until the window has taken its end.
    bool extracting() const { return m_busy != nullptr; }
    // Ends a running extraction after the pictures in hand, each written
    // whole, then runs afterRun once the run has ended as it always ends.
    void stopExtraction(std::function<void()> afterRun);
    // How many pictures the last run wrote.
    int extractedFrames() const { return m_extractedFrames; }

signals:
    // A run went through to the video's end: how many pictures it wrote and
    // the folder they are in. Sent once the window is back on the first
    // frame, so what the window shows of it stays until the next frame.
    void framesExtracted(int count, const QString& folder);

private:
    void startRun(const ExportRequest& request);
    void showProgress(int written, int total);
    void takeEnd(const ExtractionOutcome& outcome);
    // The end of a click, run or not: the controls back, the first frame shown.
    void finish();

    ExportServices m_services;
    FileSystem m_fileSystem;
    ExtractionRunner m_runner;
    std::unique_ptr<BusyWindow> m_busy; // for the run: input to the window dropped, timers held
    QElapsedTimer m_runClock;
    int m_extractedFrames = 0;
    std::function<void()> m_afterRun;
    std::string m_subfolder; // the running extraction's pictures go here
};

} // namespace strovane
