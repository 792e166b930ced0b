/*
 * Guards which addresses the QML engine may load code from. Each address passes through
 * intercept(), which returns it unchanged when it is a plain string address or admits() accepts
 * it, and otherwise swaps in a resource address so that the load fails.
 */
#include "host/interface/EmbeddedOnlyInterceptor.h"

#include "host/HostLogging.h"

#include <QDir>
#include <QLibraryInfo>

namespace corvane::host {

EmbeddedOnlyInterceptor::EmbeddedOnlyInterceptor(QStringList toolkitModuleRoots)
{
    for (const QString &root : toolkitModuleRoots) {
        const QString clean = QDir::cleanPath(root);
        // The closing slash makes the prefix test stop at a folder boundary: with root "/a/qml/",
        // the path "/a/qml-more/X.qml" does not match.
        if (!clean.isEmpty())
            m_toolkitRoots.append(clean.endsWith(u'/') ? clean : clean + u'/');
    }
}

EmbeddedOnlyInterceptor EmbeddedOnlyInterceptor::forInstalledToolkit()
{
    return EmbeddedOnlyInterceptor({QLibraryInfo::path(QLibraryInfo::QmlImportsPath)});
}

bool EmbeddedOnlyInterceptor::admits(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    if (!url.isLocalFile())
        return false;
    // Resolves ".." before the comparison, so "/a/qml/../X.qml" is tested as "/a/X.qml".
    const QString path = QDir::cleanPath(url.toLocalFile());
    for (const QString &root : m_toolkitRoots) {
        if (path.startsWith(root))
            return true;
    }
    return false;
}

QUrl EmbeddedOnlyInterceptor::intercept(const QUrl &url, DataType type)
{
    if (type == UrlString || admits(url))
        return url;
    qCWarning(lcHost) << "refused to load interface code from outside the program:"
                      << url.scheme() + QStringLiteral(":...");
    return QUrl(QStringLiteral("qrc:/corvane-refused/") + url.fileName());
}

} // namespace corvane::host
