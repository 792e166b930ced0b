/*
 * Backs the dialog for one reaction on one message from two sources. The label, image, count and
 * own state are looked up in the message store on every read, and a store subscription tells the
 * view to read them again. The people come from the service: show() sets the message and the pick
 * and calls load(), whose answer takeAnswer() flattens into rows. Removals go through
 * MessageActions, whose reactionsChanged signal starts another load. A non-empty m_messageId is
 * what counts as open, and each started load and each close() raises m_run to outdate earlier
 * answers.
 */
#include "messaging/reactions/ReactionDetailsModel.h"

#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/actions/MessageActions.h"
#include "stores/Stores.h"

#include <QJsonArray>
#include <QJsonObject>

namespace corvane::messaging {

ReactionDetailsModel::ReactionDetailsModel(Context context, QObject *parent)
    : QObject(parent)
    , m_c(std::move(context))
{
    // The functions in the context are not asserted: channelId and canManageReactions are called
    // without a check and must be set, while imagePolicy may be empty, which leaves the images
    // out.
    Q_ASSERT(m_c.stores && m_c.messages && m_c.locale && m_c.actions);
    // Changes made from here show their effect in the list again.
    connect(m_c.actions, &MessageActions::reactionsChanged, this, [this](const QString &id) {
        if (id == m_messageId)
            load();
    });
    // The count and own state follow the store.
    m_storeWatch = m_c.stores->message.subscribe([this](const auto &, const auto &) {
        if (opened())
            emit changed();
    });
}

// Looked up afresh on each call, so the result can vanish after a store change, when the message
// leaves the channel's list or the reaction is gone. Callers then show a count of 0 and offer
// nothing of one's own to remove.
std::optional<MessageReaction> ReactionDetailsModel::reaction() const
{
    const Message *message =
        m_c.stores->message.state().messages.value(m_c.channelId()).find(m_messageId);
    if (!message)
        return std::nullopt;
    for (const MessageReaction &reaction : message->reactions) {
        if (m_pick.names(reaction))
            return reaction;
    }
    return std::nullopt;
}

QString ReactionDetailsModel::label() const
{
    // The store's entry comes first because it can carry a custom emoji's name. Without it the
    // picked Unicode text is all that is left, and an empty one gives the translated word.
    const auto current = reaction();
    const QString text = current ? reactionLabel(*current) : m_pick.unicodeEmoji;
    return text.isEmpty() ? m_c.locale->t(QStringLiteral("chat.reaction.emojiFallback")) : text;
}

QString ReactionDetailsModel::imageUrl() const
{
    const auto current = reaction();
    if (!current || !current->customEmoji)
        return {};
    const QUrl url(current->customEmoji->imageUrl);
    return m_c.imagePolicy && url.isValid() && m_c.imagePolicy(url) ? url.toString() : QString();
}

int ReactionDetailsModel::count() const
{
    const auto current = reaction();
    return current ? current->count : 0;
}

bool ReactionDetailsModel::canRemoveOwn() const
{
    const auto current = reaction();
    return current && current->reactedByCurrentUser;
}

void ReactionDetailsModel::setUsers(const QVariantList &users)
{
    if (users == m_users)
        return;
    m_users = users;
    emit usersChanged();
}

void ReactionDetailsModel::show(const QString &messageId, const QString &unicodeEmoji,
                                const QString &customEmojiId)
{
    m_messageId = messageId;
    // The custom emoji's record is left out: names() matches a custom pick on its id alone.
    m_pick = ReactionPick{unicodeEmoji, customEmojiId, std::nullopt};
    setUsers({});
    m_error.clear();
    load();
}

void ReactionDetailsModel::close()
{
    // Raised so that an answer still on its way finds another number and cannot fill the closed
    // dialog.
    ++m_run;
    m_messageId.clear();
    m_pick = {};
    setUsers({});
    m_error.clear();
    m_loading = false;
    emit changed();
}

void ReactionDetailsModel::load()
{
    if (!opened())
        return;
    const quint64 run = ++m_run;
    m_loading = true;
    emit changed();
    const api::ReactionEmoji emoji = m_pick.isCustom()
                                         ? api::ReactionEmoji::custom(m_pick.customEmojiId)
                                         : api::ReactionEmoji::unicode(m_pick.unicodeEmoji);
    async::whenFinishedOwned(m_c.messages->getReactionDetails(m_c.channelId(), m_messageId, emoji),
                             this, [this, run](std::optional<api::ApiResult<QJsonArray>> answer) {
                                 if (run != m_run || !answer)
                                     return;
                                 m_loading = false;
                                 if (answer->ok()) {
                                     m_error.clear();
                                     takeAnswer(answer->value());
                                 } else {
                                     setUsers({});
                                     m_error = l10n::errorMessage(
                                         m_c.locale->language(), api::failureOf(answer),
                                         QStringLiteral("chat.reactionUsersLoadFailed"));
                                 }
                                 emit changed();
                             });
}

void ReactionDetailsModel::takeAnswer(const QJsonArray &entries)
{
    // One row per person and entry, in the order of the answer: entries with 2 and 1 users give
    // three rows.
    QVariantList users;
    const bool manage = m_c.canManageReactions();
    for (const QJsonValue &entryValue : entries) {
        const QJsonObject entry = entryValue.toObject();
        // People under an entry without a key cannot be removed, whatever the user's rights. One's
        // own row is not removable here either, as that goes through removeOwn().
        const bool namesEmoji = !entry.value(QStringLiteral("key")).toString().isEmpty();
        for (const QJsonValue &userValue : entry.value(QStringLiteral("users")).toArray()) {
            const QJsonObject user = userValue.toObject();
            const QString name = user.value(QStringLiteral("displayName")).toString();
            const bool own = user.value(QStringLiteral("isCurrentUser")).toBool();
            const QUrl avatar(user.value(QStringLiteral("avatarUrl")).toString());
            users.append(QVariantMap{
                {QStringLiteral("userId"), user.value(QStringLiteral("userId")).toString()},
                {QStringLiteral("displayName"), name},
                {QStringLiteral("username"), user.value(QStringLiteral("username")).toString()},
                {QStringLiteral("avatarUrl"),
                 m_c.imagePolicy && avatar.isValid() && m_c.imagePolicy(avatar) ? avatar.toString()
                                                                                : QString()},
                {QStringLiteral("initial"), name.trimmed().left(1).toUpper()},
                {QStringLiteral("isCurrentUser"), own},
                {QStringLiteral("canRemove"), !own && manage && namesEmoji},
            });
        }
    }
    setUsers(users);
}

void ReactionDetailsModel::removeOwn()
{
    // The call below does not say whether to add or remove, so it is made only while the store
    // shows an own reaction to take away.
    if (!canRemoveOwn())
        return;
    m_c.actions->toggleReaction(m_messageId, m_pick);
}

void ReactionDetailsModel::clearAll()
{
    if (!canClearAll())
        return;
    // Has to come before close(), which empties m_messageId.
    m_c.actions->clearReactions(m_messageId);
    close();
}

void ReactionDetailsModel::removeUser(const QString &userId)
{
    if (opened())
        m_c.actions->removeUserReaction(m_messageId, userId, m_pick.unicodeEmoji,
                                        m_pick.customEmojiId);
}

} // namespace corvane::messaging
