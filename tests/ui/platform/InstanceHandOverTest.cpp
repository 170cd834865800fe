// A later start hands its video to the running program over the local socket
// beside the instance lock: the path arrives as it was sent, a socket file
// left by a crashed instance does not stand in the way, garbage is dropped
// without an answer and without harm, and a running program that does not
// answer is told apart from one that took the video. The sending side runs on
// a thread of its own, as a second process would, while this thread's event
// loop is the running program's.

#include "platform/InstanceMessage.h"
#include "platform/InstanceServer.h"
#include "platform/QtDesktop.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace strovane {
namespace {

using namespace std::chrono_literals;

// Generous: only a program that never gets there waits this long.
constexpr auto Patience = 30s;

// Runs this thread's event loop until the condition holds or patience ends.
bool spinUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (!condition() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

template <class T> T resultOf(std::future<T>& future) {
    EXPECT_TRUE(spinUntil([&future] { return future.wait_for(0s) == std::future_status::ready; }));
    return future.get();
}

// What another process would send, sent from a thread; waits for the answer.
std::future<std::optional<QString>> sendLater(const QString& socketPath, const QString& video,
                                              std::chrono::milliseconds limit = Patience) {
    return std::async(std::launch::async,
                      [=] { return handOverToRunningInstance(socketPath, video, limit); });
}

// Raw bytes to the socket from a thread; true when the server answered that
// it read them, which is then confirmed as a later start confirms it. The
// writer closes its side at once when shut is set.
std::future<bool> sendBytesLater(const QString& socketPath, const QByteArray& bytes, bool shut = false) {
    return std::async(std::launch::async, [=] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(30000))
            return false;
        socket.write(bytes);
        socket.waitForBytesWritten(30000);
        if (shut) {
            socket.disconnectFromServer();
            return false;
        }
        while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(30000)) {
        }
        char answer = 0;
        if (!socket.getChar(&answer) || answer != HandOverTaken)
            return false;
        socket.putChar(HandOverConfirmed);
        socket.waitForBytesWritten(30000);
        return true;
    });
}

QByteArray framed(const QByteArray& text) {
    QByteArray message(4, '\0');
    qToBigEndian(static_cast<quint32>(text.size()), message.data());
    return message + text;
}

class InstanceHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.setHandler([this](const QString& video) { heard.push_back(video); });
        ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    }

    // Hands a video over and waits until the server has passed it on.
    void handOver(const QString& video) {
        const std::size_t before = heard.size();
        auto sent = sendLater(socketPath, video);
        const auto failure = resultOf(sent);
        ASSERT_FALSE(failure) << failure->toStdString();
        ASSERT_TRUE(spinUntil([&] { return heard.size() > before; }));
    }

    test::TempDir dir;
    QString socketPath = QString::fromStdString((dir / "strovane.socket").string());
    InstanceServer server{socketPath};
    std::vector<QString> heard;
};

TEST_F(InstanceHandOverTest, APathArrivesAsItWasSent) {
    const std::vector<QString> videos{
        QStringLiteral("/videos/clip.mp4"),
        QStringLiteral("/home/ana/My Videos/Ünïcödé 视频 🎞 (2).mkv"),
        QStringLiteral("/tmp/two\nlines and a tab\t.avi"),
        QStringLiteral("/") + QString(MaxHandedPathBytes - 1, QLatin1Char('a')), // as long as a path may be
        QString(),                                                               // only to raise the window
    };
    for (const QString& video : videos) {
        SCOPED_TRACE(video.left(60).toStdString());
        handOver(video);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), video);
    }
    EXPECT_EQ(heard.size(), videos.size()) << "each once";
}

TEST_F(InstanceHandOverTest, GarbageIsDroppedWithoutAnswerAndTheNextStartIsHeard) {
    QByteArray tooLong = framed(QByteArray(MaxHandedPathBytes + 1, 'a'));
    tooLong[4] = '/';
    const std::vector<std::pair<const char*, QByteArray>> garbage{
        {"a length beyond any path", QByteArray("\xff\xff\xff\xff", 4) + QByteArray(100000, 'x')},
        {"a path beyond the limit", tooLong},
        {"not UTF-8", framed("/videos/\xff\xfe clip.mp4")},
        {"an overlong encoding of a slash", framed("/videos/..\xc0\xaf..\xc0\xaf"
                                                   "etc/passwd")},
        {"a NUL inside", framed(QByteArray("/videos/a\0b.mp4", 15))},
        {"a relative path", framed("clip.mp4")},
        {"a resource path", framed(":/clip.mp4")},
        {"text instead of a message", QByteArray("GET / HTTP/1.0\r\n\r\n")},
    };
    for (const auto& [what, bytes] : garbage) {
        SCOPED_TRACE(what);
        auto answered = sendBytesLater(socketPath, bytes);
        EXPECT_FALSE(resultOf(answered)) << "garbage was answered as taken";
    }
    // Cut short: the sender goes before its message is whole.
    auto cut = sendBytesLater(socketPath, framed("/videos/clip.mp4").left(10), true);
    resultOf(cut);

    handOver(QStringLiteral("/videos/after.mp4"));
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("/videos/after.mp4")});
}

