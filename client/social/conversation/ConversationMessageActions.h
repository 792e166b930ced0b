#pragma once

#include "messaging/reactions/EmojiPickerModel.h"

#include <QObject>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
namespace messaging {
class ReactionToggle;
class TimelineModel;
} // namespace messaging
} // namespace corvane

namespace corvane::social {

// What a conversation's row does to its message: the user's own reactions (shown at once and
// put back when the service refuses, as in a channel) and reporting another's message.
class ConversationMessageActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation view")
    // The built-in emoji only: conversations belong to no server.
    Q_PROPERTY(corvane::messaging::EmojiPickerModel *emojiPicker READ emojiPicker CONSTANT)

public:
    struct Context
    {
        Stores *stores = nullptr;
        api::Catalogue *catalogue = nullptr;
        l10n::LocaleController *locale = nullptr;
        messaging::TimelineModel *timeline = nullptr;
        std::function<QString()> conversationId;
        std::function<bool(const QUrl &)> imagePolicy;
    };

    explicit ConversationMessageActions(Context context, QObject *parent = nullptr);

    messaging::EmojiPickerModel *emojiPicker() const { return m_picker; }

    // A pill's press or a pick: removes the user's reaction with that emoji when there is
    // one, adds it otherwise.
    Q_INVOKABLE void toggleReaction(const QString &messageId, const QString &unicodeEmoji,
                                    const QString &customEmojiId = {});
    // `reason` blank: reported without one.
    Q_INVOKABLE void report(const QString &messageId, const QString &reason);

private:
    Context m_c;
    messaging::ReactionToggle *m_toggle;
    messaging::EmojiPickerModel *m_picker;
};

} // namespace corvane::social
