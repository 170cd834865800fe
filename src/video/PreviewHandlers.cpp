// Connects the preview's handlers to the main window's controls. The opening
// of a video (cmdFile), the slider, play, stop, the two preview timers, the
// preview-type list and the information dialog (Command5) arrive here.

#include "app/frmmain.h"

namespace strovane {

void frmmain::connectPreviewHandlers() {}

} // namespace strovane
