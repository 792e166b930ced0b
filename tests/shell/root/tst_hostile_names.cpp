// Names are text: a server, channel or person named with markup is shown exactly as written,
// never read as rich text that restyles the window, fakes controls or requests images. The
// names are set through the local service by their owners; the real interface root shows them
// on a signed-in demo instance, and every text item that shows one is checked.

#include "servers/settings/ServerSettingsModel.h"
#include "shell/app/InterfaceModules.h"
#include "shell/main/PeopleActions.h"
#include "shell/settings/SettingsDialogModel.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPlainText = 0; // Text.PlainText

QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The visible text items under `from` whose text passes `matches`; open popups hang in the
// window's overlay, under its content item.
template<typename Matches>
QList<QQuickItem *> textItems(QQuickItem *from, const Matches &matches)
{
    QList<QQuickItem *> found;
    if (!from->isVisible())
        return found;
    if (from->inherits("QQuickText") && matches(from->property("text").toString()))
        found.append(from);
    for (QQuickItem *child : from->childItems())
        found += textItems(child, matches);
    return found;
}

QList<QQuickItem *> textsShowing(QQuickItem *from, const QString &text)
{
    return textItems(from, [&text](const QString &shown) { return shown == text; });
}

// A text item that shows rich text, or none.
QQuickItem *firstRich(const QList<QQuickItem *> &items)
{
    for (QQuickItem *item : items) {
        if (item->property("textFormat").toInt() != kPlainText)
            return item;
    }
    return nullptr;
}

QString describe(QQuickItem *item)
{
    return item ? u"%1 \"%2\" (format %3)"_s
                      .arg(QString::fromLatin1(item->metaObject()->className()),
                           item->property("text").toString())
                      .arg(item->property("textFormat").toInt())
                : u"none"_s;
}

// What is wrong with the way the item named `surface` shows `text`, which it shows in `places`
// text items at least: nothing when each of them shows exactly that, as plain text.
QString problemShowing(QQuickItem *everything, const QString &surface, const QString &text,
                       qsizetype places)
{
    QQuickItem *item = findItem(everything, surface);
    if (!item)
        return surface + u" is not there"_s;
    QList<QQuickItem *> showing;
    if (!QTest::qWaitFor([&] { return (showing = textsShowing(item, text)).size() >= places; },
                         15000))
        return u"%1 shows \"%2\" in %3 places, not %4"_s.arg(surface, text)
            .arg(showing.size())
            .arg(places);
    if (QQuickItem *rich = firstRich(showing))
        return surface + u": "_s + describe(rich);
    return {};
}

} // namespace

class HostileNamesTest : public QObject
{
    Q_OBJECT

    std::optional<QmlWarnings> m_warnings;

