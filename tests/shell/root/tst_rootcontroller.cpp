#include "shell/main/MainViewModel.h"
#include "shell/main/ServerDockModel.h"
#include "tests/shell/root/RootFixture.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString getCurrent = QStringLiteral("plugin:deep-link|get_current");
const QString syncTray = QStringLiteral("sync_tray_menu_state");
const QString trayAction = QStringLiteral("corvane://tray-action");
const QString newUrl = QStringLiteral("deep-link://new-url");

QString inviteLink(const QString &code)
{
    return QStringLiteral("corvane://invite/") + code;
}

QString authLink(const QString &code, const QString &invite = {})
{
    QString link = QStringLiteral("corvane://auth?code=") + code;
    if (!invite.isEmpty())
        link += QStringLiteral("&invite=") + invite;
    return link;
}

QJsonObject trayPayload(const QString &kind, const QJsonValue &presence = QJsonValue::Null)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("presence"), presence}};
}

// The tray syncs as (signed in, presence) pairs, in the order they were sent.
QList<QPair<bool, QString>> traySyncs(const RecordingHost &host)
{
    QList<QPair<bool, QString>> syncs;
    for (const RecordingHost::Call &call : host.callsOf(syncTray))
        syncs.append({call.args.value(QStringLiteral("isAuthenticated")).toBool(),
                      call.args.value(QStringLiteral("presencePreference")).toString()});
    return syncs;
}

// The servers the service counts `username` a member of.
QStringList serversOf(ServiceCalls &web, const QString &username)
{
    QStringList ids;
    const QJsonArray servers =
        web.call("GET", QStringLiteral("/servers"), {}, web.signIn(username)).toArray();
    for (const QJsonValue &server : servers)
        ids.append(server[QStringLiteral("id")].toString());
    return ids;
}

// The names the server dock shows, top to bottom.
QStringList dockNames(const shell::ServerDockModel &dock)
{
    QStringList names;
    for (int row = 0; row < dock.rowCount(); ++row)
        names.append(dock.index(row).data(shell::ServerDockModel::NameRole).toString());
    return names;
}

} // namespace

class TestRootController : public QObject
{
    Q_OBJECT

private slots:
    void handoffSignsInThenOpensTheInvite()
    {
        RootFixture f;
        QVERIFY(f.service.isRunning());
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        auto &root = f.start();
        QSignalSpy signedIn(&root, &shell::RootController::signedInChanged);

        QVERIFY(
            finishes(root.exchangeHandoffCode(f.web.handoffCode(QStringLiteral("ada")), invite)));

        QVERIFY(root.isSignedIn());
        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(f.stores().auth.state().user->username, QStringLiteral("ada"));
        // The join went out with ada's new session.
        QCOMPARE(f.activeServer(), std::optional(serverId));
        QCOMPARE(f.stores().workspace.state().activeWorkspace, QStringLiteral("server"));
        const QList<Channel> channels = f.stores().server.state().channels.value(serverId);
        QCOMPARE(channels.size(), 2);
        const auto general = std::find_if(channels.begin(), channels.end(),
                                          [](const Channel &c) { return c.isText(); });
        QCOMPARE(f.stores().server.state().activeTextChannelId, std::optional(general->id));
        QCOMPARE(f.stores().server.state().activeChannelId, std::optional(general->id));
        QCOMPARE(f.toasts(QStringLiteral("success")),
                 QStringList{QStringLiteral("Invite accepted")});
        QVERIFY(f.context().realtime().desiredServerIds().contains(serverId));
    }

    void rejectedHandoffShowsTheErrorAndMayBeTriedAgain()
    {
        RootFixture f;
        auto &root = f.start();
        const QString expected = QStringLiteral("The handoff link is invalid or has expired.");

        QVERIFY(finishes(root.exchangeHandoffCode(QStringLiteral("not-a-code"))));
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{expected});
        QVERIFY(!root.isSignedIn());

