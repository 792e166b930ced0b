#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"
#include "voice/audio/AudioEngine.h"
#include "voice/codec/OpusEncoder.h"
#include "voice/room/MediaRoom.h"
#include "voice/session/VoiceHubActions.h"
#include "voice/session/VoiceSession.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <numbers>

using namespace corvane;
using namespace corvane::voice;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the sound devices: publishes a spoken-level tone every 20 ms while the
// microphone runs and counts what the room plays, by sender.
class ToneAudio final : public AudioEngine
{
public:
    ToneAudio() { m_timer.setInterval(packetMs); }
    // Returns false before touching anything when the microphone is set as unavailable. Otherwise
    // each timer tick encodes one packet of tone and hands it to the room.
    bool startMicrophone(MediaRoom &room, const std::optional<QString> &, bool suppression) override
    {
        if (!microphoneAvailable)
            return false;
        noiseSuppression = suppression;
        // The room is the context object of the connection, so the connection goes with the room
        // and the captured reference is not used after that.
        QObject::connect(&m_timer, &QTimer::timeout, &room, [this, &room] {
            std::array<float, packetSamples> pcm{};
            // The sample counter runs on from packet to packet, so the sine has no jump at the
            // packet borders.
            for (float &sample : pcm)
                sample = 0.2f * static_cast<float>(
                                    std::sin(2 * std::numbers::pi * 220 * m_t++ / sampleRate));
            std::array<char, maxOpusPacketBytes> packet{};
            const int size = m_encoder.encode(pcm, packet);
            // The buffer has the maximum packet size; the view covers just the bytes that the
            // encoder reports as written.
            room.publishAudio(QByteArrayView(packet.data(), size), true);
        });
        m_timer.start();
        return true;
    }
    void setNoiseSuppression(bool enabled) override { noiseSuppression = enabled; }
    void stopMicrophone() override
    {
        m_timer.stop();
        // Stopping the timer would leave the connection in place, and the next start would add a
        // second one, publishing two packets per tick.
        m_timer.disconnect();
    }
    void startPlayback(MediaRoom &room) override
    {
        // Kept as a QPointer, which turns null if the room is destroyed first, so stopPlayback can
        // tell whether there is still a room to detach from.
        m_playFrom = &room;
        room.setAudioReceiver(&m_receiver);
    }
    void stopPlayback() override
    {
        if (m_playFrom)
            m_playFrom->setAudioReceiver(nullptr);
        m_playFrom.clear();
    }
    void setDeafened(bool value) override { deafened = value; }

    bool microphoneAvailable = true;
    bool noiseSuppression = false;
    bool deafened = false;
    // Packets counted per sender's session id, not per user. Looking up an id that was never heard
    // gives 0, which lets tests poll before the first packet.
    QHash<quint16, int> heard;

private:
    // Packets arrive on the room's network thread; the count is kept on this one.
    class Counter final : public AudioReceiver
    {
    public:
        explicit Counter(ToneAudio &audio)
            : m_audio(audio)
        {}
        // The packet's content is ignored, so a count proves arrival and not that the sound
        // decodes. Posting to m_context moves the increment to the thread that made this object,
        // so the hash needs no lock. Deafening is checked there too, when the call runs.
        void receiveAudio(quint16 sessionId, quint16, quint32, QByteArrayView) override
        {
            QMetaObject::invokeMethod(&m_context, [this, sessionId] {
                if (!m_audio.deafened)
                    ++m_audio.heard[sessionId];
            });
        }

    private:
        ToneAudio &m_audio;
        // Gives the posted calls a receiver with a thread of its own. When it is destroyed, calls
        // still waiting for it are dropped.
        QObject m_context;
    };

    QTimer m_timer;
    VoiceEncoder m_encoder;
    qint64 m_t = 0;
    QPointer<MediaRoom> m_playFrom;
    Counter m_receiver{*this};
};

