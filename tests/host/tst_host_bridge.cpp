/*
 * Drives the host's command bridge as its caller would, with a command name and JSON arguments,
 * and checks the CommandOutcome in the returned future. The refusal cases cover unknown names,
 * missing permission and malformed arguments; others cover argument decoding, late answers, event
 * order, deep links and the transfer commands. Each test builds its own bridge with the main
 * window's permission list, so no registration carries over. Tests that compare the bridge's own
 * sentences must first give it the Turkish language.
 */
#include "host/bridge/ArgumentDecoding.h"
#include "host/bridge/HostBridge.h"
#include "host/bridge/TransferCommands.h"
#include "host/bridge/WindowCommands.h"
#include "host/language/HostLanguage.h"
#include "host/links/DeepLinks.h"
#include "host/transfers/Transfers.h"
#include "host/window/MainWindow.h"

#include <QJsonArray>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

using namespace corvane::host;

namespace {

// The schema the tests register for the upload command. It names the same four keys as
// validUpload, so a case can spoil one argument and leave the other three valid.
QList<ArgumentSchema> uploadArguments()
{
    return {{QStringLiteral("url"), ArgumentType::String},
            {QStringLiteral("fields"), ArgumentType::StringMap},
            {QStringLiteral("fileName"), ArgumentType::String},
            {QStringLiteral("fileBytes"), ArgumentType::Bytes}};
}

// The bytes 0, 104 and 255 include both ends of the permitted range, so an off-by-one in the range
// check would refuse this valid call.
QJsonObject validUpload()
{
    return {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/upload")},
            {QStringLiteral("fields"), QJsonObject{{QStringLiteral("key"), QStringLiteral("k")}}},
            {QStringLiteral("fileName"), QStringLiteral("a.txt")},
            {QStringLiteral("fileBytes"), QJsonArray{0, 104, 255}}};
}

// The refusals follow the interface's language; these cases read the Turkish sentences.
const HostLanguage &turkish()
{
    // Static, so the reference handed to a bridge stays valid longer than the bridge itself. The
    // language is set again on each call.
    static HostLanguage language;
    language.setLanguage(QStringLiteral("tr"));
    return language;
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    // An undefined value takes the key out, which gives the "missing" cases; null is stored like
    // any other value and leaves the key present. The object is passed by value, so the caller's
    // copy is unchanged.
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

} // namespace

class TestHostBridge : public QObject
{
    Q_OBJECT

private slots:
    void refusesBeforeTheBodyRuns_data();
    void refusesBeforeTheBodyRuns();
    void decodesCheckedArguments();
    void refusedOperationHasNoEffect();
    void synchronousAnswersAtOnceAsynchronousLater();
    void eventsArriveInEmissionOrder();
    void deepLinksOfLaunchAndLaterLaunches();
    void transferCommandsReachTransfers_data();
    void transferCommandsReachTransfers();
};

void TestHostBridge::refusesBeforeTheBodyRuns_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");

