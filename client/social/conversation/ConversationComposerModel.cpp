/*
 * Holds the text being written and carries it through a send. submit() empties the box and builds
 * the message, conversationFor() supplies the conversation id, creating the conversation for a
 * draft person, and deliver() posts the message and appends the answer to the store. Failures of
 * either request go through fail(), which may put the text back, and each started send ends in
 * finishSend(). Until then m_sending blocks a second submit, though typing stays possible.
 */
#include "social/conversation/ConversationComposerModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "social/conversation/ConversationViewModel.h"
#include "stores/Stores.h"

#include <QPromise>

namespace corvane::social {

ConversationComposerModel::ConversationComposerModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
    , m_typing({[this] { return m_clock.elapsed(); }, [this] { return m_o.channel->connected(); },
                [this] {
                    // A draft person has no conversation id yet, so typing to them sends no
                    // signal.
                    if (!m_o.view->conversationId().isEmpty())
                        m_o.channel->sendConversationTyping(m_o.view->conversationId());
                }})
    , m_linkPreview(new messaging::LinkPreviewDraft(
          {&m_o.catalogue->linkPreviewApi, m_o.locale, m_o.imagePolicy, m_o.previewDelayMs}, this))
{
    // reloadFriends is called without a test further down, so it is required here along with the
    // pointers.
    Q_ASSERT(m_o.stores && m_o.catalogue && m_o.locale && m_o.view && m_o.channel &&
             m_o.reloadFriends);
    connect(m_linkPreview, &messaging::LinkPreviewDraft::changed, this,
            &ConversationComposerModel::previewChanged);
    // A QElapsedTimer gives no meaningful elapsed() until started, and m_typing reads it through
    // its first callback.
    m_clock.start();
    // Another conversation's first keystroke tells at once.
    connect(m_o.view, &ConversationViewModel::headerChanged, this, [this] { m_typing.reset(); });
}

void ConversationComposerModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Compared before and after so the signal fires only on a real change: from empty to "h" it
    // does, from "h" to "hi" it does not.
    const bool couldSend = canSend();
    m_text = text;
    m_linkPreview->follow(text);
    emit textChanged();
    if (couldSend != canSend())
        emit canSendChanged();
    // Emptying the box, as submit() does, does not count as typing.
    if (!text.isEmpty())
        m_typing.edited(text);
}

bool ConversationComposerModel::previewShown() const
{
    return m_linkPreview->shown();
}

QString ConversationComposerModel::previewSite() const
{
    return m_linkPreview->site();
}

QString ConversationComposerModel::previewTitle() const
{
    return m_linkPreview->title();
}

QString ConversationComposerModel::previewDescription() const
{
    return m_linkPreview->description();
}

QString ConversationComposerModel::previewUrl() const
{
    return m_linkPreview->url();
}

QString ConversationComposerModel::previewImage() const
{
    return m_linkPreview->image();
}

void ConversationComposerModel::dismissPreview()
{
    m_linkPreview->dismiss();
}

bool ConversationComposerModel::canSend() const
{
    return !sending() && !m_text.trimmed().isEmpty();
}

QFuture<void> ConversationComposerModel::submit()
{
    const QString content = m_text.trimmed();
    // Checked again because send() can be invoked whatever canSend says; the signed-in user is
    // required only here.
    if (content.isEmpty() || !m_o.stores->auth.state().user || sending())
        return async::ready();
    const bool draft = m_o.view->conversationId().isEmpty();
    // With neither a conversation nor a draft person there is no recipient, and the text stays in
    // the box.
    if (draft && !m_o.view->draft())
        return async::ready();
    // What the card shows goes with the message; the next text starts without a dismissal.
    api::OutgoingMessage message;
    message.content = content;
    // Must run before the box is cleared, since setText() makes the preview follow the empty text.
    // It gets the untrimmed text, the same that the preview has followed.
    m_linkPreview->applyTo(message, m_text);
    setText(QString());
    m_linkPreview->forgetDismissal();
    ++m_sending;
    emit sendingChanged();
    emit canSendChanged();

    auto promise = async::startedPromise<void>();
    async::whenFinished(conversationFor(content), this,
                        [this, message, promise](std::optional<QString> conversationId) {
                            if (!conversationId || conversationId->isEmpty()) {
                                // An empty id means conversationFor() has already reported the
                                // failure, so only the count and the promise are left to close.
                                finishSend();
                                promise->finish();
                                return;
                            }
                            deliver(*conversationId, message, promise);
                        });
    return promise->future();
}

// The open conversation, or the one created for the draft person (empty when that failed,
// which was told already).
QFuture<QString> ConversationComposerModel::conversationFor(const QString &content)
{
    const QString open = m_o.view->conversationId();
    if (!open.isEmpty())
        return async::ready(open);
    // Relies on submit() having returned early when there was neither a conversation nor a draft.
    const DirectContact person = *m_o.view->draft();
    auto promise = async::startedPromise<QString>();
    async::whenFinished(
        m_o.catalogue->conversationApi.createDirectConversation(person.userId), this,
        [this, content, promise](std::optional<api::ApiResult<Conversation>> answer) {
            if (!answer || !answer->ok()) {
                fail(api::failureOf(answer), content);
                promise->addResult(QString());
                promise->finish();
                return;
            }
            const Conversation &conversation = answer->value();
            // The summary goes in first, so that the id selected next belongs to a conversation
            // the store knows. The friends reload is not waited for, and the message goes out
            // meanwhile.
            m_o.stores->conversation.upsertConversationSummary(conversation);
            m_o.stores->workspace.setSelectedConversationId(conversation.id);
            m_o.reloadFriends();
            promise->addResult(conversation.id);
            promise->finish();
        });
    return promise->future();
}

void ConversationComposerModel::deliver(const QString &conversationId,
                                        const api::OutgoingMessage &message,
                                        const std::shared_ptr<QPromise<void>> &promise)
{
    // Copied for the callback, because the message is only a reference that may be gone when the
    // answer arrives.
    const QString content = message.content;
    async::whenFinished(m_o.catalogue->conversationApi.sendMessage(conversationId, message), this,
                        [this, content, promise](std::optional<api::ApiResult<Message>> answer) {
                            if (answer && answer->ok())
                                // The hub's copy of it that follows is a duplicate and goes
                                // nowhere.
                                m_o.stores->conversation.appendMessage(answer->value());
                            else
                                fail(api::failureOf(answer), content);
                            // Runs before the promise finishes, so whoever waits on submit() finds
                            // sending() already false.
                            finishSend();
                            promise->finish();
                        });
}

void ConversationComposerModel::fail(const std::optional<ApiError> &failure, const QString &content)
{
    // A 403 may come from a block the friends overview does not show yet.
    if (failure && failure->status == 403)
        m_o.reloadFriends();
    // If "hello" is refused while the box is empty, it returns; if "w" was typed meanwhile, "w"
    // stays and "hello" is not restored.
    if (!content.isEmpty() && m_text.isEmpty())
        setText(content);
    m_o.stores->toast.error(
        l10n::errorMessage(m_o.locale->language(), failure, QStringLiteral("chat.sendFailed")));
}

void ConversationComposerModel::finishSend()
{
    m_sending = std::max(0, m_sending - 1);
    emit sendingChanged();
    // Needed even when fail() restored the text: during a send canSend() is false before and after
    // setText(), so that call announces nothing.
    emit canSendChanged();
}

} // namespace corvane::social
