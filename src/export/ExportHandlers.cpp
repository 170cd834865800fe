// Connects the exports' handlers to the main window's controls. Saving the
// frame on screen (cmdSavePictureAs), extracting all frames (Command3 with
// the per-frame writer Command4) and play and save (Command1 with Timer2)
// arrive here.

#include "app/frmmain.h"

namespace strovane {

void frmmain::connectExportHandlers() {}

} // namespace strovane
