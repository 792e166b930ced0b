#pragma once

#include <QString>

namespace corvane::host {

// Hands a web address to the user's browser. Called on a blocking worker thread, so an
// implementation must be safe to call from any thread.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Returns false when the browser could not be started.
    virtual bool open(const QString &url) = 0;
};

// Starts the desktop's URL handler with the URL as its single argument: no shell, no waiting,
// standard streams closed.
class DesktopUrlOpener final : public UrlOpener
{
public:
    // The handler program; the default is the platform's ("open" on macOS, "xdg-open" elsewhere).
    explicit DesktopUrlOpener(QString program = defaultProgram());
    bool open(const QString &url) override;

    static QString defaultProgram();

private:
    QString m_program;
};

} // namespace corvane::host
