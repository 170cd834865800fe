#pragma once
// The folder picker.

#include <QString>

class QWidget;

namespace strovane {
class Desktop;
}

namespace strovane::browse {

// Asks the user for a folder, starting at the top of the file system; a path
// may also be typed. Returns the folder's absolute path ("/" for the root,
// no trailing "/" otherwise), or "" when the user cancelled or the answer is
// no file-system path.
QString PickFolder(Desktop& desktop, QWidget* owner);

} // namespace strovane::browse
