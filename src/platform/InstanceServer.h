#pragma once
// The running program's ear for later starts: a local socket beside the
// instance lock that only the user's own processes may connect to. Each
// message (InstanceMessage.h) is answered and, once its sender confirms,
// passed to the handler from the event loop; garbage, an oversized message
// or a connection that stops short for a while is dropped without an answer.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalSocket;

namespace strovane {

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QString socketPath, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at the path. Only the holder of the instance lock listens, so a
    // socket file found there was left by an instance that crashed and is
    // removed first. False, with errorString(), when the socket cannot be made.
    bool listen();
    QString errorString() const { return m_server.errorString(); }

    // Who hears of later starts: called with an absolute path, or "" to come
    // to the front. Until there is one, a request is held: the last path
    // (each open replaces the one before), else a raise.
    void setHandler(std::function<void(const QString& path)> handler);

private:
    void takeConnections();
    struct Connection;
    void take(QLocalSocket* socket, Connection& connection);
    // Passes a request on, or holds it while there is no handler.
    void post(const QString& path);

    QString m_socketPath;
    QLocalServer m_server;
    std::function<void(const QString&)> m_handler;
    std::optional<QString> m_held;
};

} // namespace strovane
