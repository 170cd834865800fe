#pragma once
// A video file dropped on the main window opens as if chosen in the input
// Browse dialog: playback stops, the path goes into videoPathEdit and the file is
// opened. Only one local file is taken, and only while the Browse button is
// enabled, so a drop cannot start an open during an export.

#include <QObject>
#include <QString>

class QMimeData;

namespace strovane {

class MainWindow;

// The file a drop would open: its local path when the data holds exactly one
// local file, else "".
QString DroppedVideoPath(const QMimeData& data);

class VideoDrop : public QObject {
public:
    explicit VideoDrop(MainWindow& w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes(const QMimeData& data) const;

    MainWindow* m_window;
};

} // namespace strovane
