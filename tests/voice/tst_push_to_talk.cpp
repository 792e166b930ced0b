#include "stores/SettingsStore.h"
#include "voice/shortcut/GlobalShortcuts.h"
#include "voice/shortcut/PushToTalkBinding.h"

#include <QTest>

using namespace corvane;
using namespace corvane::voice;

namespace {

// The desktop's side of global shortcuts: what it has registered, and shortcuts another program
// holds; a key is pressed and released through it as the desktop would report it.
class DesktopShortcuts final : public GlobalShortcuts
{
public:
    // The call is logged before the refusal, so a failed attempt shows in calls but not in
    // registered.
    bool registerShortcut(const QString &shortcut) override
    {
        calls.append(QStringLiteral("register ") + shortcut);
        if (heldElsewhere.contains(shortcut))
            return false;
        registered.append(shortcut);
        return true;
    }
    void unregisterShortcut(const QString &shortcut) override
    {
        calls.append(QStringLiteral("unregister ") + shortcut);
        registered.removeAll(shortcut);
    }
    void setHandler(Handler next) override { handler = std::move(next); }
    void key(const QString &shortcut, bool pressed)
    {
        // Before a handler is set, and after it is cleared, a key report goes nowhere.
        if (handler)
            handler(shortcut, pressed);
    }

    Handler handler;
    QStringList registered;
    QStringList heldElsewhere;
    QStringList calls;
};

struct Binding
{
    // The text function returns its key unchanged, so errors are compared as keys, not wording.
    // The key callback holds this, so a Binding must stay where it was built.
    explicit Binding(GlobalShortcuts *shortcuts = nullptr)
        : binding({settings, shortcuts, [this](bool pressed) { keyStates.append(pressed); },
                   [](const QString &key) {
                       return key;
                   }})
    {}
    QString status() const { return settings.state().pushToTalkRegistrationStatus; }
    QString error() const
    {
        return settings.state().pushToTalkRegistrationError.value_or(QString());
    }

    // Declared before the binding, as keyStates is: both exist when it is constructed and outlive
    // it, so it can use them to the end.
    SettingsStore settings;
    QList<bool> keyStates;
    PushToTalkBinding binding;
};

} // namespace

class TestPushToTalk : public QObject
{
    Q_OBJECT

private slots:
    void registersTheShortcutOnlyInPushToTalk()
    {
        DesktopShortcuts desktop;
        Binding b(&desktop);
        b.binding.start();
        QCOMPARE(b.status(), QStringLiteral("idle"));
        QVERIFY(desktop.registered.isEmpty());

        b.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        QCOMPARE(b.status(), QStringLiteral("registered"));
        // No shortcut was chosen, so this is the default one.
        QCOMPARE(desktop.registered, QStringList{QStringLiteral("Alt+Shift+V")});

        // Press and release reach the session; a report for another shortcut does not.
        b.keyStates.clear();
        desktop.key(QStringLiteral("Alt+Shift+V"), true);
        desktop.key(QStringLiteral("Alt+Shift+K"), true);
        desktop.key(QStringLiteral("Alt+Shift+V"), false);
        QCOMPARE(b.keyStates, (QList<bool>{true, false}));

        // The same shortcut again is not registered again.
        desktop.calls.clear();
        // The spaces around it are ignored when the shortcuts are compared, so not even an
        // unregister call may appear.
        b.settings.setPushToTalkShortcut(QStringLiteral(" Alt+Shift+V "));
        QVERIFY(desktop.calls.isEmpty());

        // Open mic while the key is held: released and unregistered at once.
        desktop.key(QStringLiteral("Alt+Shift+V"), true);
        b.keyStates.clear();
        b.settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        // Only the last report matters: the session must end up with the key released.
        QCOMPARE(b.keyStates.last(), false);
        QVERIFY(desktop.registered.isEmpty());
        QCOMPARE(b.status(), QStringLiteral("idle"));
    }

    void aRefusedShortcutLeavesAnErrorUntilAFreeOneIsChosen()
    {
        DesktopShortcuts desktop;
        desktop.heldElsewhere = {QStringLiteral("CommandOrControl+K")};
        Binding b(&desktop);
        // With the mode set before start(), the default shortcut is already registered when the
        // refused one is chosen.
        b.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        b.binding.start();
        b.settings.setPushToTalkShortcut(QStringLiteral("CommandOrControl+K"));
        QCOMPARE(b.status(), QStringLiteral("error"));
        QCOMPARE(b.error(), QStringLiteral("pushToTalk.registerFailed"));
        // The earlier shortcut is gone as well: a refusal does not fall back to it.
        QVERIFY(desktop.registered.isEmpty());
        QCOMPARE(b.binding.registeredShortcut(), std::nullopt);

        b.settings.setPushToTalkShortcut(QString());
        QCOMPARE(b.error(), QStringLiteral("pushToTalk.shortcutRequired"));

        b.settings.setPushToTalkShortcut(QStringLiteral("F9"));
        QCOMPARE(b.status(), QStringLiteral("registered"));
        QCOMPARE(desktop.registered, QStringList{QStringLiteral("F9")});

        b.binding.resetShortcut();
        // A single entry shows that F9 was given up, not just joined by the default.
        QCOMPARE(desktop.registered, QStringList{QStringLiteral("Alt+Shift+V")});

        // Stopping (sign-out) releases the key, unregisters and goes idle.
        b.keyStates.clear();
        b.binding.stop();
        // The release is reported although no key was pressed in this test, so the session cannot
        // be left with the key down.
        QCOMPARE(b.keyStates, QList<bool>{false});
        QVERIFY(desktop.registered.isEmpty());
        QCOMPARE(b.status(), QStringLiteral("idle"));
        // With the handler cleared, a late key report cannot reach a stopped binding.
        QVERIFY(!desktop.handler);
    }

    void withoutGlobalShortcutsItIsUnsupported()
    {
        // No shortcuts object is passed, which is how a desktop without global shortcuts looks to
        // the binding.
        Binding b;
        b.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        b.binding.start();
        QCOMPARE(b.status(), QStringLiteral("unsupported"));
        QCOMPARE(b.error(), QStringLiteral("pushToTalk.desktopOnly"));
        b.binding.stop();
        // Stopping clears the unsupported status too, though there was nothing to unregister.
        QCOMPARE(b.status(), QStringLiteral("idle"));
    }
};

QTEST_GUILESS_MAIN(TestPushToTalk)
#include "tst_push_to_talk.moc"