        // A failed code leaves the tried set, so a later link with it asks the service again.
        QVERIFY(finishes(root.exchangeHandoffCode(QStringLiteral("not-a-code"))));
        QCOMPARE(f.toasts(QStringLiteral("error")), (QStringList{expected, expected}));
    }

    void sameLinkFromLaunchAndEventActsOnce()
    {
        RootFixture f;
        const QString link = authLink(f.web.handoffCode(QStringLiteral("ada")));
        f.host().answers.insert(getCurrent, {QJsonArray{link}, {}});

        auto &root = f.start();
        f.host().emitEvent(newUrl, QJsonArray{link});
        QTRY_VERIFY(root.isSignedIn());
        // A second exchange would have gone out with the first, before the sign-in ended; a
        // request sent now is logged after it.
        QVERIFY(finishes(f.context().catalogue().userApi.getMe()));
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/auth/handoff/exchange")), 1);
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});
        QCOMPARE(f.host().callsOf(getCurrent).size(), 1);
    }

    void deepLinkListUsesTheFirstAddressWithACode()
    {
        RootFixture f;
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        auto &root = f.start();
        QVERIFY(f.signIn(QStringLiteral("ada")));

        // Another scheme is ignored even with an invite path; so is an auth link without a code.
        f.host().emitEvent(newUrl,
                           QJsonArray{QStringLiteral("https://invite/zzz"),
                                      QStringLiteral("corvane://auth?code=%20"), inviteLink(invite),
                                      inviteLink(QStringLiteral("later"))});
        QTRY_COMPARE(f.activeServer(), std::optional(serverId));
        QTRY_COMPARE(f.toasts(QStringLiteral("success")),
                     QStringList{QStringLiteral("Invite accepted")});
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});
        QCOMPARE(root.pendingInvite(), std::nullopt);
    }

    void inviteWhileSignedOutWaitsAndTheNewestWins()
    {
        RootFixture f;
        const auto [first, firstInvite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("First"));
        const auto [second, secondInvite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Second"));
        auto &root = f.start();

        f.host().emitEvent(newUrl, QJsonArray{inviteLink(firstInvite)});
        f.host().emitEvent(newUrl, QJsonArray{QStringLiteral("corvane://INVITE//") + secondInvite});
        QCOMPARE(root.pendingInvite(), std::optional(secondInvite));
        // Signed out, nothing may ask the service to join: the service's own list of ada's
        // servers below shows which invite was used.
        QCOMPARE(f.activeServer(), std::nullopt);

        QVERIFY(f.signIn(QStringLiteral("ada")));
        QCOMPARE(root.pendingInvite(), std::nullopt);
        QTRY_VERIFY(root.keptInvite()->isShown());
        QCOMPARE(root.keptInvite()->titleText(), QStringLiteral("You were invited to Second"));
        root.keptInvite()->join();
        QTRY_COMPARE(f.activeServer(), std::optional(second));
        // Only the newest invite was used.
        const QStringList ids = serversOf(f.web, QStringLiteral("ada"));
        QVERIFY(ids.contains(second));
        QVERIFY(!ids.contains(first));
    }

    // Whoever signs in after the link was opened may not be who opened it: nothing is joined
    // before they say so, and a cancelled invite is gone for the next person too.
    void keptInviteWaitsForTheUsersWord_data()
    {
        QTest::addColumn<bool>("join");
        QTest::newRow("join") << true;
        QTest::newRow("cancel") << false;
    }
    void keptInviteWaitsForTheUsersWord()
    {
        QFETCH(bool, join);
        RootFixture f;
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        auto &root = f.start();
        f.host().emitEvent(newUrl, QJsonArray{inviteLink(invite)});
        QVERIFY(f.signIn(QStringLiteral("ada")));

        shell::KeptInviteModel &kept = *root.keptInvite();
        QTRY_VERIFY(kept.isShown());
        QCOMPARE(kept.titleText(), QStringLiteral("You were invited to Atelier"));
        QCOMPARE(kept.membersText(), QStringLiteral("1 member"));
        QVERIFY(!serversOf(f.web, QStringLiteral("ada")).contains(serverId));
        QCOMPARE(f.activeServer(), std::nullopt);

        if (join) {
            kept.join();
            QVERIFY(!kept.isShown());
            QTRY_COMPARE(f.activeServer(), std::optional(serverId));
            QVERIFY(serversOf(f.web, QStringLiteral("ada")).contains(serverId));
            return;
        }
        kept.cancel();
        QVERIFY(!kept.isShown());
        QVERIFY(finishes(f.context().signOut()));
        QCOMPARE(root.pendingInvite(), std::nullopt);
        QVERIFY(f.signIn(QStringLiteral("cem")));
        QVERIFY(!kept.isShown());
        QVERIFY(!serversOf(f.web, QStringLiteral("ada")).contains(serverId));
        QVERIFY(!serversOf(f.web, QStringLiteral("cem")).contains(serverId));
    }

    // The invite is joined at sign-in while the main view loads the server list: whichever
    // answer comes first, the joined server is in the dock and on screen.
    void serverJoinedAtSignInStaysWhateverLoadsFirst_data()
    {
        QTest::addColumn<bool>("listFirst");
        QTest::newRow("list, then join") << true;
        QTest::newRow("join, then a list made before it") << false;
    }
    void serverJoinedAtSignInStaysWhateverLoadsFirst()
    {
        QFETCH(bool, listFirst);
        RootFixture f;
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        auto &root = f.start();
        f.host().emitEvent(newUrl, QJsonArray{inviteLink(invite)});
        QVERIFY(f.signIn(QStringLiteral("ada")));
        QTRY_VERIFY(root.keptInvite()->isShown());
        shell::MainViewModel &main = *f.context().mainView();

        if (listFirst) {
            f.service.holdRequests(QStringLiteral("/api/invites/"));
            root.keptInvite()->join();
            QTRY_COMPARE(f.service.heldRequests(), 1);
            QVERIFY(finishes(main.start(), 30000));
            f.service.releaseHeldRequests();
        } else {
            f.service.holdAnswers(QStringLiteral("/api/servers"));
            const QFuture<void> started = main.start();
            QTRY_COMPARE(f.service.heldAnswers(), 1); // the list, made without the new server
            root.keptInvite()->join();
            QTRY_VERIFY(dockNames(*f.context().dock()).contains(QStringLiteral("Atelier")));
            f.service.releaseHeldAnswers();
            QVERIFY(finishes(started, 30000));
        }

        QTRY_COMPARE(f.activeServer(), std::optional(serverId));
        QTRY_VERIFY(!f.stores().server.state().channels.value(serverId).isEmpty());
        QCOMPARE(f.activeServer(), std::optional(serverId));
        QCOMPARE(dockNames(*f.context().dock()),
                 (QStringList{QStringLiteral("Corvane Studio"), QStringLiteral("Game Night"),
                              QStringLiteral("Atelier")}));
        main.stop();
    }

    // The join is what the user asked for; a first load of the server that fails after it is
    // tried again on its own and does not turn the join into a failure.
    void joinedServerShowsAlthoughItsFirstLoadFailed()
    {
        RootFixture f;
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        auto &root = f.start();
        QVERIFY(f.signIn(QStringLiteral("ada")));
        // Only the server's first load asks for its categories.
        f.service.failAnswers(QStringLiteral("/api/servers/%1/channels/categories").arg(serverId),
                              1);

        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(f.toasts(QStringLiteral("success")),
                 QStringList{QStringLiteral("Invite accepted")});
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});
        QCOMPARE(f.activeServer(), std::optional(serverId));
        QVERIFY(dockNames(*f.context().dock()).contains(QStringLiteral("Atelier")));
        // The quiet second try brings the channels.
        QTRY_VERIFY_WITH_TIMEOUT(f.stores().server.state().activeTextChannelId.has_value(), 10000);
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});

        // The code stays tried: the same link again does nothing.
        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(f.toasts(QStringLiteral("success")).size(), 1);
    }

    // A banned account's hand-off link tells why, on the sign-in view, and the interface is
    // not reloaded under the user.
    void bannedAccountHandOffSaysWhy()
    {
        RootFixture f;
        auto &root = f.start();
        const QString code = f.web.handoffCode(QStringLiteral("ada"));
        f.service.banPlatformWide(QStringLiteral("ada"));

        QVERIFY(finishes(root.exchangeHandoffCode(code)));
        QCOMPARE(f.toasts(QStringLiteral("error")),
                 QStringList{QStringLiteral("This account is restricted across the platform.")});
        QVERIFY(!root.isSignedIn());
        QCOMPARE(f.app.reloader.reloads, 0);
    }

    // A link the interface acts on brings the window forward (the user clicked it somewhere
    // else); one it ignores leaves the window alone.
    void actedOnLinkBringsTheWindowForward()
    {
        RootFixture f;
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        f.start();
        const auto windowCalls = [&f] {
            QStringList operations;
            for (const RecordingHost::Call &call : f.host().calls) {
                if (call.command.startsWith(u"plugin:window|"))
                    operations.append(call.command.mid(int(qstrlen("plugin:window|"))));
            }
            return operations;
        };

        f.host().emitEvent(newUrl, QJsonArray{QStringLiteral("https://example.org/invite/x")});
        QCOMPARE(windowCalls(), QStringList{});

        f.host().emitEvent(newUrl, QJsonArray{inviteLink(invite)});
        QCOMPARE(windowCalls(), (QStringList{QStringLiteral("unminimize"), QStringLiteral("show"),
                                             QStringLiteral("set_focus")}));
    }

    void alreadyMemberOpensTheServerWithANotice()
    {
        RootFixture f;
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        int status = 0;
        f.web.call("POST", QStringLiteral("/invites/%1/join").arg(invite), {},
                   f.web.signIn(QStringLiteral("ada")), &status);
        QCOMPARE(status, 200);
        auto &root = f.start();
        QVERIFY(f.signIn(QStringLiteral("ada")));

        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(
            f.toasts(QStringLiteral("info")),
            QStringList{QStringLiteral("You were already in this server, so it opened directly")});
        QCOMPARE(f.activeServer(), std::optional(serverId));
        // The server was not in the list, so it was fetched and added.
        const QList<Server> servers = f.stores().server.state().servers;
        QVERIFY(std::any_of(servers.begin(), servers.end(), [id = serverId](const Server &s) {
            return s.id == id && s.name == u"Atelier";
        }));

        // The code stays tried: a second delivery does nothing.
        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(f.toasts(QStringLiteral("info")).size(), 1);
    }

    void failedInviteShowsTheErrorAndMayBeTriedAgain()
    {
        RootFixture f;
        auto &root = f.start();
        QVERIFY(f.signIn(QStringLiteral("ada")));

        QVERIFY(finishes(root.openInvite(QStringLiteral("nothing-here"))));
        QVERIFY(finishes(root.openInvite(QStringLiteral("nothing-here"))));
        QCOMPARE(f.toasts(QStringLiteral("error")),
                 (QStringList{QStringLiteral("Invite not found."),
                              QStringLiteral("Invite not found.")}));
        QCOMPARE(f.activeServer(), std::nullopt);
    }

    void traySyncFollowsSignInAndPresence()
    {
        RootFixture f;
        f.start();
        QCOMPARE(traySyncs(f.host()),
                 (QList<QPair<bool, QString>>{{false, QStringLiteral("online")}}));

        QVERIFY(f.signIn(QStringLiteral("ada")));
        f.context().presence().setPresence(QStringLiteral("dnd"));
        f.context().presence().setPresence(QStringLiteral("dnd")); // no change, no sync
        QCOMPARE(traySyncs(f.host()),
                 (QList<QPair<bool, QString>>{{false, QStringLiteral("online")},
                                              {true, QStringLiteral("online")},
                                              {true, QStringLiteral("dnd")}}));

        f.host().answers.insert(syncTray, {{}, QStringLiteral("Tray menüsü güncellenemedi.")});
        QTest::ignoreMessage(QtWarningMsg, "[app] tray menu sync failed");
        LoggedLines log("corvane.app");
        f.context().presence().setPresence(QStringLiteral("idle"));
        // The refusal is read on the event loop, where it is logged.
        QTRY_VERIFY(log.contains(QStringLiteral("tray menu sync failed")));
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});
    }

    void trayActions()
    {
        RootFixture f;
        auto &root = f.start();
        QVERIFY(f.signIn(QStringLiteral("ada")));

        f.host().emitEvent(trayAction,
                           trayPayload(QStringLiteral("setPresence"), QStringLiteral("idle")));
        QCOMPARE(f.stores().presence.state().preference, QStringLiteral("idle"));
        f.host().emitEvent(trayAction,
                           trayPayload(QStringLiteral("setPresence"), QStringLiteral("away")));
        f.host().emitEvent(trayAction, trayPayload(QStringLiteral("setPresence")));
        f.host().emitEvent(trayAction, trayPayload(QStringLiteral("quit")));
        QCOMPARE(f.stores().presence.state().preference, QStringLiteral("idle"));
        QVERIFY(root.isSignedIn());

        f.host().emitEvent(trayAction, trayPayload(QStringLiteral("logout")));
        QTRY_VERIFY(!root.isSignedIn());
        QCOMPARE(traySyncs(f.host()).constLast().first, false);
    }

    void deepLinkBootstrapFailure()
    {
        RootFixture f;
        f.host().answers.insert(getCurrent, {{}, QStringLiteral("Komut reddedildi.")});
        QTest::ignoreMessage(QtWarningMsg, "[app] deep link bootstrap failed");
        f.start();
        QTRY_COMPARE(f.toasts(QStringLiteral("error")),
                     QStringList{QStringLiteral(
                         "Desktop links could not be initialized. Try reopening the app.")});
    }

    void withoutTheDesktopShellTheHostIsLeftAlone()
    {
        RootFixture f;
        auto &root = f.start(false);
        QVERIFY(f.signIn(QStringLiteral("ada")));
        // The tray follows the stores in the same call, so a sync would be recorded already.
        f.context().presence().setPresence(QStringLiteral("dnd"));
        QCOMPARE(f.host().callsOf(syncTray).size(), 0);
        QCOMPARE(f.host().callsOf(getCurrent).size(), 0);
        QCOMPARE(root.updatePhase(), QStringLiteral("idle"));
    }
};

QTEST_MAIN(TestRootController)
#include "tst_rootcontroller.moc"
