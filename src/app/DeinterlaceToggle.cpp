/*
 * Keeps the Deinterlace action, the stored output option and the preview's picture options in
 * step. load() pushes the stored value into the action without firing its toggled signal, and into
 * the preview. A toggle goes through toggled(), which stores the value, updates the preview and
 * reports it on the status bar.
 */
#include "app/DeinterlaceToggle.h"

#include "app/MainWindow.h"
#include "app/OutputOptions.h"
#include "video/Preview.h"
#include "video/VideoView.h"

#include <QAction>
#include <QStatusBar>

namespace strovane {
namespace {

// All other picture options keep their defaults; only the deinterlace flag comes from the caller.
PictureOptions picturesWith(bool deinterlace) {
    PictureOptions options;
    options.deinterlace = deinterlace;
    return options;
}

} // namespace

DeinterlaceToggle::DeinterlaceToggle(MainWindow& window)
    : QObject(&window), m_window(&window), m_action(new QAction(tr("Deinterlace"), &window)) {
    m_action->setObjectName(QStringLiteral("deinterlaceAction"));
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Window context: Ctrl+D works wherever the focus is in the window; adding the action to the
    // view as well lets its ActionsContextMenu list it.
    m_action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(m_action);
    window.videoView->addAction(m_action);
    window.videoView->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_action, &QAction::toggled, this, [this](bool on) { toggled(on); });
}

void DeinterlaceToggle::load() {
    const bool on = m_window->outputOptions().deinterlace();
    {
        // Blocked so that showing the stored value does not run toggled(), which would store it
        // again and post a status message.
        const QSignalBlocker quiet(m_action);
        m_action->setChecked(on);
    }
    m_window->preview().setPictureOptions(picturesWith(on));
}

void DeinterlaceToggle::toggled(bool on) {
    m_window->outputOptions().setDeinterlace(on);
    // (The preview guards its own reopening.)
    m_window->preview().setPictureOptions(picturesWith(on));
    m_window->statusBar->showMessage(on ? tr("Deinterlacing is on") : tr("Deinterlacing is off"));
}

} // namespace strovane
