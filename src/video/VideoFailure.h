#pragma once
// A failure of the video component inside a handler that Qt calls (a click,
// a timer tick, the slider): the handler ends, playback stops so the next tick
// does not fail again, and the user sees which file failed and why. Qt must
// never see the exception itself.

#include <QString>
#include <exception>
#include <functional>

namespace strovane {

class MainWindow;

// The text shown for a failure while working on the given file: the
// component's own text when it names the file already, else the file first.
QString VideoFailureText(const QString& path, const std::exception& error);

// Runs the handler; a failure stops playbackTimer and is shown with the critical icon.
void runVideoHandler(MainWindow& w, const std::function<void()>& handler);

} // namespace strovane
