#pragma once
// VideoView: the preview panel. Draws the last frame it was given at the
// chosen display scale, centred; the rest of the panel is dark. A frame with
// alpha is drawn over a checkerboard, as image viewers show transparency.
//
// DisplaySize 0 shrinks a frame larger than the panel to fit it (keeping its
// shape) and shows a smaller one at its own size; 1 to 7 draw the frame at
// that many times its size, cut to the panel. Sizes are of the frame's
// display shape: a frame of non-square pixels (anamorphic DVD and broadcast
// video) is drawn as wide as it is meant to be seen.

#include "media/FrameBits.h"

#include <QString>
#include <QWidget>

namespace strovane {

// The scale an entry of the preview-type list stands for: its leading number
// ("0  Shrink To Fit" gives 0, "3" gives 3); 1 when the text has none.
int displaySizeOf(const QString& entry);

class VideoView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int DisplaySize READ displaySize WRITE setDisplaySize)
public:
    explicit VideoView(QWidget* parent = nullptr);

    void ShowFrameBits(const FrameBits& frame);
    void ClearPicture();

    // The shape of the video's pixels, width over height (VideoFile::PixelAspect).
    void setPixelAspect(double aspect);
    double pixelAspect() const { return m_pixelAspect; }

    int displaySize() const { return m_displaySize; }
    void setDisplaySize(int size);

    const FrameBits& frame() const { return m_frame; }
    // Where the frame lands in the panel; empty when nothing is shown.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameBits m_frame;
    int m_displaySize = 1;
    double m_pixelAspect = 1;
};

} // namespace strovane
