#include "video/VideoView.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace strovane {

int DisplaySizeOf(const QString& entry) {
    qsizetype digits = 0;
    while (digits < entry.size() && entry.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const int size = entry.left(digits).toInt(&ok);
    return ok ? size : 1;
}

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void VideoView::ShowFrameBits(const FrameBits& frame) {
    m_frame = frame;
    update();
}

void VideoView::ClearPicture() {
    m_frame = FrameBits();
    update();
}

void VideoView::setDisplaySize(int size) {
    m_displaySize = std::clamp(size, 0, 7);
    update();
}

QRect VideoView::pictureRect() const {
    const FrameView view = m_frame.view();
    if (view.empty())
        return {};
    QSize size(view.width(), view.height());
    if (m_displaySize == 0) {
        if (size.width() > width() || size.height() > height())
            size = size.scaled(this->size(), Qt::KeepAspectRatio);
    } else {
        size *= m_displaySize;
    }
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 26, 30));
    const FrameView view = m_frame.view();
    if (view.empty())
        return;
    // The rows are used in place; the QImage lives only within this paint.
    const QImage image(view.pixels(), view.width(), view.height(), static_cast<qsizetype>(view.stride()),
                       QImage::Format_RGB888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(pictureRect(), image);
}

} // namespace strovane