    // The interface root of `f`'s instance in a window of its own.
    struct ShownRoot
    {
        explicit ShownRoot(LiveMain &f)
        {
            engine.addImportPath(u"qrc:/"_s);
            QQmlComponent component(&engine, QUrl(u"qrc:/Corvane/Shell/root/InterfaceRoot.qml"_s));
            errors = component.errorString();
            object.reset(component.createWithInitialProperties(
                {{u"app"_s, QVariant::fromValue(&f.context)}}));
            root = qobject_cast<QQuickItem *>(object.get());
            if (!root)
                return;
            window.resize(1280, 800);
            root->setParentItem(window.contentItem());
            root->setSize(window.size());
            window.show();
        }

        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<QObject> object;
        QQuickItem *root = nullptr;
        QString errors;
    };

private slots:
    void initTestCase() { m_warnings.emplace(); }
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void namesShowAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tags") << u"<b>BOLD</b><font color=red size=7>RED</font>"_s;
        QTest::newRow("styled") << u"<i>Ada</i><font color=lime>Q</font>"_s;
        QTest::newRow("image") << u"<img src=http://127.0.0.1:9/spy.png width=400>"_s;
        QTest::newRow("link") << u"<a href=\"corvane://invite/x\">Join</a>"_s;
        QTest::newRow("entities") << u"Tom &amp; Jerry &#9731; &nbsp;"_s;
        QTest::newRow("escaped tags") << u"&lt;b&gt;not bold&lt;/b&gt;"_s;
        // As long as a display name may be: a heading if it were read as markup.
        QTest::newRow("long") << u"<h1>"_s + QString(55, u'W') + u"</h1>"_s;
    }
    void namesShowAsWritten()
    {
        QFETCH(QString, name);
        LiveMain f;
        QVERIFY(f.service.isRunning());
        const QString studio = f.service.serverId(u"Corvane Studio"_s);
        const QString design = f.service.channelId(u"design"_s);
        const QString bora = f.service.userId(u"bora"_s);

        // Each owner names their own thing.
        const QJsonObject named{{u"name"_s, name}};
        QCOMPARE(f.callAs(u"ada"_s, "PATCH", u"/users/me"_s, {{u"displayName"_s, name}}).status,
                 200);
        QCOMPARE(f.callAs(u"bora"_s, "PATCH", u"/users/me"_s, {{u"displayName"_s, name}}).status,
                 200);
        QCOMPARE(f.callAs(u"ada"_s, "PATCH", u"/servers/"_s + studio, named).status, 200);
        QCOMPARE(
            f.callAs(u"ada"_s, "PATCH", u"/servers/%1/channels/%2"_s.arg(studio, design), named)
                .status,
            200);

        QVERIFY(f.signIn(u"ada"_s));
        ShownRoot shown(f);
        QVERIFY2(shown.root, qPrintable(shown.errors));
        QQuickWindow &window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem *const everything = window.contentItem();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(everything, u"mainView"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.main.loading(), 30000);
        f.navigator.selectServer(studio);
        f.navigator.selectChannel(design);
        QTRY_COMPARE_WITH_TIMEOUT(f.main.activeChannelName(), name, 15000);

        // Where the main view names things: the user panel, the channel column's header and
        // rows, the open channel's header.
        QString problem;
        QVERIFY2((problem = problemShowing(everything, u"userPanel"_s, name, 1)).isEmpty(),
                 qPrintable(problem));
        // The server in the tree's header, the channel in its row.
        QVERIFY2((problem = problemShowing(everything, u"channelTree"_s, name, 2)).isEmpty(),
                 qPrintable(problem));
        // The open text channel: its header, and its authors where they wrote.
        QVERIFY2((problem = problemShowing(everything, u"channelView"_s, name, 1)).isEmpty(),
                 qPrintable(problem));

        // The dock's tooltip for the server, under the pointer.
        QQuickItem *dockButton = findItem(everything, u"server:"_s + studio);
        QVERIFY(dockButton);
        // The pointer comes from elsewhere: QtTest remembers where the last row left it.
        QTest::mouseMove(&window, QPoint(1, 1));
        QTest::mouseMove(&window,
                         dockButton->mapToScene(dockButton->boundingRect().center()).toPoint());
        auto *tooltip = dockButton->findChild<QObject *>(u"tooltip"_s);
        QVERIFY(tooltip);
        QTRY_VERIFY(tooltip->property("opened").toBool());
        auto *tip = tooltip->property("contentItem").value<QQuickItem *>();
        QVERIFY(tip);
        QCOMPARE(tip->property("text").toString(), name);
        QCOMPARE(tip->property("textFormat").toInt(), kPlainText);

        // A toast naming a person: ada blocks bora from the server's member list.
        const KeyedList<ServerMember> members = f.stores.server.state().members.value(studio);
        const ServerMember *member = members.find(bora);
        QVERIFY(member);
        QCOMPARE(member->displayName, name);
        f.context.people()->setUserBlocked(QVariantMap{{u"userId"_s, member->userId},
                                                       {u"username"_s, member->username},
                                                       {u"displayName"_s, member->displayName}},
                                           true);
        const QString blocked = f.locale.t(u"app.page.blocked"_s, {{u"name"_s, name}});
        QVERIFY2((problem = problemShowing(everything, u"toastStack"_s, blocked, 1)).isEmpty(),
                 qPrintable(problem));

        // The profile settings name ada, and bora in the list of the people she blocked.
        f.context.settings()->open(u"profile"_s);
        QVERIFY2((problem = problemShowing(everything, u"profilePage"_s, name, 1)).isEmpty(),
                 qPrintable(problem));
        QVERIFY2((problem = problemShowing(everything, u"profilePage"_s, name + u"  @bora"_s, 1))
                     .isEmpty(),
                 qPrintable(problem));
        f.context.settings()->close();

        // The server's settings name it in their heading and banner.
        f.context.serverSettings()->show(studio);
        QTRY_VERIFY(findItem(everything, u"generalPage"_s) &&
                    findItem(everything, u"generalPage"_s)->isVisible());

        // Nothing on screen reads any part of a name as markup.
        const QList<QQuickItem *> naming =
            textItems(everything, [&name](const QString &shown) { return shown.contains(name); });
        QVERIFY(naming.size() >= 7);
        QVERIFY2(!firstRich(naming), qPrintable(describe(firstRich(naming))));
    }
};

QTEST_MAIN(HostileNamesTest)
#include "tst_hostile_names.moc"
