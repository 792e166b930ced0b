/*
 * Checks the settings dialog and the models behind its tabs (profile, server preferences, voice)
 * in a started client with a local service. Values are set through a model and then looked for in
 * the stores, in the model again and, for the display name, at the service itself. Actions that
 * send a request show a busy mark at once, and settles() waits for it to fall before the outcome
 * is read. Several tests stop the service at the end to see what a failed request leaves behind,
 * so nothing that needs the service may follow that.
 */
#include "l10n/Translate.h"
#include "shell/settings/ProfileSettingsModel.h"
#include "shell/settings/ServerPreferencesModel.h"
#include "shell/settings/SettingsDialogModel.h"
#include "shell/settings/VoiceSettingsModel.h"
#include "tests/shell/support/LiveMain.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTheAskedTab()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::SettingsDialogModel &dialog = *f.context.settings();

        // The user panel's buttons open it through the application's wiring.
        f.context.userPanel()->openSettings(QStringLiteral("profile"));
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.tab(), QStringLiteral("profile"));
        dialog.close();
        // Opening without a tab gives "audio", not the "profile" tab that was showing when it
        // closed.
        dialog.open();
        QCOMPARE(dialog.tab(), QStringLiteral("audio"));
        QVERIFY(dialog.serverTabOffered());
        dialog.setTab(QStringLiteral("server"));
        QCOMPARE(dialog.tab(), QStringLiteral("server"));

        // The active server goes away while its tab shows.
        f.stores.server.removeServer(*f.stores.server.state().activeServerId);
        // The tab that vanished falls back to "profile", not to the "audio" default of open().
        // Asking for "server" while none is active ends in the same place.
        QVERIFY(!dialog.serverTabOffered());
        QCOMPARE(dialog.tab(), QStringLiteral("profile"));
        dialog.open(QStringLiteral("server"));
        QCOMPARE(dialog.tab(), QStringLiteral("profile"));

        f.context.signOut();
        // Polled, since the dialog may close only after signOut() has returned.
        QTRY_VERIFY(!dialog.isOpen());
    }

    void profileChangesGoThroughTheService()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::ProfileSettingsModel &profile = *f.context.profileSettings();
        QCOMPARE(profile.displayNameField(), QStringLiteral("Ada Quill"));
        QCOMPARE(profile.username(), QStringLiteral("ada"));

        // Spaces alone count as an empty name and cannot be saved.
        profile.setDisplayNameField(QStringLiteral("   "));
        QVERIFY(!profile.canSave());
        profile.setDisplayNameField(QString(65, u'a'));
        // The field itself cuts the text: 65 characters go in and 64 stay, before any save.
        QCOMPARE(profile.displayNameField().size(), 64);
        profile.setDisplayNameField(QStringLiteral("  Ada L. Quill "));
        profile.save();
        // The mark is up as soon as save() returns. Without this check, settles() could pass on a
        // save that never began.
        QVERIFY(profile.saving());
        QVERIFY(settles(profile, "saving"));
        // The trimmed name has to reach three places: the signed-in user in the store, the shown
        // name, and the edit field, which still held the spaces when save() was called.
        QCOMPARE(f.stores.auth.state().user->displayName, QStringLiteral("Ada L. Quill"));
        QCOMPARE(profile.shownName(), QStringLiteral("Ada L. Quill"));
        QCOMPARE(profile.displayNameField(), QStringLiteral("Ada L. Quill"));
        // Asked of the service directly, since the checks above would also pass if only the client
        // had changed.
        QCOMPARE(f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/users/me"))
                     .object()
                     .value(QStringLiteral("displayName"))
                     .toString(),
                 QStringLiteral("Ada L. Quill"));

        // The switch shows what the service stored.
        QVERIFY(profile.allowDirectMessages());
        profile.toggleDirectMessages();
        QVERIFY(profile.directMessagesBusy());
        QVERIFY(profile.allowDirectMessages()); // unchanged until the answer
        QVERIFY(settles(profile, "directMessagesBusy"));
        QVERIFY(!profile.allowDirectMessages());

        // Its answer is the info toast below; the success list must hold just the two earlier
        // messages, in the order they were raised.
        profile.checkForUpdates();
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 (QStringList{QStringLiteral("Profile updated"),
                              QStringLiteral("Direct messages from non-friends were disabled")}));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("info")),
                 QStringList{QStringLiteral("The updater is not configured yet.")});

        // Without the service the name stays and the user hears why.
        f.service.stop();
        profile.setDisplayNameField(QStringLiteral("Nobody"));
        profile.save();
        QVERIFY(settles(profile, "saving"));
        // The store keeps the last saved name: "Nobody" was typed but never accepted.
        QCOMPARE(f.stores.auth.state().user->displayName, QStringLiteral("Ada L. Quill"));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
    }

    void blockedUsersAreListedAndUnblocked()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::ProfileSettingsModel &profile = *f.context.profileSettings();
        QVERIFY(profile.blockedUsers().isEmpty());
        const QString eli = f.service.userId(QStringLiteral("eli"));
        DirectContact person;
        person.userId = eli;
        person.username = QStringLiteral("eli");
        person.displayName = QStringLiteral("Eli Marsh");
        // The block goes through the people actions, not the profile model, so the model's list
        // has to follow the friends store.
        QVERIFY(finishes(f.context.people()->setUserBlocked(person, true)));
        QCOMPARE(profile.blockedUsers().size(), 1);
        const QVariantMap entry = profile.blockedUsers().first().toMap();
        QCOMPARE(entry.value(QStringLiteral("displayName")).toString(),
                 QStringLiteral("Eli Marsh"));
        QCOMPARE(entry.value(QStringLiteral("letter")).toString(), QStringLiteral("E"));
        // The block's date, as the interface's language writes dates.
        QVERIFY(!entry.value(QStringLiteral("blockedAt")).toString().contains(u'T'));

        profile.unblock(eli);
        // Holds the id of the person being unblocked while the request runs and is empty again
        // afterwards, so it serves as the busy mark of a single row.
        QCOMPARE(profile.unblockingId(), eli);
        QTRY_VERIFY(profile.unblockingId().isEmpty());
        QVERIFY(profile.blockedUsers().isEmpty());
        QVERIFY(toastsOf(f.stores, QStringLiteral("success"))
                    .contains(QStringLiteral("User block removed")));
    }

    void mentionSwitchFlipsAtOnceAndComesBackOnFailure()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::ServerPreferencesModel &server = *f.context.serverPreferences();
        QVERIFY(server.available());
        QCOMPARE(server.serverName(), QStringLiteral("Corvane Studio"));
        QVERIFY(server.mentionsEnabled());

        server.toggleMentions();
        QVERIFY(!server.mentionsEnabled()); // at once
        QVERIFY(server.busy());
        QVERIFY(settles(server, "busy"));
        // Still off after the answer: the early flip was confirmed and not merely shown for a
        // moment.
        QVERIFY(!server.mentionsEnabled());

        f.service.stop();
        server.toggleMentions();
        // Mentions were off, so the toggle shows them on at once; when the request fails, the
        // switch returns to off, the last value the service accepted.
        QVERIFY(server.mentionsEnabled());
        QVERIFY(settles(server, "busy"));
        QVERIFY(!server.mentionsEnabled()); // put back
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
    }

    void voicePreferencesAreKeptInRange()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::VoiceSettingsModel &voice = *f.context.voiceSettings();

        voice.setLocalePreference(QStringLiteral("tr"));
        // The preference takes effect in the locale controller during the call, with no restart or
        // save step.
        QCOMPARE(f.locale.language(), QStringLiteral("tr"));
        voice.setLocalePreference(QStringLiteral("de")); // not offered: ignored
        QCOMPARE(voice.localePreference(), QStringLiteral("tr"));
        voice.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        voice.setVoiceActivationMode(QStringLiteral("shout"));
        // The unknown mode is ignored like the unknown language: the earlier valid choice stays
        // and no default is put in its place.
        QCOMPARE(f.stores.settings.state().voiceActivationMode, QStringLiteral("push-to-talk"));

        // Each row is gain set, gain kept, volume set, volume kept. Gain stays within 0 to 200 and
        // volume within 0 to 100, so 150 is kept as a gain but cut to 100 as a volume.
        const QList<std::tuple<double, double, double, double>> levels{
            {150, 150, 150, 100}, {250, 200, 120, 100}, {-5, 0, -5, 0}};
        for (const auto &[gain, keptGain, volume, keptVolume] : levels) {
            voice.setInputGain(gain);
            voice.setOutputVolume(volume);
            QCOMPARE(voice.inputGain(), keptGain);
            QCOMPARE(voice.outputVolume(), keptVolume);
        }
        voice.setNoiseSuppressionEnabled(false);
        QVERIFY(!f.stores.settings.state().noiseSuppressionEnabled);
    }

    // The suppressor is named for what runs: RNNoise only where this build has it.
    void theSuppressorIsNamedForWhatRuns()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        // The model gives a translation key, not finished text, so the same answer serves every
        // language.
        const QString key = f.context.voiceSettings()->noiseSuppressionTitleKey();
#if CORVANE_HAVE_RNNOISE
        QCOMPARE(key, QStringLiteral("settings.audio.noiseSuppressionTitle"));
#else
        QCOMPARE(key, QStringLiteral("voice.settings.noiseSuppression"));
        // Translated in both languages to show that the key has a text in each.
        QCOMPARE(l10n::translate(QStringLiteral("en"), key), QStringLiteral("Noise suppression"));
        QCOMPARE(l10n::translate(QStringLiteral("tr"), key), QStringLiteral("Gürültü bastırma"));
#endif
    }
};

QTEST_MAIN(TestUserSettings)
#include "tst_user_settings.moc"
