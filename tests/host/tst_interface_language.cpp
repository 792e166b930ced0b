/*
 * Switches the language once through the settings model and checks that eight texts, drawn from
 * the tray, title bar, user panel and bridge refusals, all follow. BothSides wires a host and an
 * interface instance together in one process, so the choice travels over the real bridge to the
 * host's language object. Each row starts from the opposite language, confirms that none of the
 * target texts is showing yet, then picks the new one and waits. A running local service is
 * required.
 */
#include "host/app/BridgeHostChannel.h"
#include "host/bridge/HostBridge.h"
#include "host/bridge/LanguageCommands.h"
#include "host/bridge/TrayCommands.h"
#include "host/language/HostLanguage.h"
#include "host/tray/Tray.h"
#include "shell/app/AppContext.h"
#include "shell/app/InterfaceModules.h"
#include "shell/app/TitleBarModel.h"
#include "shell/main/UserPanelModel.h"
#include "shell/settings/VoiceSettingsModel.h"
#include "tests/core/live/LiveService.h"
#include "tests/shell/support/LiveApp.h"
#include "tests/shell/support/ViewLocale.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// The program's own parts on both sides of the bridge: the host's language, bridge and tray,
// and an interface instance against the local service that reaches them over the bridge, with
// the window's title bar on the instance's translator.
struct BothSides
{
    // The order matters: the tray menu is built before its commands are registered, the channel is
    // set before the app is built, and the import path and translator are ready before the title
    // bar is loaded.
    BothSides()
    {
        bridge.useLanguage(language);
        host::registerLanguageCommands(bridge, language);
        tray.buildMenu();
        host::registerTrayCommands(bridge, tray);
        app.realHost = &channel;
        app.build();
        engine.addImportPath(QStringLiteral("qrc:/")); // where the compiled modules live
        // Leaving here keeps titleBar null, which the test checks before it goes on.
        if (!useLocale(engine, app.context->locale()))
            return;
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/Corvane/Shell/qml/TitleBar.qml")));
        // The model is passed as an initial property, so it is in place before the component is
        // completed. If creation fails, the result is null and the error text is kept for the
        // test's message.
        titleBar.reset(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(&titleBarModel)}}));
        errors = component.errorString();
    }

    // The language as the user picks it on the settings page.
    void pick(const QString &language)
    {
        app.context->voiceSettings()->setLocalePreference(language);
    }

    // Actions are found by object name. A missing one gives an empty string, which then fails the
    // comparison with the expected texts instead of crashing the test.
    QString trayItem(const char *id) const
    {
        QAction *action = tray.menu()->findChild<QAction *>(QLatin1String(id));
        return action ? action->text() : QString();
    }
    QString titleButton(const char *name) const
    {
        QObject *button = titleBar ? titleBar->findChild<QObject *>(QLatin1String(name)) : nullptr;
        return button ? button->property("label").toString() : QString();
    }
    QString presenceMenuEntry(const QString &value) const
    {
        for (const QVariant &entry : app.context->userPanel()->presenceMenu()) {
            if (entry.toMap().value(QStringLiteral("value")) == value)
                return entry.toMap().value(QStringLiteral("label")).toString();
        }
        return {};
    }
    // A missing "tooltip" key would read as an empty string too.
    QString hubTooltip() const
    {
        return app.context->userPanel()->hubBadge().value(QStringLiteral("tooltip")).toString();
    }
    // No command of this name is registered, so the error is the bridge's own sentence, composed
    // when the call is made.
    QString refusal()
    {
        return bridge.invoke(QStringLiteral("no_such_command"), {}).result().error;
    }

    // Members are created in this order and destroyed in reverse. The language and bridge
    // therefore exist before the tray and channel that refer to them, and the title bar goes
    // before its engine and model.
    LiveService service;
    host::HostLanguage language;
    host::HostBridge bridge{host::PermissionList::mainWindow()};
    host::Tray tray{nullptr, &bridge, language, [] {
                    }};
    host::BridgeHostChannel channel{bridge};
    LiveApp app{service.endpoints(), false};
    shell::TitleBarModel titleBarModel{&channel};
    QQmlEngine engine;
    std::unique_ptr<QObject> titleBar;
    QString errors;
};

} // namespace

// One pick of the language on the settings page turns the texts on both sides of the bridge:
// the host's tray and refusals, the window's title bar, the user panel's menu and its
// connection badge.
class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Quick Controls reads its style when the first control is loaded, so the variable is set
    // before any test creates an engine.
    void initTestCase() { qputenv("QT_QUICK_CONTROLS_STYLE", "Basic"); }

    void onePickTurnsEveryText_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("texts");
        // tray "show", tray "idle", minimise, maximise, close, presence menu "dnd", hub badge,
        // the bridge's refusal
        QTest::newRow("to English")
            << u"tr"_s << u"en"_s
            << QStringList{u"Show Corvane"_s,
                           u"Away"_s,
                           u"Minimize"_s,
                           u"Maximize"_s,
                           u"Close"_s,
                           u"Busy"_s,
                           u"Ping • no connection"_s,
                           u"There is no command named \"no_such_command\"."_s};
        QTest::newRow("to Turkish") << u"en"_s << u"tr"_s
                                    << QStringList{u"Corvane'i Göster"_s,
                                                   u"Dışarıda"_s,
                                                   u"Küçült"_s,
                                                   u"Büyüt"_s,
                                                   u"Kapat"_s,
                                                   u"Meşgul"_s,
                                                   u"Ping • bağlantı yok"_s,
                                                   u"\"no_such_command\" adında bir komut yok."_s};
    }

    void onePickTurnsEveryText()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, texts);

        BothSides sides;
        QVERIFY(sides.service.isRunning());
        // A title bar that failed to load is reported with the QML errors; otherwise its three
        // labels would merely come out empty.
        QVERIFY2(sides.titleBar, qPrintable(sides.errors));
        sides.pick(from);
        // The pick has to cross the bridge, so the test waits until the host has adopted the
        // starting language before it reads any text.
        QTRY_COMPARE(sides.language.language(), from);
        // The order of this list must match that of the texts in the data rows, since the two are
        // compared by index.
        const auto shown = [&sides] {
            return QStringList{sides.trayItem("show"),
                               sides.trayItem("presence_idle"),
                               sides.titleButton("minimiseButton"),
                               sides.titleButton("maximiseButton"),
                               sides.titleButton("closeButton"),
                               sides.presenceMenuEntry(QStringLiteral("dnd")),
                               sides.hubTooltip(),
                               sides.refusal()};
        };
        const QStringList before = shown();
        // Each text must differ from its target beforehand; one that already matched would pass
        // below without having been translated.
        for (qsizetype i = 0; i < texts.size(); ++i)
            QVERIFY2(before.at(i) != texts.at(i), qPrintable(before.at(i)));

        sides.pick(to);
        // The whole list is read again on every retry, because the two sides need not change at
        // the same moment.
        QTRY_COMPARE(shown(), texts);
    }
};

QTEST_MAIN(TestInterfaceLanguage)
#include "tst_interface_language.moc"
