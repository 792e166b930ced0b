/*
 * Shows the voice store's state as bindable values and passes button presses on to the session.
 * Nothing is cached: the getters read the store on each call, and a press changes nothing here, so
 * the view follows once the store reports the new state.
 */
#include "voice/panel/VoicePanelModel.h"

#include "stores/VoiceStore.h"
#include "voice/session/VoiceSession.h"

namespace corvane::voice {

VoicePanelModel::VoicePanelModel(VoiceStore &store, VoiceSession &session, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_session(session)
{
    m_watch = m_store.subscribe([this](const VoiceState &next, const VoiceState &previous) {
        // One signal serves all the properties, so other changes in the voice state must not raise
        // it.
        if (next.activeScope != previous.activeScope || next.isMuted != previous.isMuted ||
            next.isDeafened != previous.isDeafened)
            emit changed();
    });
}

bool VoicePanelModel::inRoom() const
{
    return m_store.state().activeScope.has_value();
}

bool VoicePanelModel::microphoneMuted() const
{
    return m_store.state().isMuted;
}

bool VoicePanelModel::deafened() const
{
    return m_store.state().isDeafened;
}

QString VoicePanelModel::microphoneKey() const
{
    // The key names what a press will do: muted gives the unmute text.
    return microphoneMuted() ? QStringLiteral("voice.panel.unmute")
                             : QStringLiteral("voice.panel.mute");
}

QString VoicePanelModel::deafenKey() const
{
    return deafened() ? QStringLiteral("voice.panel.undeafen")
                      : QStringLiteral("voice.panel.deafen");
}

void VoicePanelModel::toggleMicrophone()
{
    m_session.toggleMicrophoneMute();
}

void VoicePanelModel::toggleDeafen()
{
    m_session.toggleDeafen();
}

void VoicePanelModel::leave()
{
    m_session.leaveActiveVoiceSession();
}

} // namespace corvane::voice
