#pragma once
// The folder picker.

#include <QString>

class QWidget;

namespace strovane {
class Desktop;
}

namespace strovane::browse {

// Asks the user for a folder, starting in `current` (the home folder when
// that is no folder any more, as after the disk it was on went away); the
// user may go up to the top of the file system or type a path. Returns the
// folder's absolute path ("/" for the root, no trailing "/" otherwise), or ""
// when the user cancelled or the answer is no file-system path.
QString pickFolder(Desktop& desktop, QWidget* owner, const QString& current);

} // namespace strovane::browse
