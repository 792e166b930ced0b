#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace corvane::test {

// A private PulseAudio for one test: its runtime folders in a temporary directory, nothing
// loaded but null sinks, so whatever is played is only rendered, on the server's clock, and
// can be recorded back from a monitor.
//
// The layout: "room", a two-channel null sink, holds both ends of one call on one timeline.
// "mouth" plays into its left channel and "ear" into its right one (both mono remaps of it), so
// recording "room.monitor" gives the sound as it went into a microphone (left, what the source
// "mouth_mic" captures) and as it came out of a speaker (right) sample for sample aligned.
// "quiet" is the default sink, and "quiet_mic" a silent default microphone. The microphones are
// sources of their own because audio device lists leave monitors out.
class SoundServer
{
public:
    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    // Starts the server and waits until it takes connections; false, with errorString(), when
    // it cannot (no such program, or it exits).
    bool start();
    QString errorString() const { return m_error; }
    // Points this process's sound clients (Qt Multimedia through libpulse) at the server.
    // Call before the first audio device is opened.
    void useInThisProcess() const;
    // The environment for a client program (pacat, parecord) to reach the server.
    QProcessEnvironment clientEnvironment() const;
    QString workDir() const { return m_dir.path(); }

private:
    QString socketPath() const;

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_error;
};

} // namespace corvane::test
