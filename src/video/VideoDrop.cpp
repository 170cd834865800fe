/*
 * Lets a file dropped on the main window open in the preview: drags and drops are taken only while
 * the preview accepts a video and the data names one existing local file.
 */
#include "video/VideoDrop.h"

#include "video/Preview.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace strovane {

QString droppedVideoPath(const QMimeData& data) {
    if (!data.hasUrls())
        return {};
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    // A folder or a path that no longer exists gives the empty path too, so the drag is refused.
    return QFileInfo(path).isFile() ? path : QString();
}

VideoDrop::VideoDrop(QWidget& window, Preview& preview)
    : QObject(&preview), m_window(&window), m_preview(&preview) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool VideoDrop::takes(const QMimeData& data) const {
    return m_preview->acceptsVideo() && !droppedVideoPath(data).isEmpty();
}

bool VideoDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData() != nullptr && takes(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Drag events are consumed either way, so the window's own handlers never see them.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() == nullptr || !takes(*drop->mimeData())) {
            drop->ignore();
            return true;
        }
        const QString path = droppedVideoPath(*drop->mimeData());
        drop->acceptProposedAction();
        // Stopping both timers first matches the Browse button.
        m_preview->stopTimers();
        m_preview->openVideo(path);
        return true;
    }
    default:
        return false;
    }
}

} // namespace strovane
