/*
 * Decides by a lock file whether this process is the primary, and carries links between processes
 * over a local socket. claim() comes first: a primary then listens and answers each hand-off in
 * acceptConnections(), while a secondary calls handOff() and waits for the receipt. The lock alone
 * decides the role; the socket only carries messages.
 */
#include "host/links/SingleInstance.h"

#include "host/HostLogging.h"
#include "host/links/HandOffMessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace corvane::host {

namespace {

const QByteArray receipt = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QString runtimeDirectory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(runtimeDirectory))
{
    // Must be set before listen(), which creates the socket with these permissions: only the same
    // user may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    // Stops listening while the lock is still held, as m_lock is released only afterwards with the
    // members. In the reverse order, a new primary could have its fresh socket file removed by
    // this close.
    m_server.close();
}

QString SingleInstance::defaultRuntimeDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("corvane-instance.sock"));
}

QString SingleInstance::lockPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("corvane-instance.lock"));
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory))
        return Role::Failed;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock whose owner no longer runs is stale and taken over. A live owner's lock is safe
    // however old it is: the owner also holds it with flock(), which a take-over must get.
    if (!m_lock->tryLock(0)) {
        // Read the error before the reset destroys the lock object. Only a lock held by someone
        // else means Secondary; trouble such as missing write permission means Failed.
        const auto error = m_lock->error();
        m_lock.reset();
        return error == QLockFile::LockFailedError ? Role::Secondary : Role::Failed;
    }
    // Whatever socket file is here belongs to a process that no longer holds the lock.
    QLocalServer::removeServer(socketPath());
    if (!m_server.listen(socketPath())) {
        qCWarning(lcHost) << "cannot listen for later launches:" << m_server.errorString();
        return Role::Failed;
    }
    return Role::Primary;
}

bool SingleInstance::handOff(const QStringList &links, int timeoutMs)
{
    const QByteArray message = encodeHandOff(links);
    // One deadline covers connecting, writing and waiting for the receipt: if connecting takes
    // 2000 of 5000 ms, the later waits share the remaining 3000.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(message);
            // Once connected there is no retry: a failure from here on ends the hand-off with
            // false.
            if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
                return false;
            // The receipt may arrive in pieces, so wait until its three bytes are there.
            while (socket.bytesAvailable() < receipt.size()) {
                if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                    return false;
            }
            return socket.readAll().startsWith(receipt);
        }
        // The primary holds the lock but may not listen yet.
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::acceptConnections()
{
    // One newConnection signal can stand for several waiting connections, so take them until none
    // is left.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Data can arrive in parts. An incomplete line stays in the socket's buffer until the
            // next readyRead, unless it already exceeds the limit.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumMessageBytes) {
                    qCWarning(lcHost) << "dropped an oversized hand-off from a later launch";
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(maximumMessageBytes + 1);
            const auto links = decodeHandOff(line.trimmed());
            if (!links) {
                qCWarning(lcHost) << "dropped a malformed hand-off from a later launch";
                socket->abort();
                return;
            }
            // The receipt goes out before the signals, so the waiting process is not held up by
            // whatever the receivers do.
            socket->write(receipt);
            socket->flush();
            socket->disconnectFromServer();
            emit laterLaunch();
            if (!links->isEmpty())
                emit linksReceived(*links);
        });
    }
}

} // namespace corvane::host
