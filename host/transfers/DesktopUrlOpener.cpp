#include "host/transfers/UrlOpener.h"

#include <QProcess>

namespace corvane::host {

DesktopUrlOpener::DesktopUrlOpener(QString program)
    : m_program(std::move(program))
{}

QString DesktopUrlOpener::defaultProgram()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

bool DesktopUrlOpener::open(const QString &url)
{
    // The URL goes to the program as one argument; no shell sees it.
    QProcess process;
    process.setProgram(m_program);
    process.setArguments({url});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace corvane::host
