// The composer in the channel view, typed into with the keyboard, on a signed-in demo
// instance against the service in-process: a reply with a mention picked from the list, seen
// by another member as tokens and a reply; a slash command picked from its list; a send the
// service refuses keeps everything; a draft waits in its channel. Leaves screenshots in the
// build tree (composer_*.png) for a person to look at.

#include "shell/app/InterfaceModules.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/ClickItems.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/Settled.h"
#include "tests/shell/support/ShownToasts.h"

#include <QAbstractItemModelTester>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <optional>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

class TestComposerQml : public QObject
{
    Q_OBJECT

private:
    std::optional<QmlWarnings> m_warnings;

    static bool shoot(QQuickWindow &window, const QString &name)
    {
        return saveSettled(window, QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/composer_%1.png").arg(name));
    }

    // The newest message of a channel as another member reads it over REST.
    static QJsonObject newestAs(LiveMain &f, const QString &user, const QString &channelId)
    {
        return f.callAs(user, "GET", u"/channels/%1/messages"_s.arg(channelId))
            .object()
            .value(u"messages"_s)
            .toArray()
            .last()
            .toObject();
    }

    // Clicks the middle of a visible item once the window is laid out.
    static bool click(QQuickWindow &window, QQuickItem *view, const QString &name)
    {
        return QQuickTest::qWaitForPolish(&window) && clickWhenStill(window, findItem(view, name));
    }

private slots:
    void initTestCase() { m_warnings.emplace(); }
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void writesRepliesMentionsAndCommands()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString general = f.service.channelId(u"general"_s);
        const QString design = f.service.channelId(u"design"_s);
        const QString boraId = f.service.userId(u"bora"_s);
        QVERIFY(f.signIn(u"ada"_s));
        messaging::ChannelViewModel &channel = *f.context.channelView();
        messaging::ComposerModel &composer = *f.context.composer();

        ShownChannelView shown;
        QVERIFY2(shown.show(f.context, QSize(900, 640), &composer), qPrintable(shown.error));
        QQuickWindow &window = shown.window;
        QQuickItem *view = shown.view;
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(channel.channelId(), general);
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        QTRY_VERIFY(!f.stores.server.state().commands.value(channel.serverId()).isEmpty());
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QAbstractItemModelTester commandsTester(composer.commands());
        QAbstractItemModelTester mentionsTester(composer.mentions());
        QQuickItem *text = findItem(view, u"composerText"_s);
        QVERIFY(text);
        QCOMPARE(findItem(view, u"composerText"_s)->property("enabled").toBool(), true);
        text->forceActiveFocus();
        QTRY_VERIFY(text->hasActiveFocus());

        // bora asks; ada answers him, mentioning him through the list.
        const QString question =
            f.callAs(u"bora"_s, "POST", u"/channels/%1/messages"_s.arg(general),
                     QJsonObject{{u"content"_s, u"Who can look at the login screen?"_s}})
                .object()
                .value(u"id"_s)
                .toString();
        QVERIFY(!question.isEmpty());
        QTRY_COMPARE(channel.timeline()->messageIdAt(channel.timeline()->count() - 1), question);
        // A copy: the store's lists are replaced as messages arrive.
        const auto loaded = f.stores.message.state().messages.value(general);
        const Message *found = loaded.find(question);
        QVERIFY(found);
        const Message asked = *found;
        f.stores.message.setReplyTarget(general, asked);
        QTRY_VERIFY(findItem(view, u"replyBar"_s)->isVisible());
        QCOMPARE(findItem(view, u"replyAuthor"_s)->property("text").toString(), u"Bora Kaya"_s);
        QCOMPARE(findItem(view, u"replyPreview"_s)->property("text").toString(),
                 u"Who can look at the login screen?"_s);

        typeText(window, u"On it @bo"_s);
        QTRY_VERIFY(findItem(view, u"mentionList"_s)->isVisible());
        QVERIFY(findItem(view, u"mentionEntry_Bora Kaya"_s));
        QVERIFY(shoot(window, u"mention_list"_s));
        QTest::keyClick(&window, Qt::Key_Return); // picks, does not send
        QTRY_COMPARE(composer.text(), u"On it @Bora Kaya "_s);
        QVERIFY(!findItem(view, u"mentionList"_s)->isVisible());
        typeText(window, u"after lunch."_s);
        // Shift+Enter breaks the line instead of sending.
        QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
        typeText(window, u"Promise"_s);
        QCOMPARE(composer.text(), u"On it @Bora Kaya after lunch.\nPromise"_s);
        QVERIFY(shoot(window, u"reply"_s));
        const int rowsBefore = channel.timeline()->count();
        QTest::keyClick(&window, Qt::Key_Return);

        // The row comes back through the hub; bora reads the token and the reply.
        QTRY_COMPARE(channel.timeline()->count(), rowsBefore + 1);
        QTRY_COMPARE(composer.text(), QString());
        QVERIFY(!findItem(view, u"replyBar"_s)->isVisible());
        QTRY_VERIFY(text->hasActiveFocus());
        const QJsonObject sent = newestAs(f, u"bora"_s, general);
        QCOMPARE(sent.value(u"content"_s).toString(),
                 u"On it <@%1> after lunch.\nPromise"_s.arg(boraId));
        QCOMPARE(sent.value(u"replyTo"_s).toObject().value(u"id"_s).toString(), question);
        QCOMPARE(sent.value(u"authorId"_s).toString(), f.service.userId(u"ada"_s));

        // A slash command from its list.
        typeText(window, u"/sh"_s);
        QTRY_VERIFY(findItem(view, u"commandList"_s)->isVisible());
        QVERIFY(findItem(view, u"commandEntry_shrug"_s));
        QVERIFY(shoot(window, u"slash_list"_s));
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_COMPARE(composer.text(), u"/shrug "_s);
        QVERIFY(findItem(view, u"commandBar"_s)->isVisible());
        QCOMPARE(findItem(view, u"commandSyntax"_s)->property("text").toString(),
                 u"/shrug [text]"_s);
        typeText(window, u"fine"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(newestAs(f, u"bora"_s, general).value(u"content"_s).toString(),
                     u"fine ¯\\_(ツ)_/¯"_s);
        QTRY_COMPARE(composer.text(), QString());
        QTRY_VERIFY(text->hasActiveFocus());

        // Two bots answer to "roll": typed alone it is refused, picked from the list it runs.
        const QString serverId = channel.serverId();
        QList<SlashCommand> commands = f.stores.server.state().commands.value(serverId);
        SlashCommand dice = *std::find_if(commands.begin(), commands.end(),
                                          [](const auto &c) { return c.name == u"roll"_s; });
        dice.id = u"dice.roll"_s;
        dice.botDisplayName = u"Dice"_s;
        f.stores.server.setCommands(serverId, commands + QList<SlashCommand>{dice});
        typeText(window, u"/roll 20"_s);
        std::optional<ShownToasts> toasts(std::in_place, f.stores.toast);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(toasts->shown().size(), 1);
        QCOMPARE(toasts->shown().first().message,
                 u"This command is registered by more than one bot. Pick a bot from the list "
                 "and try again."_s);
        QCOMPARE(composer.text(), u"/roll 20"_s);
        // The caret back inside the word: the list offers both; the first (by bot name) runs.
        text->setProperty("cursorPosition", 3);
        QTRY_COMPARE(composer.commands()->rowCount(), 2);
        QVERIFY(shoot(window, u"slash_two_bots"_s));
        QTest::keyClick(&window, Qt::Key_Down);
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(composer.text(), u"/roll 20"_s);
        QVERIFY(composer.commandResolved());
        QCOMPARE(composer.commandBot(), u"Corvane"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(
            newestAs(f, u"bora"_s, general).value(u"content"_s).toString().endsWith(u"(d20)"_s));
        QTRY_COMPARE(composer.text(), QString());
        QTRY_VERIFY(text->hasActiveFocus());
        // A command cannot answer a message.
        f.stores.message.setReplyTarget(general, asked);
        typeText(window, u"/shrug"_s);
        QTest::keyClick(&window, Qt::Key_Return); // picks from the list
        toasts.emplace(f.stores.toast);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(toasts->shown().size(), 1);
        QCOMPARE(toasts->shown().first().message,
                 u"Slash commands cannot currently be used together with attachments or "
                 "replies."_s);
        QCOMPARE(composer.text(), u"/shrug "_s);
        composer.clearReply();
        text->setProperty("text", QString());

        // The first link's preview goes with the message, unless the user closed it.
        typeText(window, u"Notes: https://example.com/release-notes"_s);
        QTRY_VERIFY(findItem(view, u"composerPreview"_s)->isVisible());
        QTRY_COMPARE(composer.previewTitle(), u"release notes"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(newestAs(f, u"bora"_s, general)
                         .value(u"linkPreview"_s)
                         .toObject()
                         .value(u"title"_s)
                         .toString(),
                     u"release notes"_s);
        QTRY_VERIFY(text->hasActiveFocus());
        typeText(window, u"Also https://example.com/roadmap"_s);
        QTRY_COMPARE(composer.previewTitle(), u"roadmap"_s);
        // The card's column places it on its next polish; until then the button is not where it
        // will be.
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        QQuickItem *dismiss = findItem(view, u"dismissPreview"_s);
        QTest::mouseClick(
            &window, Qt::LeftButton, {},
            dismiss->mapToScene(QPointF(dismiss->width() / 2, dismiss->height() / 2)).toPoint());
        QTRY_VERIFY(!findItem(view, u"composerPreview"_s)->isVisible());
        text->forceActiveFocus();
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(newestAs(f, u"bora"_s, general).value(u"content"_s).toString(),
                     u"Also https://example.com/roadmap"_s);
        QVERIFY(newestAs(f, u"bora"_s, general).value(u"linkPreview"_s).isNull());
        QTRY_VERIFY(text->hasActiveFocus());

        // A send the service refuses: the text and the reply stay, the toast says why.
        f.stores.message.setReplyTarget(general, asked);
        const QString tooLong = QString(4001, u'x');
        text->setProperty("text", tooLong);
        QCOMPARE(composer.text(), tooLong);
        toasts.emplace(f.stores.toast);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(toasts->shown().size(), 1);
        QCOMPARE(toasts->shown().first().type, u"error"_s);
        QVERIFY(!composer.sending());
        QCOMPARE(composer.text(), tooLong);
        QVERIFY(composer.replying());

        // The draft waits in its channel while another is open.
        text->setProperty("text", u"half a thought"_s);
        f.navigator.selectChannel(design);
        QTRY_COMPARE(channel.channelId(), design);
        QCOMPARE(composer.text(), QString());
        QCOMPARE(text->property("text").toString(), QString());
        f.navigator.selectChannel(general);
        QTRY_COMPARE(channel.channelId(), general);
        QCOMPARE(composer.text(), u"half a thought"_s);
        QCOMPARE(text->property("text").toString(), u"half a thought"_s);

        // The emoji button's picker puts a built-in emoji at the caret and offers no server
        // emoji, which message text cannot carry.
        text->setProperty("cursorPosition", 4);
        QVERIFY(click(window, view, u"emojiButton"_s));
        QObject *picker = view->findChild<QObject *>(u"emojiPicker"_s);
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("opened").toBool());
        QQuickItem *customGrid = findItem(window.contentItem(), u"customEmojiGrid"_s);
        QVERIFY(customGrid && !customGrid->isVisible());
        const QStringList builtIn =
            picker->property("model").value<QObject *>()->property("builtIn").toStringList();
        QVERIFY(builtIn.size() > 1);
        QTest::keyClick(&window, Qt::Key_Right);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(composer.text(), u"half"_s + builtIn.at(1) + u" a thought"_s);
        QTRY_VERIFY(text->hasActiveFocus());

        // The attach and GIF buttons open their file dialogs in the window (where the desktop
        // offers none of its own, the dialog is drawn by the views themselves); GIF asks for
        // GIF files.
        QObject *composerItem = findItem(view, u"composer"_s);
        for (const auto &[button, dialogName] :
             {std::pair{u"attachButton"_s, u"fileChooser"_s}, {u"gifButton"_s, u"gifChooser"_s}}) {
            QObject *dialog = composerItem->findChild<QObject *>(dialogName);
            QVERIFY(dialog);
            QVERIFY(click(window, view, button));
            QTRY_VERIFY2(dialog->property("visible").toBool(), qPrintable(dialogName));
            QMetaObject::invokeMethod(dialog, "reject");
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
        QCOMPARE(composerItem->findChild<QObject *>(u"gifChooser"_s)
                     ->property("nameFilters")
                     .toStringList(),
                 QStringList{u"GIF images (*.gif)"_s});
    }
};

QTEST_MAIN(TestComposerQml)
#include "tst_composer_qml.moc"
