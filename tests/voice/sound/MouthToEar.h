#pragma once

#include <QString>

namespace corvane::test {

class SoundServer;

// What one call through the sound server measured. Levels in dBFS, delays in milliseconds.
struct MouthToEarFigures
{
    // At the listener's speaker, with the talker's noise suppression off and on.
    struct Pass
    {
        double delayMs = 0;
        // The noise in the sample's speech pauses: the median of 20 ms windows, and as one
        // energy (which counts raw frames let through on a busy machine).
        double pauseDb = 0;
        double pauseEnergyDb = 0;
        double speechDb = 0; // the sample's spoken parts
    };
    Pass suppressionOff;
    Pass suppressionOn;
    // The same measures at the talker's microphone.
    double mouthPauseDb = 0;
    double mouthSpeechDb = 0;
    // Resident memory of this process (client and service in one) before the first person
    // joins, once they are connected with sound running, and once the second one is too.
    qint64 residentBeforeJoinKiB = 0;
    qint64 residentAfterFirstJoinKiB = 0;
    qint64 residentAfterSecondJoinKiB = 0;
    // Empty when the call ran through.
    QString error;
};

// Two people of the demo in one voice room of the service in this process, each with the real
// audio engine on the sound server: Ada's microphone is "mouth_mic", Bora listens on "ear".
// A spoken sample (espeak-ng, with pink noise mixed in by sox, made in the server's folder) is
// played into "mouth" once with Ada's suppression off and once with it on, and "room.monitor"
// recorded meanwhile: its left channel is the sound going into Ada's microphone, its right one
// what Bora's speaker plays, on one clock.
MouthToEarFigures measureMouthToEar(SoundServer &server);

} // namespace corvane::test
