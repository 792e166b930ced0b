/*
 * Lays two extra roles, the invite code and whether a message can be reported, over the rows of
 * the messaging timeline. Other roles pass straight through to the source model. setSource() gives
 * the same messages to that model and to a copy kept here, and the extra roles find their message
 * in the copy by the row's id.
 */
#include "social/conversation/ConversationTimeline.h"

#include "messaging/timeline/TimelineModel.h"
#include "social/invites/InviteMessage.h"

namespace corvane::social {

ConversationTimeline::ConversationTimeline(messaging::TimelineModel *rows, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_rows(rows)
{
    setSourceModel(rows);
    connect(rows, &messaging::TimelineModel::countChanged, this,
            &ConversationTimeline::countChanged);
}

void ConversationTimeline::setSource(const KeyedList<Message> &messages, const QString &me)
{
    // The copy and the user must be in place before the rows change: setMessages() can make views
    // read data() at once, and the extra roles look in m_messages and m_me.
    m_messages = messages;
    m_me = me;
    m_rows->setMessages(messages);
}

QString ConversationTimeline::messageIdAt(int row) const
{
    return m_rows->messageIdAt(row);
}

int ConversationTimeline::rowOf(const QString &messageId) const
{
    return m_rows->rowOf(messageId);
}

const Message *ConversationTimeline::messageAt(int row) const
{
    // Goes through the id and not the row number, so a row need not have the same position in the
    // message list. Null when the id is not in the copy.
    return m_messages.find(m_rows->messageIdAt(row));
}

QVariant ConversationTimeline::data(const QModelIndex &index, int role) const
{
    if (role != InviteCodeRole && role != ReportableRole)
        return QIdentityProxyModel::data(index, role);
    // An invalid index or an unknown message still answers with the role's own type, an empty
    // string or false. A deleted message has no invite code and cannot be reported.
    const Message *message = index.isValid() ? messageAt(index.row()) : nullptr;
    if (!message)
        return role == InviteCodeRole ? QVariant(QString()) : QVariant(false);
    if (role == InviteCodeRole)
        return message->isDeleted ? QString() : inviteCodeOf(message->content);
    return !message->isDeleted && message->authorId != m_me;
}

QHash<int, QByteArray> ConversationTimeline::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(InviteCodeRole, "inviteCode");
    names.insert(ReportableRole, "reportable");
    return names;
}

} // namespace corvane::social
