/*
 * Drives the voice settings model as the page would, by calling it directly with key presses and
 * reading back its texts. Results are checked twice, in the model and in the settings store that
 * the test shares with it, since the stored shortcut and the shown one are written differently.
 * The steps of the recorder test build on each other, so their order matters.
 */
#include "stores/SettingsStore.h"
#include "voice/settings/VoiceDeviceSettingsModel.h"

#include <QTest>

using namespace corvane;
using namespace corvane::voice;

// The shortcut recorder of the voice page: keys taken only while capturing, the capture's
// errors as the hint, the result stored and shown for the platform.
class TestVoiceDeviceSettings : public QObject
{
    Q_OBJECT

private slots:
    void recordsAShortcutFromKeyPresses()
    {
        SettingsStore settings;
        // The translator returns its key, so the expected texts below are translation keys. With
        // xcb as the platform, the shortcut is worded as outside a Mac.
        VoiceDeviceSettingsModel model({settings, nullptr, nullptr,
                                        [](const QString &key, const QVariantMap &) { return key; },
                                        QStringLiteral("xcb")});
        QCOMPARE(model.shortcutText(), QStringLiteral("Alt + Shift + V"));
        // The result tells whether the model took the key. Outside a capture it must decline, so
        // that ordinary typing is left alone.
        QVERIFY(!model.captureKey(Qt::Key_K, QStringLiteral("k"), Qt::NoModifier));

        model.startCapture();
        QCOMPARE(model.shortcutText(), QStringLiteral("settings.audio.pushToTalkCapture"));
        QVERIFY(model.captureKey(Qt::Key_Shift, QString(), Qt::ShiftModifier));
        QCOMPARE(model.hint(), QStringLiteral("pushToTalk.primaryKeyRequired"));
        QVERIFY(model.capturing());
        // An unsupported key replaces the earlier hint but leaves the capture running, as the next
        // accepted press shows.
        QVERIFY(model.captureKey(Qt::Key_Comma, QStringLiteral(","), Qt::NoModifier));
        QCOMPARE(model.hint(), QStringLiteral("pushToTalk.unsupportedKey"));
        QVERIFY(model.captureKey(Qt::Key_K, QStringLiteral("\x0b"),
                                 Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(!model.capturing());
        QCOMPARE(settings.state().pushToTalkShortcut, QStringLiteral("CommandOrControl+Shift+K"));
        QCOMPARE(model.shortcutText(), QStringLiteral("Ctrl + Shift + K"));
        QCOMPARE(model.hint(), QString());

        // A cancelled capture must leave the shortcut recorded just before it untouched.
        model.startCapture();
        QVERIFY(model.captureKey(Qt::Key_Escape, QString(), Qt::NoModifier));
        QVERIFY(!model.capturing());
        QCOMPARE(model.hint(), QStringLiteral("pushToTalk.captureCancelled"));
        QCOMPARE(settings.state().pushToTalkShortcut, QStringLiteral("CommandOrControl+Shift+K"));

        model.resetShortcut();
        QCOMPARE(settings.state().pushToTalkShortcut, QStringLiteral("Alt+Shift+V"));
        // With a registration error and no capture error, the registration's text is the hint.
        settings.setPushToTalkRegistrationState(QStringLiteral("error"), QStringLiteral("refused"));
        QCOMPARE(model.hint(), QStringLiteral("refused"));
    }

    void withoutAMicrophoneTheTestDoesNotRun()
    {
        SettingsStore settings;
        VoiceDeviceSettingsModel model({settings, nullptr, nullptr, {}, QStringLiteral("xcb")});
        // The model has neither of its two optional pointers here, so the toggle must leave the
        // test stopped and its label unchanged.
        model.toggleMicTest();
        QVERIFY(!model.micTestRunning());
        QCOMPARE(model.micTestKey(), QStringLiteral("settings.audio.testMic"));
        // The system default always heads the lists.
        QCOMPARE(model.inputDevices().first().toMap().value(QStringLiteral("id")).toString(),
                 QString());
    }
};

QTEST_MAIN(TestVoiceDeviceSettings)
#include "tst_voice_device_settings.moc"
