#pragma once

#include "service/api/ApiContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlRecord>

// The JSON shapes of the domain records, built from stored rows. Absent values are null.
namespace corvane::service::records {

QJsonValue text(const QSqlRecord &row, const QString &column);

QJsonObject user(const QSqlRecord &userRow);
QJsonObject
userSummary(const QSqlRecord &userRow); // userId, username, displayName, avatarUrl, status
std::optional<QSqlRecord> userRow(ApiContext &ctx, const QString &userId);

QJsonObject server(ApiContext &ctx, const QString &serverId, const QString &viewerId);
QJsonObject channel(ApiContext &ctx, const QSqlRecord &channelRow, const QString &viewerId);
QJsonObject category(const QSqlRecord &categoryRow);
QJsonObject role(const QSqlRecord &roleRow);
QJsonObject member(ApiContext &ctx, const QString &serverId, const QSqlRecord &memberWithUserRow);
QString memberSelect(); // columns for member(): members m JOIN users u

QJsonObject message(ApiContext &ctx, const QSqlRecord &messageRow, const QString &viewerId);
QJsonArray reactions(ApiContext &ctx, const QString &messageId, const QString &viewerId);
QJsonObject conversation(ApiContext &ctx, const QString &conversationId);
QJsonObject readState(ApiContext &ctx, const QString &userId, const QString &channelId);
QJsonObject invite(ApiContext &ctx, const QSqlRecord &inviteRow);
QJsonObject overwrite(const QSqlRecord &row);

} // namespace corvane::service::records