    const QString upload = QStringLiteral("upload_presigned_post");
    QTest::newRow("unknown command")
        << QStringLiteral("delete_everything") << QJsonObject()
        << QStringLiteral("\"delete_everything\" adında bir komut yok.");
    // Unlike the row above, this command is registered by the test, so the refusal can come only
    // from the permission list.
    QTest::newRow("not permitted")
        << QStringLiteral("plugin:probe|run") << QJsonObject()
        << QStringLiteral("\"plugin:probe|run\" komutunu çağırma izni yok.");
    QTest::newRow("missing key")
        << upload << with(validUpload(), QStringLiteral("fileName"), QJsonValue::Undefined)
        << QStringLiteral(
               "\"upload_presigned_post\" komutunun \"fileName\" bağımsız değişkeni eksik.");
    QTest::newRow("string given as number")
        << upload << with(validUpload(), QStringLiteral("url"), 7)
        << QStringLiteral(
               "\"upload_presigned_post\" komutunun \"url\" bağımsız değişkeni metin olmalı.");
    // The key is there with a null value, so the expected sentence is about the type and not about
    // a missing argument.
    QTest::newRow("null for a string")
        << upload << with(validUpload(), QStringLiteral("url"), QJsonValue::Null)
        << QStringLiteral(
               "\"upload_presigned_post\" komutunun \"url\" bağımsız değişkeni metin olmalı.");
    // The argument itself is an object, as required; the number 1 inside it is what breaks the
    // rule, so the check has to look at the values of the map.
    QTest::newRow("field value not a string")
        << upload
        << with(validUpload(), QStringLiteral("fields"), QJsonObject{{QStringLiteral("n"), 1}})
        << QStringLiteral("\"upload_presigned_post\" komutunun \"fields\" bağımsız değişkeni metin "
                          "değerli nesne olmalı.");
    // One sentence serves the four rows below, whether a single element is wrong or the whole
    // value is not an array.
    const QString bytesError = QStringLiteral(
        "\"upload_presigned_post\" komutunun \"fileBytes\" bağımsız değişkeni 0 ile 255 arası tam "
        "sayılardan oluşan dizi olmalı.");
    // The first element is valid and the second is one above the limit, so a check that looked
    // only at the start of the array would let this through.
    QTest::newRow("byte above 255")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QJsonArray{1, 256})
        << bytesError;
    QTest::newRow("negative byte")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QJsonArray{-1}) << bytesError;
    // The value 1.5 lies within 0 to 255, so a range check alone would accept it; it has to be
    // refused for not being whole.
    QTest::newRow("fractional byte")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QJsonArray{1.5})
        << bytesError;
    QTest::newRow("bytes as text")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QStringLiteral("AAEC"))
        << bytesError;
    // The text "true" is not converted to a boolean. The other argument is valid, so the refusal
    // can concern only isAuthenticated.
    QTest::newRow("boolean given as string")
        << QStringLiteral("sync_tray_menu_state")
        << QJsonObject{{QStringLiteral("isAuthenticated"), QStringLiteral("true")},
                       {QStringLiteral("presencePreference"), QStringLiteral("idle")}}
        << QStringLiteral("\"sync_tray_menu_state\" komutunun \"isAuthenticated\" bağımsız "
                          "değişkeni mantıksal değer olmalı.");
}

void TestHostBridge::refusesBeforeTheBodyRuns()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);

    HostBridge bridge(PermissionList::mainWindow());
    bridge.useLanguage(turkish());
    // All three commands share one probe, which counts its runs; the count must still be zero
    // after a refusal, whichever command was called.
    int runs = 0;
    auto probe = [&runs](const QJsonObject &) {
        ++runs;
        return CommandOutcome::success();
    };
    bridge.registerCommand(CommandDescriptor::synchronous(QStringLiteral("upload_presigned_post"),
                                                          uploadArguments(), probe));
    bridge.registerCommand(CommandDescriptor::synchronous(
        QStringLiteral("sync_tray_menu_state"),
        {{QStringLiteral("isAuthenticated"), ArgumentType::Boolean},
         {QStringLiteral("presencePreference"), ArgumentType::String}},
        probe));
    bridge.registerCommand(
        CommandDescriptor::synchronous(QStringLiteral("plugin:probe|run"), {}, probe));

    QFuture<CommandOutcome> answer = bridge.invoke(command, args);
    // A refusal is available as soon as invoke returns, without an event loop, so result() below
    // does not block.
    QVERIFY(answer.isFinished());
    QCOMPARE(answer.result().error, error);
    QCOMPARE(answer.result().value, QJsonValue(QJsonValue::Null));
    QCOMPARE(runs, 0);

    // The same command with well-formed arguments does run.
    if (command == QLatin1String("upload_presigned_post")) {
        // This shows that the probe really is connected to the command: without it, a count of
        // zero would also fit a bridge that never runs a body.
        QVERIFY(bridge.invoke(command, validUpload()).result().ok());
        QCOMPARE(runs, 1);
    }
}

void TestHostBridge::decodesCheckedArguments()
{
    const QJsonObject args = validUpload();
    // The length 3 is given explicitly because the first byte is zero, and a QByteArray made from
    // the bare literal would end there and be empty. The "h" is no hex digit, so it ends the
    // escape and stands for 104.
    QCOMPARE(bytesArgument(args, QStringLiteral("fileBytes")), QByteArray("\x00h\xff", 3));
    const auto fields = stringMapArgument(args, QStringLiteral("fields"));
    QCOMPARE(fields.value(QStringLiteral("key")), QStringLiteral("k"));
    // Keys the command does not know are not a reason to refuse it.
    CommandDescriptor command = CommandDescriptor::synchronous(
        QStringLiteral("upload_presigned_post"), uploadArguments(), {});
    // checkArguments gives a value that tests false when there is nothing to object to. It is
    // called directly, so the empty body of the command is not needed.
    QVERIFY(
        !checkArguments(command, with(args, QStringLiteral("extra"), true), QStringLiteral("tr")));
}

