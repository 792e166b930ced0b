/*
 * Tests the tray menu together with the bridge commands that steer it. State flows both ways:
 * sync_tray_menu_state sets the enabled items and the presence mark, and set_interface_language
 * the words, while a picked item sends an event back over the bridge or calls the quit callback.
 * Each test starts from a fresh menu in Turkish, signed out, with "online" marked. The menu is
 * never opened on a desktop; items are found by object name and triggered directly.
 */
#include "host/bridge/HostBridge.h"
#include "host/bridge/LanguageCommands.h"
#include "host/bridge/TrayCommands.h"
#include "host/language/HostLanguage.h"
#include "host/tray/Tray.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace corvane::host;

namespace {

// Joins the names of all marked items rather than returning the first, so a menu with two marks
// gives "online,dnd" and one with none gives an empty string; both fail a comparison with a single
// name. All four actions must still exist, as each is dereferenced.
QString checkedPresence(const TrayMenuState &state)
{
    QStringList checked;
    const QPair<QString, QAction *> items[] = {{QStringLiteral("online"), state.presenceOnline},
                                               {QStringLiteral("idle"), state.presenceIdle},
                                               {QStringLiteral("dnd"), state.presenceDnd},
                                               {QStringLiteral("offline"), state.presenceOffline}};
    for (const auto &[presence, action] : items) {
        if (action->isChecked())
            checked.append(presence);
    }
    return checked.join(u',');
}

// The ids are the actions' object names, which stay the same when the language changes the text.
// The search is recursive, so it also finds items of the submenu; an unknown id gives null.
QAction *item(QMenu *menu, const QString &id)
{
    return menu->findChild<QAction *>(id);
}

QJsonObject syncArgs(bool isAuthenticated, const QString &presence)
{
    return {{QStringLiteral("isAuthenticated"), isAuthenticated},
            {QStringLiteral("presencePreference"), presence}};
}

} // namespace

class TestTrayMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsSignedOutAndOnline();
    void syncMirrorsTheInterface_data();
    void syncMirrorsTheInterface();
    void malformedSyncLeavesTheMenuAlone();
    void syncFailsWhenAnItemIsGone();
    void presencePickChecksOneAndReports_data();
    void presencePickChecksOneAndReports();
    void logoutReportsNullPresence();
    void quitAndShowItems();
    void speaksTheInterfaceLanguage();

private:
    // The bridge and the tray are both handed the language, and the tray also the bridge. This
    // order of declaration destroys them the right way round.
    std::unique_ptr<HostLanguage> m_language;
    std::unique_ptr<HostBridge> m_bridge;
    std::unique_ptr<Tray> m_tray;
    int m_quits = 0;
};

void TestTrayMenu::init()
{
    // Turkish, as an interface that shows Turkish has told the host.
    m_language = std::make_unique<HostLanguage>();
    // The language is set before the menu is built, so the first labels are already Turkish.
    QVERIFY(m_language->setLanguage(QStringLiteral("tr")));
    m_bridge = std::make_unique<HostBridge>(PermissionList::mainWindow());
    m_bridge->useLanguage(*m_language);
    registerLanguageCommands(*m_bridge, *m_language);
    m_quits = 0;
    // No window is given, so these tests cover the menu alone. The callback counts quits where the
    // program would end.
    m_tray = std::make_unique<Tray>(nullptr, m_bridge.get(), *m_language, [this] { ++m_quits; });
    m_tray->buildMenu();
    // Comes after buildMenu(), so the sync command has items to work on from its first call.
    registerTrayCommands(*m_bridge, *m_tray);
}

void TestTrayMenu::cleanup()
{
    // The reverse of the order in init(): the tray uses the bridge and the language, so it goes
    // before them.
    m_tray.reset();
    m_bridge.reset();
    m_language.reset();
}

