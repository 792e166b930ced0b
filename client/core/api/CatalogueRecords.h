#pragma once

#include "api/Normalizers.h"
#include "records/MessageRecords.h"
#include "records/NotificationRecords.h"
#include "records/ServerRecords.h"
#include "records/VoiceRecords.h"
#include "session/SessionAnswer.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Answers of single REST operations, built from the shared domain records.

namespace corvane::api {

struct MessagePage
{
    QList<Message> messages; // oldest first
    bool hasMore = false;    // older messages exist
    std::optional<QString> oldestId;

    friend bool operator==(const MessagePage &, const MessagePage &) = default;
};

struct MessageContext
{
    QList<Message> messages;
    bool hasOlder = false;
    QString messageId;

    friend bool operator==(const MessageContext &, const MessageContext &) = default;
};

enum class VoiceScope
{
    Channel,
    Conversation
};

struct VoiceJoinAnswer
{
    QString url;
    QString token;
    QList<VoiceParticipant> participants;
    bool canPublishMicrophone = true;
    bool canShareScreen = true;

    friend bool operator==(const VoiceJoinAnswer &, const VoiceJoinAnswer &) = default;
};

struct SearchResult
{
    Message message;
    std::optional<QString> excerpt; // the service's, when it sent one

    friend bool operator==(const SearchResult &, const SearchResult &) = default;
};

struct SearchResults
{
    QList<SearchResult> results;
    std::optional<QString> nextCursor;

    friend bool operator==(const SearchResults &, const SearchResults &) = default;
};

struct MentionPreference
{
    QString userId;
    bool mentionsEnabled = true;

    friend bool operator==(const MentionPreference &, const MentionPreference &) = default;
};

struct DirectInviteAnswer
{
    Invite invite;
    QString conversationId;

    friend bool operator==(const DirectInviteAnswer &, const DirectInviteAnswer &) = default;
};

std::optional<SessionAnswer> parseSessionAnswer(const QJsonValue &value, QString &problem);
std::optional<MessagePage> parseMessagePage(const QJsonValue &value, QString &problem);
std::optional<MessageContext> parseMessageContext(const QJsonValue &value, QString &problem);
std::optional<VoiceJoinAnswer> parseVoiceJoinAnswer(const QJsonValue &value, VoiceScope scope,
                                                    QString &problem);
std::optional<MentionPreference> parseMentionPreference(const QJsonValue &value, QString &problem);
std::optional<DirectInviteAnswer> parseDirectInviteAnswer(const QJsonValue &value,
                                                          QString &problem);
std::optional<QList<MessageReaction>> parseReactions(const QJsonValue &value, QString &problem);
// `pin` and `unpin` may answer with the message or with nothing at all.
std::optional<std::optional<Message>> parseOptionalMessage(const QJsonValue &value,
                                                           QString &problem);

// Typed forms of the normalisers: the JSON-level step, then strict record parsing. A search
// element that names a message which does not parse makes the whole answer malformed.
QList<NotificationItem> normalizeNotifications(const QJsonValue &answer);
std::optional<SearchResults> normalizeSearchResults(const QJsonValue &answer, QString &problem);
std::optional<QList<Message>> parsePinnedMessages(const QJsonValue &answer, QString &problem);

} // namespace corvane::api