void TestHostBridge::refusedOperationHasNoEffect()
{
    HostBridge bridge(PermissionList::mainWindow());
    bridge.useLanguage(turkish());
    MainWindow main(WindowConfig{QStringLiteral("main"), QStringLiteral("Corvane"),
                                 QSize(1280, 800), QSize(900, 600)},
                    CloseBehaviour::Hide, &bridge);
    // A new QWindow has an empty title, so the "Corvane" compared below has to be put there after
    // this line.
    QWindow window;
    main.attach(&window);
    registerWindowCommands(bridge, main);

    const auto answer = bridge.invoke(QStringLiteral("plugin:window|set_title"),
                                      {{QStringLiteral("title"), QStringLiteral("Başka")}});
    QCOMPARE(answer.result().error,
             QStringLiteral("\"plugin:window|set_title\" komutunu çağırma izni yok."));
    // The error text alone would not prove that the operation was held back, so the window itself
    // is asked for its title.
    QCOMPARE(window.title(), QStringLiteral("Corvane"));

    // A permitted query of the same window answers.
    const auto query = bridge.invoke(QStringLiteral("plugin:window|is_maximized"), {});
    QVERIFY(query.result().ok());
    // The window was never shown or maximised, hence false.
    QCOMPARE(query.result().value, QJsonValue(false));
}

void TestHostBridge::synchronousAnswersAtOnceAsynchronousLater()
{
    HostBridge bridge(PermissionList::mainWindow());
    // The promise belongs to the test and the command body captures it by reference, so the test
    // decides when the answer arrives.
    QPromise<CommandOutcome> promise;
    bridge.registerCommand(CommandDescriptor::asynchronous(
        QStringLiteral("open_external_url"), {{QStringLiteral("url"), ArgumentType::String}},
        [&promise](const QJsonObject &) {
            // The promise is started before its future is handed out, so the bridge receives one
            // that is running and not yet finished.
            promise.start();
            return promise.future();
        }));

    QFuture<CommandOutcome> answer =
        bridge.invoke(QStringLiteral("open_external_url"),
                      {{QStringLiteral("url"), QStringLiteral("https://example.org")}});
    QVERIFY(!answer.isFinished());
    promise.addResult(CommandOutcome::failure(QStringLiteral("Bağlantı açılamadı.")));
    // Adding a result does not finish a future; only this call does, and the future given out by
    // the bridge must follow at once. The failure's sentence has to come through unchanged.
    promise.finish();
    QVERIFY(answer.isFinished());
    QCOMPARE(answer.result().error, QStringLiteral("Bağlantı açılamadı."));
}

void TestHostBridge::eventsArriveInEmissionOrder()
{
    HostBridge bridge(PermissionList::mainWindow());
    QSignalSpy spy(&bridge, &HostBridge::hostEvent);

    constexpr int fromWorker = 300;
    // Emits the numbers 0 to 299 from another thread, so the position of each event in the spy can
    // later be compared with its payload.
    QThread *worker = QThread::create([&bridge] {
        for (int i = 0; i < fromWorker; ++i)
            bridge.emitEvent(QStringLiteral("corvane://probe"), i);
    });
    worker->start();
    // Waiting here guarantees that the worker has emitted everything before the main thread adds
    // number 300. It also blocks this thread's event loop, so nothing is delivered meanwhile.
    QVERIFY(worker->wait(10000));
    delete worker;
    // Emitted on the bridge's own thread after the worker's: must not overtake them.
    bridge.emitEvent(QStringLiteral("corvane://probe"), fromWorker);
    // Even the event emitted on the bridge's own thread is queued; were it sent directly, it would
    // arrive first and the count would be 1.
    QCOMPARE(spy.count(), 0);

    // The waiting macro runs the event loop, which delivers the 301 queued events.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), fromWorker + 1, 10000);
    for (int i = 0; i <= fromWorker; ++i) {
        QCOMPARE(spy.at(i).at(0).toString(), QStringLiteral("corvane://probe"));
        // Payload i at index i proves order and completeness together: a lost, repeated or
        // overtaking event would shift the numbers.
        QCOMPARE(spy.at(i).at(1).value<QJsonValue>(), QJsonValue(i));
    }
}

