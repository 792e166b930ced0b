/*
 * Starts the service inside the test process and sends it JSON requests over HTTP, so that a test
 * reads as plain calls and answers. The fixture's constructor starts the service and, if that
 * worked, attaches the event recorder. A call then waits for its answer and hands it back as a
 * Reply. The session from registerUser yields, through the two helpers at the end, the token to
 * pass to later calls and the user's id.
 */
#pragma once

#include "service/core/Service.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace corvane::service::testing {

// Keeps what the REST side hands to the hub, for tests that check which events a change causes.
class RecordingEvents : public RealtimeEvents
{
public:
    struct Event
    {
        QStringList groups;
        QString target;
        QJsonObject payload;
    };
    void publish(const QStringList &groups, const QString &target,
                 const QJsonArray &arguments) override
    {
        // Only the first argument is kept. If there is none, or it is not an object, the payload
        // is an empty object.
        events.append({groups, target, arguments.first().toObject()});
    }
    QList<Event> named(const QString &target) const
    {
        QList<Event> result;
        for (const Event &event : events) {
            if (event.target == target)
                result.append(event);
        }
        return result;
    }
    QList<Event> events;
};

// The accessors never fail: a body of another shape gives an empty object, array or code. A status
// of 0 means that no HTTP status arrived, for instance after a time-out.
struct Reply
{
    int status = 0;
    QByteArray raw;
    QJsonValue json;
    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
    QString code() const { return object().value(QStringLiteral("code")).toString(); }
};

// The service in-process on a free loopback port, spoken to over real HTTP.
class ServiceFixture
{
public:
    // An empty dataDir keeps the data in memory; a path lets a test start a second fixture on the
    // same directory. An unset clock leaves the default in the options. Tests should check started
    // before calling.
    explicit ServiceFixture(const QString &dataDir = QString(), Clock clock = {})
    {
        ServiceOptions options;
        options.inMemory = dataDir.isEmpty();
        options.dataDir = dataDir;
        // Port 0 lets the system pick a free port, so fixtures can run side by side; call() asks
        // the service which one it got.
        options.port = 0;
        options.api.passwordHashing = crypto::HashStrength::Fast;
        if (clock)
            options.clock = clock;
        service = std::make_unique<Service>();
        started = service->start(options);
        if (started)
            service->setRealtimeEvents(&events);
    }

    Reply call(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QString &token = {})
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api%2").arg(service->port()).arg(path)));
        // The path is filled in last, so an escape in it such as %20 is not taken for a place
        // marker.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that has already finished will not signal again, and waiting for it would use up
        // the full 20 seconds.
        if (!reply->isFinished())
            finished.wait(20000);
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.raw = reply->readAll();
        const QJsonDocument document = QJsonDocument::fromJson(result.raw);
        // A body that is not JSON parses to a null document and ends up here as an empty array;
        // raw still holds the bytes.
        result.json =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        reply->deleteLater();
        return result;
    }
    Reply call(const QByteArray &method, const QString &path, const QJsonObject &body,
               const QString &token = {})
    {
        return call(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
    }

    // Registers an account and answers its session.
    QJsonObject registerUser(const QString &username)
    {
        QJsonArray documents;
        for (const QString &slug :
             {QStringLiteral("terms-of-service"), QStringLiteral("privacy-policy")})
            documents.append(
                QJsonObject{{QStringLiteral("slug"), slug},
                            {QStringLiteral("version"), QStringLiteral("2026-01-01")}});
        return call("POST", QStringLiteral("/auth/register"),
                    QJsonObject{
                        {QStringLiteral("username"), username},
                        {QStringLiteral("email"), username + QStringLiteral("@example.test")},
                        {QStringLiteral("password"), QStringLiteral("correct horse battery")},
                        {QStringLiteral("acceptedLegalDocuments"), documents}})
            .object();
    }

    std::unique_ptr<Service> service;
    RecordingEvents events;
    bool started = false;

private:
    QNetworkAccessManager m_network;
};

inline QString tokenOf(const QJsonObject &session)
{
    return session.value(QStringLiteral("accessToken")).toString();
}
inline QString idOf(const QJsonObject &session)
{
    return session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
}

} // namespace corvane::service::testing
