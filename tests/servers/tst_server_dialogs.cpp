/*
 * Drives the server and channel dialogs against a running test service, from what is typed to what
 * the service, the stores and the toasts say afterwards. Apart from the table of invite codes,
 * each test starts its own LiveMain, takes the dialog from its context, submits and waits for the
 * answer. Checks placed right after a submit see the state before the answer; those after the wait
 * see the outcome. Failures are made by a code the service does not know, by a missing right, by
 * stopping the service or by deleting the item first.
 */
#include "servers/channels/ChannelDialogModel.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ChannelTreePanel.h"
#include "servers/dialogs/CreateOrJoinModel.h"
#include "servers/dialogs/InviteCode.h"
#include "servers/dialogs/ServerRemovalModel.h"
#include "servers/settings/ServerSettingsModel.h"
#include "tests/shell/support/LiveMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Names in the order of the store, so first() and last() in the tests speak of places in the
// server list.
QStringList serverNames(const Stores &stores)
{
    QStringList names;
    for (const Server &server : stores.server.state().servers)
        names.append(server.name);
    return names;
}

// Rows shift as the tree changes, so tests look a row up by its key just before using it. The
// answer is -1 when no row has the key.
int rowOf(const servers::ChannelTreeModel &tree, const QString &key)
{
    return tree.rowOfKey(key);
}

} // namespace

