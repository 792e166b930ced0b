#pragma once

#include <QString>

#include <optional>

namespace corvane::voice {

class MediaRoom;

// The audio of a voice room: the microphone captured, processed and published into the room,
// and the room's remote participants played. It works on its own audio thread and is told what
// to do from the GUI thread.
class AudioEngine
{
public:
    virtual ~AudioEngine() = default;
    // Captures `deviceId` (the default device when none) and publishes into `room`; false when
    // no microphone could be opened.
    virtual bool startMicrophone(MediaRoom &room, const std::optional<QString> &deviceId,
                                 bool noiseSuppression) = 0;
    virtual void setNoiseSuppression(bool enabled) = 0;
    virtual void stopMicrophone() = 0;
    virtual void startPlayback(MediaRoom &room) = 0;
    virtual void stopPlayback() = 0;
    // Deafened, nothing of the room is played or buffered.
    virtual void setDeafened(bool deafened) = 0;
    // The settings' input gain and output level, in percent (100: unchanged), and the output
    // device (the default one when none).
    virtual void setInputGain(double) {}
    virtual void setOutputLevel(double) {}
    virtual void setOutputDevice(const std::optional<QString> &) {}
    // The settings' microphone test: capture without a room, and its level (0 to 1).
    virtual bool startMicrophoneTest(const std::optional<QString> &) { return false; }
    virtual void stopMicrophoneTest() {}
    virtual float inputLevel() const { return 0.0f; }
};

} // namespace corvane::voice
