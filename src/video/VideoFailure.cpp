/*
 * A MediaError with its own path is shown as is; else a given path goes first, as "clip.mp4:
 * reason".
 */
#include "video/VideoFailure.h"

#include "media/MediaError.h"

namespace strovane {

QString videoFailureText(const QString& path, const std::exception& error) {
    const QString reason = QString::fromUtf8(error.what());
    if (const auto* media = dynamic_cast<const MediaError*>(&error); media && !media->path().empty())
        return reason;
    return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason;
}

} // namespace strovane
