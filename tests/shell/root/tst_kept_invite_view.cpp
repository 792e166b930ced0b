/*
 * Runs the kept-invite dialog against a live local service, once per answer a person can give.
 * Another user's server and invite are made over HTTP, the root controller is started, and a small
 * QML scene binds the dialog to the root's own model. The invite link then arrives while nobody is
 * signed in, and the sign-in that follows brings up the offer. A real mouse click answers it, and
 * the result is read from both the dialog's model and the server store.
 */
#include "shell/app/InterfaceModules.h"
#include "tests/shell/root/RootFixture.h"
#include "tests/shell/support/ViewLocale.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Popups live in the window's overlay: searched through the visual tree.
QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    // Depth first, with the starting item itself included: the first match in child order wins,
    // and null means no match in the whole subtree.
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The offer of an invite kept from before the sign-in, as the person who signed in sees it:
// the dialog on the root's own model against the local service.
class KeptInviteViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Quick Controls picks its style when it is first loaded, so the variable is set before any
    // test creates an engine.
    void initTestCase() { qputenv("QT_QUICK_CONTROLS_STYLE", "Basic"); }

    void theUserJoinsOrDropsTheOffer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("joined");
        QTest::newRow("join") << QStringLiteral("keptInviteJoin") << true;
        QTest::newRow("cancel") << QStringLiteral("keptInviteCancel") << false;
    }
    void theUserJoinsOrDropsTheOffer()
    {
        QFETCH(QString, button);
        QFETCH(bool, joined);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Corvane/Shell/")));
        RootFixture f;
        QVERIFY(f.service.isRunning());
        // bora owns the new server and is alone in it, hence the "1 member" expected below
        // although ada is the one invited.
        const auto [serverId, invite] =
            f.web.serverWithInvite(QStringLiteral("bora"), QStringLiteral("Atelier"));
        auto &root = f.start();

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QVERIFY(useLocale(engine, f.context().locale()));
        // Set before the component is created, because the dialog's `model` binding looks up
        // `keptModel` at creation.
        engine.rootContext()->setContextProperty(QStringLiteral("keptModel"), root.keptInvite());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Corvane.Shell\n"
                          "Item { anchors.fill: parent; KeptInviteDialog { model: keptModel } }",
                          QUrl(QStringLiteral("qrc:/tests/KeptInvite.qml")));
        QQuickWindow window;
        window.resize(900, 600);
        std::unique_ptr<QObject> object(component.create());
        auto *item = qobject_cast<QQuickItem *>(object.get());
        QVERIFY2(item, qPrintable(component.errorString()));
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Searches anew on each call, so the retrying checks see items that appear later; a hidden
        // item counts as absent.
        const auto shown = [&window](const QString &name) {
            QQuickItem *found = findItem(window.contentItem(), name);
            return found && found->isVisible() ? found : nullptr;
        };
        QVERIFY(!shown(QStringLiteral("keptInviteTitle")));

        // Must come before the sign-in: the case tested is a link opened while signed out.
        f.host().emitEvent(QStringLiteral("deep-link://new-url"),
                           QJsonArray{QStringLiteral("corvane://invite/") + invite});
        QVERIFY(f.signIn(QStringLiteral("ada")));
        QTRY_VERIFY(shown(QStringLiteral("keptInviteTitle")));
        QCOMPARE(shown(QStringLiteral("keptInviteTitle"))->property("text").toString(),
                 QStringLiteral("You were invited to Atelier"));
        QCOMPARE(shown(QStringLiteral("keptInviteMembers"))->property("text").toString(),
                 QStringLiteral("1 member"));

        QQuickItem *pressed = nullptr;
        QTRY_VERIFY((pressed = shown(button)));
        // The click takes window coordinates, so the button's centre is mapped out of its own.
        const QPointF centre =
            pressed->mapToScene(QPointF(pressed->width() / 2, pressed->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());

        QTRY_VERIFY(!shown(QStringLiteral("keptInviteTitle")));
        QVERIFY(!root.keptInvite()->isShown());
        // Joining may finish after the dialog has closed, so the active server is polled for.
        if (joined)
            QTRY_COMPARE(f.activeServer(), std::optional(serverId));
        else
            QCOMPARE(f.activeServer(), std::nullopt);
    }
};

QTEST_MAIN(KeptInviteViewTest)
#include "tst_kept_invite_view.moc"
