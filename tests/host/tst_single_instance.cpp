/*
 * Tests that a second launch hands its links to the first and ends. The same executable plays both
 * parts: main() looks at an environment variable and either runs the tests or acts as the later
 * launch, reporting the outcome through its exit code. The tests claim the instance in a temporary
 * folder, start later launches or write raw bytes to the socket, and watch the linksReceived
 * signal. The last test does the same with the real program, started twice in a home folder of its
 * own.
 */
#include "host/links/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;

namespace {

// This executable doubles as the later launch: started with CORVANE_TEST_LATER_LAUNCH set to a
// runtime folder, it claims the instance there and hands its arguments over.
int runAsLaterLaunch(const QString &directory)
{
    SingleInstance instance(directory);
    // The exit code tells the parent test what happened: 0 handed over, 1 hand-off failed, 3 this
    // process became the first itself, 4 the claim failed. The arguments go over without the
    // program name.
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary:
        return instance.handOff(QCoreApplication::arguments().mid(1)) ? 0 : 1;
    case SingleInstance::Role::Primary:
        return 3;
    case SingleInstance::Role::Failed:
        break;
    }
    return 4;
}

// Runs this executable as a later launch and returns its exit code, -1 if it did not start, or -2
// if it crashed.
int launchLater(const QString &directory, const QStringList &links)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_TEST_LATER_LAUNCH"), directory);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), links);
    // The primary answers from its event loop, so keep it turning while the helper runs.
    if (!process.waitForStarted(10000))
        return -1;
    QDeadlineTimer deadline(30000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Waiting on the process alone would block this thread, and the first instance lives in
        // it: the helper would get no answer. So short turns of the event loop alternate with
        // short waits, up to 30 seconds.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

qint64 finishedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    // Has to be read before waitForFinished(), since QProcess reports 0 once the process has
    // ended. Waiting for its end then makes the number that of a process that is gone.
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterLaunchHandsItsLinksToTheFirst();
    void takesOverAStaleLockAndSocket();
    void malformedHandOffIsDropped();
    void realProgramRunsOnce();
};

void TestSingleInstance::laterLaunchHandsItsLinksToTheFirst()
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::linksReceived);

    // The second link carries "?", "&" and "=", so the comparison also shows that links arrive
    // character for character and in order.
    const QStringList links{QStringLiteral("corvane://invite/abc"),
                            QStringLiteral("corvane://auth?code=x&invite=y")};
    QCOMPARE(launchLater(runtime.path(), links), 0);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), links);

    // A launch without links is handed over too (and ends), but tells the first nothing.
    QCOMPARE(launchLater(runtime.path(), {}), 0);
    // This launch makes the silence of the one before it visible: the count must go from 1 to 2,
    // and the second entry must be this link. A signal for the empty launch would have taken that
    // place.
    QCOMPARE(launchLater(runtime.path(), {QStringLiteral("corvane://invite/b")}), 0);
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).toStringList(),
             QStringList{QStringLiteral("corvane://invite/b")});
}

void TestSingleInstance::takesOverAStaleLockAndSocket()
{
    QTemporaryDir runtime;
    // Never claims anything; it only tells the paths that an instance on this folder uses.
    SingleInstance probe(runtime.path());
    // What a crashed first launch leaves: its lock naming a process that is gone, and the file
    // of its socket.
    QFile lock(probe.lockPath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Three lines: the process id, the program name and the machine name. The real machine name is
    // needed, because a process id says something only on the machine it belongs to.
    lock.write(QByteArray::number(finishedProcessId()) + "\ncorvane\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(probe.socketPath());
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstance first(runtime.path());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::linksReceived);
    // Claiming is not enough: a later launch must also get through, which shows that the dead
    // socket file was replaced by a live one.
    QCOMPARE(launchLater(runtime.path(), {QStringLiteral("corvane://invite/after-crash")}), 0);
    QTRY_COMPARE(received.count(), 1);
}

void TestSingleInstance::malformedHandOffIsDropped()
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    QCOMPARE(first.claim(), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::linksReceived);

    // In order: no JSON at all, JSON that is not an array, an array with an element that is not a
    // string, and a message 10 bytes over the limit without a closing newline.
    const QByteArray garbage[] = {QByteArrayLiteral("not json\n"), QByteArrayLiteral("{\"a\":1}\n"),
                                  QByteArrayLiteral("[\"corvane://x\", 5]\n"),
                                  QByteArray(SingleInstance::maximumMessageBytes + 10, '[')};
    for (const QByteArray &message : garbage) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        QVERIFY(socket.waitForConnected(5000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^dropped an? ")));
        socket.write(message);
        socket.flush();
        // The first instance is expected to end the connection itself; the test does not close it.
        // The retry turns the event loop that both ends share.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 10000);
    }
    QCOMPARE(received.count(), 0);

    // The first launch still serves well-formed hand-offs.
    QCOMPARE(launchLater(runtime.path(), {QStringLiteral("corvane://invite/ok")}), 0);
    QTRY_COMPARE(received.count(), 1);
}

void TestSingleInstance::realProgramRunsOnce()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    // Owner-only access, as the XDG rules ask of a runtime folder.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Turns on the program's debug messages, because the test reads the hand-off from its log.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("corvane.host.debug=true"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(CORVANE_EXECUTABLE), {});
    QVERIFY(first.waitForStarted(10000));
    SingleInstance probe(home.filePath(QStringLiteral("runtime")));
    // The socket file is the sign that the first launch has claimed its place. Starting the second
    // one earlier could make that one the first.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(probe.socketPath()), 30000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(CORVANE_EXECUTABLE), {QStringLiteral("corvane://invite/second")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QByteArray firstLog;
    // Each read empties the buffer, so the pieces are gathered in firstLog; the message might
    // otherwise be split between two attempts and missed.
    QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError())
                                 .contains("passed on 1 link(s) of a later launch"),
                             10000);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

int main(int argc, char *argv[])
{
    // Decided before QtTest sees the arguments: in a later launch they are links, which qExec()
    // would try to read as test options.
    const QString laterLaunch = qEnvironmentVariable("CORVANE_TEST_LATER_LAUNCH");
    if (!laterLaunch.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runAsLaterLaunch(laterLaunch);
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