void TestTrayMenu::startsSignedOutAndOnline()
{
    QMenu *menu = m_tray->menu();
    // Separators have no text, so they are written as "---". The one comparison then covers the
    // words, the order and the place of the separator.
    const QStringList labels = [&] {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return texts;
    }();
    QCOMPARE(labels,
             (QStringList{QStringLiteral("Corvane'i Göster"), QStringLiteral("Durum değiştir"),
                          QStringLiteral("---"), QStringLiteral("Çıkış yap"),
                          QStringLiteral("Uygulamayı kapat")}));
    QStringList presenceLabels;
    for (QAction *action : m_tray->state().statusMenu->actions()) {
        presenceLabels.append(action->text());
        QVERIFY(action->isEnabled());
        // An item with a shortcut would show it beside its label and could be set off from the
        // keyboard, so none may have one.
        QVERIFY(action->shortcut().isEmpty());
    }
    QCOMPARE(presenceLabels,
             (QStringList{QStringLiteral("Çevrim içi"), QStringLiteral("Dışarıda"),
                          QStringLiteral("Meşgul"), QStringLiteral("Çevrim dışı")}));

    // Signed out, the whole submenu is closed off through the action that opens it, while the
    // presence items in it stay enabled themselves.
    QVERIFY(!m_tray->state().statusMenu->menuAction()->isEnabled());
    QVERIFY(!m_tray->state().logout->isEnabled());
    QVERIFY(item(menu, QStringLiteral("show"))->isEnabled());
    QVERIFY(item(menu, QStringLiteral("quit"))->isEnabled());
    QCOMPARE(checkedPresence(m_tray->state()), QStringLiteral("online"));
}

void TestTrayMenu::syncMirrorsTheInterface_data()
{
    QTest::addColumn<bool>("isAuthenticated");
    QTest::addColumn<QString>("presence");
    QTest::addColumn<QString>("checked");

    QTest::newRow("signed in, idle") << true << QStringLiteral("idle") << QStringLiteral("idle");
    QTest::newRow("signed in, dnd") << true << QStringLiteral("dnd") << QStringLiteral("dnd");
    QTest::newRow("signed in, offline")
        << true << QStringLiteral("offline") << QStringLiteral("offline");
    QTest::newRow("signed out, dnd") << false << QStringLiteral("dnd") << QStringLiteral("dnd");
    QTest::newRow("unknown value away")
        << true << QStringLiteral("away") << QStringLiteral("online");
    // Presence names are matched with their exact case: "Idle" is as unknown as "away", and both
    // fall back to "online".
    QTest::newRow("wrong case") << true << QStringLiteral("Idle") << QStringLiteral("online");
    // An empty preference falls back in the same way, and being signed out does not change that.
    QTest::newRow("empty") << false << QString() << QStringLiteral("online");
}

void TestTrayMenu::syncMirrorsTheInterface()
{
    QFETCH(bool, isAuthenticated);
    QFETCH(QString, presence);
    QFETCH(QString, checked);

    // Start from the opposite state so that every field has to change.
    QVERIFY(m_bridge
                ->invoke(QStringLiteral("sync_tray_menu_state"),
                         syncArgs(!isAuthenticated, QStringLiteral("offline")))
                .result()
                .ok());
    // Only a fallback warns. For "away" the table expects "online" though "online" was not sent,
    // so the message is announced; a row whose value is known, such as "dnd", announces nothing.
    if (checked == QLatin1String("online") && presence != QLatin1String("online"))
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(
                QStringLiteral("unknown presence preference received: \"%1\"").arg(presence)));

    const auto answer = m_bridge->invoke(QStringLiteral("sync_tray_menu_state"),
                                         syncArgs(isAuthenticated, presence));
    // The command answers within the call, so the result can be read at once without turning the
    // event loop.
    QVERIFY(answer.isFinished());
    QVERIFY(answer.result().ok());
    QCOMPARE(answer.result().value, QJsonValue(QJsonValue::Null));
    QCOMPARE(m_tray->state().statusMenu->menuAction()->isEnabled(), isAuthenticated);
    QCOMPARE(m_tray->state().logout->isEnabled(), isAuthenticated);
    QCOMPARE(checkedPresence(m_tray->state()), checked);
    QVERIFY(item(m_tray->menu(), QStringLiteral("show"))->isEnabled());
    QVERIFY(item(m_tray->menu(), QStringLiteral("quit"))->isEnabled());
}

