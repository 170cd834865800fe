// The per-frame writer of an extraction: writes the frame on screen into the
// output subfolder. It neither decodes nor checks that a video is open; a failure propagates to the
// extraction, which ends the run with it. During a run the picture goes to the run's writer pool, which
// reports its failures to the extraction in frame order.

#include "export/Exports.h"

#include <QPushButton>

namespace strovane {

void Exports::writeFrameToFolder() {
    m_controls.stopButton->setEnabled(false);
    setEnabled({m_controls.browseVideoButton, m_controls.browseFolderButton, m_controls.playButton}, false);
    writeShownFrame(naming::RootFolder::AsTyped, m_writerPool);
}

} // namespace strovane
