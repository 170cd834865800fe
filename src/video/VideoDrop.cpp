#include "video/VideoDrop.h"

#include "app/MainWindow.h"
#include "video/OpenVideo.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace strovane {

QString DroppedVideoPath(const QMimeData& data) {
    if (!data.hasUrls())
        return {};
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

VideoDrop::VideoDrop(MainWindow& w) : QObject(&w), m_window(&w) {
    w.setAcceptDrops(true);
    w.installEventFilter(this);
}

bool VideoDrop::takes(const QMimeData& data) const {
    return m_window->browseVideoButton->isEnabled() && !DroppedVideoPath(data).isEmpty();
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
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() == nullptr || !takes(*drop->mimeData())) {
            drop->ignore();
            return true;
        }
        const QString path = DroppedVideoPath(*drop->mimeData());
        drop->acceptProposedAction();
        m_window->playbackTimer->stop();
        m_window->playAndSaveTimer->stop();
        OpenChosenVideo(*m_window, path);
        return true;
    }
    default:
        return false;
    }
}

} // namespace strovane
