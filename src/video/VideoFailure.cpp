#include "video/VideoFailure.h"

#include "app/MainWindow.h"
#include "media/MediaError.h"

#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace strovane {

QString VideoFailureText(const QString& path, const std::exception& error) {
    const QString reason = QString::fromUtf8(error.what());
    if (const auto* media = dynamic_cast<const MediaError*>(&error); media && !media->path().empty())
        return reason;
    return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason;
}

void runVideoHandler(MainWindow& w, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // Stopped before the message: its event loop would run more ticks.
        w.playbackTimer->stop();
        MsgBox(w.desktop(), &w, VideoFailureText(w.videoPathEdit->text(), error), MsgButtons::OK,
               MsgIcon::Critical);
    }
}

} // namespace strovane