// The hub's voice events reach a session made after the client that receives them.
class LateVoiceActions final : public realtime::VoiceActions
{
public:
    void syncServerVoiceMuteState(const QString &serverId, bool isMuted) override
    {
        if (target)
            target->syncServerVoiceMuteState(serverId, isMuted);
    }
    QFuture<bool> joinVoiceChannel(const QString &channelId) override
    {
        // Before a session is attached, a join is answered at once with false, so the caller is
        // not left waiting on a future.
        return target ? target->joinVoiceChannel(channelId) : QtFuture::makeReadyFuture(false);
    }
    void leaveVoiceChannel() override
    {
        if (target)
            target->leaveVoiceChannel();
    }
    void refreshConversationVoiceParticipants(const QString &conversationId) override
    {
        if (target)
            target->refreshConversationVoiceParticipants(conversationId);
    }
    // Not owned, and null until a session exists; makeSession points it at the current actions.
    realtime::VoiceActions *target = nullptr;
};

// The options keep the address of the given object, so it must outlive the client built from them.
test::LiveClient::Options optionsWith(realtime::VoiceActions &voice)
{
    test::LiveClient::Options options;
    options.realtime = true;
    options.voice = &voice;
    return options;
}

// One signed-in person with the hub running and a voice session of their own.
struct Person
{
    Person(test::LiveService &service, const QString &name)
        : client(service, optionsWith(hubVoice))
    {
        // A failed sign-in ends the constructor here, leaving the person without a running hub or
        // a session.
        QVERIFY(client.signIn(name));
        client.realtime->startSignalR();
        makeSession();
    }
    // Also used to imitate a reload: the client, its stores and the audio stay while the session
    // is replaced. The actions go first because they were built on the session. The old session is
    // reset explicitly, since assigning alone would build the new one while the old one still
    // existed.
    void makeSession()
    {
        hubActions.reset();
        session.reset();
        session = std::make_unique<VoiceSession>(
            VoiceSession::Collaborators{*client.stores,
                                        *client.api,
                                        client.sessionStorage,
                                        [](const QString &key) { return key; },
                                        {},
                                        &audio});
        hubActions = std::make_unique<VoiceHubActions>(*session);
        hubVoice.target = hubActions.get();
    }
    // The server's channels and members in the stores, as opening the server loads them.
    void load(const QString &serverId)
    {
        auto channels = client.api->serverApi.getChannels(serverId);
        auto members = client.api->serverApi.getMembers(serverId);
        // Both requests are started before the wait, so they run side by side. The results are
        // read after this line because reading an unfinished future would block.
        QTRY_VERIFY(channels.isFinished() && members.isFinished());
        client.stores->server.setChannels(serverId, channels.result().value());
        client.stores->server.setMembers(serverId, members.result().value());
    }
    // Waits up to 10 seconds with the event loop running. A timeout, a cancelled join and a
    // refused join all give false; cancellation is tested first because a cancelled future has no
    // result to read.
    bool join(const QString &channelId)
    {
        QFuture<bool> joined = session->joinVoiceChannel(channelId);
        if (!QTest::qWaitFor([&] { return joined.isFinished(); }, 10000))
            return false;
        return !joined.isCanceled() && joined.result();
    }
    const VoiceState &voice() const { return client.stores->voice.state(); }
    // Returns a copy taken from this person's own store, so a later change needs a new call. Tests
    // that dereference it directly rely on the participant being present.
    std::optional<VoiceParticipant> participant(const QString &userId) const
    {
        for (const VoiceParticipant &p : voice().participants) {
            if (p.userId == userId)
                return p;
        }
        return std::nullopt;
    }
    // Finds the id under which the other person's packets arrive in the current room. It gives 0
    // while they are not listed, and it needs the session to have a room.
    quint16 sessionIdOf(const QString &userId) const
    {
        for (const RoomParticipant &p : session->room()->remoteParticipants()) {
            if (p.userId == userId)
                return p.sessionId;
        }
        return 0;
    }
    QStringList toasts() const
    {
        QStringList result;
        for (const Toast &toast : client.stores->toast.state().toasts)
            result.append(toast.message);
        return result;
    }

