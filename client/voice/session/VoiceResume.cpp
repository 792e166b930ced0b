/*
 * Keeps the room to rejoin as one compact JSON object under a single session-storage key. Reading
 * checks the text again and gives nothing at all when the scope or room is unusable.
 */
#include "voice/session/VoiceResume.h"

#include "session/SessionStorage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::voice {

std::optional<VoiceResumeRecord> readVoiceResume(const SessionStorage &storage)
{
    const auto text = storage.item(voiceResumeKey);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString scope = object.value(QStringLiteral("scope")).toString();
    const QJsonValue roomId = object.value(QStringLiteral("roomId"));
    // Trimming serves the blank test alone: "  " is refused, while " a " is accepted and returned
    // with its spaces.
    if ((scope != QStringLiteral("channel") && scope != QStringLiteral("conversation")) ||
        !roomId.isString() || roomId.toString().trimmed().isEmpty())
        return std::nullopt;
    VoiceResumeRecord record{scope, roomId.toString(), std::nullopt};
    const QJsonValue serverId = object.value(QStringLiteral("serverId"));
    // A missing, null or blank server doesn't void the record; it reads back as no server.
    if (serverId.isString() && !serverId.toString().trimmed().isEmpty())
        record.serverId = serverId.toString();
    return record;
}

void writeVoiceResume(SessionStorage &storage, const VoiceResumeRecord &record)
{
    // Without a server an explicit null is written, which the reader's isString check turns back
    // into an empty optional.
    const QJsonObject object{{QStringLiteral("scope"), record.scope},
                             {QStringLiteral("roomId"), record.roomId},
                             {QStringLiteral("serverId"),
                              record.serverId ? QJsonValue(*record.serverId) : QJsonValue()}};
    storage.setItem(voiceResumeKey,
                    QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void removeVoiceResume(SessionStorage &storage)
{
    storage.removeItem(voiceResumeKey);
}

} // namespace corvane::voice
