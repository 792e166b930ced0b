#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

namespace corvane::host {

// Keeps one running instance per user. The first process holds a lock file in the user's
// runtime folder for its whole life and listens on a local socket beside it; a later process
// finds the lock taken, hands its launch links to the first over the socket and ends. A lock
// left by a crashed process is taken over (its owner no longer runs), and the socket file it
// left is replaced.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        Primary,
        Secondary,
        Failed
    };

    explicit SingleInstance(QString runtimeDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The folder of the user's runtime files (XDG_RUNTIME_DIR), created private when missing.
    static QString defaultRuntimeDirectory();

    Role claim();

    // As a secondary: delivers `links` to the primary and waits for its receipt. Retries while
    // the primary is still starting up.
    bool handOff(const QStringList &links, int timeoutMs = 5000);

    QString socketPath() const;
    QString lockPath() const;

    // A hand-off larger than this is dropped: links are short, and the primary must not buffer
    // without bound whatever a local process sends.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

signals:
    // Every later launch, with or without links; its links, if any, follow.
    void laterLaunch();
    void linksReceived(const QStringList &links);

private:
    void acceptConnections();

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace corvane::host
