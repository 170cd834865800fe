#include "platform/InstanceServer.h"

#include "platform/InstanceMessage.h"

#include <QLocalSocket>
#include <QTimer>
#include <memory>
#include <utility>

namespace strovane {

namespace {

// A later start writes its few bytes at once; one that keeps a connection
// open without finishing a message is let go after this.
constexpr int QuietConnectionMs = 5000;

// Ends a connection without an answer.
void drop(QLocalSocket& socket) {
    socket.abort();
    socket.deleteLater();
}

} // namespace

// What one connection has said so far.
struct InstanceServer::Connection {
    QByteArray received;
    std::optional<QString> path; // read and answered, awaiting the confirmation
};

InstanceServer::InstanceServer(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::takeConnections);
}

InstanceServer::~InstanceServer() {
    m_server.close();
}

bool InstanceServer::listen() {
    QLocalServer::removeServer(m_socketPath);
    return m_server.listen(m_socketPath);
}

void InstanceServer::setHandler(std::function<void(const QString& path)> handler) {
    m_handler = std::move(handler);
    if (m_handler && m_held)
        post(*std::exchange(m_held, std::nullopt));
}

void InstanceServer::takeConnections() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(QuietConnectionMs, socket, [socket] { drop(*socket); });
        auto connection = std::make_shared<Connection>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, connection] { take(socket, *connection); });
        // Bytes may have come with the connection itself.
        if (socket->bytesAvailable() > 0)
            take(socket, *connection);
    }
}

void InstanceServer::take(QLocalSocket* socket, Connection& connection) {
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    if (connection.path) {
        char word = 0;
        if (!socket->getChar(&word))
            return;
        if (word == HandOverConfirmed)
            post(*connection.path);
        socket->disconnectFromServer();
        return;
    }
    // Never more than one whole message is kept.
    connection.received += socket->read(MaxHandOverMessageBytes - connection.received.size());
    const ReadMessage message = readHandOverMessage(connection.received);
    switch (message.state) {
    case ReadMessage::State::Incomplete:
        return;
    case ReadMessage::State::Invalid:
        drop(*socket);
        return;
    case ReadMessage::State::Complete:
        connection.path = message.path;
        socket->write(&HandOverTaken, 1);
        return;
    }
}

void InstanceServer::post(const QString& path) {
    // The handler may open a message box: it runs from the event loop, not
    // inside a socket's signal or the caller that sets it.
    QTimer::singleShot(0, this, [this, path] {
        if (m_handler) {
            const auto handler = m_handler; // it may replace itself
            handler(path);
        } else if (!path.isEmpty() || !m_held) {
            m_held = path;
        }
    });
}

} // namespace strovane
