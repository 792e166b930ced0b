/*
 * Carries out what a user does to a message in the open conversation: toggling a reaction and
 * reporting it. Both methods first ask the context for the conversation's id and do nothing when
 * it is empty. A toggle is handed to the shared ReactionToggle with three callbacks that tie it to
 * this conversation's store entry and service calls. A report goes straight to the service, and
 * its outcome is shown as a toast.
 */
#include "social/conversation/ConversationMessageActions.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/reactions/EmojiPickerModel.h"
#include "messaging/reactions/ReactionToggle.h"
#include "stores/Stores.h"

namespace corvane::social {

// m_c is declared before m_toggle and m_picker, so it is initialised first. The other two must
// read from m_c and not from `context`, which has been moved from by then.
ConversationMessageActions::ConversationMessageActions(Context context, QObject *parent)
    : QObject(parent)
    , m_c(std::move(context))
    , m_toggle(new messaging::ReactionToggle(*m_c.stores, *m_c.locale, m_c.timeline, this))
    , m_picker(new messaging::EmojiPickerModel(m_c.catalogue->serverApi, m_c.imagePolicy, this))
{
    Q_ASSERT(m_c.stores && m_c.catalogue && m_c.locale && m_c.conversationId);
}

void ConversationMessageActions::toggleReaction(const QString &messageId,
                                                const QString &unicodeEmoji,
                                                const QString &customEmojiId)
{
    // The id is read once and copied into the callbacks below. An answer that arrives after the
    // user has opened another conversation is therefore still applied to the one where the press
    // was made.
    const QString conversationId = m_c.conversationId();
    if (conversationId.isEmpty())
        return;
    messaging::ReactionToggle::Target target;
    target.find = [stores = m_c.stores, conversationId](const QString &id) {
        return stores->conversation.state().messages.value(conversationId).find(id);
    };
    target.store = [stores = m_c.stores, conversationId](const QString &id,
                                                         const QList<MessageReaction> &reactions) {
        stores->conversation.setConversationMessageReactions(conversationId, id, reactions);
    };
    target.send = [conversations = &m_c.catalogue->conversationApi,
                   conversationId](const QString &id, const api::ReactionEmoji &emoji, bool add) {
        return add ? conversations->addReaction(conversationId, id, emoji)
                   : conversations->removeReaction(conversationId, id, emoji);
    };
    m_toggle->toggle(target, messageId, {unicodeEmoji, customEmojiId, std::nullopt});
}

void ConversationMessageActions::report(const QString &messageId, const QString &reason)
{
    const QString conversationId = m_c.conversationId();
    if (conversationId.isEmpty())
        return;
    // No answer at all ends quietly, without a toast. Status 409 means the report already exists,
    // so the user gets an information toast and not an error; other failures show the message made
    // from the answer, with chat.reportFailed passed along as the fallback key.
    async::whenFinishedOwned(
        m_c.catalogue->conversationApi.reportMessage(conversationId, messageId, reason.trimmed()),
        this, [this](std::optional<api::ApiStatus> answer) {
            if (!answer)
                return;
            const auto t = [this](const char *key) {
                return m_c.locale->t(QString::fromLatin1(key));
            };
            if (answer->ok())
                m_c.stores->toast.success(t("chat.reportSent"));
            else if (answer->error().status == 409)
                m_c.stores->toast.info(t("chat.reportAlreadySent"));
            else
                m_c.stores->toast.error(l10n::errorMessage(m_c.locale->language(),
                                                           api::failureOf(answer),
                                                           QStringLiteral("chat.reportFailed")));
        });
}

} // namespace corvane::social
