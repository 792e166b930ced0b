/*
 * Runs a private PulseAudio daemon out of a temporary directory and steers sound clients to it.
 * start() writes the server script and a client configuration there, launches the daemon and polls
 * for its socket; the destructor ends it. The daemon's environment, the one handed to client
 * programs and the variables set in this process come from the same function, so all of them agree
 * on the paths. When start() returns false, the reason is in m_error.
 */
#include "tests/voice/sound/SoundServer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace corvane::test {

namespace {

// The protocol module last: its socket appearing says every sink before it exists.
constexpr char serverScript[] = R"(
load-module module-null-sink sink_name=room channels=2 channel_map=front-left,front-right rate=48000
load-module module-remap-sink sink_name=mouth master=room channels=1 channel_map=mono master_channel_map=front-left remix=no
load-module module-remap-sink sink_name=ear master=room channels=1 channel_map=mono master_channel_map=front-right remix=no
load-module module-null-sink sink_name=quiet channels=1 rate=48000
load-module module-remap-source source_name=mouth_mic master=mouth.monitor channels=1 channel_map=mono master_channel_map=mono remix=no
load-module module-remap-source source_name=quiet_mic master=quiet.monitor channels=1 channel_map=mono master_channel_map=mono remix=no
set-default-sink quiet
set-default-source quiet_mic
load-module module-native-protocol-unix auth-anonymous=1
)";

} // namespace

// Asks with SIGTERM first and kills after five seconds; both waits block, for about seven seconds
// at worst. The daemon ends here, before the members go and m_dir deletes the folder it works in.
SoundServer::~SoundServer()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
}

// "native" is the name PulseAudio's unix protocol module gives its socket in the runtime folder,
// so this holds only while PULSE_RUNTIME_PATH points at "run".
QString SoundServer::socketPath() const
{
    return m_dir.filePath(QStringLiteral("run/native"));
}

QProcessEnvironment SoundServer::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The runtime and home folders too: a client must neither find nor start another server,
    // nor leave a cookie in the user's home.
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socketPath());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"),
                       m_dir.filePath(QStringLiteral("client.conf")));
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    return environment;
}

// Only the PULSE_ variables are set: HOME and XDG_RUNTIME_DIR keep their values here, since the
// rest of the test process may need them.
void SoundServer::useInThisProcess() const
{
    const QProcessEnvironment environment = clientEnvironment();
    for (const char *name :
         {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_CLIENTCONFIG"})
        qputenv(name, environment.value(QString::fromLatin1(name)).toLocal8Bit());
}

bool SoundServer::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("pulseaudio is not installed (scripts/setup.sh installs it)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    // The protocol module accepts anonymous clients, so the folder's mode is what keeps other
    // users from the socket.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_dir.path()).mkpath(QStringLiteral("state"));
    QFile script(m_dir.filePath(QStringLiteral("server.pa")));
    QFile clientConfig(m_dir.filePath(QStringLiteral("client.conf")));
    if (!script.open(QIODevice::WriteOnly) || !clientConfig.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("the server's configuration could not be written");
        return false;
    }
    script.write(serverScript);
    // Closing flushes the buffered text, so the daemon finds the whole script when it starts.
    script.close();
    clientConfig.write("autospawn = no\n");
    clientConfig.close();

    m_daemon.setProcessEnvironment(clientEnvironment());
    // The server goes with the test even when the test is killed.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    // Staying in the foreground keeps the server our direct child, so its state, exit code and
    // signals go through m_daemon. "-n" skips the default script, leaving the one given by "-F",
    // and the idle time of -1 keeps it running while no client is connected.
    m_daemon.start(program,
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=error"),
                    QStringLiteral("-F"), script.fileName()});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("pulseaudio did not start: ") + m_daemon.errorString();
        return false;
    }
    const bool listening = QTest::qWaitFor(
        [&] { return QFile::exists(socketPath()) || m_daemon.state() == QProcess::NotRunning; },
        10000);
    // The wait also ends early when the daemon exits, so the socket is checked again to tell the
    // two apart.
    if (!listening || !QFile::exists(socketPath())) {
        m_error = QStringLiteral("pulseaudio exited or took no connections (exit code %1)")
                      .arg(m_daemon.exitCode());
        return false;
    }
    return true;
}

} // namespace corvane::test
