#pragma once

#include "messaging/reactions/ReactionRules.h"
#include "stores/Store.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace api {
class MessageApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

class MessageActions;

// The dialog of one reaction on one message: who reacted, taking one's own reaction away,
// and, with the right, taking others' away or clearing them all. The pill's count and own
// state follow the message store while it is open; the people are loaded from the service.
class ReactionDetailsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    Q_PROPERTY(bool opened READ opened NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString emoji READ emoji NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canRemoveOwn READ canRemoveOwn NOTIFY changed)
    Q_PROPERTY(bool canClearAll READ canClearAll NOTIFY changed)
    // userId, displayName, username, avatarUrl, initial, isCurrentUser, canRemove
    Q_PROPERTY(QVariantList users READ users NOTIFY usersChanged)

public:
    struct Context
    {
        Stores *stores = nullptr;
        api::MessageApi *messages = nullptr;
        l10n::LocaleController *locale = nullptr;
        MessageActions *actions = nullptr;
        std::function<QString()> channelId;
        std::function<bool()> canManageReactions;
        std::function<bool(const QUrl &)> imagePolicy;
    };

    explicit ReactionDetailsModel(Context context, QObject *parent = nullptr);

    bool opened() const { return !m_messageId.isEmpty(); }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QString label() const;
    QString emoji() const { return m_pick.unicodeEmoji; }
    QString imageUrl() const;
    int count() const;
    bool canRemoveOwn() const;
    bool canClearAll() const { return opened() && m_c.canManageReactions(); }
    QVariantList users() const { return m_users; }

    Q_INVOKABLE void show(const QString &messageId, const QString &unicodeEmoji,
                          const QString &customEmojiId);
    Q_INVOKABLE void close();
    Q_INVOKABLE void removeOwn();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void removeUser(const QString &userId);

signals:
    void changed();
    // Apart from the rest: the list of people is shown again only when it is another.
    void usersChanged();

private:
    void load();
    std::optional<MessageReaction> reaction() const;
    void takeAnswer(const QJsonArray &entries);
    void setUsers(const QVariantList &users);

    Context m_c;
    QString m_messageId;
    ReactionPick m_pick;
    bool m_loading = false;
    QString m_error;
    QVariantList m_users;
    quint64 m_run = 0; // the current load; an answer to an earlier one is dropped
    Subscription m_storeWatch;
};

} // namespace corvane::messaging
