#pragma once
// What a later start of the program tells the running one, over the local
// socket beside the instance lock: one message per connection, a 4-byte
// big-endian length, then that many bytes of UTF-8, the absolute path of the
// video to open ("" asks only for the window to come to the front). The
// running program answers one byte once it has read the message, and acts on
// it only when the later start, having heard that answer in time, confirms
// with one byte of its own: a start that gave up waiting, and told the user
// the video was not opened, leaves nothing behind to be opened later.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace strovane {

// The longest path a message carries, in bytes: the system's own limit for
// a path, so no openable file is refused and a reader never holds more.
constexpr qsizetype MaxHandedPathBytes = 4096;
// A whole message at its longest: the length, then the path.
constexpr qsizetype MaxHandOverMessageBytes = 4 + MaxHandedPathBytes;
// The running program's answer to a message it read, and the later start's
// word that it heard the answer and still wants the video opened.
constexpr char HandOverTaken = '\x06';
constexpr char HandOverConfirmed = '\x05';
// How long a later start waits for the running program, in all.
constexpr std::chrono::milliseconds HandOverLimit{2000};

// The message for a path; empty when the path cannot be sent (too long).
QByteArray handOverMessage(const QString& path);

struct ReadMessage {
    enum class State { Incomplete, Complete, Invalid };
    State state = State::Incomplete;
    QString path; // when Complete
};

// Reads the bytes received so far. Invalid: a length beyond the limit, text
// that is not UTF-8, a NUL, or a path that is neither empty nor absolute;
// bytes after a complete message are ignored.
ReadMessage readHandOverMessage(const QByteArray& received);

// Hands a path to the program listening at socketPath and waits for its
// answer, all within limit. No value when it was taken; else why not, in
// words for the user.
std::optional<QString> handOverToRunningInstance(const QString& socketPath, const QString& path,
                                                 std::chrono::milliseconds limit = HandOverLimit);

} // namespace strovane
