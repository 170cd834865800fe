// The per-frame writer of an extraction (the hidden Command4's click): writes
// the frame on screen into the output subfolder. It neither decodes nor
// checks that a video is open; a failure propagates to the extraction, which
// ends the run with it. During a run the picture goes to the run's writer
// pool, which reports its failures to the extraction in frame order.

#include "app/frmmain.h"
#include "export/ExportSupport.h"

#include <QPushButton>

namespace strovane {

void frmmain::Command4_Click() {
    cmdstop->setEnabled(false);
    exports::setEnabled({cmdFile, Command2, play}, false);
    exports::writeShownFrame(*this, naming::RootFolder::AsTyped, m_writerPool);
}

} // namespace strovane
