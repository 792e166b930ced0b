#include "WireRecords.h"

#include "JsonFields.h"

namespace corvane::api {

QJsonObject toJson(const UploadFile &file)
{
    return QJsonObject{{QStringLiteral("fileName"), file.fileName},
                       {QStringLiteral("contentType"), file.contentType},
                       {QStringLiteral("size"), static_cast<double>(file.size)}};
}

std::optional<UploadSession> parseUploadSession(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("UploadSession"));
    UploadSession session;
    session.uploadUrl = json.requiredString(QStringLiteral("uploadUrl"));
    session.objectKey = json.requiredString(QStringLiteral("objectKey"));
    session.publicUrl = json.optionalString(QStringLiteral("publicUrl"));
    const QJsonObject fields = json.objectMember(QStringLiteral("fields"));
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The storage expects the form verbatim; a field that is not text cannot be posted.
        if (!it.value().isString()) {
            json.fail(QStringLiteral("form field `") + it.key() + QStringLiteral("` is not text"));
            break;
        }
        session.fields.insert(it.key(), it.value().toString());
    }
    if (!json.ok()) {
        problem = json.problem();
        return std::nullopt;
    }
    return session;
}

std::optional<InvitePreview> parseInvitePreview(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("InvitePreview"));
    InvitePreview preview;
    preview.serverId = json.requiredString(QStringLiteral("serverId"));
    preview.serverName = json.requiredString(QStringLiteral("serverName"));
    preview.serverIconUrl = json.optionalString(QStringLiteral("serverIconUrl"));
    preview.memberCount = json.integer(QStringLiteral("memberCount"), 0);
    preview.useCount = json.integer(QStringLiteral("useCount"), 0);
    preview.maxUses = json.optionalInteger(QStringLiteral("maxUses"));
    preview.expiresAt = json.optionalString(QStringLiteral("expiresAt"));
    if (!json.ok()) {
        problem = json.problem();
        return std::nullopt;
    }
    return preview;
}

} // namespace corvane::api
