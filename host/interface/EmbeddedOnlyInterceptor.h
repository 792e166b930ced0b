#pragma once

#include <QQmlAbstractUrlInterceptor>
#include <QStringList>

namespace corvane::host {

// The interface is compiled into the executable: QML, scripts and module definitions load only
// from the program's resources and from the toolkit's own installed modules. Anything else
// (a file elsewhere on disk, a remote address, inline data) is turned into a resource address
// that does not exist, so the load fails instead of running foreign code. Other addresses
// (images and the like) pass unchanged; the network policy governs those.
class EmbeddedOnlyInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    // `toolkitModuleRoots`: folders of the installed Qt QML modules.
    explicit EmbeddedOnlyInterceptor(QStringList toolkitModuleRoots);

    static EmbeddedOnlyInterceptor forInstalledToolkit();

    QUrl intercept(const QUrl &url, DataType type) override;
    bool admits(const QUrl &url) const;

private:
    QStringList m_toolkitRoots;
};

} // namespace corvane::host
