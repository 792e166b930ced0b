/*
 * Converts between JSON and the plain records for uploads and invite previews. Each parser reads
 * its fields through one ObjectReader without testing them one by one, then passes the filled
 * record and `problem` to finish(), whose answer becomes the parser's result.
 */
#include "api/WireRecords.h"

#include "records/JsonReader.h"

namespace corvane::api {

QJsonObject toJson(const UploadFile &file)
{
    // The cast stores the size as a double, which is exact for whole numbers up to 2^53.
    return QJsonObject{{QStringLiteral("fileName"), file.fileName},
                       {QStringLiteral("contentType"), file.contentType},
                       {QStringLiteral("size"), static_cast<double>(file.size)}};
}

std::optional<UploadSession> parseUploadSession(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "UploadSession");
    UploadSession session;
    session.uploadUrl = json.requiredText("uploadUrl");
    session.objectKey = json.requiredText("objectKey");
    session.publicUrl = json.nullableText("publicUrl");
    const QJsonObject fields = json.jsonObject("fields");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The storage expects the form verbatim; a field that is not text cannot be posted.
        if (!it.value().isString()) {
            // The field is named by a dotted path, so a number under "acl" is reported as
            // "fields.acl".
            json.fail(QStringLiteral("fields.") + it.key(), QStringLiteral("expected text"));
            break;
        }
        session.fields.insert(it.key(), it.value().toString());
    }
    // Also reached after a bad form field, when `session` holds just the fields copied before it.
    return json.finish(std::move(session), &problem);
}

std::optional<InvitePreview> parseInvitePreview(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "InvitePreview");
    InvitePreview preview;
    preview.serverId = json.id("serverId");
    preview.serverName = json.requiredText("serverName");
    preview.serverIconUrl = json.nullableText("serverIconUrl");
    preview.memberCount = json.integer64("memberCount");
    preview.useCount = json.integer64("useCount");
    preview.maxUses = json.nullableInteger64("maxUses");
    preview.expiresAt = json.nullableText("expiresAt");
    return json.finish(std::move(preview), &problem);
}

} // namespace corvane::api
