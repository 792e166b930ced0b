#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

namespace corvane::api {

// Where and how to POST a file to object storage before finishing an upload.
struct UploadSession
{
    QString uploadUrl;
    QMap<QString, QString> fields; // form fields posted before the file (order is free)
    QString objectKey;
    std::optional<QString> publicUrl;

    friend bool operator==(const UploadSession &, const UploadSession &) = default;
};

struct InvitePreview
{
    QString serverId;
    QString serverName;
    std::optional<QString> serverIconUrl;
    qint64 memberCount = 0;
    qint64 useCount = 0;
    std::optional<qint64> maxUses; // none or 0: unlimited
    std::optional<QString> expiresAt;

    friend bool operator==(const InvitePreview &, const InvitePreview &) = default;
};

// Upload file description sent to every "upload-session" endpoint.
struct UploadFile
{
    QString fileName = {};
    QString contentType = {};
    qint64 size = 0;
};
QJsonObject toJson(const UploadFile &file);

std::optional<UploadSession> parseUploadSession(const QJsonValue &value, QString &problem);
std::optional<InvitePreview> parseInvitePreview(const QJsonValue &value, QString &problem);

} // namespace corvane::api
