#pragma once
// Opening a chosen file, shared by the input Browse button and a file dropped
// on the main window.

#include <QString>

namespace strovane {

class frmmain;

// Writes the path into txtFile and opens it. A file the video component
// refuses gets the refusal message; one that passes the check and then fails
// gets a message naming the file and the reason.
void OpenChosenVideo(frmmain& w, const QString& path);

} // namespace strovane
