#pragma once

#include <QString>
#include <QUrl>

namespace corvane {

// Where the client reaches the service. Built from the build configuration in the program and
// from a loopback test server in tests.
struct ServiceEndpoints
{
    QUrl apiOrigin; // scheme and host (and port), no path
    QUrl webOrigin; // the service's web site

    static ServiceEndpoints fromBuildConfig();

    QUrl restBaseUrl() const; // apiOrigin + "/api"
    QUrl hubUrl() const;      // apiOrigin + "/hubs/chat"
    // A shareable invite link: webOrigin + "/" + locale + "/invite/" + code.
    QUrl inviteUrl(const QString &localeCode, const QString &inviteCode) const;
};

} // namespace corvane
