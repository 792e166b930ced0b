/*
 * Starts the service from the command line. Options are parsed and checked first, then the service
 * starts, then demo data is written if it was asked for, and the event loop runs last. The
 * listening line is therefore printed only when all the steps before it succeeded. A bad option
 * value checked here ends with exit code 2, a failed start or seeding with 1.
 */
#include "service/core/DemoSeed.h"
#include "service/core/Service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

using namespace corvane::service;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local reference service for Corvane: REST API, hub and storage."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"), QStringLiteral("Folder for the database and keys."),
        QStringLiteral("dir"),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/corvane-service"));
    const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("Address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption memory(
        QStringLiteral("memory"), QStringLiteral("Keep everything in memory; nothing is written."));
    const QCommandLineOption seed(
        QStringLiteral("seed"),
        QStringLiteral("Add demo data (\"demo\") when it is not there yet."),
        QStringLiteral("kind"));
    parser.addOptions({dataDir, bind, port, memory, seed});
    // process() ends the program itself after --help or on an unknown option, so the code below
    // sees only options it knows.
    parser.process(app);

    QTextStream err(stderr);
    ServiceOptions options;
    options.dataDir = parser.value(dataDir);
    options.inMemory = parser.isSet(memory);
    if (!options.bind.setAddress(parser.value(bind))) {
        err << "corvane-service: not an address: " << parser.value(bind) << Qt::endl;
        return 2;
    }
    bool okPort = false;
    const uint portValue = parser.value(port).toUInt(&okPort);
    // The range is tested before the cast below, which would turn 70000 into 4464. Text that is
    // negative or not a number leaves okPort false.
    if (!okPort || portValue > 65535) {
        err << "corvane-service: not a port: " << parser.value(port) << Qt::endl;
        return 2;
    }
    options.port = static_cast<quint16>(portValue);
    // Tested before the service starts, so a mistyped kind ends the program with nothing started.
    if (parser.isSet(seed) && parser.value(seed) != QStringLiteral("demo")) {
        err << "corvane-service: the only seed is \"demo\"" << Qt::endl;
        return 2;
    }

    // Declared after `app`, so it is destroyed first, while the application object still exists.
    Service service;
    if (!service.start(options)) {
        err << "corvane-service: " << service.errorString() << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    if (parser.isSet(seed)) {
        try {
            for (const QString &line : seedDemo(service.context()))
                out << line << Qt::endl;
            // A person trying the demo with a new account lands among people.
            service.context().settings.welcomeServerIds = demoServerIds(service.context());
        } catch (const std::exception &) {
            err << "corvane-service: the demo data could not be written" << Qt::endl;
            return 1;
        }
    }
    // The port is asked of the service, not taken from the options: with --port 0 the number is
    // known only after the start.
    out << "corvane-service listening on http://" << options.bind.toString() << ':'
        << service.port() << Qt::endl;
    return app.exec();
}
