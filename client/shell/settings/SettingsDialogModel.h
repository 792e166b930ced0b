#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace corvane {
class ServerStore;
}

namespace corvane::shell {

// The frame of the user settings: whether it is open and which tab shows. The "server" tab is
// offered only while a server is active; asking for it without one, or losing the active
// server while it shows, lands on "profile".
class SettingsDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(bool serverTabOffered READ serverTabOffered NOTIFY changed)

public:
    explicit SettingsDialogModel(ServerStore &servers, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString tab() const { return m_tab; }
    // "profile", "server" or "audio"; anything else is ignored.
    void setTab(const QString &tab);
    bool serverTabOffered() const;

    // Opens on `tab`, on "audio" when none is given.
    Q_INVOKABLE void open(const QString &tab = {});
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    ServerStore &m_servers;
    Subscription m_activeServer;
    bool m_open = false;
    QString m_tab = QStringLiteral("audio");
};

} // namespace corvane::shell
