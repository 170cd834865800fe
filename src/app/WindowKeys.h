#pragma once
// The main window's keys beside the controls' own: moving through the video
// frame by frame (".", ",", Ctrl+Right, Ctrl+Left; with Shift ten frames),
// Home and End, Ctrl+G for "Go to", Ctrl+C to copy the frame, and Ctrl+O and
// Ctrl+S for the two buttons users reach for most. A key whose button is
// disabled in the window's state does nothing, as the button would.

namespace strovane {

class Desktop;
class MainWindow;

void installWindowKeys(MainWindow& window, Desktop& desktop);

} // namespace strovane
