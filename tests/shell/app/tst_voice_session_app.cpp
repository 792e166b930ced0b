#include "shell/main/Navigator.h"
#include "tests/core/live/LiveService.h"
#include "tests/shell/support/LiveMain.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

// The application's own interface instance with its voice session, against the service: the
// room is joined from the channel tree's selection, comes back after a reload of the interface
// and is left on sign-out.
class VoiceSessionAppTest : public QObject
{
    Q_OBJECT

private slots:
    void joinsResumesAfterAReloadAndLeavesOnSignOut()
    {
        LiveService service;
        QVERIFY(service.isRunning());
        LiveApp app(service.endpoints(), false);
        app.voiceSession = true;
        app.build();
        QVERIFY(app.signIn(QStringLiteral("bora")));
        const QString studio = service.serverId(QStringLiteral("Corvane Studio"));
        const QString lounge = service.channelId(QStringLiteral("Lounge"));
        const QString joinPath = QStringLiteral("/api/channels/%1/voice/join").arg(lounge);
        const QString leavePath = QStringLiteral("/api/channels/%1/voice/leave").arg(lounge);

        // Selecting a voice channel in the tree joins it.
        QVERIFY(finishes(app.context->navigator()->showServer(studio)));
        app.context->navigator()->selectChannel(lounge);
        const VoiceStore &voice = app.context->stores().voice;
        QTRY_COMPARE(voice.state().activeChannelId, lounge);
        QTRY_VERIFY(!voice.state().connecting && voice.state().room != nullptr);
        QCOMPARE(service.requestsTo(joinPath), 1);
        // The user panel's buttons act on the room and name what they would do next.
        voice::VoicePanelModel &panel = *app.context->voicePanel();
        QVERIFY(panel.inRoom());
        QCOMPARE(panel.deafenKey(), QStringLiteral("voice.panel.deafen"));
        panel.toggleDeafen();
        QVERIFY(voice.state().isDeafened && panel.deafened());
        QCOMPARE(panel.deafenKey(), QStringLiteral("voice.panel.undeafen"));
        panel.toggleDeafen();
        QVERIFY(!voice.state().isDeafened);
        // No microphone here: the user listens, muted, and is told so.
        QVERIFY(panel.microphoneMuted());
        QCOMPARE(panel.microphoneKey(), QStringLiteral("voice.panel.unmute"));

        // A reload drops the instance without a leave; the next one comes back to the room.
        app.context.reset();
        app.build();
        QVERIFY(app.context->stores().auth.state().isAuthenticated);
        QCOMPARE(service.requestsTo(leavePath), 0);
        // The main view's start loads the servers and resumes the room.
        QVERIFY(finishes(app.context->mainView()->start(), 30000));
        const VoiceStore &resumed = app.context->stores().voice;
        QTRY_COMPARE(resumed.state().activeChannelId, lounge);
        QTRY_VERIFY(resumed.state().room != nullptr && !resumed.state().connecting);
        QCOMPARE(service.requestsTo(joinPath), 2);

        // Signing out leaves the room before the session goes, and forgets it.
        app.context->mainView()->stop();
        QVERIFY(finishes(app.context->signOut()));
        QCOMPARE(service.requestsTo(leavePath), 1);
        QCOMPARE(app.context->stores().voice.state().activeScope, std::nullopt);
        QVERIFY(!app.sessionStorage.item(QStringLiteral("corvane.voice.resume")));
    }
};

QTEST_MAIN(VoiceSessionAppTest)
#include "tst_voice_session_app.moc"
