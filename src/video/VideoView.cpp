#include "video/VideoView.h"

#include "video/FrameImage.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace strovane {

int displaySizeOf(const QString& entry) {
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

void VideoView::setPixelAspect(double aspect) {
    m_pixelAspect = aspect > 0 ? aspect : 1.0;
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
    // Non-square pixels widen the picture, or make it taller where they are
    // tall, so that no stored pixel is dropped from the view.
    QSizeF shape(view.width(), view.height());
    if (m_pixelAspect > 1)
        shape.setWidth(shape.width() * m_pixelAspect);
    else if (m_pixelAspect < 1)
        shape.setHeight(shape.height() / m_pixelAspect);
    if (m_displaySize == 0) {
        if (shape.width() > width() || shape.height() > height())
            shape = shape.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    } else {
        shape *= m_displaySize;
    }
    const QSize size = shape.toSize();
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 26, 30));
    const FrameView view = m_frame.view();
    if (view.empty())
        return;
    // The rows are used in place; the QImage lives only within this paint.
    const QImage image = frameImage(view);
    const QRect at = pictureRect();
    // Transparent parts show the checkerboard, as in image viewers; an
    // opaque frame covers it all, so it is only drawn under frames with alpha.
    if (view.hasAlpha())
        drawCheckerboard(painter, at);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(at, image);
}

} // namespace strovane
