#pragma once

#include "api/ApiResult.h"
#include "api/MessageParts.h"
#include "messaging/reactions/ReactionRules.h"

#include <QFuture>
#include <QObject>
#include <QSet>

#include <functional>

namespace corvane {
struct Stores;
struct Message;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

class TimelineModel;

// The user's own reaction on a message, added or taken away by a press: the change shows at
// once, the service's answer replaces it, and a refusal puts the old list back (unless a newer
// one came meanwhile) with the service's text. Channels and conversations differ only in where
// the message lives and which call carries the change.
class ReactionToggle : public QObject
{
    Q_OBJECT

public:
    struct Target
    {
        std::function<const Message *(const QString &messageId)> find;
        std::function<void(const QString &messageId, const QList<MessageReaction> &)> store;
        std::function<QFuture<api::ApiResult<QList<MessageReaction>>>(
            const QString &messageId, const api::ReactionEmoji &emoji, bool add)>
            send;
    };

    ReactionToggle(Stores &stores, l10n::LocaleController &locale, TimelineModel *timeline,
                   QObject *parent = nullptr);

    // Nothing happens for a deleted or unknown message, or while the same change is on its way.
    void toggle(const Target &target, const QString &messageId, const ReactionPick &pick);

signals:
    // The service took the change.
    void stored(const QString &messageId);

private:
    Stores &m_stores;
    l10n::LocaleController &m_locale;
    TimelineModel *m_timeline;
    QSet<QString> m_pending; // message id and emoji key of changes on their way
};

} // namespace corvane::messaging