TEST_F(InstanceHandOverTest, BytesAfterAWholeMessageChangeNothing) {
    auto answered = sendBytesLater(socketPath, framed("/videos/a.mp4") + framed("/videos/b.mp4"));
    EXPECT_TRUE(resultOf(answered));
    ASSERT_TRUE(spinUntil([this] { return !heard.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("/videos/a.mp4")});
}

// What comes before the window takes requests is held: the last video (each
// open replaces the one before), and a later plain start does not undo it.
TEST_F(InstanceHandOverTest, RequestsBeforeTheHandlerKeepTheLastVideo) {
    server.setHandler({});
    for (const QString& video :
         {QStringLiteral("/videos/a.mp4"), QStringLiteral("/videos/b.mp4"), QString()}) {
        auto sent = sendLater(socketPath, video);
        EXPECT_FALSE(resultOf(sent)) << "taken, though nobody handles it yet";
    }
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(heard.empty());
    server.setHandler([this](const QString& video) { heard.push_back(video); });
    EXPECT_TRUE(heard.empty()) << "passed on from the event loop, not from inside setHandler";
    ASSERT_TRUE(spinUntil([this] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("/videos/b.mp4")});
}

// A socket file whose listener is gone, as a killed instance leaves it: it
// still exists and refuses every connection.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof(address.sun_path));
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

TEST(InstanceServerTest, ASocketLeftByACrashedInstanceDoesNotBlock) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "strovane.socket").string());
    leaveStaleSocket(path);
    InstanceServer server(path);
    std::vector<QString> heard;
    server.setHandler([&heard](const QString& video) { heard.push_back(video); });
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    auto sent = sendLater(path, QStringLiteral("/videos/clip.mp4"));
    EXPECT_FALSE(resultOf(sent));
    ASSERT_TRUE(spinUntil([&heard] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), QStringLiteral("/videos/clip.mp4"));
}

// A running program that cannot be reached, or that takes the connection and
// never answers (hung), is a failure the later start can tell the user.
TEST(InstanceServerTest, NoListenerOrNoAnswerIsAFailure) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "strovane.socket").string());
    auto nobody = sendLater(path, QStringLiteral("/videos/clip.mp4"), 300ms);
    EXPECT_TRUE(resultOf(nobody)) << "nothing listens";

    leaveStaleSocket(path);
    auto refused = sendLater(path, QStringLiteral("/videos/clip.mp4"), 300ms);
    EXPECT_TRUE(resultOf(refused)) << "the socket refuses";

    // Listening, but its event loop does not run (hung): the connection is
    // made and the message written, and no answer comes. The start told its
    // user the video was not opened, so it is not opened once the running
    // program recovers either.
    InstanceServer hung(path);
    std::vector<QString> heard;
    hung.setHandler([&heard](const QString& video) { heard.push_back(video); });
    ASSERT_TRUE(hung.listen());
    const auto failure = handOverToRunningInstance(path, QStringLiteral("/videos/given-up.mp4"), 300ms);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("answer"))) << failure->toStdString();

    auto next = sendLater(path, QStringLiteral("/videos/next.mp4"));
    EXPECT_FALSE(resultOf(next));
    ASSERT_TRUE(spinUntil([&heard] { return !heard.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("/videos/next.mp4")});
}

// The running program's own desktop and a later start's, in one process: the
// later start is refused the claim and its video reaches the first.
TEST(QtDesktopHandOverTest, ALaterStartHandsItsVideoToTheRunningOne) {
    QtDesktop running;
    ASSERT_TRUE(running.claimSingleInstance());
    EXPECT_FALSE(running.anotherInstanceRuns());
    std::vector<QString> heard;
    running.takeOtherStarts([&heard](const QString& video) { heard.push_back(video); });

    QtDesktop later;
    EXPECT_FALSE(later.claimSingleInstance());
    EXPECT_TRUE(later.anotherInstanceRuns());
    const QString video = QStringLiteral("/home/ana/Vidéos/été 2026.mp4");
    auto sent =
        std::async(std::launch::async, [&later, &video] { return later.handOverToRunningInstance(video); });
    const auto failure = resultOf(sent);
    EXPECT_FALSE(failure) << failure->toStdString();
    ASSERT_TRUE(spinUntil([&heard] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<QString>{video});
    const QString socket = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                           QStringLiteral("/strovane.socket");
    EXPECT_TRUE(QFile::exists(socket)) << "beside the lock";
    EXPECT_EQ(QFile::permissions(socket) &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions())
        << "only the user may connect";
}

} // namespace
} // namespace strovane