    // The order of the members matters: the client takes the address of hubVoice, and the session
    // takes references into the client and a pointer to audio. Destruction runs in reverse, so the
    // actions and the session go before what they use.
    LateVoiceActions hubVoice;
    test::LiveClient client;
    ToneAudio audio;
    std::unique_ptr<VoiceSession> session;
    std::unique_ptr<VoiceHubActions> hubActions;
};

} // namespace

class TestVoiceSessionLive : public QObject
{
    Q_OBJECT

private:
    // Ada (the owner) and Bora in the studio's Lounge, both heard by the other.
    struct Call
    {
        // Declared first because both people and the ids below are made from it; it is also
        // destroyed last.
        test::LiveService service;
        Person ada{service, u"ada"_s};
        Person bora{service, u"bora"_s};
        QString studio = service.serverId(u"Corvane Studio"_s);
        QString lounge = service.channelId(u"Lounge"_s);
        QString meetingRoom = service.channelId(u"Meeting room"_s);
    };
    // Loads the server for both, then joins them one after the other. A finished join does not yet
    // mean that the other side knows of it, so it waits up to 5 seconds until each store lists the
    // other person.
    static bool connectBoth(Call &call)
    {
        call.ada.load(call.studio);
        call.bora.load(call.studio);
        if (!call.ada.join(call.lounge) || !call.bora.join(call.lounge))
            return false;
        return QTest::qWaitFor(
            [&] {
                return call.ada.participant(call.bora.client.userId()).has_value() &&
                       call.bora.participant(call.ada.client.userId()).has_value();
            },
            5000);
    }

private slots:
    void twoSessionsHearEachOther()
    {
        Call call;
        QVERIFY(connectBoth(call));
        const QString ada = call.ada.client.userId();
        const QString bora = call.bora.client.userId();
        QCOMPARE(call.ada.voice().activeChannelId, call.lounge);
        QCOMPARE(call.ada.voice().connecting, false);
        QVERIFY(call.ada.session->isMicrophoneEnabled());

        // Each hears the other, from the other's own connection, and is shown speaking.
        QTRY_VERIFY(call.bora.audio.heard.value(call.bora.sessionIdOf(ada)) > 5);
        QTRY_VERIFY(call.ada.audio.heard.value(call.ada.sessionIdOf(bora)) > 5);
        // One entry means that packets came from a single session id, so Ada did not hear her own
        // tone.
        QCOMPARE(call.ada.audio.heard.size(), 1);
        QTRY_VERIFY(call.bora.participant(ada)->isSpeaking);
        // Given 8 seconds, more than the 5 that the plain form waits.
        QTRY_COMPARE_WITH_TIMEOUT(call.ada.voice().connectionQuality, u"excellent"_s, 8000);
    }

