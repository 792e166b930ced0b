/*
 * Turns a conversation, a draft contact or neither into the finished texts of the conversation
 * view. conversationHeader() first settles which case it has, group, direct or draft, then fills
 * the fields from top to bottom, and later fields reuse earlier ones: the mark and the group
 * placeholder are built from the title. Names go through firstNonEmpty(), and translated wording
 * comes from the callbacks in the InboxContext. It stores nothing and changes no state, so two
 * results can be compared to see whether the view has to be told.
 */
#include "social/conversation/ConversationHeader.h"

namespace corvane::social {

namespace {

// Returns the first text that has more than whitespace, trimmed, or an empty string when none has.
// For {"  ", " Ana "} the result is "Ana". The whole list is built before the call, so translated
// fallbacks in it are looked up even when an earlier name wins.
QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return {};
}

QString fill(const InboxContext &context, const QString &key, const QString &name,
             const QString &value)
{
    return context.textWith(key, {{name, value}});
}

// Stands in for the title of an unnamed group. A member with neither name is skipped and does not
// use up one of the three places: Ana, a nameless member, Bo, Cy and Di give "Ana, Bo, Cy".
QString groupNames(const Conversation &conversation)
{
    QStringList names;
    for (const ConversationMember &member : conversation.members) {
        if (names.size() == 3)
            break;
        const QString name = firstNonEmpty({member.displayName, member.username});
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

// The first member in list order whose id differs from `me` wins, so an empty `me` normally yields
// the first member.
std::optional<ConversationMember> partnerOf(const Conversation &conversation, const QString &me)
{
    for (const ConversationMember &member : conversation.members) {
        if (member.userId != me)
            return member;
    }
    if (!conversation.members.isEmpty())
        return conversation.members.first();
    return std::nullopt;
}

ConversationHeader conversationHeader(const std::optional<Conversation> &conversation,
                                      const std::optional<DirectContact> &draft,
                                      const InboxContext &context)
{
    const auto key = [&](const char *name) {
        return context.text(QStringLiteral("social.conversationCenter.") + QLatin1String(name));
    };
    ConversationHeader h;
    h.group = conversation && conversation->type == QLatin1String("group");
    // True only when there is no conversation but a draft is given. The later branches that test
    // h.draft rely on this when they dereference draft; in the same way h.group implies that a
    // conversation is there.
    h.draft = !conversation && draft;
    const std::optional<ConversationMember> partner =
        conversation && !h.group ? partnerOf(*conversation, context.me) : std::nullopt;
    const QString partnerUsername = partner ? partner->username : QString();
    const QString draftName =
        draft ? firstNonEmpty({draft->displayName, draft->username}) : QString();

    if (conversation) {
        // The conversation's own name comes before anything derived from its members, and a
        // translated text is the last resort. A direct conversation does not fall back to the
        // partner's username here; that appears in the subtitle.
        const QString name = conversation->name.value_or(QString()).trimmed();
        if (h.group)
            h.title = firstNonEmpty({name, groupNames(*conversation), key("groupConversation")});
        else
            h.title = firstNonEmpty({name, partner ? partner->displayName : QString(), draftName,
                                     key("directConversation")});
    } else {
        h.title = firstNonEmpty({draftName, key("newConversation")});
    }
    h.kicker = h.group ? key("groupConversation") : key("directMessage");
    if (h.group)
        h.subtitle = fill(context, QStringLiteral("social.conversationCenter.groupSubtitle"),
                          QStringLiteral("count"), QString::number(conversation->members.size()));
    else if (!partnerUsername.isEmpty())
        h.subtitle = fill(context, QStringLiteral("social.conversationCenter.directSubtitle"),
                          QStringLiteral("username"), partnerUsername);
    else if (h.draft)
        h.subtitle = fill(context, QStringLiteral("social.conversationCenter.newSubtitle"),
                          QStringLiteral("username"), draft->username);
    else
        h.subtitle = key("defaultSubtitle");

    // The title is already trimmed, so its first character is not a space: "ana" gives "A".
    h.mark = h.group ? QStringLiteral("GR") : h.title.left(1).toUpper();
    if (h.draft && draft->avatarUrl)
        h.avatarUrl = *draft->avatarUrl;
    else if (partner && partner->avatarUrl)
        h.avatarUrl = *partner->avatarUrl;
    h.typeChip = h.group ? key("groupTypeChip") : key("directTypeChip");
    if (conversation && conversation->lastMessageAt) {
        // A time that formats to nothing leaves lastMessage empty, so no label appears without its
        // value.
        const QString when = context.formatTime(*conversation->lastMessageAt);
        if (!when.isEmpty())
            h.lastMessage = fill(context, QStringLiteral("social.friendsCenter.lastMessageAt"),
                                 QStringLiteral("value"), when);
    }
    h.summary = h.draft   ? key("summary.new")
                : h.group ? key("summary.group")
                          : key("summary.direct");
    // The user is among the pills too, since the members are taken over in their order without a
    // filter.
    if (conversation) {
        for (const ConversationMember &member : conversation->members) {
            const QString name = firstNonEmpty({member.displayName, member.username});
            h.pills.append(member.isOwner ? name + key("ownerSuffix") : name);
        }
    }

    // A known partner's username comes before the general direct label, which remains for a direct
    // conversation whose partner is missing or has no username. The draft is looked at only when
    // there is no conversation.
    if (h.group)
        h.leadLabel = fill(context, QStringLiteral("common.membersCount"), QStringLiteral("count"),
                           QString::number(conversation->members.size()));
    else if (!partnerUsername.isEmpty())
        h.leadLabel = u'@' + partnerUsername;
    else if (conversation)
        h.leadLabel = key("directLeadLabel");
    else if (draft && !draft->username.isEmpty())
        h.leadLabel = u'@' + draft->username;
    else
        h.leadLabel = key("newLeadLabel");
    h.leadBody = h.group ? key("lead.group") : conversation ? key("lead.direct") : key("lead.new");

    if (h.group)
        h.placeholder = fill(context, QStringLiteral("social.conversationCenter.composer.group"),
                             QStringLiteral("title"), h.title);
    else if (!partnerUsername.isEmpty())
        h.placeholder = fill(context, QStringLiteral("social.conversationCenter.composer.direct"),
                             QStringLiteral("username"), partnerUsername);
    else if (h.draft && !draft->username.isEmpty())
        h.placeholder = fill(context, QStringLiteral("social.conversationCenter.composer.new"),
                             QStringLiteral("username"), draft->username);
    else
        h.placeholder = key("composer.default");
    return h;
}

} // namespace corvane::social
