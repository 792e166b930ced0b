#include "RootFixture.h"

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

} // namespace

class TestRootController : public QObject
{
    Q_OBJECT

private slots:
    void handoffSignsInThenOpensTheInvite()
    {
        RootFixture f;
        QVERIFY(f.service.started);
        const QString owner = f.registerUser(QStringLiteral("owner"));
        const QString serverId = f.createServer(owner, QStringLiteral("Atelier"));
        const QString invite = f.createInvite(owner, serverId);
        const QString ada = f.registerUser(QStringLiteral("ada"));
        auto &root = f.start();
        QSignalSpy signedIn(&root, &shell::RootController::signedInChanged);

        QVERIFY(finishes(root.exchangeHandoffCode(f.handoffCode(ada), invite)));

        QVERIFY(root.isSignedIn());
        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(f.stores.auth.state().user->username, QStringLiteral("ada"));
        // The REST client now carries ada's session: the join went through as her.
        QCOMPARE(f.activeServer(), std::optional(serverId));
        QCOMPARE(f.stores.workspace.state().activeWorkspace, QStringLiteral("server"));
        const QList<Channel> channels = f.stores.server.state().channels.value(serverId);
        QCOMPARE(channels.size(), 2);
        const auto general = std::find_if(channels.begin(), channels.end(),
                                          [](const Channel &c) { return c.isText(); });
        QCOMPARE(f.stores.server.state().activeTextChannelId, std::optional(general->id));
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(general->id));
        QCOMPARE(f.toasts(QStringLiteral("success")),
                 QStringList{QStringLiteral("Invite accepted")});
        QVERIFY(f.realtime->desiredServerIds().contains(serverId));
        QVERIFY(f.stored.readStoredToken(StoredSession::accessTokenEntry).has_value());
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
        const QString ada = f.registerUser(QStringLiteral("ada"));
        const QString link = authLink(f.handoffCode(ada));
        f.host.answers.insert(getCurrent, {QJsonArray{link}, {}});

