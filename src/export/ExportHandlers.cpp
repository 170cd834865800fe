// Connects the exports' handlers to the main window's controls. Saving the
// frame on screen (cmdSavePictureAs), extracting all frames (Command3; its
// per-frame writer Command4 is hidden and run only by it) and play and save
// (Command1 with Timer2) arrive here.

#include "app/frmmain.h"
#include "export/ExportSupport.h"

#include <QPushButton>
#include <QTimer>

namespace strovane {

namespace {

// The handlers report their own failures; whatever still escapes one (a
// failure inside the preview it drives) is told here rather than let through
// Qt's event loop, which cannot carry an exception.
template <typename Handler> auto guarded(frmmain* w, Handler handler) {
    return [w, handler] {
        try {
            (w->*handler)();
        } catch (const std::exception& error) {
            exports::showFailure(*w, QStringLiteral("The operation stopped."), error);
        }
    };
}

} // namespace

void frmmain::connectExportHandlers() {
    connect(cmdSavePictureAs, &QPushButton::clicked, this, guarded(this, &frmmain::cmdSavePictureAs_Click));
    connect(Command3, &QPushButton::clicked, this, guarded(this, &frmmain::Command3_Click));
    connect(Command1, &QPushButton::clicked, this, guarded(this, &frmmain::Command1_Click));
    connect(Timer2, &QTimer::timeout, this, guarded(this, &frmmain::Timer2_Timer));
}

} // namespace strovane
