/*
 * Tests which places the interface's QML and script code may be loaded from. One test puts a table
 * of addresses straight to the interceptor and looks at the address it returns: the same one when
 * admitted, one with the qrc scheme when refused. The other goes through a whole engine, so it
 * also shows that the refusal reaches a component as an error and that toolkit imports still
 * resolve.
 */
#include "host/interface/EmbeddedOnlyInterceptor.h"
#include "host/interface/InterfaceEngine.h"
#include "net/PolicyNetworkAccessManager.h"

#include <QDir>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;

class TestInterfacePolicy : public QObject
{
    Q_OBJECT

private slots:
    void admitsOnlyEmbeddedAndToolkitCode_data();
    void admitsOnlyEmbeddedAndToolkitCode();
    void engineRefusesCodeFromDisk();
};

void TestInterfacePolicy::admitsOnlyEmbeddedAndToolkitCode_data()
{
    using Type = QQmlAbstractUrlInterceptor::DataType;
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("admitted");

    // Asked of the installed Qt at run time, so the rows built on it hold wherever Qt is
    // installed.
    const QString toolkit = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    QTest::newRow("compiled module")
        << QUrl(QStringLiteral("qrc:/Corvane/Shell/qml/Main.qml")) << int(Type::QmlFile) << true;
    QTest::newRow("toolkit module")
        << QUrl::fromLocalFile(toolkit + QStringLiteral("/QtQuick/qmldir")) << int(Type::QmldirFile)
        << true;
    QTest::newRow("file elsewhere")
        << QUrl::fromLocalFile(QStringLiteral("/tmp/Main.qml")) << int(Type::QmlFile) << false;
    // The text begins with the toolkit folder, but the ".." steps lead out of it, so a comparison
    // with the uncleaned path would admit it.
    QTest::newRow("escape from the toolkit folder")
        << QUrl::fromLocalFile(toolkit + QStringLiteral("/../../../../tmp/x.qml"))
        << int(Type::QmlFile) << false;
    // Shares the toolkit path as a plain string prefix, yet "-evil" makes it a sibling folder: the
    // match has to end at a path separator.
    QTest::newRow("folder named like the toolkit's")
        << QUrl::fromLocalFile(toolkit + QStringLiteral("-evil/x.qml")) << int(Type::QmlFile)
        << false;
    QTest::newRow("remote qml") << QUrl(QStringLiteral("https://example.org/Main.qml"))
                                << int(Type::QmlFile) << false;
    QTest::newRow("remote script")
        << QUrl(QStringLiteral("http://127.0.0.1:8787/x.js")) << int(Type::JavaScriptFile) << false;
    QTest::newRow("remote qmldir")
        << QUrl(QStringLiteral("http://127.0.0.1:8787/qmldir")) << int(Type::QmldirFile) << false;
    QTest::newRow("inline data") << QUrl(QStringLiteral("data:text/plain,Item{}"))
                                 << int(Type::QmlFile) << false;
    // Images and other plain addresses are the network policy's to judge.
    QTest::newRow("image address")
        << QUrl(QStringLiteral("https://cdn.example.org/a.png")) << int(Type::UrlString) << true;
}

void TestInterfacePolicy::admitsOnlyEmbeddedAndToolkitCode()
{
    QFETCH(QUrl, url);
    QFETCH(int, type);
    QFETCH(bool, admitted);

    EmbeddedOnlyInterceptor interceptor = EmbeddedOnlyInterceptor::forInstalledToolkit();
    // Announced before the call, because the warning is printed during it. An announced message
    // that never comes fails the test, so a refusal has to be logged as well.
    if (!admitted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^refused to load")));
    const QUrl result = interceptor.intercept(url, QQmlAbstractUrlInterceptor::DataType(type));
    // One comparison serves both outcomes: an admitted address comes back unchanged, a refused one
    // must differ.
    QCOMPARE(result == url, admitted);
    if (!admitted)
        QCOMPARE(result.scheme(), QStringLiteral("qrc"));
}

void TestInterfacePolicy::engineRefusesCodeFromDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Foreign.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Valid QML, so the error expected below is about where the file lies and not about what it
    // says.
    file.write("import QtQuick\nItem { objectName: \"foreign\" }\n");
    file.close();

    InterfaceEngine engine;
    // The interface's own requests go through the network policy.
    QVERIFY(
        qobject_cast<corvane::net::PolicyNetworkAccessManager *>(engine.networkAccessManager()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^refused to load")));
    QQmlComponent component(&engine, QUrl::fromLocalFile(file.fileName()));
    QVERIFY(component.isError());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(!object);

    // Toolkit modules still load: the same component written into the engine from memory, with
    // an address inside the resources, imports QtQuick from the install folder.
    QQmlComponent embedded(&engine);
    embedded.setData("import QtQuick\nItem { objectName: \"embedded\" }\n",
                     QUrl(QStringLiteral("qrc:/probe/Embedded.qml")));
    std::unique_ptr<QObject> item(embedded.create());
    QVERIFY2(item, qPrintable(embedded.errorString()));
    QCOMPARE(item->objectName(), QStringLiteral("embedded"));
}

QTEST_MAIN(TestInterfacePolicy)
#include "tst_interface_policy.moc"
