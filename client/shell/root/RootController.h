#pragma once

#include "api/ApiResult.h"
#include "records/ServerRecords.h"
#include "shell/root/KeptInviteModel.h"
#include "shell/root/ToastListModel.h"
#include "stores/Store.h"

#include <QFuture>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
namespace api {
class AuthApi;
class InviteApi;
} // namespace api
namespace realtime {
class RealtimeService;
}
namespace presence {
class PresenceController;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::shell {

class HostChannel;
class ServerSnapshotLoader;

// The application root's behaviour for the whole run: whether the main view or the sign-in
// view shows, the tray mirroring the session and the presence, and the ways into the app from
// outside (hand-off codes, invites, "corvane" links, tray actions).
//
// Two steps of the web client's start-up have nothing to do here. The start-up update gate
// runs only when the updater is configured, and this build configures none, so the update
// phase stays "idle". A native window has no launch address with `code` and `invite` query
// parameters: links a launch carries reach the interface as deep links.
class RootController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root controller belongs to the application")
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString updatePhase READ updatePhase CONSTANT)
    Q_PROPERTY(corvane::shell::ToastListModel *toasts READ toasts CONSTANT)
    Q_PROPERTY(corvane::shell::KeptInviteModel *keptInvite READ keptInvite CONSTANT)

public:
    struct Collaborators
    {
        api::AuthApi &authApi;
        api::InviteApi &inviteApi;
        ServerSnapshotLoader &snapshots;
        Stores &stores;
        realtime::RealtimeService &realtime;
        presence::PresenceController &presence;
        l10n::LocaleController &locale;
        HostChannel *host = nullptr; // none outside the desktop shell
        std::function<void()> signOut;
    };

    explicit RootController(Collaborators collaborators, QObject *parent = nullptr);
    ~RootController() override;

    // Mirrors the session to the tray and starts listening to the host's tray actions and deep
    // links. Once per run, after the stored session was read (AppContext::start).
    void start();

    // Signs in with a one-time code from the service's web site, then opens the invite that
    // came with it. A code already tried in this run is ignored until it fails.
    QFuture<void> exchangeHandoffCode(const QString &code,
                                      const std::optional<QString> &inviteCode = std::nullopt);
    // Joins the invited server, or opens it when the user is a member already. Finishes once
    // the server's first load is in or failed; a failed one is tried again quietly, since the
    // user is a member all the same.
    QFuture<void> openInvite(const QString &code);
    // The same steps for a code the user chose again (an invite card): tried every time.
    QFuture<void> joinInvite(const QString &code);
    // Makes the server known and active and shows its first text channel. Answers the
    // service's error when the server or its snapshot could not be loaded; the stores then keep
    // what they had.
    QFuture<api::ApiStatus> openServer(const QString &serverId,
                                       const std::optional<Server> &record = std::nullopt);
    // One delivery of addresses (the launch's or a later one's): the first that carries a
    // code is used, and the window comes forward so the user sees what it does.
    void useDeepLinks(const QStringList &addresses);

    // Pauses between the quiet tries of a joined server's first load.
    static constexpr int snapshotRetryDelaysMs[] = {1000, 3000, 10000};

    std::optional<QString> pendingInvite() const { return m_pendingInvite; }
    bool isSignedIn() const;
    QString updatePhase() const { return QStringLiteral("idle"); }
    ToastListModel *toasts() const { return m_toasts; }
    // The invite kept across a sign-in, waiting for the user's word.
    KeptInviteModel *keptInvite() const { return m_keptInvite; }

signals:
    void signedInChanged();

private:
    void onHostEvent(const QString &name, const QJsonValue &payload);
    void onTrayAction(const QJsonValue &payload);
    void startDeepLinks();
    void syncTrayMenu();
    void openPendingInvite();
    void forgetSignedOutUser();
    void bringWindowForward();
    QFuture<void> showJoinedServer(const Server &server);
    void retrySnapshot(const QString &serverId, int attempt);
    void showFirstChannel(const QList<Channel> &channels);
    void failHandoff(const QString &code, const std::optional<ApiError> &failure);
    void failInvite(const QString &code, const std::optional<ApiError> &failure);
    QString text(const QString &key) const;
    QString errorText(const std::optional<ApiError> &failure, const QString &fallbackKey) const;

    Collaborators m_c;
    ToastListModel *m_toasts;
    KeptInviteModel *m_keptInvite;
    bool m_started = false;
    QSet<QString> m_triedHandoffCodes;
    QSet<QString> m_triedInviteCodes;
    std::optional<QString> m_pendingInvite;
    Subscription m_authSubscription;
    Subscription m_presenceSubscription;
};

} // namespace corvane::shell
