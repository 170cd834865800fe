#pragma once
// Enter presses the focused button of the main window, as Space does. Qt
// leaves Enter to a dialog's default button, and the main window is no
// dialog: without this, Enter on a focused button did nothing.

class QWidget;

namespace strovane {

// Return and the keypad's Enter, without Ctrl, Alt or Shift, press the push
// button that has the focus inside window. Enter on any other control (a
// field, a list) keeps its own meaning.
void installEnterPressesButtons(QWidget& window);

} // namespace strovane