// A LiveMain is local to each test, so a server that is renamed, left or deleted in one is back
// for the next.
class TestServerDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The code is what follows "invite/" up to the next slash, question mark or hash. Text with no
    // such code comes back whole, less the spaces around it.
    void inviteCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("bare code") << "  AbC123 "
                                   << "AbC123";
        QTest::newRow("web link") << "https://corvane.example/en/invite/XyZ9"
                                  << "XyZ9";
        QTest::newRow("deep link") << "corvane://invite/k3y?from=chat"
                                   << "k3y";
        // The marker is found in any letter case, but the code keeps its own: "Code" must not come
        // back as "code".
        QTest::newRow("upper-case marker") << "corvane://INVITE/Code#frag"
                                           << "Code";
        QTest::newRow("link with a tail") << "https://x.test/invite/abc/extra"
                                          << "abc";
        // The first marker is followed at once by a slash, which gives an empty code, so the
        // search goes on to the second one and finds "late".
        QTest::newRow("empty code after marker, later one") << "invite//invite/late"
                                                            << "late";
        // No marker here has a code behind it, so the text itself is the answer, and the service
        // is left to refuse it.
        QTest::newRow("marker with nothing after") << "https://x.test/invite/"
                                                   << "https://x.test/invite/";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void inviteCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(servers::extractInviteCode(text), code);
    }

    void createAddsTheServerWithoutShowingIt()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        servers::CreateOrJoinModel &dialog = *f.context.createOrJoin();
        // Kept to show at the end that creating a server does not switch the view to it.
        const std::optional<QString> shownBefore = f.stores.server.state().activeServerId;

        f.dock.addServer(); // the dock's "+" opens the dialog on the create tab
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.tab(), QStringLiteral("create"));
        QVERIFY(!dialog.canSubmit());
        dialog.setName(QStringLiteral("   "));
        QVERIFY(!dialog.canSubmit());
        // One character over the limit: the setter cuts the name to 100 and does not refuse it.
        dialog.setName(QString(101, u'x'));
        QCOMPARE(dialog.name().size(), 100);
        // The spaces stay in the field, but the server is created as "Night Lab", as the list
        // shows below.
        dialog.setName(QStringLiteral("  Night Lab  "));
        QVERIFY(dialog.canSubmit());

        dialog.submit();
        // No event has been handled since submit, so the dialog has to be busy from within that
        // call. While it is, canSubmit is false and a second click cannot create a second server.
        QVERIFY(dialog.busy());
        QVERIFY(!dialog.canSubmit());
        QVERIFY(settles(dialog));
        QVERIFY(!dialog.isOpen());
        QCOMPARE(dialog.error(), QString());
        QCOMPARE(serverNames(f.stores).last(), QStringLiteral("Night Lab"));
        QCOMPARE(f.stores.server.state().activeServerId, shownBefore);
        // The two servers ada starts with and the new one.
        QCOMPARE(f.dock.rowCount(), 3);

        // Opening again starts clean.
        dialog.show();
        QCOMPARE(dialog.name(), QString());
    }

    void joinByLinkAndRefusedCodes()
    {
        LiveMain f;
        // These calls go straight to the service as bora, so ada's stores know nothing of the new
        // server until she joins it.
        QVERIFY(f.startAs());
        // bora opens a server of his own and shares an invite link to it.
        const QString den = f.callAs(QStringLiteral("bora"), "POST", QStringLiteral("/servers"),
                                     QJsonObject{{QStringLiteral("name"), QStringLiteral("Den")}})
                                .object()
                                .value(QStringLiteral("id"))
                                .toString();
        const QString code =
            f.callAs(QStringLiteral("bora"), "POST", QStringLiteral("/servers/%1/invites").arg(den),
                     QJsonObject{{QStringLiteral("isUnlimited"), true}})
                .object()
                .value(QStringLiteral("code"))
                .toString();
        // A failed request would leave the code empty, and the join below would then fail for a
        // reason that has nothing to do with the dialog.
        QVERIFY(!code.isEmpty());

        servers::CreateOrJoinModel &dialog = *f.context.createOrJoin();
        dialog.show();
        dialog.setTab(QStringLiteral("join"));
        QVERIFY(!dialog.canSubmit());

        // A code the service does not know: the error stays in the dialog with the input.
        dialog.setInviteText(QStringLiteral("nope-nope"));
        dialog.submit();
        QVERIFY(settles(dialog));
        QVERIFY(dialog.isOpen());
        // This is the service's own message, passed on as it came.
        QCOMPARE(dialog.error(), QStringLiteral("Invite not found."));
        QCOMPARE(dialog.inviteText(), QStringLiteral("nope-nope"));

        // The code is wrapped in a deep link and spaces, so the join works only if the dialog
        // takes the code out of the text first.
        dialog.setInviteText(QStringLiteral(" corvane://invite/") + code + QStringLiteral(" "));
        dialog.submit();
        QVERIFY(settles(dialog));
        QVERIFY(!dialog.isOpen());
        QCOMPARE(serverNames(f.stores).last(), QStringLiteral("Den"));
        // The name could belong to another server; the id shows that it is the one bora made.
        QCOMPARE(f.stores.server.state().servers.last().id, den);

        // Without any answer the dialog falls back to its own text... once the service is gone.
        dialog.show();
        dialog.setTab(QStringLiteral("join"));
        dialog.setInviteText(code);
        // Stopped before the submit, so no message can come from the service and the dialog has to
        // supply one itself.
        f.service.stop();
        dialog.submit();
        QVERIFY(settles(dialog));
        QVERIFY(dialog.isOpen());
        QVERIFY(!dialog.error().isEmpty());
    }

    void leavingAServerOffScreen()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        // Studio is the server on screen, which makes Game Night the one off screen; the check
        // after leaving relies on this.
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(studio));
        servers::ServerRemovalModel &dialog = *f.context.serverRemoval();

        // The dock offers ada, who does not own Game Night, leaving it.
        const QVariantList items = f.dock.menuItems(games);
        QVERIFY(std::any_of(items.cbegin(), items.cend(), [](const QVariant &item) {
            return item.toMap().value(QStringLiteral("action")) == QStringLiteral("leave");
        }));
        // Goes through the dock's menu and not through the dialog's show, so the link between the
        // two is tested as well.
        f.dock.triggerMenuItem(games, QStringLiteral("leave"));
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.serverName(), QStringLiteral("Game Night"));
        QVERIFY(dialog.canConfirm()); // leaving needs no typing

        dialog.confirm();
        QVERIFY(settles(dialog));
        QVERIFY(!dialog.isOpen());
        QCOMPARE(serverNames(f.stores), QStringList{QStringLiteral("Corvane Studio")});
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 QStringList{QStringLiteral("You left the server")});
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(studio));
        // The realtime connection must stop asking for the server's events; otherwise they would
        // go on arriving for a server that is no longer in the list.
        QVERIFY(!f.realtime.desiredServerIds().contains(games));
        // ada is in no voice room here, so leaving the server must not touch voice.
        QVERIFY(f.voice.calls.isEmpty());
        // The service agrees.
        QCOMPARE(f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/servers")).array().size(),
                 1);
    }

    void deletingNeedsTheExactNameAndLeavesVoiceFirst()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        servers::ServerRemovalModel &dialog = *f.context.serverRemoval();
        QString voiceRoom;
        // Goes through all channels and keeps the last voice one; which room it is makes no
        // difference, as long as it belongs to the server to be deleted.
        for (const Channel &channel : f.stores.server.state().channels.value(studio)) {
            if (channel.isVoice())
                voiceRoom = channel.id;
        }
        QVERIFY(!voiceRoom.isEmpty());
        // Only the store is told, which is enough for the dialog to see that the user is in a room
        // of this server.
        f.stores.voice.setActiveChannel(voiceRoom); // ada talks in Corvane Studio

        dialog.show(studio, QStringLiteral("delete"));
        // The name must match in full and in letter case; only spaces around it are forgiven.
        const QList<QPair<QString, bool>> typed{{QString(), false},
                                                {QStringLiteral("corvane studio"), false},
                                                {QStringLiteral("Corvane"), false},
                                                {QStringLiteral("  Corvane Studio "), true}};
        for (const auto &[text, enabled] : typed) {
            dialog.setConfirmation(text);
            // The typed text is printed on failure, since the loop would otherwise not say which
            // entry failed.
            QVERIFY2(dialog.canConfirm() == enabled, qPrintable(text));
        }
        dialog.confirm();
        // The room is left before the request goes out.
        QCOMPARE(f.voice.calls, QStringList{QStringLiteral("leave")});
        QVERIFY(dialog.busy());
        QVERIFY(settles(dialog));
        QVERIFY(!dialog.isOpen());
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 QStringList{QStringLiteral("Server deleted")});
        // It was on screen, so the first remaining server takes its place.
        QCOMPARE(serverNames(f.stores), QStringList{QStringLiteral("Game Night")});
        // The switch to the other server may come after the dialog has closed, so it is waited
        // for.
        QTRY_COMPARE(f.stores.server.state().activeServerId, std::optional(games));
    }

    void serverSettingsForTheOwner()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        servers::ServerSettingsModel &settings = *f.context.serverSettings();

        f.dock.triggerMenuItem(studio, QStringLiteral("settings"));
        QVERIFY(settings.isOpen());
        QCOMPARE(settings.tab(), QStringLiteral("general"));
        QCOMPARE(settings.tabs().size(), 7); // the owner may use every tab
        QVERIFY(settings.canEdit());
        QCOMPARE(settings.nameField(), QStringLiteral("Corvane Studio"));
        // The first letters of the two words of "Corvane Studio".
        QCOMPARE(settings.initials(), QStringLiteral("CS"));
        const QVariantMap summary = settings.summary();
        QCOMPARE(summary.value(QStringLiteral("chip")).toString(), QStringLiteral("Owner"));
        QCOMPARE(summary.value(QStringLiteral("members")).toString(), QStringLiteral("5"));
        QCOMPARE(summary.value(QStringLiteral("ownership")).toString(), QStringLiteral("You"));
        QCOMPARE(summary.value(QStringLiteral("appearance")).toString(), QStringLiteral("Default"));
        const QString created = summary.value(QStringLiteral("createdAt")).toString();
        // The date depends on when the service made the server, so only its form is checked: two
        // digits, a word, four digits.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{2} \\w+ \\d{4}$")).match(created).hasMatch(),
            qPrintable(created));

        settings.setNameField(QString(101, u'n'));
        QCOMPARE(settings.nameField().size(), 100);
        // A name of spaces alone counts as empty.
        settings.setNameField(QStringLiteral("  "));
        QVERIFY(!settings.canSave());
        settings.setNameField(QStringLiteral("  Studio Two "));
        settings.save();
        QVERIFY(settings.saving());
        // Runs the event loop until the save is over, for 15 seconds at most; running out of time
        // fails the test here.
        QVERIFY(QTest::qWaitFor([&] { return !settings.saving(); }, 15000));
        QVERIFY(!settings.isOpen());
        // The name reaches the list without the spaces typed around it.
        QCOMPARE(serverNames(f.stores).first(), QStringLiteral("Studio Two"));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 QStringList{QStringLiteral("Server settings updated")});

        // Without the service the dialog stays with what was typed.
        settings.show(studio);
        settings.setNameField(QStringLiteral("Studio Three"));
        f.service.stop();
        settings.save();
        QVERIFY(QTest::qWaitFor([&] { return !settings.saving(); }, 15000));
        // A failed save must lose nothing: the dialog stays open with the typed name, while the
        // list keeps the name of the last save that succeeded.
        QVERIFY(settings.isOpen());
        QCOMPARE(settings.nameField(), QStringLiteral("Studio Three"));
        QCOMPARE(serverNames(f.stores).first(), QStringLiteral("Studio Two"));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
    }

    void serverSettingsForAPlainMember()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        // ada holds no management right in bora's Game Night.
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        const QVariantList items = f.dock.menuItems(games);
        QVERIFY(std::none_of(items.cbegin(), items.cend(), [](const QVariant &item) {
            return item.toMap().value(QStringLiteral("action")) == QStringLiteral("settings");
        }));
        servers::ServerSettingsModel &settings = *f.context.serverSettings();
        // The menu has no entry for this, so the dialog is opened directly to see what it allows
        // by itself.
        settings.show(games);
        // Inviting is everyone's right there, so the dialog opens on the invites tab.
        QCOMPARE(settings.tab(), QStringLiteral("invites"));
        QCOMPARE(settings.tabs().size(), 1);
        // A tab outside the offered ones is ignored, and the current one stays.
        settings.setTab(QStringLiteral("general")); // not offered
        QCOMPARE(settings.tab(), QStringLiteral("invites"));
        QVERIFY(!settings.canEdit());
        QCOMPARE(settings.summary().value(QStringLiteral("chip")).toString(),
                 QStringLiteral("Admin"));
        QCOMPARE(settings.summary().value(QStringLiteral("ownership")).toString(),
                 QStringLiteral("Another user"));
        settings.setNameField(QStringLiteral("Mine now"));
        QVERIFY(!settings.canSave());
        // Called although canSave is false: save checks the right itself, so no request starts
        // even when the call does not come from the button.
        settings.save();
        QVERIFY(!settings.saving());

        // A server that goes away takes its dialog with it.
        f.stores.server.removeServer(games);
        // Checked without waiting: the dialog has to close while the store is reporting the
        // removal.
        QVERIFY(!settings.isOpen());
    }

    void aRefusedDeletionKeepsTheDialog()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        servers::ServerRemovalModel &dialog = *f.context.serverRemoval();
        // Only the owner may delete; the service says no to anyone else.
        dialog.show(games, QStringLiteral("delete"));
        // The right name is typed, so the dialog lets the request go out and the refusal comes
        // from the service.
        dialog.setConfirmation(QStringLiteral("Game Night"));
        dialog.confirm();
        QVERIFY(settles(dialog));
        QVERIFY(dialog.isOpen());
        // The typed name is kept, so the user can try again without typing it once more.
        QCOMPARE(dialog.confirmation(), QStringLiteral("Game Night"));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")),
                 QStringList{QStringLiteral("The server could not be deleted")});
        QCOMPARE(serverNames(f.stores).size(), 2);

        // A sign-out closes what the previous user left open.
        f.context.signOut();
        // The dialog still stands open from the refusal above, which is what gives the sign-out
        // something to close.
        QTRY_VERIFY(!dialog.isOpen());
    }

    // The channel tree's dialog renames a channel (its description cut at 120 characters),
    // deletes a category whose channels move to the top level, and keeps itself open with the
    // fixed text when the service refuses.
    void channelDialogEditsAndDeletes()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        servers::ChannelTreePanel &panel = *f.context.channelTree();
        servers::ChannelDialogModel &dialog = *panel.dialog();
        servers::ChannelTreeModel &tree = *panel.tree();
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        // The panel may take up the active server a little after the start; the rows looked up
        // below exist only once it has.
        QTRY_COMPARE(panel.serverId(), studio);
        const QString design = f.service.channelId(QStringLiteral("design"));
        QString voice;
        // The conditional keeps the id found so far, so a later category with another name does
        // not overwrite it.
        for (const ChannelCategory &category : f.stores.server.state().categories.value(studio))
            voice = category.name == QStringLiteral("Voice") ? category.id : voice;

        // Menus open at the pointer, pulled in from the window's right and bottom edges.
        const QSizeF window(1000, 750);
        QCOMPARE(panel.entityMenuPosition({100, 200}, window), QPointF(100, 200));
        // Near the corner the menu is held 196 px from the right edge and 96 px from the bottom.
        // The insert menu in the next line has its own size and is held 220 and 72 px away.
        QCOMPARE(panel.entityMenuPosition({900, 700}, window), QPointF(804, 654));
        QCOMPARE(panel.insertMenuPosition({900, 700}, window), QPointF(780, 678));

        panel.editRow(rowOf(tree, QStringLiteral("channel:") + design));
        QCOMPARE(dialog.mode(), QStringLiteral("editChannel"));
        QCOMPARE(dialog.name(), QStringLiteral("design"));
        QVERIFY(!dialog.enterSubmits()); // Enter saves a category, not a channel
        dialog.setName(QStringLiteral("  drafts "));
        // 130 characters are cut to 120, and the counter shows the length after the cut.
        dialog.setTopic(QString(130, u'x'));
        QCOMPARE(dialog.topic().size(), 120);
        QCOMPARE(dialog.topicCounter(), QStringLiteral("120/120"));
        dialog.submit();
        QVERIFY(dialog.busy());
        QTRY_VERIFY(!dialog.isOpen());
        // The key is built from the id, so the row is still found after the rename. The new name
        // may reach the tree after the dialog closes, hence the wait.
        QTRY_COMPARE(tree.index(rowOf(tree, QStringLiteral("channel:") + design), 0)
                         .data(servers::ChannelTreeModel::NameRole)
                         .toString(),
                     QStringLiteral("drafts"));

        panel.deleteRow(rowOf(tree, QStringLiteral("category:") + voice));
        QCOMPARE(dialog.mode(), QStringLiteral("deleteCategory"));
        QCOMPARE(dialog.itemName(), QStringLiteral("Voice"));
        QCOMPARE(dialog.body(), QStringLiteral("When the category is deleted, its channels are "
                                               "kept and moved to the main list."));
        dialog.submit();
        QTRY_VERIFY(!dialog.isOpen());
        // -1 means that the category's row is gone from the tree.
        QTRY_COMPARE(rowOf(tree, QStringLiteral("category:") + voice), -1);
        const QString lounge = f.service.channelId(QStringLiteral("Lounge"));
        QTRY_VERIFY(rowOf(tree, QStringLiteral("channel:") + lounge) >= 0);
        // Depth 0 is the top level: the Lounge has outlived its category and is no longer indented
        // under one.
        QCOMPARE(tree.index(rowOf(tree, QStringLiteral("channel:") + lounge), 0)
                     .data(servers::ChannelTreeModel::DepthRole)
                     .toInt(),
                 0);

        // The channel goes away under an open confirmation: the service answers 404.
        const QString announcements = f.service.channelId(QStringLiteral("announcements"));
        panel.deleteRow(rowOf(tree, QStringLiteral("channel:") + announcements));
        // Deletes the channel past the open dialog, which still holds its id. The 204 proves that
        // it is gone, so the submit below has to fail.
        QCOMPARE(f.callAs(QStringLiteral("ada"), "DELETE",
                          QStringLiteral("/servers/%1/channels/%2").arg(studio, announcements))
                     .status,
                 204);
        dialog.submit();
        const QString failed = f.locale.t(QStringLiteral("channelSidebar.deleteChannelFailed"));
        // The check for an empty list comes first because last() must not be called on one. The
        // condition is tried again until the toast appears.
        QTRY_VERIFY(!f.stores.toast.state().toasts.isEmpty() &&
                    f.stores.toast.state().toasts.last().message == failed);
        QVERIFY(dialog.isOpen());
        // No longer busy and with the plain delete label again, the dialog is ready for another
        // try or for closing.
        QVERIFY(!dialog.busy());
        QCOMPARE(dialog.confirmKey(), QStringLiteral("common.delete"));
    }
};

QTEST_MAIN(TestServerDialogs)
#include "tst_server_dialogs.moc"
