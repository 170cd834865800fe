// The per-frame writer of an extraction (the hidden writeFrameButton's click): writes
// the frame on screen into the output subfolder. It neither decodes nor
// checks that a video is open; a failure propagates to the extraction, which
// ends the run with it. During a run the picture goes to the run's writer
// pool, which reports its failures to the extraction in frame order.

#include "app/MainWindow.h"
#include "export/ExportSupport.h"

#include <QPushButton>

namespace strovane {

void MainWindow::writeFrameToFolder() {
    stopButton->setEnabled(false);
    exports::setEnabled({browseVideoButton, browseFolderButton, playButton}, false);
    exports::writeShownFrame(*this, naming::RootFolder::AsTyped, m_writerPool);
}

} // namespace strovane