    void muteDeafenAndPushToTalkReachTheOtherSide()
    {
        Call call;
        QVERIFY(connectBoth(call));
        const QString ada = call.ada.client.userId();
        QTRY_VERIFY(!call.bora.participant(ada)->isMuted);

        call.ada.session->toggleMicrophoneMute();
        // Ada's own state changes within the call and is checked at once; Bora learns of it over
        // the network, so that check is polled.
        QVERIFY(call.ada.voice().isMuted);
        QVERIFY(call.ada.voice().manualMutePreference);
        QTRY_VERIFY(call.bora.participant(ada)->isMuted);
        // Taken once Bora sees the mute. The wait for the speaking mark to clear leaves time for
        // stray packets, and the equal count after it shows that none arrived.
        const int heardWhenMuted = call.bora.audio.heard.value(call.bora.sessionIdOf(ada));
        QTRY_VERIFY(!call.bora.participant(ada)->isSpeaking);
        QCOMPARE(call.bora.audio.heard.value(call.bora.sessionIdOf(ada)), heardWhenMuted);
        call.ada.session->toggleMicrophoneMute();
        QTRY_VERIFY(!call.bora.participant(ada)->isMuted);

        // Deafened: nothing played, the microphone off; undeafened, both back.
        call.ada.session->toggleDeafen();
        QVERIFY(call.ada.audio.deafened);
        QVERIFY(call.ada.voice().isMuted);
        QTRY_VERIFY(call.bora.participant(ada)->isMuted);
        call.ada.session->toggleDeafen();
        QVERIFY(!call.ada.audio.deafened);
        QTRY_VERIFY(!call.bora.participant(ada)->isMuted);

        // Push to talk: heard exactly while the key is held.
        call.ada.client.stores->settings.setVoiceActivationMode(u"push-to-talk"_s);
        // Changing the mode is enough to mute Ada, because the key is not held.
        QTRY_VERIFY(call.bora.participant(ada)->isMuted);
        call.ada.session->applyPushToTalkState(true);
        QVERIFY(call.ada.voice().pushToTalkPressed);
        QTRY_VERIFY(!call.bora.participant(ada)->isMuted);
        call.ada.session->applyPushToTalkState(false);
        QTRY_VERIFY(call.bora.participant(ada)->isMuted);
        // Back to open mic with the key recorded as held: released, and heard at once.
        call.ada.session->applyPushToTalkState(true);
        // The key state must be cleared by the change of mode, since the test sends no release
        // after it.
        call.ada.client.stores->settings.setVoiceActivationMode(u"open-mic"_s);
        QVERIFY(!call.ada.voice().pushToTalkPressed);
        QVERIFY(!call.ada.voice().isMuted);
    }

    void serverMuteFromTheServiceSilencesTheMember()
    {
        Call call;
        QVERIFY(connectBoth(call));
        const QString bora = call.bora.client.userId();
        QTRY_VERIFY(!call.ada.participant(bora)->isMuted);

        // Ada makes the request through her own API, while the effects are awaited at Bora's end,
        // so the change has to travel through the service.
        auto muted = call.ada.client.api->serverApi.updateMemberMute(call.studio, bora, true);
        QTRY_VERIFY(muted.isFinished());
        QVERIFY(muted.result().ok());
        QTRY_VERIFY(call.bora.voice().isServerMuted);
        QVERIFY(call.bora.voice().isMuted);
        // The mute must switch the microphone off as well as mark the state.
        QVERIFY(!call.bora.session->isMicrophoneEnabled());
        QVERIFY(call.bora.toasts().contains(u"voice.service.serverMutedStillListening"_s));
        QTRY_VERIFY(call.ada.participant(bora)->isMuted);
        // Still connected and listening.
        QVERIFY(call.bora.session->room()->isConnected());
        // The count before the wait is the baseline. At least four more packets must arrive, so
        // sound heard before the mute cannot satisfy the check.
        const int heard =
            call.bora.audio.heard.value(call.bora.sessionIdOf(call.ada.client.userId()));
        QTRY_VERIFY(call.bora.audio.heard.value(call.bora.sessionIdOf(call.ada.client.userId())) >
                    heard + 3);
        // The user cannot lift it.
        call.bora.session->toggleMicrophoneMute();
        QVERIFY(call.bora.toasts().contains(u"voice.service.serverMutedBlocked"_s));
        QVERIFY(call.bora.voice().isMuted);

        auto lifted = call.ada.client.api->serverApi.updateMemberMute(call.studio, bora, false);
        QTRY_VERIFY(lifted.isFinished());
        QTRY_VERIFY(!call.bora.voice().isServerMuted);
        // The microphone comes back without a call on Bora's side, as soon as the server mute is
        // gone.
        QVERIFY(call.bora.session->isMicrophoneEnabled());
        QTRY_VERIFY(!call.ada.participant(bora)->isMuted);
    }

