#include "servers/channels/ChannelDialogModel.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ChannelTreePanel.h"
#include "servers/channels/ParticipantMenuModel.h"
#include "shell/app/InterfaceModules.h"
#include "shell/main/MainRules.h"
#include "shell/notifications/NotificationCentreModel.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/Settled.h"
#include "tests/shell/support/ViewLocale.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Items made by repeaters and loaders hang in the visual tree, not always in the object tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A surface of the view that is on screen now.
bool shown(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findItem(root, name);
    return item && item->isVisible();
}

// The tree's rows (categories and channels, as "category:<id>" and "channel:<id>") in order.
QStringList treeKeys(const QList<servers::TreeRow> &rows)
{
    QStringList keys;
    for (const servers::TreeRow &row : rows) {
        if (row.kind != servers::TreeRow::Kind::Participant)
            keys.append(row.key);
    }
    return keys;
}

QStringList treeKeys(LiveMain &f)
{
    return treeKeys(f.context.channelTree()->tree()->rows());
}

// The same rows as the service orders the server's structure now, every category open.
QStringList serviceKeys(LiveMain &f, const QString &user, const QString &serverId)
{
    servers::TreeInputs inputs;
    inputs.locale = f.locale.language();
    const QString base = QStringLiteral("/servers/%1/channels").arg(serverId);
    for (const QJsonValue &value : f.callAs(user, "GET", base).array())
        inputs.layout.channels.append(*Channel::fromJson(value));
    for (const QJsonValue &value :
         f.callAs(user, "GET", base + QStringLiteral("/categories")).array())
        inputs.layout.categories.append(*ChannelCategory::fromJson(value));
    return treeKeys(servers::buildTreeRows(inputs));
}

QString channelNamed(LiveMain &f, const QString &serverId, const QString &name)
{
    for (const Channel &channel : f.stores.server.state().channels.value(serverId)) {
        if (channel.name == name)
            return channel.id;
    }
    return {};
}

QString categoryNamed(LiveMain &f, const QString &serverId, const QString &name)
{
    for (const ChannelCategory &category : f.stores.server.state().categories.value(serverId)) {
        if (category.name == name)
            return category.id;
    }
    return {};
}

} // namespace

// Loads the main view with the models of a signed-in demo user and keeps screenshots of it
// in the build tree (main_view_*.png) for a person to look at.
class TestMainViewQml : public QObject
{
    Q_OBJECT

private:
    std::optional<QmlWarnings> m_warnings;

    QString shotPath(const QString &name) const
    {
        return QCoreApplication::applicationDirPath() +
               QStringLiteral("/main_view_%1.png").arg(name);
    }

    bool shoot(QQuickWindow &window, const QString &name)
    {
        return saveSettled(window, shotPath(name));
    }

    // The main view in a window of its own, with the models of a signed-in demo user.
    struct LoadedView
    {
        explicit LoadedView(LiveMain &f)
            : notifications(
                  f.stores.notification, f.stores.server, f.context.catalogue().notificationApi,
                  f.locale,
                  [&f](const NotificationItem &item) { f.navigator.openNotificationItem(item); })
        {
            engine.addImportPath(QStringLiteral("qrc:/")); // where the compiled modules live
            // The rail's left slot gets the notification launcher, as the application fills it.
            engine.rootContext()->setContextProperty(QStringLiteral("centreModel"), &notifications);
            if (!test::useLocale(engine, f.locale)) {
                errors = QStringLiteral("the views' translator did not take the locale");
                return;
            }
            launcher.setData("import Corvane.Shell\n"
                             "NotificationLauncher { model: centreModel }",
                             QUrl(QStringLiteral("qrc:/tests/Launcher.qml")));
            QQmlComponent component(&engine,
                                    QUrl(QStringLiteral("qrc:/Corvane/Shell/main/MainView.qml")));
            errors = component.errorString() + launcher.errorString();
            window.resize(1280, 766);
            object.reset(component.createWithInitialProperties(
                {{QStringLiteral("model"), QVariant::fromValue(&f.main)},
                 {QStringLiteral("dock"), QVariant::fromValue(&f.dock)},
                 {QStringLiteral("userPanel"), QVariant::fromValue(f.context.userPanel())},
                 {QStringLiteral("settings"), QVariant::fromValue(f.context.settings())},
                 {QStringLiteral("serverSettings"),
                  QVariant::fromValue(f.context.serverSettings())},
                 {QStringLiteral("profileSettings"),
                  QVariant::fromValue(f.context.profileSettings())},
                 {QStringLiteral("serverPreferences"),
                  QVariant::fromValue(f.context.serverPreferences())},
                 {QStringLiteral("voiceSettings"), QVariant::fromValue(f.context.voiceSettings())},
                 {QStringLiteral("createOrJoin"), QVariant::fromValue(f.context.createOrJoin())},
                 {QStringLiteral("serverRemoval"), QVariant::fromValue(f.context.serverRemoval())},
                 {QStringLiteral("channelTree"), QVariant::fromValue(f.context.channelTree())},
                 {QStringLiteral("friendsPanel"), QVariant::fromValue(f.context.friendsPanel())},
                 {QStringLiteral("profileDialog"), QVariant::fromValue(f.context.profileDialog())},
                 {QStringLiteral("inbox"), QVariant::fromValue(f.context.inbox())},
                 {QStringLiteral("conversationView"),
                  QVariant::fromValue(f.context.conversationView())},
                 {QStringLiteral("conversationComposer"),
                  QVariant::fromValue(f.context.conversationComposer())},
                 {QStringLiteral("inviteCards"), QVariant::fromValue(f.context.inviteCards())},
                 {QStringLiteral("groupPicker"), QVariant::fromValue(f.context.groupPicker())},
                 {QStringLiteral("renameGroup"), QVariant::fromValue(f.context.renameGroup())},
                 {QStringLiteral("links"), QVariant::fromValue(f.context.links())},
                 {QStringLiteral("serverInvites"), QVariant::fromValue(f.context.serverInvites())},
                 {QStringLiteral("notificationLauncher"), QVariant::fromValue(&launcher)}}));
            view = qobject_cast<QQuickItem *>(object.get());
            if (!view)
                return;
            view->setParentItem(window.contentItem());
            const auto fit = [this] {
                view->setSize(window.size());
            };
            fit();
            connect(&window, &QQuickWindow::widthChanged, view, fit);
            connect(&window, &QQuickWindow::heightChanged, view, fit);
            window.show();
        }

