#pragma once
// A video file dropped on the main window opens as if chosen in the input
// Browse dialog: playback stops, the path goes into the input field and the
// file is opened. Only one local file is taken, and only while the preview
// accepts a video, so a drop cannot start an open during an export.

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

namespace strovane {

class Preview;

// The file a drop would open: its local path when the data holds exactly one
// local file, else "".
QString droppedVideoPath(const QMimeData& data);

class VideoDrop : public QObject {
public:
    // Watches the window for drops; lives as long as the preview.
    VideoDrop(QWidget& window, Preview& preview);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes(const QMimeData& data) const;

    QWidget* m_window;
    Preview* m_preview;
};

} // namespace strovane