void TestTrayMenu::malformedSyncLeavesTheMenuAlone()
{
    const auto answer =
        m_bridge->invoke(QStringLiteral("sync_tray_menu_state"),
                         {{QStringLiteral("isAuthenticated"), QStringLiteral("true")},
                          {QStringLiteral("presencePreference"), QStringLiteral("dnd")}});
    QVERIFY(!answer.result().ok());
    QVERIFY(!m_tray->state().statusMenu->menuAction()->isEnabled());
    QVERIFY(!m_tray->state().logout->isEnabled());
    QCOMPARE(checkedPresence(m_tray->state()), QStringLiteral("online"));
}

void TestTrayMenu::syncFailsWhenAnItemIsGone()
{
    // The state holds guarded pointers, so deleting the action leaves a null one behind instead of
    // a dangling one. The command must notice that and answer with an error in the current
    // language.
    delete m_tray->state().presenceDnd.data();
    const auto answer = m_bridge->invoke(QStringLiteral("sync_tray_menu_state"),
                                         syncArgs(true, QStringLiteral("idle")));
    QCOMPARE(answer.result().error, QStringLiteral("Tray menüsü güncellenemedi."));
}

void TestTrayMenu::presencePickChecksOneAndReports_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("presence");

    // "presence_online" is the item already checked: the menu unchecks it on the click.
    QTest::newRow("already checked item")
        << QStringLiteral("presence_online") << QStringLiteral("online");
    // Starting from "online", the mark has to move: exactly one item may be marked afterwards, so
    // the old mark must go as well.
    QTest::newRow("another item") << QStringLiteral("presence_dnd") << QStringLiteral("dnd");
    QTest::newRow("idle") << QStringLiteral("presence_idle") << QStringLiteral("idle");
    QTest::newRow("offline") << QStringLiteral("presence_offline") << QStringLiteral("offline");
}

void TestTrayMenu::presencePickChecksOneAndReports()
{
    QFETCH(QString, itemId);
    QFETCH(QString, presence);

    // Signs in with "online" first, which gives each row the same starting mark. The spy is
    // created only afterwards, so it sees nothing but the pick.
    QVERIFY(m_bridge
                ->invoke(QStringLiteral("sync_tray_menu_state"),
                         syncArgs(true, QStringLiteral("online")))
                .result()
                .ok());
    QSignalSpy events(m_bridge.get(), &HostBridge::hostEvent);
    // As the user's click does: the action toggles its own mark, then reports the pick.
    item(m_tray->menu(), itemId)->trigger();

    // For the item already marked, the click itself has just removed the mark, so the handler has
    // to put it back; otherwise this would be an empty string.
    QCOMPARE(checkedPresence(m_tray->state()), presence);
    // Events reach the spy through the event loop, hence the wait. Picking must report once,
    // although it may change the marks of two items.
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("corvane://tray-action"));
    QCOMPARE(events.at(0).at(1).value<QJsonValue>(),
             QJsonValue(QJsonObject{{QStringLiteral("kind"), QStringLiteral("setPresence")},
                                    {QStringLiteral("presence"), presence}}));
}

void TestTrayMenu::logoutReportsNullPresence()
{
    // Signs in first, since the sign-out item is enabled only then.
    QVERIFY(
        m_bridge
            ->invoke(QStringLiteral("sync_tray_menu_state"), syncArgs(true, QStringLiteral("dnd")))
            .result()
            .ok());
    QSignalSpy events(m_bridge.get(), &HostBridge::hostEvent);
    item(m_tray->menu(), QStringLiteral("logout"))->trigger();
    QTRY_COMPARE(events.count(), 1);
    const QJsonObject payload = events.at(0).at(1).value<QJsonValue>().toObject();
    QCOMPARE(payload.value(QStringLiteral("kind")), QJsonValue(QStringLiteral("logout")));
    // The key must be there with a null value. A missing key would read as undefined, which
    // isNull() does not accept.
    QVERIFY(payload.contains(QStringLiteral("presence")));
    QVERIFY(payload.value(QStringLiteral("presence")).isNull());
    // Signing out and quitting are separate: only the event goes out, and the program keeps
    // running.
    QCOMPARE(m_quits, 0);
}