        // Whether the view loaded and its window is on screen.
        bool shown() { return view && QTest::qWaitForWindowExposed(&window); }

        QQmlEngine engine;
        shell::NotificationCentreModel notifications;
        QQmlComponent launcher{&engine};
        QQuickWindow window;
        std::unique_ptr<QObject> object;
        QQuickItem *view = nullptr;
        QString errors;
    };

    // Clicks an item of the window by its object name.
    static bool click(QQuickWindow &window, const QString &name,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *item = findItem(window.contentItem(), name);
        if (!item || !item->isVisible())
            return false;
        // A popup that just opened may still be placed: click once the item stays put.
        QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (int settled = 0; settled < 3;) {
            QTest::qWait(20);
            const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            settled = now == at ? settled + 1 : 0;
            at = now;
        }
        QTest::mouseClick(&window, button, {}, at.toPoint());
        return true;
    }

    // Presses on a row, moves past the drag threshold and on to `fraction` of another row's
    // height, and releases there; `inFlight` runs while the pointer is over the target.
    static bool dragRow(QQuickWindow &window, const QString &from, const QString &to,
                        qreal fraction, const std::function<void()> &inFlight = {})
    {
        // The rows of an earlier move may still be gliding to their places.
        if (!settled(window))
            return false;
        QQuickItem *source = findItem(window.contentItem(), from);
        QQuickItem *target = findItem(window.contentItem(), to);
        if (!source || !target)
            return false;
        const QPoint start =
            source->mapToScene(QPointF(source->width() / 2, source->height() / 2)).toPoint();
        const QPoint end =
            target->mapToScene(QPointF(target->width() / 2, target->height() * fraction)).toPoint();
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        QTest::mouseMove(&window, start + QPoint(0, 3)); // under the threshold
        QTest::mouseMove(&window, start + QPoint(0, 9));
        QTest::mouseMove(&window, end + QPoint(0, 1));
        QTest::mouseMove(&window, end);
        if (inFlight)
            inFlight();
        QTest::mouseRelease(&window, Qt::LeftButton, {}, end);
        return true;
    }

    static void type(QQuickWindow &window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }

private slots:
    // The views keep the platform's default style, as the application does, so the pictures
    // show what a person sees.
    void initTestCase() { m_warnings.emplace(); }
    // Any complaint of the views fails the test function that caused it.
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void showsTheWorkspacesAtEachWidth()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        QVERIFY(f.signIn(QStringLiteral("ada")));

