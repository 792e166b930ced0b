#pragma once

#include "records/MessageRecords.h"
#include "stores/ListKeys.h"

#include <QIdentityProxyModel>
#include <QtQmlIntegration>

namespace corvane::messaging {
class TimelineModel;
}

namespace corvane::social {

// The conversation's rows: the messaging timeline's rows as they are (content runs, link
// previews, times), plus what only a conversation draws: the invite card of a message that
// carries an invite, and whether the user may report the message.
class ConversationTimeline : public QIdentityProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        InviteCodeRole = Qt::UserRole + 200,
        ReportableRole,
    };

    explicit ConversationTimeline(messaging::TimelineModel *rows, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }
    Q_INVOKABLE QString messageIdAt(int row) const;
    Q_INVOKABLE int rowOf(const QString &messageId) const;

    // The messages the rows show, and the signed-in user (whose messages are not reported).
    void setSource(const KeyedList<Message> &messages, const QString &me);
    messaging::TimelineModel *rows() const { return m_rows; }

signals:
    void countChanged();

private:
    const Message *messageAt(int row) const;

    messaging::TimelineModel *m_rows;
    KeyedList<Message> m_messages;
    QString m_me;
};

} // namespace corvane::social