    void aMoveRequestJoinsTheTargetChannel()
    {
        Call call;
        QVERIFY(connectBoth(call));
        const QString bora = call.bora.client.userId();
        // The test calls no join for Bora; her session has to act on the request by itself.
        auto moved = call.ada.client.api->serverApi.moveMemberVoiceChannel(call.studio, bora,
                                                                           call.meetingRoom);
        QTRY_VERIFY(moved.isFinished());
        QVERIFY(moved.result().ok());
        QTRY_COMPARE_WITH_TIMEOUT(call.bora.voice().activeChannelId, call.meetingRoom, 8000);
        // The room is tested for null in the same condition because it may be absent while one
        // room is being exchanged for another.
        QTRY_VERIFY(call.bora.session->room() && call.bora.session->room()->isConnected());
        // Ada's room saw Bora go.
        QTRY_VERIFY(!call.ada.participant(bora).has_value());
    }

    void leavingEndsTheRoomForEveryoneAndForgetsIt()
    {
        Call call;
        QVERIFY(connectBoth(call));
        const QString bora = call.bora.client.userId();
        QVERIFY(call.bora.session->readResume().has_value());
        QFuture<void> left = call.bora.session->leaveActiveVoiceSession();
        // The scope and the resume record are cleared before the returned future is waited for, so
        // the interface does not depend on the service's answer.
        QCOMPARE(call.bora.voice().activeScope, std::nullopt);
        QVERIFY(!call.bora.session->readResume());
        QTRY_VERIFY(left.isFinished());
        // Exactly one request shows that the service was told, and that leaving did not send it
        // twice.
        QVERIFY(call.service.requestsTo(u"/api/channels/%1/voice/leave"_s.arg(call.lounge)) == 1);
        QTRY_VERIFY(!call.ada.participant(bora).has_value());
    }

    void aReloadComesBackToTheRoom()
    {
        Call call;
        QVERIFY(connectBoth(call));
        const QString bora = call.bora.client.userId();
        // The interface instance goes with its session, the run's storage stays.
        call.bora.makeSession();
        // The store belongs to the client and outlives the session, so its connection state is
        // cleared by hand to match a fresh start.
        call.bora.client.stores->voice.resetConnection();
        // Waiting for the old connection to disappear makes sure that the later check sees the new
        // join and not a leftover entry.
        QTRY_VERIFY(!call.ada.participant(bora).has_value());
        // The new session reads what the old one saved, because both were given the client's
        // session storage.
        const auto resume = call.bora.session->readResume();
        QVERIFY(resume.has_value());
        QCOMPARE(resume->scope, u"channel"_s);
        QCOMPARE(resume->roomId, call.lounge);
        QCOMPARE(resume->serverId, call.studio);
        QVERIFY(call.bora.join(resume->roomId));
        QTRY_VERIFY(call.ada.participant(bora).has_value());
        QTRY_VERIFY(call.ada.audio.heard.value(call.ada.sessionIdOf(bora)) > 3);
    }

    void aMicrophoneThatWillNotOpenLeavesTheUserListening()
    {
        Call call;
        // Must be set before the join, since the flag is read when the microphone is started.
        call.bora.audio.microphoneAvailable = false;
        QVERIFY(connectBoth(call));
        // The join itself succeeded, as connectBoth requires; the failure shows as a mute and a
        // toast, and playback goes on.
        QVERIFY(call.bora.voice().isMuted);
        QVERIFY(call.bora.toasts().contains(u"voice.service.joinMicFailed"_s));
        QTRY_VERIFY(call.bora.audio.heard.value(call.bora.sessionIdOf(call.ada.client.userId())) >
                    3);
    }
};

QTEST_MAIN(TestVoiceSessionLive)
#include "tst_voice_session_live.moc"