        LoadedView loaded(f);
        QVERIFY2(loaded.view, qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;
        QQuickItem *view = loaded.view;
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QFuture<void> started = f.main.start();
        QTRY_VERIFY(f.main.loading());
        QVERIFY(findItem(view, QStringLiteral("loadingCard"))->isVisible());
        QVERIFY(shoot(window, QStringLiteral("loading")));
        QVERIFY(finishes(started, 30000));
        QTRY_VERIFY(!findItem(view, QStringLiteral("loadingCard"))->isVisible());

        // Wide: three columns, the server's channel tree on the right, the dock with both servers.
        QTRY_VERIFY(shown(view, QStringLiteral("channelTree")));
        QVERIFY(shown(view, QStringLiteral("channelSurface")));
        for (const Server &server : f.stores.server.state().servers)
            QVERIFY(findItem(view, QStringLiteral("server:") + server.id));
        auto *left = findItem(view, QStringLiteral("leftColumn"));
        auto *right = findItem(view, QStringLiteral("rightColumn"));
        QTRY_COMPARE(left->width(), 272.0);
        QCOMPARE(right->width(), 300.0);
        QVERIFY(shoot(window, QStringLiteral("wide")));

        // A server's menu, opened by a secondary click where the pointer is, kept clear of the
        // window's right and bottom edges: the rail's pointer is too low for a whole menu.
        QQuickItem *studio =
            findItem(view, QStringLiteral("server:") + f.stores.server.state().servers.first().id);
        const QPointF at = studio->mapToScene(QPointF(studio->width() / 2, studio->height() / 2));
        QTest::mouseClick(&window, Qt::RightButton, {}, at.toPoint());
        auto *menu = findItem(view, QStringLiteral("serverDock"))
                         ->findChild<QObject *>(QStringLiteral("serverMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        const QPointF placed(menu->property("x").toReal(), menu->property("y").toReal());
        QCOMPARE(placed, shell::contextMenuPosition(at, window.size()));
        QCOMPARE(placed.x(), at.x());
        QVERIFY(placed.y() < at.y());
        QVERIFY(placed.x() + menu->property("width").toReal() <= window.width());
        QVERIFY(placed.y() + menu->property("height").toReal() <= window.height());
        QVERIFY(shoot(window, QStringLiteral("menu")));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());

        // A voice channel in the centre.
        for (const Channel &channel :
             f.stores.server.state().channels.value(*f.stores.server.state().activeServerId)) {
            if (channel.isVoice()) {
                f.navigator.selectChannel(channel.id);
                break;
            }
        }
        QTRY_COMPARE(f.main.channelArea(), QStringLiteral("voice"));
        QVERIFY(shoot(window, QStringLiteral("voice")));

        // The waiting panel once no channel is open.
        f.stores.server.setActiveChannel(std::nullopt);
        f.stores.server.setActiveTextChannel(std::nullopt);
        QTRY_VERIFY(shown(view, QStringLiteral("waitingPanel")));
        QVERIFY(!shown(view, QStringLiteral("channelSurface")));
        QVERIFY(shoot(window, QStringLiteral("waiting")));

        // Medium: the right panel on a row of its own.
        window.resize(1100, 766);
        QTRY_COMPARE(left->width(), 252.0);
        QTRY_COMPARE(right->width(), view->width() - 2 * 12);
        QVERIFY(shoot(window, QStringLiteral("medium")));

        // Narrow: one column, centre first.
        window.resize(940, 766);
        auto *centre = findItem(view, QStringLiteral("centreColumn"));
        QTRY_VERIFY(centre->y() < left->y());
        QVERIFY(left->y() < right->y());
        QVERIFY(shoot(window, QStringLiteral("narrow")));

        // The friends workspace, and the empty card once the active server is gone.
        window.resize(1440, 766);
        f.navigator.selectHome();
        QTRY_COMPARE(left->width(), 238.0);
        // The inbox on the left, the newest conversation in the centre.
        QTRY_VERIFY(shown(view, QStringLiteral("inboxPanel")));
        QTRY_COMPARE(f.context.conversationView()->title(), QStringLiteral("Release crew"));
        QVERIFY(shown(view, QStringLiteral("conversationView")));
        QVERIFY(shown(view, QStringLiteral("newGroupButton")));
        QVERIFY(shoot(window, QStringLiteral("friends")));
        f.stores.workspace.setActiveWorkspace(QStringLiteral("server"));
        f.stores.server.removeServer(f.stores.server.state().activeServerId.value_or(QString()));
        QTRY_VERIFY(shown(view, QStringLiteral("emptyWorkspaceCard")));
        QVERIFY(!shown(view, QStringLiteral("channelTree")));
        QVERIFY(shoot(window, QStringLiteral("empty")));
    }

    // ada has a request from deniz waiting and does not know eli yet.
    void friendsPanelFindsAPersonAndAsks()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        LoadedView loaded(f);
        QVERIFY2(loaded.errors.isEmpty(), qPrintable(loaded.errors));
        QVERIFY(loaded.shown());
        QQuickWindow &window = loaded.window;
        QQuickItem *view = loaded.view;
        window.resize(1440, 900);
        f.navigator.selectHome();
        QTRY_VERIFY(shown(view, QStringLiteral("friendsPanel")));
        QTRY_VERIFY(shown(view, QStringLiteral("incomingRequests")));
        QVERIFY(!shown(view, QStringLiteral("outgoingRequests")));

        auto *field = findItem(view, QStringLiteral("userSearchField"));
        QVERIFY(field);
        auto *input = field->property("input").value<QQuickItem *>();
        QVERIFY(input);
        input->forceActiveFocus();
        type(window, QStringLiteral("eli"));
        QTRY_VERIFY(shown(view, QStringLiteral("action_send")));
        QVERIFY(click(window, QStringLiteral("action_send")));
        QTRY_VERIFY(shown(view, QStringLiteral("outgoingRequests")));
        QTRY_VERIFY(shown(view, QStringLiteral("action_withdraw")));
        QVERIFY(shoot(window, QStringLiteral("friends_panel")));
    }

