#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
namespace realtime {
class RealtimeService;
}
} // namespace corvane

namespace corvane::servers {

class ServerNavigation;

// The confirmation before leaving a server or, for its owner, deleting it. Deleting asks for
// the server's name typed exactly. A confirmed removal leaves the server's voice room first
// when the user is in it, drops the server from the hub's groups and from the dock, and shows
// the next server when the removed one was on screen.
class ServerRemovalModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    // "delete" or "leave".
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    // The texts for the action, as dictionary keys the view translates: the title, the text
    // under it, the line under the server's name and the confirm button's label.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY changed)
    Q_PROPERTY(QString detailKey READ detailKey NOTIFY changed)
    Q_PROPERTY(QString confirmKey READ confirmKey NOTIFY changed)

public:
    struct Collaborators
    {
        Stores &stores;
        api::Catalogue &catalogue;
        realtime::RealtimeService &realtime;
        ServerNavigation &navigator;
        l10n::LocaleController &locale;
    };

    explicit ServerRemovalModel(Collaborators collaborators, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString serverName() const { return m_serverName; }
    QString action() const { return m_action; }
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &text);
    bool busy() const { return m_busy; }
    // Leaving needs no typing; deleting needs the name, trimmed, exactly (case counts).
    bool canConfirm() const;

    bool deleting() const { return m_action == QLatin1String("delete"); }
    QString titleKey() const;
    QString bodyKey() const;
    QString detailKey() const;
    QString confirmKey() const;

    // Opens for a server of the dock; `action` is "delete" or "leave" (the dock offers the
    // owner deletion and everyone else leaving).
    Q_INVOKABLE void show(const QString &serverId, const QString &action);
    Q_INVOKABLE void close();
    Q_INVOKABLE void confirm();

signals:
    void openChanged();
    void changed();

private:
    bool inVoiceRoomOf(const QString &serverId) const;

    Collaborators m_c;
    bool m_open = false;
    QString m_serverId;
    QString m_serverName;
    QString m_action;
    QString m_confirmation;
    bool m_busy = false;
};

} // namespace corvane::servers
