#include "bridge/ArgumentDecoding.h"
#include "bridge/HostBridge.h"
#include "bridge/WindowCommands.h"
#include "window/MainWindow.h"

#include <QJsonArray>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

using namespace corvane::host;

namespace {

QList<ArgumentSpec> uploadArguments()
{
    return {{QStringLiteral("url"), ArgumentType::String},
            {QStringLiteral("fields"), ArgumentType::StringMap},
            {QStringLiteral("fileName"), ArgumentType::String},
            {QStringLiteral("fileBytes"), ArgumentType::Bytes}};
}

QJsonObject validUpload()
{
    return {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/upload")},
            {QStringLiteral("fields"), QJsonObject{{QStringLiteral("key"), QStringLiteral("k")}}},
            {QStringLiteral("fileName"), QStringLiteral("a.txt")},
            {QStringLiteral("fileBytes"), QJsonArray{0, 104, 255}}};
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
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
    QTest::newRow("null for a string")
        << upload << with(validUpload(), QStringLiteral("url"), QJsonValue::Null)
        << QStringLiteral(
               "\"upload_presigned_post\" komutunun \"url\" bağımsız değişkeni metin olmalı.");
    QTest::newRow("field value not a string")
        << upload
        << with(validUpload(), QStringLiteral("fields"), QJsonObject{{QStringLiteral("n"), 1}})
        << QStringLiteral("\"upload_presigned_post\" komutunun \"fields\" bağımsız değişkeni metin "
                          "değerli nesne olmalı.");
    const QString bytesError = QStringLiteral(
        "\"upload_presigned_post\" komutunun \"fileBytes\" bağımsız değişkeni 0 ile 255 arası tam "
        "sayılardan oluşan dizi olmalı.");
    QTest::newRow("byte above 255")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QJsonArray{1, 256})
        << bytesError;
    QTest::newRow("negative byte")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QJsonArray{-1}) << bytesError;
    QTest::newRow("fractional byte")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QJsonArray{1.5})
        << bytesError;
    QTest::newRow("bytes as text")
        << upload << with(validUpload(), QStringLiteral("fileBytes"), QStringLiteral("AAEC"))
        << bytesError;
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
    QVERIFY(answer.isFinished());
    QCOMPARE(answer.result().error, error);
    QCOMPARE(answer.result().value, QJsonValue(QJsonValue::Null));
    QCOMPARE(runs, 0);

    // The same command with well-formed arguments does run.
    if (command == QLatin1String("upload_presigned_post")) {
        QVERIFY(bridge.invoke(command, validUpload()).result().ok());
        QCOMPARE(runs, 1);
    }
}

void TestHostBridge::decodesCheckedArguments()
{
    const QJsonObject args = validUpload();
    QCOMPARE(bytesArgument(args, QStringLiteral("fileBytes")), QByteArray("\x00h\xff", 3));
    const auto fields = stringMapArgument(args, QStringLiteral("fields"));
    QCOMPARE(fields.value(QStringLiteral("key")), QStringLiteral("k"));
    // Keys the command does not know are not a reason to refuse it.
    CommandDescriptor command = CommandDescriptor::synchronous(
        QStringLiteral("upload_presigned_post"), uploadArguments(), {});
    QVERIFY(!checkArguments(command, with(args, QStringLiteral("extra"), true)));
}

void TestHostBridge::refusedOperationHasNoEffect()
{
    HostBridge bridge(PermissionList::mainWindow());
    MainWindow main(WindowConfig{QStringLiteral("main"), QStringLiteral("Corvane"),
                                 QSize(1280, 800), QSize(900, 600)},
                    CloseBehaviour::Hide, &bridge);
    QWindow window;
    main.attach(&window);
    registerWindowCommands(bridge, main);

    const auto answer = bridge.invoke(QStringLiteral("plugin:window|set_title"),
                                      {{QStringLiteral("title"), QStringLiteral("Başka")}});
    QCOMPARE(answer.result().error,
             QStringLiteral("\"plugin:window|set_title\" komutunu çağırma izni yok."));
    QCOMPARE(window.title(), QStringLiteral("Corvane"));

    // A permitted query of the same window answers.
    const auto query = bridge.invoke(QStringLiteral("plugin:window|is_maximized"), {});
    QVERIFY(query.result().ok());
    QCOMPARE(query.result().value, QJsonValue(false));
}

void TestHostBridge::synchronousAnswersAtOnceAsynchronousLater()
{
    HostBridge bridge(PermissionList::mainWindow());
    QPromise<CommandOutcome> promise;
    bridge.registerCommand(CommandDescriptor::asynchronous(
        QStringLiteral("open_external_url"), {{QStringLiteral("url"), ArgumentType::String}},
        [&promise](const QJsonObject &) {
            promise.start();
            return promise.future();
        }));

    QFuture<CommandOutcome> answer =
        bridge.invoke(QStringLiteral("open_external_url"),
                      {{QStringLiteral("url"), QStringLiteral("https://example.org")}});
    QVERIFY(!answer.isFinished());
    promise.addResult(CommandOutcome::failure(QStringLiteral("Bağlantı açılamadı.")));
    promise.finish();
    QVERIFY(answer.isFinished());
    QCOMPARE(answer.result().error, QStringLiteral("Bağlantı açılamadı."));
}

void TestHostBridge::eventsArriveInEmissionOrder()
{
    HostBridge bridge(PermissionList::mainWindow());
    QSignalSpy spy(&bridge, &HostBridge::hostEvent);

    constexpr int fromWorker = 300;
    QThread *worker = QThread::create([&bridge] {
        for (int i = 0; i < fromWorker; ++i)
            bridge.emitEvent(QStringLiteral("corvane://probe"), i);
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    // Emitted on the bridge's own thread after the worker's: must not overtake them.
    bridge.emitEvent(QStringLiteral("corvane://probe"), fromWorker);
    QCOMPARE(spy.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), fromWorker + 1, 10000);
    for (int i = 0; i <= fromWorker; ++i) {
        QCOMPARE(spy.at(i).at(0).toString(), QStringLiteral("corvane://probe"));
        QCOMPARE(spy.at(i).at(1).value<QJsonValue>(), QJsonValue(i));
    }
}

QTEST_MAIN(TestHostBridge)
#include "tst_host_bridge.moc"
