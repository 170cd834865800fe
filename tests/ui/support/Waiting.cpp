/*
 * Both waits spin the event loop in 10 ms slices, so results queued by other threads reach the
 * widgets, and give up after 30 seconds.
 */
#include "support/Waiting.h"

#include "video/Preview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

namespace strovane::test {

QString frameCountShown(const QLabel& label) {
    QElapsedTimer clock;
    clock.start();
    // "Frame Count: " until the pass is in.
    while (label.text().trimmed().endsWith(QLatin1Char(':')) && clock.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // After a timeout the text is returned as it stands, still ending in a colon.
    return label.text();
}

bool navigationSettled(const Preview& preview) {
    QElapsedTimer clock;
    clock.start();
    while (preview.navigating() && clock.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !preview.navigating();
}

} // namespace strovane::test
