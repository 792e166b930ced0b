#pragma once

#include "corvane/BuildConfig.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace corvane::host {

struct WindowConfig
{
    QString label;
    QString title;
    QSize initialSize;
    QSize minimumSize;
};

struct UpdaterConfig
{
    // Relative to the web origin. The update commands replace the endpoint and the key by the
    // values their caller passes; an empty key leaves the updater off.
    QString endpointPath;
    QString publicKey;
    QString windowsInstallMode;
};

// What the host is built with; nothing of it is read from disk or the command line.
struct HostConfig
{
    QString productName;
    QString version;
    // The interface's root, compiled into the executable as the Corvane.Shell module.
    QString frontEndEntry;
    WindowConfig mainWindow;
    QStringList deepLinkSchemes;
    UpdaterConfig updater;
};

inline HostConfig hostConfig()
{
    return HostConfig{
        QStringLiteral("Corvane"),
        QString::fromLatin1(build::version),
        QStringLiteral("qrc:/Corvane/Shell/qml/Main.qml"),
        WindowConfig{QStringLiteral("main"), QStringLiteral("Corvane"), QSize(1280, 800),
                     QSize(900, 600)},
        {QStringLiteral("corvane")},
        UpdaterConfig{QStringLiteral("/downloads/desktop/latest.json"), QString(),
                      QStringLiteral("passive")},
    };
}

} // namespace corvane::host
