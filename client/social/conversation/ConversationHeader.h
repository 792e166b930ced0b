#pragma once

#include "records/ConversationRecords.h"
#include "records/UserRecords.h"
#include "social/inbox/InboxRows.h"

#include <QStringList>

#include <optional>

namespace corvane::social {

// What the open conversation's header, lead card and composer say: a conversation, or the
// draft with a person who has none yet, or neither.
struct ConversationHeader
{
    bool group = false;
    bool draft = false; // a person without a conversation
    QString title;
    QString kicker;
    QString subtitle;
    QString mark; // "GR" for groups, else the title's first letter
    QString avatarUrl;
    QString typeChip;
    QString lastMessage; // "Last message: …", empty before the first
    QString summary;
    QString leadLabel;
    QString leadBody;
    QString placeholder; // of the composer
    QStringList pills;   // the members, owners marked

    friend bool operator==(const ConversationHeader &, const ConversationHeader &) = default;
};

// The member on the other side of a direct conversation (the first member when the user is
// alone in it); none without members.
std::optional<ConversationMember> partnerOf(const Conversation &conversation, const QString &me);

ConversationHeader conversationHeader(const std::optional<Conversation> &conversation,
                                      const std::optional<DirectContact> &draft,
                                      const InboxContext &context);

} // namespace corvane::social
