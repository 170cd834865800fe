#pragma once
// A later start of the program ("strovane VIDEO" from a file manager's Open
// With while this one runs) ends at once and hands its video here: the
// window comes to the front and opens the video as Browse would. Where Browse
// could not be used now (frames are being saved, a dialog of the program is
// open), the video is not opened, and the message names it.

#include <QString>

namespace strovane {

class Desktop;
class MainWindow;

// video: an absolute path, or "" only to come to the front.
void answerOtherStart(MainWindow& window, Desktop& desktop, const QString& video);

} // namespace strovane
