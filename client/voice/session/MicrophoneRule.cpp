/*
 * Folds the mute, deafen and push-to-talk inputs into one answer; any mute or deafening outranks a
 * held key.
 */
#include "voice/session/MicrophoneRule.h"

namespace corvane::voice {

bool shouldMicrophoneBeEnabled(const MicrophoneInputs &inputs)
{
    if (inputs.deafened || inputs.manualMute || inputs.serverMuted)
        return false;
    if (inputs.activationMode == QStringLiteral("push-to-talk"))
        return inputs.pushToTalkPressed;
    return true;
}

} // namespace corvane::voice