void TestTrayMenu::quitAndShowItems()
{
    QSignalSpy events(m_bridge.get(), &HostBridge::hostEvent);
    // Without a window "show" does nothing, and neither item talks to the interface.
    item(m_tray->menu(), QStringLiteral("show"))->trigger();
    QCOMPARE(m_quits, 0);
    item(m_tray->menu(), QStringLiteral("quit"))->trigger();
    QCOMPARE(m_quits, 1);
    // Proves that nothing was sent earlier: events come in order, so after this marker arrives, it
    // must be the only one. Waiting for nothing would need a guess at how long.
    m_bridge->emitEvent(QStringLiteral("corvane://marker"), true);
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("corvane://marker"));
}

// The interface switching to English turns every item, the open submenu's too, and leaves the
// marks and the enabled states alone. Screenshots of both menus go to the build tree.
void TestTrayMenu::speaksTheInterfaceLanguage()
{
    // Moves away from the starting state, signed in and "dnd", so a menu rebuilt with its defaults
    // on the language change would be noticed.
    QVERIFY(
        m_bridge
            ->invoke(QStringLiteral("sync_tray_menu_state"), syncArgs(true, QStringLiteral("dnd")))
            .result()
            .ok());
    const auto answer = m_bridge->invoke(QStringLiteral("set_interface_language"),
                                         {{QStringLiteral("language"), QStringLiteral("en")}});
    QVERIFY(answer.result().ok());

    QMenu *menu = m_tray->menu();
    QStringList labels;
    for (QAction *action : menu->actions())
        labels.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    QCOMPARE(labels, (QStringList{QStringLiteral("Show Corvane"), QStringLiteral("Change status"),
                                  QStringLiteral("---"), QStringLiteral("Sign out"),
                                  QStringLiteral("Quit Corvane")}));
    QStringList presenceLabels;
    for (QAction *action : m_tray->state().statusMenu->actions())
        presenceLabels.append(action->text());
    QCOMPARE(presenceLabels, (QStringList{QStringLiteral("Online"), QStringLiteral("Away"),
                                          QStringLiteral("Busy"), QStringLiteral("Offline")}));
    QCOMPARE(checkedPresence(m_tray->state()), QStringLiteral("dnd"));
    QVERIFY(m_tray->state().logout->isEnabled());

    const QString folder = QCoreApplication::applicationDirPath();
    // The submenu is a widget of its own and is not drawn with its parent, so each of them is
    // captured separately.
    for (QMenu *shown : {menu, m_tray->state().statusMenu.data()}) {
        // A menu that has not been shown has not been given its proper size yet; without this the
        // picture could be cut off.
        shown->adjustSize();
        const QString name = shown == menu ? QStringLiteral("tray_menu_en.png")
                                           : QStringLiteral("tray_status_menu_en.png");
        // grab() draws the widget without showing it, and save() returns false if the file cannot
        // be written, so a missing picture fails the test.
        QVERIFY(shown->grab().save(folder + u'/' + name));
    }

    // A language the interface does not have is refused in the current one and changes nothing.
    const auto refused = m_bridge->invoke(QStringLiteral("set_interface_language"),
                                          {{QStringLiteral("language"), QStringLiteral("de")}});
    // The refusal is worded in English, the language in use at that moment, and not in the Turkish
    // that the test began with.
    QCOMPARE(refused.result().error, QStringLiteral("\"de\" is not an interface language."));
    QCOMPARE(item(menu, QStringLiteral("show"))->text(), QStringLiteral("Show Corvane"));

    // And back: the words the Turkish interface has always shown.
    QVERIFY(m_bridge
                ->invoke(QStringLiteral("set_interface_language"),
                         {{QStringLiteral("language"), QStringLiteral("tr")}})
                .result()
                .ok());
    QCOMPARE(item(menu, QStringLiteral("show"))->text(), QStringLiteral("Corvane'i Göster"));
    // The submenu's title belongs to another object than the item texts, so it is checked on its
    // own.
    QCOMPARE(m_tray->state().statusMenu->title(), QStringLiteral("Durum değiştir"));
}

QTEST_MAIN(TestTrayMenu)
#include "tst_tray_menu.moc"
