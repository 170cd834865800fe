#include "video/FrameCountNotice.h"

#include "media/video/VideoFile.h"

#include <QCoreApplication>
#include <QPointer>

namespace strovane {

void postFrameCountWhenKnown(VideoFile& file, QObject& receiver, std::function<void(int)> take) {
    // Called on the pass's thread: posted to the application, which outlives
    // the receiver, and checked there.
    file.WhenFrameCountKnown([receiver = QPointer<QObject>(&receiver), take = std::move(take)](int count) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, take, count] {
                if (receiver)
                    take(count);
            },
            Qt::QueuedConnection);
    });
}

} // namespace strovane
