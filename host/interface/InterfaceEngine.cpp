#include "host/interface/InterfaceEngine.h"

#include "host/HostLogging.h"
#include "host/interface/EmbeddedOnlyInterceptor.h"
#include "net/PolicyNetworkAccessManager.h"

#include <QDir>
#include <QLibraryInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace corvane::host {

InterfaceEngine::InterfaceEngine(QObject *parent)
    : QQmlApplicationEngine(parent)
    , m_interceptor(
          std::make_unique<EmbeddedOnlyInterceptor>(EmbeddedOnlyInterceptor::forInstalledToolkit()))
    , m_networkFactory(std::make_unique<net::PolicyNetworkAccessManagerFactory>(
          std::make_shared<const net::NetworkPolicy>(net::NetworkPolicyConfig::fromBuild())))
{
    // No import path from the environment or the program's folder: the compiled modules sit in
    // the resources, the toolkit's in its install folder.
    setImportPathList({QStringLiteral("qrc:/"), QStringLiteral("qrc:/qt-project.org/imports"),
                       QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
    addUrlInterceptor(m_interceptor.get());
    // Images and any other request of the interface reach only the web origin (and loopback in
    // development builds).
    setNetworkAccessManagerFactory(m_networkFactory.get());
}

InterfaceEngine::~InterfaceEngine()
{
    removeUrlInterceptor(m_interceptor.get());
}

void chooseRenderer()
{
    const QByteArray choice = qgetenv("CORVANE_RENDERER");
    if (choice == "software") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return;
    }
    if (choice == "gpu" || qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    const QStringList renderNodes =
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    if (renderNodes.isEmpty()) {
        qCDebug(lcHost) << "no GPU render node; drawing with the software renderer";
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace corvane::host
