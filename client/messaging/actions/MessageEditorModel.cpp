/*
 * Holds one message edit at a time as decoded text, mention spans and a caret; a non-empty message
 * id is what marks an edit as open. start() decodes the stored content, the text box reports back
 * through edit() and moveCaret(), and save() encodes the text again and passes it to
 * MessageActions, whose editFinished closes the edit or leaves it open. Text the model replaces
 * itself goes out through textReplaced. Suggestions are worked out anew from text and caret by
 * syncMentions() after either changes during an edit.
 */
#include "messaging/actions/MessageEditorModel.h"

#include "l10n/LocaleController.h"
#include "messaging/actions/MessageActions.h"
#include "messaging/content/ServerMentionNames.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::messaging {

MessageEditorModel::MessageEditorModel(Context context, QObject *parent)
    : QObject(parent)
    , m_c(std::move(context))
    , m_mentions(new MentionSuggestionModel(this))
{
    // The two id callbacks must be set as well: they are called without a check.
    Q_ASSERT(m_c.stores && m_c.locale && m_c.actions);
    connect(m_mentions, &MentionSuggestionModel::picked, this, &MessageEditorModel::applyMention);
    connect(m_c.actions, &MessageActions::editFinished, this,
            [this](const QString &messageId, bool saved) {
                // The result may belong to a message whose edit was left while its save ran; it
                // must not close the edit open now.
                if (messageId != m_messageId)
                    return;
                m_saving = false;
                emit savingChanged();
                // Refused: the editor stays with what the user wrote.
                if (saved)
                    stop();
            });
}

MentionNames MessageEditorModel::names() const
{
    return serverMentionNames(*m_c.stores, m_c.serverId(), *m_c.locale);
}

QString MessageEditorModel::storedContent() const
{
    const Message *message =
        m_c.stores->message.state().messages.value(m_c.channelId()).find(m_messageId);
    return message ? message->content : QString();
}

void MessageEditorModel::start(const QString &messageId)
{
    const Message *message =
        m_c.stores->message.state().messages.value(m_c.channelId()).find(messageId);
    const auto &user = m_c.stores->auth.state().user;
    // Returns before any member changes, so a refused start leaves an edit that is already open as
    // it was.
    if (!message || message->isDeleted || !user || message->authorId != user->id)
        return;
    m_messageId = messageId;
    m_written = decodeMentions(message->content, names());
    m_caret = m_written.text.size();
    m_saving = false;
    syncMentions();
    emit editingChanged();
    emit textReplaced(m_written.text, int(m_caret));
}

void MessageEditorModel::edit(const QString &text, int caret)
{
    if (m_messageId.isEmpty())
        return;
    if (text == m_written.text) {
        moveCaret(caret);
        return;
    }
    // Needs the old and the new text together, so it must run before m_written.text is
    // overwritten.
    m_written.spans = spansAfterEdit(m_written.text, text, m_written.spans);
    m_written.text = text;
    m_caret = std::clamp<qsizetype>(caret, 0, text.size());
    m_mentions->resetDismissal();
    syncMentions();
}

void MessageEditorModel::moveCaret(int caret)
{
    const qsizetype next = std::clamp<qsizetype>(caret, 0, m_written.text.size());
    // A repeated report of the same position stops here and so doesn't reset a dismissal.
    if (next == m_caret)
        return;
    m_caret = next;
    m_mentions->resetDismissal();
    syncMentions();
}

void MessageEditorModel::syncMentions()
{
    const QString serverId = m_c.serverId();
    const auto query = findMentionQuery(m_written.text, m_caret);
    // With no query at the caret, no server or no open edit, the suggestions are emptied.
    if (!query || serverId.isEmpty() || m_messageId.isEmpty()) {
        m_mentions->setSuggestions({}, false);
        return;
    }
    const ServerState &servers = m_c.stores->server.state();
    const auto &user = m_c.stores->auth.state().user;
    m_mentions->setSuggestions(
        suggestMentions(query->text, servers.members.value(serverId).toList(),
                        servers.roles.value(serverId), user ? user->id : QString(),
                        m_c.locale->language(),
                        {m_c.locale->t(QStringLiteral("mentions.roleTypeLabel"))}),
        true);
}

bool MessageEditorModel::handleKey(int key, int modifiers)
{
    if (m_messageId.isEmpty())
        return false;
    // Escape leaves the edit even while suggestions show.
    if (key == Qt::Key_Escape) {
        cancel();
        return true;
    }
    // The open list is asked before Enter is looked at, so a key it takes doesn't save; one it
    // declines falls through to the check below.
    if (m_mentions->isOpen() && m_mentions->handleKey(key))
        return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & Qt::ShiftModifier)) {
        save();
        return true;
    }
    return false;
}

void MessageEditorModel::pickMention(int row)
{
    if (const auto item = m_mentions->suggestionAt(row))
        applyMention(*item);
}

void MessageEditorModel::applyMention(const MentionSuggestion &item)
{
    // Searched again from the current text and caret, so a pick made after the caret left the
    // query does nothing.
    const auto query = findMentionQuery(m_written.text, m_caret);
    if (!query)
        return;
    const MentionInsertion inserted = insertMention(m_written, *query, m_caret, item);
    m_written = inserted.written;
    m_caret = inserted.caret;
    syncMentions();
    // Sent after text and caret are stored: if the box answers with edit() and the same values,
    // nothing changes.
    emit textReplaced(m_written.text, int(m_caret));
}

void MessageEditorModel::save()
{
    if (m_messageId.isEmpty() || m_saving)
        return;
    const QString content = encodeMentions(m_written).trimmed();
    // Both sides are in stored form, with mentions encoded. A message that is gone reads as empty,
    // so saving an empty text then just closes the edit.
    if (content == storedContent()) {
        stop();
        return;
    }
    // The edit stays open and m_saving stays false, so the user can go on writing if the deletion
    // is declined.
    if (content.isEmpty()) {
        emit deleteRequested(m_messageId);
        return;
    }
    // Raised before the call: if editFinished came from within edit(), a flag set afterwards would
    // stay up and block later saves.
    m_saving = true;
    emit savingChanged();
    m_c.actions->edit(m_messageId, content);
}

void MessageEditorModel::cancel()
{
    stop();
}

void MessageEditorModel::stop()
{
    if (m_messageId.isEmpty())
        return;
    m_messageId.clear();
    m_written = {};
    m_caret = 0;
    m_saving = false;
    m_mentions->setSuggestions({}, false);
    emit editingChanged();
}

} // namespace corvane::messaging
