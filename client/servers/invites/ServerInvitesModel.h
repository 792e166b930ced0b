#pragma once

#include "records/ServerRecords.h"
#include "session/ServiceEndpoints.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

// The invites tab of a server's settings: creating a day-long or permanent invite (with the
// right to create them; permanent ones need the right to manage them too), the latest link,
// and, with the right to manage, the history with each invite's lifetime, uses and deletion.
// The copy buttons say "Copied" for two seconds, only the one pressed.
class ServerInvitesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(QString access READ access NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool permanent READ permanent WRITE setPermanent NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY changed)
    // Empty without one; else id, code, link, copiedLink, copiedCode.
    Q_PROPERTY(QVariantMap latest READ latest NOTIFY changed)
    // Each: id, code, link, createdBy, status, uses, createdAt, deleting, copiedLink, copiedCode.
    Q_PROPERTY(QVariantList history READ history NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    static constexpr int kCopiedMs = 2000;

    struct Options
    {
        Stores *stores = nullptr;
        api::Catalogue *catalogue = nullptr;
        l10n::LocaleController *locale = nullptr;
        ServiceEndpoints endpoints;
        std::function<void(const QString &)> copy; // to the clipboard
        std::function<QDateTime()> now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    };

    explicit ServerInvitesModel(Options options, QObject *parent = nullptr);
    ~ServerInvitesModel() override;

    // The server whose invites are shown; the history loads at once for a manager.
    Q_INVOKABLE void show(const QString &serverId);
    QString serverId() const { return m_serverId; }

    bool canCreate() const;
    bool canManage() const;
    QString access() const;
    QString body() const;
    bool permanent() const { return m_permanent; }
    void setPermanent(bool permanent);
    bool creating() const { return m_creating; }
    QString createLabel() const;
    QVariantMap latest() const;
    QVariantList history() const;
    bool loading() const { return m_loading; }
    QList<Invite> invites() const { return m_invites; }

    Q_INVOKABLE void create() { createInvite(); }
    QFuture<bool> createInvite();
    Q_INVOKABLE void remove(const QString &inviteId) { deleteInvite(inviteId); }
    QFuture<bool> deleteInvite(const QString &inviteId);
    QFuture<void> reload();
    // `kind`: "link" or "code".
    Q_INVOKABLE void copy(const QString &inviteId, const QString &kind);
    // The address of an invite's code in the interface's language.
    QString linkOf(const QString &code) const;

signals:
    void changed();

private:
    const Invite *find(const QString &inviteId) const;
    QVariantMap rowOf(const Invite &invite) const;

    Options m_o;
    QString m_serverId;
    QList<Invite> m_invites;
    std::optional<Invite> m_latest;
    QSet<QString> m_deleting;
    bool m_permanent = false;
    bool m_creating = false;
    bool m_loading = false;
    quint64 m_run = 0;
    QString m_copied; // "<inviteId>:<kind>"
    QTimer m_copiedTimer;
};

} // namespace corvane::servers
