#include "shell/app/SignOut.h"
#include "shell/root/RootController.h"
#include "tests/shell/support/LiveMain.h"

#include <QJsonArray>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

QString channelNamed(const ServerState &state, const QString &serverId, const QString &name)
{
    for (const Channel &channel : state.channels.value(serverId)) {
        if (channel.name == name)
            return channel.id;
    }
    return {};
}

// Each store of `stores` whose state differs from the same store of `fresh`, by name. The
// settings are this computer's, not the person's: only what the person set about other members
// counts there.
QStringList storesNotLikeFresh(const Stores &stores, const Stores &fresh)
{
    QStringList differ;
    const auto check = [&](const char *name, const auto &store, const auto &freshStore) {
        if (!(store.state() == freshStore.state()))
            differ.append(QLatin1String(name));
    };
    check("auth", stores.auth, fresh.auth);
    check("server", stores.server, fresh.server);
    check("message", stores.message, fresh.message);
    check("conversation", stores.conversation, fresh.conversation);
    check("friends", stores.friends, fresh.friends);
    check("voice", stores.voice, fresh.voice);
    check("unread", stores.unread, fresh.unread);
    check("realtime", stores.realtime, fresh.realtime);
    check("notification", stores.notification, fresh.notification);
    check("presence", stores.presence, fresh.presence);
    check("workspace", stores.workspace, fresh.workspace);
    check("toast", stores.toast, fresh.toast);
    check("popout", stores.popout, fresh.popout);
    check("profile", stores.profile, fresh.profile);
    check("linkOpen", stores.linkOpen, fresh.linkOpen);
    const SettingsState &settings = stores.settings.state();
    if (!settings.localMutedUsersByServer.isEmpty() || !settings.memberVolumesByServer.isEmpty())
        differ.append(QStringLiteral("settings"));
    return differ;
}

} // namespace

// Two people share one running client: the first signs out, the second signs in. Nothing of
// the first may be left, whatever the first did: compared store by store with stores built
// afresh, and then through what the second sees and can do.
class SignOutResetTest : public QObject
{
    Q_OBJECT

private slots:
    void nothingOfThePreviousUserRemains()
    {
        LiveMain f;
        QVERIFY(f.startAs(QStringLiteral("ada")));
        shell::RootController &root = *f.context.root();
        const QString adaId = f.stores.auth.state().user->id;
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        QTRY_COMPARE(f.stores.server.state().activeServerId, std::optional(studio));

        // A mention from bora in a channel ada is not looking at: unread count and
        // notification.
        const QString design =
            channelNamed(f.stores.server.state(), studio, QStringLiteral("design"));
        QCOMPARE(f.callAs(QStringLiteral("bora"), "POST",
                          QStringLiteral("/channels/%1/messages").arg(design),
                          QJsonObject{{QStringLiteral("content"),
                                       QStringLiteral("<@%1> look at this").arg(adaId)}})
                     .status,
                 201);
        QTRY_VERIFY_WITH_TIMEOUT(f.stores.unread.state().counts.value(design) > 0, 10000);
        QTRY_VERIFY(!f.stores.notification.state().notifications.isEmpty());

        // An invite of cem's that ada takes, and what ada left open or set on the way.
        const QJsonObject cemsServer =
            f.callAs(QStringLiteral("cem"), "POST", QStringLiteral("/servers"),
                     {{QStringLiteral("name"), QStringLiteral("Cem's corner")}})
                .object();
        const QString corner = cemsServer.value(QStringLiteral("id")).toString();
        const QString invite = f.callAs(QStringLiteral("cem"), "POST",
                                        QStringLiteral("/servers/%1/invites").arg(corner),
                                        {{QStringLiteral("isUnlimited"), true}})
                                   .object()
                                   .value(QStringLiteral("code"))
                                   .toString();
        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(corner));
        f.stores.popout.openPopout({studio, adaId, {}, QStringLiteral("member-list")});
        f.stores.profile.openProfile({adaId, studio});
        f.stores.linkOpen.requestLinkOpen({QStringLiteral("Notes"),
                                           QStringLiteral("https://example.org/notes"),
                                           QStringLiteral("example.org")});
        f.stores.settings.setMemberVolume(studio, f.service.userId(QStringLiteral("bora")), 40);
        f.stores.settings.setMemberLocallyMuted(studio, f.service.userId(QStringLiteral("cem")),
                                                true);
        f.context.presence().setPresence(QStringLiteral("dnd"));
        // Something ada wrote and did not send, in the channel open in cem's server.
        messaging::ChannelViewModel &channel = *f.context.channelView();
        messaging::ComposerModel &composer = *f.context.composer();
        channel.setShown(true);
        QTRY_VERIFY(!channel.channelId().isEmpty());
        const QString cornerChannel = channel.channelId();
        composer.edit(QStringLiteral("a draft only ada may read"), 25);

        QVERIFY(finishes(f.context.signOut()));
        QCOMPARE(composer.text(), QString());

        MemoryStorage emptyStorage;
        const Stores fresh(nullptr, &emptyStorage);
        QCOMPARE(storesNotLikeFresh(f.stores, fresh), QStringList{});
        QCOMPARE(f.dock.rowCount(), 0);

        // bora comes next, on the same instance: bora's servers only, and the link ada used
        // works for bora too.
        f.main.stop(); // as the main view does when it goes
        QVERIFY(f.startAs(QStringLiteral("bora")));
        QVERIFY(finishes(root.openInvite(invite)));
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(corner));
        QTRY_COMPARE(channel.channelId(), cornerChannel);
        QCOMPARE(composer.text(), QString());
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 QStringList{f.locale.t(QStringLiteral("app.invite.accepted"))});
        QCOMPARE(f.stores.unread.state().counts.value(design), 0);
        for (const NotificationItem &item : f.stores.notification.state().notifications)
            QVERIFY(item.channelId != design);
    }
};

QTEST_MAIN(SignOutResetTest)
#include "tst_sign_out_reset.moc"
