#pragma once

#include "messaging/reactions/ReactionRules.h"
#include "messaging/reactions/ReactionToggle.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
struct Message;
namespace api {
class MessageApi;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

class TimelineModel;

// What a row of the open channel does to its message: reactions (shown at once and put back
// when the service refuses), reply, pin, edit, delete and report. The service's answer goes to
// the message store, from where the timeline and every other view follow; a refusal ends in a
// toast with the service's text and leaves the message as it was.
class MessageActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")

public:
    struct Context
    {
        Stores *stores = nullptr;
        api::MessageApi *messages = nullptr;
        l10n::LocaleController *locale = nullptr;
        TimelineModel *timeline = nullptr;
        std::function<QString()> channelId;
        std::function<bool()> canReact;
        std::function<bool()> canManageMessages;
        std::function<bool()> canManageReactions;
    };

    explicit MessageActions(Context context, QObject *parent = nullptr);

    // A pill's press or a pick: removes the user's reaction with that emoji when there is
    // one, adds it otherwise. `customEmojiId` names a custom emoji, else `unicodeEmoji` counts.
    Q_INVOKABLE void toggleReaction(const QString &messageId, const QString &unicodeEmoji,
                                    const QString &customEmojiId = {},
                                    const QString &customName = {},
                                    const QString &customImageUrl = {});
    void toggleReaction(const QString &messageId, const ReactionPick &pick);
    Q_INVOKABLE void clearReactions(const QString &messageId);
    // Takes one user's reaction away (own, or another's with the right); the details follow.
    Q_INVOKABLE void removeUserReaction(const QString &messageId, const QString &userId,
                                        const QString &unicodeEmoji, const QString &customEmojiId);

    Q_INVOKABLE void reply(const QString &messageId);
    Q_INVOKABLE void togglePin(const QString &messageId);
    // After the user confirmed.
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    // `reason` blank: reported without one.
    Q_INVOKABLE void report(const QString &messageId, const QString &reason);
    // The stored text `content` (mention tokens encoded) for the message; answers through
    // editFinished.
    void edit(const QString &messageId, const QString &content);

signals:
    // A pin changed on the service: the pins panel reloads.
    void pinChanged();
    // An edit went through (`saved`) or was refused; the editor stays open when refused.
    void editFinished(const QString &messageId, bool saved);
    // A change to a message's reactions from here went through; the details dialog reloads.
    void reactionsChanged(const QString &messageId);

private:
    const Message *find(const QString &messageId) const;
    QString t(const QString &key) const;

    Context m_c;
    ReactionToggle *m_toggle;
    QSet<QString> m_pinning; // messages whose pin change is on its way
};

} // namespace corvane::messaging
