#pragma once
// The program's help: strovane_help.chm beside the program, and the same
// pages as HTML in its help/ folder for desktops without a CHM viewer.

#include <QString>

class QWidget;

namespace strovane {

class Desktop;

// Opens the help: the CHM where the desktop has a viewer registered for it,
// else the HTML pages in the browser. When neither can be opened, a message
// over owner says so and names the file.
void showHelp(Desktop& desktop, QWidget* owner);

// F1 anywhere in the window opens the help.
void installHelpKey(QWidget& window, Desktop& desktop);

} // namespace strovane