        auto &root = f.start();
        f.host.emitEvent(newUrl, QJsonArray{link});
        QTRY_VERIFY(root.isSignedIn());
        // A second exchange of the used code would be refused by the service with a toast.
        QTest::qWait(200);
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});
        QCOMPARE(f.host.callsOf(getCurrent).size(), 1);
    }

    void deepLinkListUsesTheFirstAddressWithACode()
    {
        RootFixture f;
        const QString owner = f.registerUser(QStringLiteral("owner"));
        const QString serverId = f.createServer(owner, QStringLiteral("Atelier"));
        const QString invite = f.createInvite(owner, serverId);
        const QString ada = f.registerUser(QStringLiteral("ada"));
        auto &root = f.start();
        QVERIFY(f.signIn(ada));

        // Another scheme is ignored even with an invite path; so is an auth link without a code.
        f.host.emitEvent(newUrl,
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
        const QString owner = f.registerUser(QStringLiteral("owner"));
        const QString first = f.createServer(owner, QStringLiteral("First"));
        const QString second = f.createServer(owner, QStringLiteral("Second"));
        const QString firstInvite = f.createInvite(owner, first);
        const QString secondInvite = f.createInvite(owner, second);
        const QString ada = f.registerUser(QStringLiteral("ada"));
        auto &root = f.start();

        f.host.emitEvent(newUrl, QJsonArray{inviteLink(firstInvite)});
        f.host.emitEvent(newUrl, QJsonArray{QStringLiteral("corvane://INVITE//") + secondInvite});
        QCOMPARE(root.pendingInvite(), std::optional(secondInvite));
        QTest::qWait(100);
        QCOMPARE(f.activeServer(), std::nullopt);

        QVERIFY(f.signIn(ada));
        QCOMPARE(root.pendingInvite(), std::nullopt);
        QTRY_COMPARE(f.activeServer(), std::optional(second));
        const auto mine =
            f.service.call("GET", QStringLiteral("/servers"), QByteArray(), ada).array();
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first()[QStringLiteral("id")].toString(), second);
    }

    void alreadyMemberOpensTheServerWithANotice()
    {
        RootFixture f;
        const QString owner = f.registerUser(QStringLiteral("owner"));
        const QString serverId = f.createServer(owner, QStringLiteral("Atelier"));
        const QString invite = f.createInvite(owner, serverId);
        const QString ada = f.registerUser(QStringLiteral("ada"));
        QCOMPARE(
            f.service
                .call("POST", QStringLiteral("/invites/%1/join").arg(invite), QByteArray(), ada)
                .status,
            200);
        auto &root = f.start();
        QVERIFY(f.signIn(ada));

        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(
            f.toasts(QStringLiteral("info")),
            QStringList{QStringLiteral("You were already in this server, so it opened directly")});
        QCOMPARE(f.activeServer(), std::optional(serverId));
        // The server was not in the list, so it was fetched and added.
        QCOMPARE(f.stores.server.state().servers.size(), 1);
        QCOMPARE(f.stores.server.state().servers.first().name, QStringLiteral("Atelier"));

        // The code stays tried: a second delivery does nothing.
        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(f.toasts(QStringLiteral("info")).size(), 1);
    }

    void failedInviteShowsTheErrorAndMayBeTriedAgain()
    {
        RootFixture f;
        const QString ada = f.registerUser(QStringLiteral("ada"));
        auto &root = f.start();
        QVERIFY(f.signIn(ada));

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
        const QString ada = f.registerUser(QStringLiteral("ada"));
        f.start();
        QCOMPARE(traySyncs(f.host),
                 (QList<QPair<bool, QString>>{{false, QStringLiteral("online")}}));

        QVERIFY(f.signIn(ada));
        f.presence->setPresence(QStringLiteral("dnd"));
        f.presence->setPresence(QStringLiteral("dnd")); // no change, no sync
        QCOMPARE(traySyncs(f.host), (QList<QPair<bool, QString>>{{false, QStringLiteral("online")},
                                                                 {true, QStringLiteral("online")},
                                                                 {true, QStringLiteral("dnd")}}));

        f.host.answers.insert(syncTray, {{}, QStringLiteral("Tray menüsü güncellenemedi.")});
        QTest::ignoreMessage(QtWarningMsg, "[app] tray menu sync failed");
        f.presence->setPresence(QStringLiteral("idle"));
        QTest::qWait(50); // the answer is read on the event loop
        QCOMPARE(f.toasts(QStringLiteral("error")), QStringList{});
    }

    void trayActions()
    {
        RootFixture f;
        const QString ada = f.registerUser(QStringLiteral("ada"));
        f.start();
        QVERIFY(f.signIn(ada));

        f.host.emitEvent(trayAction,
                         trayPayload(QStringLiteral("setPresence"), QStringLiteral("idle")));
        QCOMPARE(f.stores.presence.state().preference, QStringLiteral("idle"));
        f.host.emitEvent(trayAction,
                         trayPayload(QStringLiteral("setPresence"), QStringLiteral("away")));
        f.host.emitEvent(trayAction, trayPayload(QStringLiteral("setPresence")));
        f.host.emitEvent(trayAction, trayPayload(QStringLiteral("quit")));
        QCOMPARE(f.stores.presence.state().preference, QStringLiteral("idle"));
        QCOMPARE(f.signOuts, 0);

        f.host.emitEvent(trayAction, trayPayload(QStringLiteral("logout")));
        QCOMPARE(f.signOuts, 1);
    }

    void deepLinkBootstrapFailure()
    {
        RootFixture f;
        f.host.answers.insert(getCurrent, {{}, QStringLiteral("Komut reddedildi.")});
        QTest::ignoreMessage(QtWarningMsg, "[app] deep link bootstrap failed");
        f.start();
        QTRY_COMPARE(f.toasts(QStringLiteral("error")),
                     QStringList{QStringLiteral(
                         "Desktop links could not be initialized. Try reopening the app.")});
    }

    void withoutTheDesktopShellTheHostIsLeftAlone()
    {
        RootFixture f;
        const QString ada = f.registerUser(QStringLiteral("ada"));
        auto &root = f.start(false);
        QVERIFY(f.signIn(ada));
        f.presence->setPresence(QStringLiteral("dnd"));
        QVERIFY(f.host.calls.isEmpty());
        QCOMPARE(root.updatePhase(), QStringLiteral("idle"));
    }
};

QTEST_MAIN(TestRootController)
#include "tst_rootcontroller.moc"