void TestHostBridge::deepLinksOfLaunchAndLaterLaunches()
{
    HostBridge bridge(PermissionList::mainWindow());
    DeepLinks links({QStringLiteral("corvane")}, &bridge);
    registerDeepLinkCommands(bridge, links);
    const QString getCurrent = QStringLiteral("plugin:deep-link|get_current");

    // Before any launch links are set the answer is null, not an empty array.
    QCOMPARE(bridge.invoke(getCurrent, {}).result().value, QJsonValue(QJsonValue::Null));

    // Two of the five arguments should remain. The scheme is matched without regard to case but as
    // a whole, so "CORVANE:" counts and "corvanex:" does not; the links that pass keep their
    // spelling and order.
    const QStringList arguments{QStringLiteral("--sync"), QStringLiteral("CORVANE://invite/A"),
                                QStringLiteral("https://example.org"),
                                QStringLiteral("corvane://auth?code=c&invite=i"),
                                QStringLiteral("corvanex://other")};
    links.setLaunchLinks(links.linksIn(arguments));
    QCOMPARE(bridge.invoke(getCurrent, {}).result().value,
             QJsonValue(QJsonArray{QStringLiteral("CORVANE://invite/A"),
                                   QStringLiteral("corvane://auth?code=c&invite=i")}));

    // The spy starts after the launch links are set, so its count covers the later delivery alone.
    QSignalSpy events(&bridge, &HostBridge::hostEvent);
    // A link that arrives while the program runs is announced as an event, with an array as
    // payload even for a single link.
    links.deliver({QStringLiteral("corvane://invite/later")});
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("deep-link://new-url"));
    QCOMPARE(events.at(0).at(1).value<QJsonValue>(),
             QJsonValue(QJsonArray{QStringLiteral("corvane://invite/later")}));
}

void TestHostBridge::transferCommandsReachTransfers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");

    // An ftp address is a valid string and passes the argument check, so the refusal has to come
    // from the transfer code. Each command has its own sentence, which shows that the right one
    // was reached.
    const QString ftp = QStringLiteral("ftp://127.0.0.1/file");
    QTest::newRow("upload") << QStringLiteral("upload_presigned_post")
                            << with(validUpload(), QStringLiteral("url"), ftp)
                            << QStringLiteral(
                                   "Yalnızca http veya https yükleme bağlantıları desteklenir.");
    QTest::newRow("download") << QStringLiteral("download_attachment_to_path")
                              << QJsonObject{{QStringLiteral("url"), ftp},
                                             {QStringLiteral("fileName"), QStringLiteral("a.txt")}}
                              << QStringLiteral(
                                     "Yalnızca http veya https dosyaları indirilebilir.");
    QTest::newRow("open") << QStringLiteral("open_external_url")
                          << QJsonObject{{QStringLiteral("url"), ftp}}
                          << QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");
    // This row stops earlier: the argument check refuses it before the ftp address is looked at.
    QTest::newRow("download without file name")
        << QStringLiteral("download_attachment_to_path")
        << QJsonObject{{QStringLiteral("url"), ftp}}
        << QStringLiteral(
               "\"download_attachment_to_path\" komutunun \"fileName\" bağımsız değişkeni eksik.");
}

void TestHostBridge::transferCommandsReachTransfers()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);

    HostBridge bridge(PermissionList::mainWindow());
    bridge.useLanguage(turkish());
    Transfers transfers;
    registerTransferCommands(bridge, transfers);
    QFuture<CommandOutcome> answer = bridge.invoke(command, args);
    // The answer may come later than the call, so the test waits for it instead of expecting a
    // finished future.
    QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 10000);
    QCOMPARE(answer.result().error, error);
}

QTEST_MAIN(TestHostBridge)
#include "tst_host_bridge.moc"
