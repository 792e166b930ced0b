#pragma once

#include "stores/Store.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

class RealtimeStore;

namespace l10n {
class LocaleController;
}

namespace realtime {

// What the connection banner shows for the realtime store's status: hidden while connected,
// "reconnecting" while connecting, "connection lost" with a reconnect button otherwise.
class ConnectionBanner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString sideNote READ sideNote NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ isButtonEnabled NOTIFY changed)

public:
    using Restart = std::function<QFuture<void>()>;

    ConnectionBanner(RealtimeStore &store, l10n::LocaleController &locale, Restart restart,
                     QObject *parent = nullptr);

    bool isVisible() const;
    QString title() const;
    QString body() const;
    QString sideNote() const;
    QString buttonText() const;
    bool isButtonEnabled() const;

    // The button: restarts the connection, ignored while a restart is running.
    Q_INVOKABLE void reconnect();

signals:
    void changed();

private:
    bool isConnecting() const;
    void setBusy(bool busy);

    RealtimeStore &m_store;
    l10n::LocaleController &m_locale;
    Restart m_restart;
    Subscription m_subscription;
    bool m_busy = false;
};

} // namespace realtime
} // namespace corvane
