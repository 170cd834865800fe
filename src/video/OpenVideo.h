#pragma once
// Opening a chosen file, shared by the input Browse button and a file dropped
// on the main window.

#include <QString>

namespace strovane {

class MainWindow;

// Writes the path into videoPathEdit and opens it. A file the video component
// refuses gets the refusal message; one that passes the check and then fails
// gets a message naming the file and the reason.
void OpenChosenVideo(MainWindow& w, const QString& path);

} // namespace strovane