    void addsAndLeavesServersThroughTheDialogs()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;

        // "+" in the dock, a name typed, Enter: the server joins the dock.
        QVERIFY(click(window, QStringLiteral("addServerButton")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("submitServerDialog")));
        QTRY_VERIFY(window.activeFocusItem() &&
                    window.activeFocusItem()->inherits("QQuickTextInput"));
        type(window, QStringLiteral("Deep Circuit"));
        QVERIFY(shoot(window, QStringLiteral("create_dialog")));
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(f.dock.rowCount(), 3);
        QTRY_VERIFY(!shown(window.contentItem(), QStringLiteral("submitServerDialog")));
        QCOMPARE(f.stores.server.state().servers.last().name, QStringLiteral("Deep Circuit"));

        // The join tab shows its own field.
        QVERIFY(click(window, QStringLiteral("addServerButton")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("submitServerDialog")));
        QVERIFY(click(window, QStringLiteral("tab:join")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("inviteCodeField")));
        QVERIFY(!shown(window.contentItem(), QStringLiteral("serverNameField")));
        QVERIFY(shoot(window, QStringLiteral("join_dialog")));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!f.context.createOrJoin()->isOpen());

        // The owner's menu opens the server's settings on the General page.
        const QString studioId = f.service.serverId(QStringLiteral("Corvane Studio"));
        QVERIFY(click(window, QStringLiteral("server:") + studioId, Qt::RightButton));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("menu:settings")));
        QVERIFY(click(window, QStringLiteral("menu:settings")));
        QTRY_VERIFY(f.context.serverSettings()->isOpen());
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("generalPage")));
        QVERIFY(shown(window.contentItem(), QStringLiteral("serverSettingsTab:invites")));
        QVERIFY(shoot(window, QStringLiteral("server_settings")));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!f.context.serverSettings()->isOpen());

        // Game Night's menu offers ada leaving; the confirmation removes it from the dock.
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        QVERIFY(click(window, QStringLiteral("server:") + games, Qt::RightButton));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("menu:leave")));
        QVERIFY(click(window, QStringLiteral("menu:leave")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("removalServerName")));
        QVERIFY(!shown(window.contentItem(), QStringLiteral("removalConfirmField")));
        QVERIFY(shoot(window, QStringLiteral("leave_dialog")));
        QVERIFY(click(window, QStringLiteral("confirmRemoval")));
        QTRY_VERIFY(!shown(window.contentItem(), QStringLiteral("removalServerName")));
        QTRY_COMPARE(f.dock.rowCount(), 2);

        // Deleting asks for the name: the button waits for it.
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        QVERIFY(click(window, QStringLiteral("server:") + studio, Qt::RightButton));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("menu:delete")));
        QVERIFY(click(window, QStringLiteral("menu:delete")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("removalConfirmField")));
        QVERIFY(!findItem(window.contentItem(), QStringLiteral("confirmRemoval"))->isEnabled());
        type(window, QStringLiteral("Corvane Studio"));
        QTRY_VERIFY(findItem(window.contentItem(), QStringLiteral("confirmRemoval"))->isEnabled());
        QVERIFY(shoot(window, QStringLiteral("delete_dialog")));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!f.context.serverRemoval()->isOpen());
        QCOMPARE(f.dock.rowCount(), 2);
    }

    void settingsFromTheUserPanel()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;
        QQuickItem *root = window.contentItem();

        // The gear opens the voice and language page.
        QVERIFY(click(window, QStringLiteral("settingsTool")));
        QTRY_VERIFY(shown(root, QStringLiteral("audioPage")));
        QVERIFY(!shown(root, QStringLiteral("profilePage")));
        QVERIFY(shoot(window, QStringLiteral("settings_audio")));
        // Each level's slider, handle and track, lies under its label, not across it.
        for (const QString &name : {QStringLiteral("inputGain"), QStringLiteral("outputVolume")}) {
            QQuickItem *level = findItem(root, name);
            QVERIFY(level && level->childItems().size() == 2);
            QQuickItem *label = level->childItems().at(0);
            QQuickItem *slider = level->childItems().at(1);
            const qreal labelBottom = label->y() + label->height();
            for (const char *part : {"handle", "background"}) {
                auto *drawn = slider->property(part).value<QQuickItem *>();
                QVERIFY2(drawn && drawn->mapToItem(level, QPointF(0, 0)).y() >= labelBottom,
                         qPrintable(name + QLatin1Char(' ') + QLatin1String(part)));
            }
        }
        // Every choice leaves room around its label, selected and bold or not.
        for (const QString &value :
             {QStringLiteral("system"), QStringLiteral("tr"), QStringLiteral("en"),
              QStringLiteral("open-mic"), QStringLiteral("push-to-talk")}) {
            QQuickItem *choice = findItem(root, QStringLiteral("choice:") + value);
            QVERIFY2(choice, qPrintable(value));
            auto *label = choice->property("contentItem").value<QQuickItem *>();
            QVERIFY2(choice->width() - label->property("implicitWidth").toReal() >= 2 * 12,
                     qPrintable(value));
        }

        // Picking Turkish turns the interface's texts at once, bindings already shown included.
        const auto systemChoice = [root] {
            return findItem(root, QStringLiteral("choice:system"))->property("text").toString();
        };
        const QString english = systemChoice();
        QVERIFY(!english.isEmpty());
        QVERIFY(click(window, QStringLiteral("choice:tr")));
        QTRY_COMPARE(f.locale.language(), QStringLiteral("tr"));
        QCOMPARE(f.stores.settings.state().localePreference, QStringLiteral("tr"));
        QTRY_COMPARE(systemChoice(), f.locale.t(QStringLiteral("settings.audio.locale.system")));
        QVERIFY(systemChoice() != english);
        QVERIFY(click(window, QStringLiteral("choice:en")));
        QTRY_COMPARE(f.locale.language(), QStringLiteral("en"));
        QTRY_COMPARE(systemChoice(), english);

        QVERIFY(click(window, QStringLiteral("settingsTab:profile")));
        QTRY_VERIFY(shown(root, QStringLiteral("profilePage")));
        QVERIFY(shoot(window, QStringLiteral("settings_profile")));
        QVERIFY(click(window, QStringLiteral("settingsTab:server")));
        QTRY_VERIFY(shown(root, QStringLiteral("serverPage")));
        QVERIFY(shown(root, QStringLiteral("mentionsToggle")));
        QVERIFY(shoot(window, QStringLiteral("settings_server")));

        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!f.context.settings()->isOpen());

        // The user's own avatar opens the profile dialog on the user.
        QVERIFY(click(window, QStringLiteral("avatarButton")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("profileDialog")));
        QTRY_COMPARE(f.context.profileDialog()->name(), QStringLiteral("Ada Quill"));
        QVERIFY(f.context.profileDialog()->self());
        QVERIFY(!f.context.settings()->isOpen());
        QVERIFY(shoot(window, QStringLiteral("profile_dialog")));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!f.context.profileDialog()->isOpen());
    }

    // The user panel's presence menu in the English interface, open for a look
    // (main_view_presence_menu_en.png): the menu's own words, no Turkish one among them.
    void presenceMenuInEnglish()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        QCOMPARE(f.locale.language(), QStringLiteral("en"));
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;

        QVERIFY(click(window, QStringLiteral("presenceButton")));
        QTRY_VERIFY(shown(window.contentItem(), QStringLiteral("presence:offline")));
        QStringList labels;
        for (QQuickItem *item : findItem(window.contentItem(), QStringLiteral("presence:online"))
                                    ->parentItem()
                                    ->childItems()) {
            for (QQuickItem *part : item->childItems()) {
                const QString text = part->property("text").toString();
                if (!text.isEmpty() && text != QStringLiteral("✓"))
                    labels.append(text);
            }
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Online"), QStringLiteral("Away"),
                                      QStringLiteral("Busy"), QStringLiteral("Offline")}));
        QVERIFY(shoot(window, QStringLiteral("presence_menu_en")));
    }

    // The owner shapes the tree: a category from the toolbar, a channel in it from the
    // category's menu, then two channels dragged into another category, one onto the category
    // and one above a channel. After each change the service's order is the tree's.
    void ownerShapesTheTree()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;
        QQuickItem *root = window.contentItem();
        servers::ChannelTreePanel &panel = *f.context.channelTree();
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        QTRY_COMPARE(panel.serverId(), studio);
        QTRY_VERIFY(shown(root, QStringLiteral("channelTree")));
        const auto inStep = [&] {
            return treeKeys(f) == serviceKeys(f, QStringLiteral("ada"), studio);
        };
        QVERIFY(inStep());

        QVERIFY(click(window, QStringLiteral("addCategoryButton")));
        QTRY_VERIFY(shown(root, QStringLiteral("channelNameField")));
        QTRY_VERIFY(window.activeFocusItem() &&
                    window.activeFocusItem()->inherits("QQuickTextInput"));
        type(window, QStringLiteral("Stage"));
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(!categoryNamed(f, studio, QStringLiteral("Stage")).isEmpty());
        const QString stage = categoryNamed(f, studio, QStringLiteral("Stage"));
        QTRY_VERIFY(!panel.dialog()->isOpen());
        // At the end of the top level, as the toolbar asks.
        QTRY_COMPARE(treeKeys(f).last(), QStringLiteral("category:") + stage);
        QTRY_VERIFY(inStep());

        QVERIFY(click(window, QStringLiteral("category:") + stage, Qt::RightButton));
        QTRY_VERIFY(shown(root, QStringLiteral("treeMenu:createChannelIn")));
        QVERIFY(click(window, QStringLiteral("treeMenu:createChannelIn")));
        QTRY_VERIFY(shown(root, QStringLiteral("channelTopicField")));
        QCOMPARE(panel.dialog()->body(), QStringLiteral("Add a new channel inside \"Stage\"."));
        type(window, QStringLiteral("backstage"));
        QVERIFY(shoot(window, QStringLiteral("tree_create_dialog")));
        QVERIFY(click(window, QStringLiteral("submitChannelDialog")));
        QTRY_VERIFY(!channelNamed(f, studio, QStringLiteral("backstage")).isEmpty());
        const QString backstage = channelNamed(f, studio, QStringLiteral("backstage"));
        QTRY_VERIFY(!panel.dialog()->isOpen());
        QTRY_COMPARE(treeKeys(f).last(), QStringLiteral("channel:") + backstage);
        QTRY_VERIFY(inStep());

        // A secondary click on the lower edge of a row is the slot after it: its menu creates
        // a channel there, inside that row's category.
        QQuickItem *backstageRow = findItem(root, QStringLiteral("channel:") + backstage);
        QTest::mouseClick(
            &window, Qt::RightButton, {},
            backstageRow->mapToScene(QPointF(backstageRow->width() / 2, backstageRow->height() - 2))
                .toPoint());
        QTRY_VERIFY(shown(root, QStringLiteral("treeMenu:createChannelAt")));
        QVERIFY(!shown(root, QStringLiteral("treeMenu:edit")));
        QVERIFY(click(window, QStringLiteral("treeMenu:createChannelAt")));
        QTRY_VERIFY(panel.dialog()->isOpen());
        QCOMPARE(panel.dialog()->body(), QStringLiteral("Add a new channel inside \"Stage\"."));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!panel.dialog()->isOpen());

        const QString voice = categoryNamed(f, studio, QStringLiteral("Voice"));
        const QString general = channelNamed(f, studio, QStringLiteral("general"));
        const QString design = channelNamed(f, studio, QStringLiteral("design"));
        const QString lounge = channelNamed(f, studio, QStringLiteral("Lounge"));
        const QString meeting = channelNamed(f, studio, QStringLiteral("Meeting room"));
        // general onto the Voice category's header: at the end of its channels.
        QVERIFY(dragRow(window, QStringLiteral("channel:") + general,
                        QStringLiteral("category:") + voice, 0.6));
        QTRY_VERIFY(!panel.reordering());
        // design onto the upper half of Meeting room: above it.
        QVERIFY(dragRow(window, QStringLiteral("channel:") + design,
                        QStringLiteral("channel:") + meeting, 0.25, [&] {
                            QVERIFY(panel.dragging());
                            QCOMPARE(panel.dropPlacement(), QStringLiteral("before"));
                            QVERIFY(shown(root, QStringLiteral("dragPreview")));
                            QVERIFY(shoot(window, QStringLiteral("tree_drag")));
                        }));
        QVERIFY(!panel.dragging());
        const QStringList voiceRows{
            QStringLiteral("category:") + voice, QStringLiteral("channel:") + lounge,
            QStringLiteral("channel:") + design, QStringLiteral("channel:") + meeting,
            QStringLiteral("channel:") + general};
        const QStringList keys = treeKeys(f);
        const qsizetype at = keys.indexOf(voiceRows.first());
        QCOMPARE(keys.mid(at, voiceRows.size()), voiceRows);
        QTRY_VERIFY(!panel.reordering());
        QTRY_VERIFY(inStep());
        QCOMPARE(serviceKeys(f, QStringLiteral("ada"), studio).mid(at, voiceRows.size()),
                 voiceRows);

        // A click folds Stage away; 150 mentions show as "99+" on their channel alone.
        QVERIFY(click(window, QStringLiteral("category:") + stage));
        QTRY_VERIFY(!shown(root, QStringLiteral("channel:") + backstage));
        f.stores.notification.setChannelTagCounts({{meeting, 3}, {design, 150}});
        QQuickItem *designRow = findItem(root, QStringLiteral("channel:") + design);
        QTRY_COMPARE(findItem(designRow, QStringLiteral("badge"))
                         ->childItems()
                         .first()
                         ->property("text")
                         .toString(),
                     QStringLiteral("99+"));
        QVERIFY(shoot(window, QStringLiteral("tree_badges")));
        QVERIFY(click(window, QStringLiteral("category:") + stage));
        QTRY_VERIFY(shown(root, QStringLiteral("channel:") + backstage));
    }

    // ada is a plain member of Game Night: no toolbar buttons, no entity menu, no create
    // entries in the server menu, and a press-and-move on a channel drags nothing.
    void memberWithoutRightsCannotShapeTheTree()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;
        QQuickItem *root = window.contentItem();
        servers::ChannelTreePanel &panel = *f.context.channelTree();
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        QVERIFY(finishes(f.navigator.showServer(games)));
        QTRY_COMPARE(panel.serverId(), games);
        const QString lobby = channelNamed(f, games, QStringLiteral("lobby"));
        const QString party = channelNamed(f, games, QStringLiteral("Party"));
        QTRY_VERIFY(shown(root, QStringLiteral("channel:") + lobby));
        QVERIFY(!shown(root, QStringLiteral("addChannelButton")));
        QVERIFY(!shown(root, QStringLiteral("addCategoryButton")));

        const QStringList before = treeKeys(f);
        QVERIFY(dragRow(window, QStringLiteral("channel:") + lobby,
                        QStringLiteral("channel:") + party, 0.8,
                        [&] { QVERIFY(!panel.dragging()); }));
        QVERIFY(!shown(root, QStringLiteral("dragPreview")));

        // A secondary click on a channel opens nothing; the header's menu offers no creation.
        QVERIFY(click(window, QStringLiteral("channel:") + lobby, Qt::RightButton));
        QVERIFY(click(window, QStringLiteral("treeHeader")));
        QTRY_VERIFY(shown(root, QStringLiteral("treeMenu:removeServer")));
        QVERIFY(!shown(root, QStringLiteral("treeMenu:edit")));
        QVERIFY(!shown(root, QStringLiteral("treeMenu:createChannelAtEnd")));
        QVERIFY(!shown(root, QStringLiteral("treeMenu:createCategoryAtEnd")));
        QTest::keyClick(&window, Qt::Key_Escape);

        // The keyboard walks and folds the tree, but moves nothing and opens no menu.
        QVERIFY(click(window, QStringLiteral("channel:") + lobby));
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Space);
        QTRY_VERIFY(!shown(root, QStringLiteral("channel:") + lobby));
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(shown(root, QStringLiteral("channel:") + lobby));
        QTest::keyClick(&window, Qt::Key_Down);
        QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(&window, Qt::Key_F10, Qt::ShiftModifier);
        QTest::keyClick(&window, Qt::Key_Down);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_VERIFY(f.voice.calls.contains(QStringLiteral("join:") + party));
        QVERIFY(!shown(root, QStringLiteral("treeMenu:edit")));

        QCOMPARE(treeKeys(f), before);
        QCOMPARE(f.service.requestsTo(QStringLiteral("/api/servers/%1/channels/layout").arg(games)),
                 0);
    }

    // cem may reorder until the owner takes the right back while his save is on its way: the
    // service refuses it, and the tree shows the old order again with the error toast. The
    // move is made from the keyboard.
    void refusedSaveRestoresTheOrder()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        QString crew;
        for (const QJsonValue &role :
             f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/servers/%1/roles").arg(studio))
                 .array()) {
            if (role[QStringLiteral("name")].toString() == QStringLiteral("Crew"))
                crew = role[QStringLiteral("id")].toString();
        }
        QVERIFY(!crew.isEmpty());
        const auto grant = [&](const QStringList &permissions) {
            return f
                .callAs(QStringLiteral("ada"), "PATCH",
                        QStringLiteral("/servers/%1/roles/%2").arg(studio, crew),
                        QJsonObject{{QStringLiteral("permissions"),
                                     QJsonArray::fromStringList(permissions)}})
                .status;
        };
        QCOMPARE(grant({QStringLiteral("CreateChannels"), QStringLiteral("ManageChannelOrder")}),
                 200);

        QVERIFY(f.startAs(QStringLiteral("cem")));
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;
        servers::ChannelTreePanel &panel = *f.context.channelTree();
        QTRY_COMPARE(panel.serverId(), studio);
        QTRY_VERIFY(panel.canReorder());
        QVERIFY(!panel.canEdit());
        const QString general = channelNamed(f, studio, QStringLiteral("general"));
        const QStringList before = treeKeys(f);

        // The save and any reload of the structure wait at the service.
        f.service.holdRequests(QStringLiteral("/api/servers/%1/channels").arg(studio));
        QVERIFY(click(window, QStringLiteral("channel:") + general));
        QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(f.service.heldRequests(), 1);
        QVERIFY(panel.reordering());
        QVERIFY(treeKeys(f) != before);
        QCOMPARE(treeKeys(f).indexOf(QStringLiteral("channel:") + general),
                 before.indexOf(QStringLiteral("channel:") + general) + 1);

        QCOMPARE(grant({QStringLiteral("CreateChannels")}), 200);
        f.service.releaseHeldRequests();
        const QString refused = f.locale.t(QStringLiteral("channelSidebar.reorderFailed"));
        QTRY_VERIFY(std::any_of(f.stores.toast.state().toasts.cbegin(),
                                f.stores.toast.state().toasts.cend(), [&](const Toast &toast) {
                                    return toast.type == QStringLiteral("error") &&
                                           toast.message == refused;
                                }));
        QCOMPARE(treeKeys(f), before);
        QVERIFY(!panel.reordering());
        QTRY_VERIFY(!panel.canReorder());
        QCOMPARE(serviceKeys(f, QStringLiteral("cem"), studio), before);
    }

    // bora sits in Lounge; the owner drags him onto Meeting room, the service passes the move
    // on to him, and the tree shows him there once his client has moved.
    void ownerMovesAParticipantToAnotherVoiceChannel()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        LoadedView loaded(f);
        QVERIFY2(loaded.shown(), qPrintable(loaded.errors));
        QQuickWindow &window = loaded.window;
        QQuickItem *root = window.contentItem();
        servers::ChannelTreePanel &panel = *f.context.channelTree();
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        QTRY_COMPARE(panel.serverId(), studio);
        const QString lounge = channelNamed(f, studio, QStringLiteral("Lounge"));
        const QString meeting = channelNamed(f, studio, QStringLiteral("Meeting room"));
        const QString bora = f.service.userId(QStringLiteral("bora"));
        QCOMPARE(f.callAs(QStringLiteral("bora"), "POST",
                          QStringLiteral("/channels/%1/voice/join").arg(lounge))
                     .status,
                 200);
        const servers::ChannelTreeModel &tree = *panel.tree();
        const auto rowOf = [&](const QString &channel) {
            return tree.rowOfKey(QStringLiteral("participant:%1:%2").arg(channel, bora));
        };
        QTRY_VERIFY(rowOf(lounge) >= 0);
        QVERIFY(
            tree.index(rowOf(lounge), 0).data(servers::ChannelTreeModel::DraggableRole).toBool());
        // The participant's row beside its channel's: Lounge's badge counts him.
        QCOMPARE(tree.index(tree.rowOfKey(QStringLiteral("channel:") + lounge), 0)
                     .data(servers::ChannelTreeModel::BadgeRole)
                     .toString(),
                 QStringLiteral("1"));

        QTRY_VERIFY(shown(root, QStringLiteral("participant:") + bora));
        QVERIFY(dragRow(window, QStringLiteral("participant:") + bora,
                        QStringLiteral("channel:") + meeting, 0.5, [&] {
                            QCOMPARE(panel.dropPlacement(), QStringLiteral("into"));
                            QCOMPARE(panel.dragCaptionKey(),
                                     QStringLiteral("channelSidebar.preview.voiceDrop"));
                        }));
        QTRY_VERIFY(panel.pendingMoveUserId().isEmpty());
        QCOMPARE(f.service.requestsTo(
                     QStringLiteral("/api/servers/%1/members/%2/voice-channel").arg(studio, bora)),
                 1);
        QVERIFY(f.stores.toast.state().toasts.isEmpty());
        // The service asks bora's client to move; the tree follows the voice events alone.
        QCOMPARE(rowOf(lounge), tree.rowOfKey(QStringLiteral("channel:") + lounge) + 1);
        QCOMPARE(f.callAs(QStringLiteral("bora"), "POST",
                          QStringLiteral("/channels/%1/voice/join").arg(meeting))
                     .status,
                 200);
        QTRY_VERIFY(rowOf(meeting) >= 0);
        QTRY_COMPARE(rowOf(lounge), -1);

        // His menu mutes him for ada alone, and says so.
        // His row under Meeting room, as the list shows it now (the one under Lounge is gone).
        QQuickItem *list = findItem(root, QStringLiteral("channelTreeList"));
        QQuickItem *moved = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex",
                                              Q_RETURN_ARG(QQuickItem *, moved),
                                              Q_ARG(int, rowOf(meeting))) &&
                    moved && moved->isVisible() &&
                    moved->objectName() == QStringLiteral("participant:") + bora);
        QTest::mouseClick(
            &window, Qt::RightButton, {},
            moved->mapToScene(QPointF(moved->width() / 2, moved->height() / 2)).toPoint());
        QTRY_VERIFY(shown(root, QStringLiteral("participantLocalMute")));
        QVERIFY(shown(root, QStringLiteral("participantVolume")));
        QVERIFY(click(window, QStringLiteral("participantLocalMute")));
        QTRY_VERIFY(f.stores.settings.state().localMutedUsersByServer.value(studio).contains(bora));
        QCOMPARE(f.stores.toast.state().toasts.last().message,
                 f.locale.t(QStringLiteral("channelSidebar.voice.localMuted"),
                            {{QStringLiteral("name"), QStringLiteral("Bora Kaya")}}));
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!panel.participantMenu()->isOpen());
        QVERIFY(shown(root, QStringLiteral("channel:") + meeting));

        // A plain press on his row opens his member pop-out beside it.
        QTest::mouseClick(
            &window, Qt::LeftButton, {},
            moved->mapToScene(QPointF(moved->width() / 2, moved->height() / 2)).toPoint());
        QTRY_VERIFY(f.stores.popout.popout().has_value());
        QCOMPARE(f.stores.popout.popout()->userId, bora);
        QCOMPARE(f.stores.popout.popout()->serverId, studio);
        QCOMPARE(f.stores.popout.popout()->source, QStringLiteral("member-list"));
    }
};

QTEST_MAIN(TestMainViewQml)
#include "tst_main_view_qml.moc"
