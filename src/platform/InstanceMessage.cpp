/*
 * Builds and reads the hand-over message and runs the sending side of the exchange.
 * handOverMessage frames a path as a length followed by UTF-8, and readHandOverMessage judges the
 * bytes received so far. handOverToRunningInstance connects, writes, waits for the one-byte answer
 * and sends the confirmation, all against one deadline. Each failure comes back as translated text
 * for the user; a message that was taken comes back as no value.
 */
#include "platform/InstanceMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <algorithm>

namespace strovane {

namespace {

constexpr qsizetype LengthBytes = 4;

int remainingMs(const QDeadlineTimer& deadline) {
    // An expired deadline gives 0 rather than a negative count, so each wait below only polls once
    // the time is spent.
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

QByteArray handOverMessage(const QString& path) {
    const QByteArray text = path.toUtf8();
    // A path of 4096 UTF-8 bytes is sent; one of 4097 gives the empty message, which the caller
    // reports as too long.
    if (text.size() > MaxHandedPathBytes)
        return {};
    QByteArray message(LengthBytes, '\0');
    // For "/a.mkv" (6 bytes) the message is the bytes 00 00 00 06 followed by the six bytes of
    // text, 10 in all.
    qToBigEndian(static_cast<quint32>(text.size()), message.data());
    return message + text;
}

ReadMessage readHandOverMessage(const QByteArray& received) {
    // Fewer than four bytes cannot hold the length yet, so the default state, Incomplete, is
    // returned.
    if (received.size() < LengthBytes)
        return {};
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    // The length is checked before the body arrives, so an oversized claim is refused at once
    // instead of being waited for.
    if (length > static_cast<quint32>(MaxHandedPathBytes))
        return {ReadMessage::State::Invalid, {}};
    const auto size = static_cast<qsizetype>(length);
    // With a length of 6 and 8 bytes received, the state stays Incomplete until all 10 have
    // arrived.
    if (received.size() < LengthBytes + size)
        return {};
    const QByteArray text = received.mid(LengthBytes, size);
    const QString path = QString::fromUtf8(text);
    // Text that is not UTF-8 comes back from the round trip changed (each
    // bad byte a replacement character), so a path is never guessed at.
    const bool utf8 = path.toUtf8() == text;
    // An empty path is allowed as the request to come to the front; any other path must start with
    // "/".
    const bool valid = utf8 && !text.contains('\0') && (path.isEmpty() || path.startsWith(QLatin1Char('/')));
    if (!valid)
        return {ReadMessage::State::Invalid, {}};
    return {ReadMessage::State::Complete, path};
}

std::optional<QString> handOverToRunningInstance(const QString& socketPath, const QString& path,
                                                 std::chrono::milliseconds limit) {
    const QByteArray message = handOverMessage(path);
    if (message.isEmpty())
        return QCoreApplication::translate("strovane::InstanceMessage", "the path is longer than %1 bytes")
            .arg(MaxHandedPathBytes);
    // The same deadline is shared by connecting, writing, reading the answer and writing the
    // confirmation, so their waits together never exceed limit.
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    // The running program listens a moment after it claims the lock; until
    // then the socket is missing or refuses.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(remainingMs(deadline)))
            break;
        const QString reason = socket.errorString();
        // The failed attempt is reset so the next connectToServer starts from an unconnected
        // socket.
        socket.abort();
        if (deadline.hasExpired())
            return QCoreApplication::translate("strovane::InstanceMessage", "it could not be reached (%1)")
                .arg(reason);
        // Waits at most 50 ms between attempts, less when the deadline is nearer.
        QThread::msleep(static_cast<unsigned long>(std::min(50, remainingMs(deadline))));
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return QCoreApplication::translate("strovane::InstanceMessage",
                                               "it did not take the message within %1 seconds")
                .arg(std::chrono::duration<double>(limit).count());
    while (socket.bytesAvailable() < 1) {
        if (socket.waitForReadyRead(remainingMs(deadline)))
            continue;
        // The server closes an invalid message without answering, so a closed connection with
        // nothing left to read counts as a refusal rather than as a timeout.
        if (socket.state() == QLocalSocket::UnconnectedState && socket.bytesAvailable() < 1)
            return QCoreApplication::translate("strovane::InstanceMessage", "it refused the message");
        return QCoreApplication::translate("strovane::InstanceMessage", "it did not answer within %1 seconds")
            .arg(std::chrono::duration<double>(limit).count());
    }
    char answer = 0;
    if (!socket.getChar(&answer) || answer != HandOverTaken)
        return QCoreApplication::translate("strovane::InstanceMessage",
                                           "it gave an answer this program does not know");
    // The running program acts only on this byte, so a start that gave up before this point leaves
    // nothing to be opened later.
    socket.putChar(HandOverConfirmed);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return QCoreApplication::translate("strovane::InstanceMessage",
                                               "it went away before the video was handed over");
    return std::nullopt;
}

} // namespace strovane
