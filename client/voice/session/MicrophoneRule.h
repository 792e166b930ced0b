#pragma once

#include <QString>

namespace corvane::voice {

struct MicrophoneInputs
{
    bool deafened = false;
    bool manualMute = false;
    bool serverMuted = false;
    QString activationMode = QStringLiteral("open-mic"); // or "push-to-talk"
    bool pushToTalkPressed = false;
};

// Whether the microphone is heard: never while deafened, muted by the user or by the server;
// in push-to-talk exactly while the key is held; otherwise always.
bool shouldMicrophoneBeEnabled(const MicrophoneInputs &inputs);

} // namespace corvane::voice
