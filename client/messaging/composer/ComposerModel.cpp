/*
 * Holds the text being written for the current channel and derives the rest from it: suggestion
 * lists, resolved command, link preview and whether sending is possible. User input comes in
 * through edit, moveCaret and handleKey, while picks, drafts and finished sends go through
 * replaceText; changes of text meet in textMoved, which refreshes the derived state. A send locks
 * the file queue, then either runs a command or uploads the files one by one and posts the
 * message. Both routes end in finishSend, which unlocks the queue and, on success, clears what was
 * sent.
 */
#include "messaging/composer/ComposerModel.h"

#include "api/LinkPreviewApi.h"
#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/attachments/AttachmentTransfers.h"
#include "messaging/channel/ChannelViewModel.h"
#include "messaging/composer/LinkPreviewDraft.h"
#include "messaging/composer/SlashCommands.h"
#include "messaging/content/Links.h"
#include "messaging/content/ServerMentionNames.h"
#include "stores/Stores.h"

#include <QElapsedTimer>
#include <QPointer>

namespace corvane::messaging {

namespace {

// The longest reply preview, in characters, for both message text and a file name.
constexpr qsizetype kReplyPreviewLength = 80;

std::function<qint64()> steadyClock()
{
    // The timer is shared by pointer so that it outlives this function and copies of the returned
    // function count from the same start.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] {
        return clock->elapsed();
    };
}

} // namespace

ComposerModel::ComposerModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
    , m_commands(new CommandSuggestionModel(this))
    , m_mentions(new MentionSuggestionModel(this))
    , m_attachments(new AttachmentQueue(
          [this](int count) {
              // The queue reports only how many files it rejected; the wording, singular or
              // plural, is chosen here.
              m_o.stores->toast.error(
                  count == 1 ? m_o.locale->t(QStringLiteral("attachments.rejectedOne"))
                             : m_o.locale->t(QStringLiteral("attachments.rejectedMany"),
                                             {{QStringLiteral("count"), count}}));
          },
          [this](const QString &key) { return m_o.locale->t(key); }, this))
    , m_typing({.nowMs = m_o.nowMs ? m_o.nowMs : steadyClock(),
                .connected =
                    [stores = m_o.stores] {
                        return stores->realtime.state().status == QLatin1String("connected");
                    },
                .send =
                    [this] {
                        // The channel is read when the signal fires, not when the callback is
                        // made, so one callback serves whichever channel is current.
                        if (m_o.sendTyping && !m_channelId.isEmpty())
                            m_o.sendTyping(m_channelId);
                    }})
{
    m_linkPreview =
        new LinkPreviewDraft({m_o.previews, m_o.locale, m_o.imagePolicy, m_o.previewDelayMs}, this);
    connect(m_linkPreview, &LinkPreviewDraft::changed, this, &ComposerModel::previewChanged);
    connect(m_mentions, &MentionSuggestionModel::picked, this, &ComposerModel::applyMention);
    connect(m_attachments, &AttachmentQueue::countChanged, this, &ComposerModel::syncCanSend);
    connect(m_o.channel, &ChannelViewModel::channelChanged, this, &ComposerModel::followChannel);
    connect(m_o.channel, &ChannelViewModel::headerChanged, this, [this] {
        // A header change can concern other things than the name. The placeholder is bound to
        // channelChanged, so that signal is repeated only when the name it shows is different.
        if (m_channelName != m_o.channel->channelName()) {
            m_channelName = m_o.channel->channelName();
            emit channelChanged();
        }
    });
    m_messages = m_o.stores->message.subscribe(
        [this](const MessageState &next, const MessageState &previous) {
            // The store holds reply targets for many channels; a change in another one must not
            // disturb this composer.
            if (next.replyTargets.value(m_channelId) != previous.replyTargets.value(m_channelId)) {
                emit replyChanged();
                emit canSendChanged();
            }
        });
    m_servers =
        m_o.stores->server.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Commands may arrive after the text was written, so the suggestions and the resolved
            // command are worked out again. Passing false marks this as no edit by the user, which
            // leaves a dismissed mention list alone.
            if (next.commands.value(m_serverId) != previous.commands.value(m_serverId))
                textMoved(false);
        });
    // Nothing the user wrote outlives their session on this instance.
    m_auth = m_o.stores->auth.subscribe([this](const AuthState &next, const AuthState &) {
        if (!next.isAuthenticated)
            forgetDrafts();
    });
    // This comes last because it uses the link preview object and the connections made above.
    // Without a current channel both ids are empty and the call returns at once.
    followChannel();
}

void ComposerModel::forgetDrafts()
{
    // The pick and the preview dismissal go before the text, because replaceText immediately
    // resolves the command and updates the preview from them.
    m_drafts.clear();
    m_pickedCommandId.clear();
    m_linkPreview->forgetDismissal();
    replaceText({}, 0);
}

ComposerModel::~ComposerModel() = default;

void ComposerModel::followChannel()
{
    // Moves the composer to the view model's channel: the unsent text is stored under the old id,
    // the ids are switched, and the new channel's draft is put in place. A repeated signal for the
    // same channel stops here, so it cannot overwrite the text being written.
    const QString next = m_o.channel->channelId();
    if (next == m_channelId)
        return;
    if (!m_channelId.isEmpty()) {
        // This must run while m_channelId still names the channel being left. A draft holds the
        // text, its mention spans and the picked command; the reply target is not part of it and
        // is cleared.
        m_drafts.insert(m_channelId, {m_written, m_pickedCommandId});
        m_o.stores->message.clearReplyTarget(m_channelId);
    }
    m_channelId = next;
    m_serverId = m_o.channel->serverId();
    m_channelName = m_o.channel->channelName();
    m_typing.reset();
    // Taking the draft removes it from the store, so the live text has a single owner until the
    // channel is left again. A channel without a draft yields an empty one.
    const Draft draft = m_drafts.take(next);
    m_pickedCommandId = draft.pickedCommandId;
    m_linkPreview->forgetDismissal();
    // A locked queue belongs to a send still under way, whose later steps read its entries. In
    // that case finishSend decides whether to empty it.
    if (!m_attachments->locked())
        m_attachments->clear();
    emit channelChanged();
    emit replyChanged();
    // The ids and the picked command are already the new channel's, which the refresh inside
    // replaceText depends on. The caret lands at the end of the draft.
    replaceText(draft.written, draft.written.text.size());
}

QString ComposerModel::placeholder() const
{
    return m_o.locale->t(QStringLiteral("chat.placeholder"),
                         {{QStringLiteral("channel"), m_channelName}});
}

bool ComposerModel::canSend() const
{
    return m_canSend;
}

void ComposerModel::replaceText(const MentionText &written, qsizetype caret)
{
    // The path for text that the composer itself sets. The typing signal is not told, since nobody
    // typed, and the derived state is refreshed before the text box receives the new text.
    m_written = written;
    m_caret = std::clamp<qsizetype>(caret, 0, written.text.size());
    textMoved(false);
    emit textReplaced(m_written.text, int(m_caret));
}

void ComposerModel::edit(const QString &text, int caret)
{
    // The same text coming back, as when the box reports what replaceText gave it, is at most a
    // caret move and must not count as typing.
    if (text == m_written.text) {
        moveCaret(caret);
        return;
    }
    // The spans are moved by comparing old and new text, so this has to happen before the old text
    // is overwritten.
    m_written.spans = spansAfterEdit(m_written.text, text, m_written.spans);
    m_written.text = text;
    // A negative caret means the end of the text, and one past the end is cut back: caret 9 in a
    // text of 5 becomes 5.
    m_caret = caret < 0 ? text.size() : std::min<qsizetype>(caret, text.size());
    m_typing.edited(text);
    textMoved(true);
}

void ComposerModel::moveCaret(int caret)
{
    const qsizetype next = std::clamp<qsizetype>(caret, 0, m_written.text.size());
    if (next == m_caret)
        return;
    m_caret = next;
    // Only the two suggestion lists depend on the caret. The resolved command, the preview and
    // canSend follow from the text and files, so they are not recomputed here.
    m_mentions->resetDismissal();
    syncMentions();
    syncCommands();
}

void ComposerModel::textMoved(bool edited)
{
    // Only an edit by the user lifts a dismissal of the mention list; a server update or a
    // replaced text does not.
    if (edited)
        m_mentions->resetDismissal();
    syncMentions();
    syncCommands();
    syncResolved();
    syncPreview();
    syncCanSend();
    // Emitted last, so that a listener reading other properties finds them already matching the
    // new text.
    emit textChanged();
}

void ComposerModel::syncCanSend()
{
    // Spaces alone do not count as text, but a queued file is enough without any. A running send
    // plays no part here; send checks that for itself.
    const bool canSend = !m_written.text.trimmed().isEmpty() || m_attachments->hasAttachments();
    if (canSend != m_canSend) {
        m_canSend = canSend;
        emit canSendChanged();
    }
}

void ComposerModel::syncMentions()
{
    const auto query = findMentionQuery(m_written.text, m_caret);
    // Members and roles belong to a server, so without one, or with no mention at the caret, the
    // list is emptied and closed.
    if (!query || m_serverId.isEmpty()) {
        m_mentions->setSuggestions({}, false);
        return;
    }
    const ServerState &servers = m_o.stores->server.state();
    const auto &user = m_o.stores->auth.state().user;
    m_mentions->setSuggestions(
        suggestMentions(query->text, servers.members.value(m_serverId).toList(),
                        servers.roles.value(m_serverId), user ? user->id : QString(),
                        m_o.locale->language(),
                        {m_o.locale->t(QStringLiteral("mentions.roleTypeLabel"))}),
        true);
}

void ComposerModel::syncCommands()
{
    const auto query = findSlashQuery(m_written.text, m_caret);
    // No slash query at the caret gives an empty list, and that is what closes the suggestions.
    m_commands->setCommands(
        query ? suggestCommands(query->query, serverCommands(), m_o.locale->language())
              : QList<SlashCommand>());
}

void ComposerModel::syncResolved()
{
    const QList<SlashCommand> commands = serverCommands();
    // A pick holds only while the text still names that command and the server still lists it.
    // With "Roll" picked, the parsed name must be "roll"; once it reads "rol" the pick is cleared,
    // and typing the last letter again does not bring it back.
    if (!m_pickedCommandId.isEmpty()) {
        const auto name = parsedCommandName(m_written.text);
        const auto picked = std::find_if(commands.begin(), commands.end(),
                                         [&](const auto &c) { return c.id == m_pickedCommandId; });
        if (!name || picked == commands.end() || picked->name.toLower() != *name)
            m_pickedCommandId.clear();
    }
    // The picked id is passed along because several commands can share a name, which the text
    // alone cannot tell apart.
    const auto resolved = resolveCommand(m_written.text, m_pickedCommandId, commands);
    if (resolved != m_resolved) {
        m_resolved = resolved;
        emit commandChanged();
    }
}

QList<SlashCommand> ComposerModel::serverCommands() const
{
    return m_o.stores->server.state().commands.value(m_serverId);
}

QString ComposerModel::commandBot() const
{
    return m_resolved ? m_resolved->botDisplayName : QString();
}

QString ComposerModel::commandSyntax() const
{
    // The namespace is spelled out because this method hides the free function of the same name.
    return m_resolved ? messaging::commandSyntax(*m_resolved) : QString();
}

QString ComposerModel::commandDescription() const
{
    return m_resolved ? m_resolved->description : QString();
}

bool ComposerModel::handleKey(int key, int modifiers)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The order decides who gets the key: the open command list first, then the open mention list,
    // and only then sending. Enter therefore picks an entry while commands are listed and sends
    // once they are gone.
    if (m_commands->isOpen()) {
        if (m_commands->moveActive(key))
            return true;
        if (enter || key == Qt::Key_Tab) {
            pickCommand(m_commands->activeIndex());
            return true;
        }
    }
    if (m_mentions->isOpen() && m_mentions->handleKey(key))
        return true;
    // Shift+Enter falls through and returns false, which leaves the key to the text box. Plain
    // Enter is taken even when send then declines, for instance on an empty text.
    if (enter && !(modifiers & Qt::ShiftModifier)) {
        send();
        return true;
    }
    return false;
}

void ComposerModel::pickCommand(int row)
{
    const auto command = m_commands->at(row);
    // The query is found anew from the current text and caret, since the row may be picked when
    // neither fits a slash command any more. Then, or with a row out of range, nothing happens.
    const auto query = findSlashQuery(m_written.text, m_caret);
    if (!command || !query)
        return;
    const CommandPick pick = messaging::pickCommand(m_written.text, *query, command->name);
    // The command name changes the length of the text, so mention spans are carried over against
    // the old text.
    MentionText written{pick.text, spansAfterEdit(m_written.text, pick.text, m_written.spans)};
    // The id is set before replaceText, which resolves the command at once; afterwards would be
    // too late for telling apart commands of the same name.
    m_pickedCommandId = command->id;
    replaceText(written, pick.caret);
    emit focusRequested();
}

void ComposerModel::pickMention(int row)
{
    if (const auto item = m_mentions->suggestionAt(row))
        applyMention(*item);
}

void ComposerModel::applyMention(const MentionSuggestion &item)
{
    // Reached from a picked row and from the list's own signal. The mention being replaced is
    // located again at the caret, and without one the text stays as it is.
    const auto query = findMentionQuery(m_written.text, m_caret);
    if (!query)
        return;
    const MentionInsertion inserted = insertMention(m_written, *query, m_caret, item);
    replaceText(inserted.written, inserted.caret);
    emit focusRequested();
}

std::optional<Message> ComposerModel::replyTarget() const
{
    const auto &targets = m_o.stores->message.state().replyTargets;
    const auto found = targets.constFind(m_channelId);
    if (found == targets.cend())
        return std::nullopt;
    return *found;
}

QString ComposerModel::replyAuthor() const
{
    const auto target = replyTarget();
    if (!target)
        return {};
    return target->authorDisplayName.isEmpty() ? target->authorUsername : target->authorDisplayName;
}

QString ComposerModel::replyPreview() const
{
    const auto target = replyTarget();
    if (!target)
        return {};
    // Deletion is checked first, so neither the text nor the file names of a deleted message are
    // shown.
    if (target->isDeleted)
        return m_o.locale->t(QStringLiteral("chat.deletedMessage"));
    QString preview = contentSummary(target->content, mentionNames(), kReplyPreviewLength);
    // Files stand in only when the text gives no summary: one file shows its name, three show a
    // count of 3. With neither text nor files the preview is empty.
    if (preview.isEmpty() && target->attachments.size() == 1)
        preview = target->attachments.first().fileName.simplified().left(kReplyPreviewLength);
    else if (preview.isEmpty() && target->attachments.size() > 1)
        preview = m_o.locale->t(QStringLiteral("chat.replyAttachments"),
                                {{QStringLiteral("count"), target->attachments.size()}});
    return preview;
}

void ComposerModel::clearReply()
{
    if (!m_channelId.isEmpty())
        m_o.stores->message.clearReplyTarget(m_channelId);
}

MentionNames ComposerModel::mentionNames() const
{
    return serverMentionNames(*m_o.stores, m_serverId, *m_o.locale);
}

// The link preview of the first link, shared with the conversation composer.

void ComposerModel::syncPreview()
{
    // Runs after each change of text, restored drafts included, and tells the preview whether the
    // text is a command or an ordinary message.
    m_linkPreview->follow(m_written.text, !isCommandMode(m_written.text));
}

void ComposerModel::dismissPreview()
{
    m_linkPreview->dismiss();
}

bool ComposerModel::previewShown() const
{
    return m_linkPreview->shown();
}

bool ComposerModel::previewLoading() const
{
    return m_linkPreview->loading();
}

QString ComposerModel::previewUrl() const
{
    return m_linkPreview->url();
}

QString ComposerModel::previewSite() const
{
    return m_linkPreview->site();
}

QString ComposerModel::previewTitle() const
{
    return m_linkPreview->title();
}

QString ComposerModel::previewDescription() const
{
    return m_linkPreview->description();
}

QString ComposerModel::previewImage() const
{
    return m_linkPreview->image();
}

// Sending.

void ComposerModel::send()
{
    // One send at a time: a second Enter before the first has finished is ignored, so the same
    // text is not sent twice.
    if (m_sending > 0 || m_channelId.isEmpty())
        return;
    // Two forms of the same text: a command receives it as displayed, while a message receives the
    // form with its mentions encoded.
    const QString display = m_written.text.trimmed();
    const QString content = encodeMentions(m_written).trimmed();
    // Enter calls this without asking canSend, so the condition is repeated here.
    if (display.isEmpty() && !m_attachments->hasAttachments())
        return;
    if (isCommandMode(m_written.text)) {
        const auto name = parsedCommandName(m_written.text);
        // Several commands share this name and none was picked, so the user has to choose. A name
        // that matches no command is not stopped here and goes out as an ordinary message.
        if (name && !m_resolved && commandsNamed(*name, serverCommands()) > 1) {
            m_o.stores->toast.error(m_o.locale->t(QStringLiteral("chat.command.ambiguous")));
            return;
        }
        // A command call carries only its id and the input text. Refusing keeps the reply and
        // files in place instead of dropping them silently.
        if (m_resolved && (replyTarget() || m_attachments->hasAttachments())) {
            m_o.stores->toast.error(
                m_o.locale->t(QStringLiteral("chat.command.attachmentsUnsupported")));
            return;
        }
    }
    // All refusals lie above this point. From here on each route has to end in finishSend, or the
    // composer would stay in its sending state with the queue locked.
    setSending(m_sending + 1);
    m_attachments->setLocked(true);
    if (m_resolved)
        sendCommand(*m_resolved, display);
    else
        uploadNext(m_channelId, content);
}

void ComposerModel::sendCommand(const SlashCommand &command, const QString &rawInput)
{
    // The channel is copied because the user may have moved to another one by the time the answer
    // comes.
    const QString channelId = m_channelId;
    async::whenFinished(m_o.messages->executeCommand(channelId, command.id, rawInput), this,
                        [this, channelId](std::optional<api::ApiStatus> answer) {
                            // No answer at all counts as a failure, just like an error status.
                            // finishSend runs either way.
                            if (!answer || !answer->ok())
                                toastError(api::failureOf(answer),
                                           QStringLiteral("chat.sendFailed"));
                            finishSend(channelId, answer && answer->ok());
                        });
}

// One queued file after the other, in queue order; a file uploaded by an earlier send that
// failed later keeps its key and is not sent again.
void ComposerModel::uploadNext(const QString &channelId, const QString &content)
{
    const QList<QueuedAttachment> &entries = m_attachments->entries();
    // An entry without an object key still has to go up. With A uploaded and B and C waiting, B is
    // sent, then this method calls itself for C, and the third call finds nothing left and posts
    // the message. With no files it posts straight away.
    const auto next = std::find_if(entries.begin(), entries.end(),
                                   [](const auto &entry) { return entry.objectKey.isEmpty(); });
    if (next == entries.end()) {
        postMessage(channelId, content);
        return;
    }
    // Copied out of the entry, because the callbacks below run later, when a reference into the
    // queue may no longer hold.
    const QString id = next->id;
    const QString name = next->name;
    const QString contentType = uploadContentType(next->name, next->mediaType);
    m_attachments->markUploading(id);
    const QString unreachable = m_o.locale->t(QStringLiteral("attachments.storageUnreachable"));
    async::whenFinished(
        m_attachments->readBytes(id), this, [=, this](std::optional<QByteArray> bytes) {
            // Unreadable bytes, an empty file and a composer without transfers all end the send
            // here, before a session is requested.
            if (!bytes || bytes->isEmpty() || !m_o.transfers) {
                uploadFailed(channelId, id, m_o.locale->t(QStringLiteral("chat.uploadFailed")));
                return;
            }
            const api::UploadFile file{name, contentType, bytes->size()};
            async::whenFinished(
                m_o.messages->createAttachmentUploadSession(channelId, file), this,
                [=, this](std::optional<api::ApiResult<api::UploadSession>> session) {
                    if (!session || !session->ok()) {
                        uploadFailed(channelId, id,
                                     l10n::errorMessage(m_o.locale->language(),
                                                        api::failureOf(session),
                                                        QStringLiteral("chat.uploadFailed")));
                        return;
                    }
                    const api::UploadSession granted = session->value();
                    // The host's reports may come after the composer went.
                    auto progress = [queue = QPointer<AttachmentQueue>(m_attachments),
                                     id](qint64 sent, qint64 total) {
                        if (queue)
                            queue->markProgress(id, sent, total);
                    };
                    async::whenFinished(
                        m_o.transfers->upload(granted, name, *bytes, progress), this,
                        [=, this](std::optional<std::optional<QString>> refusal) {
                            // Two levels: the outer value is missing when the upload gave no
                            // result, and the inner one is present when it was refused. Only an
                            // outer value with nothing inside means success. The refusal text
                            // itself is not shown; the user gets the general storage message.
                            if (!refusal || *refusal) {
                                uploadFailed(channelId, id, unreachable);
                                return;
                            }
                            // The key must be stored before the next call, since that is how the
                            // search above knows to skip this file.
                            m_attachments->markUploaded(id, granted.objectKey,
                                                        granted.publicUrl.value_or(QString()));
                            uploadNext(channelId, content);
                        });
                });
        });
}

void ComposerModel::uploadFailed(const QString &channelId, const QString &entryId,
                                 const QString &error)
{
    // One failed file ends the whole send, and the files after it are not tried. Those already
    // uploaded keep their keys, so the next attempt resumes at the first entry without one.
    m_attachments->markFailed(entryId, error);
    m_o.stores->toast.error(error);
    finishSend(channelId, false);
}

void ComposerModel::postMessage(const QString &channelId, const QString &content)
{
    api::OutgoingMessage message;
    message.content = content;
    if (const auto target = replyTarget())
        message.replyToMessageId = target->id;
    // Each entry has a key by now, because uploadNext posts only when it finds none without. The
    // attachments keep the queue order.
    for (const QueuedAttachment &entry : m_attachments->entries())
        message.attachments.append({entry.objectKey, entry.name});
    m_linkPreview->applyTo(message, m_written.text);
    async::whenFinished(m_o.messages->send(channelId, message), this,
                        [this, channelId](std::optional<api::ApiStatus> answer) {
                            if (!answer || !answer->ok())
                                toastError(api::failureOf(answer),
                                           QStringLiteral("chat.sendFailed"));
                            finishSend(channelId, answer && answer->ok());
                        });
}

void ComposerModel::finishSend(const QString &channelId, bool sent)
{
    // Unlocked after a failure too, so that the user can change the files and try again. Nothing
    // else the user wrote is touched in that case.
    m_attachments->setLocked(false);
    if (sent) {
        m_o.stores->message.clearReplyTarget(channelId);
        m_attachments->clear();
        // If the user is still in the channel, the sent text is in the box and is cleared there.
        // If they have moved on, followChannel stored it as a draft, so that is removed and the
        // text of the channel now open stays.
        if (channelId == m_channelId) {
            m_pickedCommandId.clear();
            m_linkPreview->forgetDismissal();
            replaceText({}, 0);
        } else {
            m_drafts.remove(channelId);
        }
    }
    // Lowered only after the text and files are cleared, so whoever reacts to the end of sending
    // sees the emptied composer. The count never drops below zero.
    setSending(std::max(0, m_sending - 1));
    emit focusRequested();
}

void ComposerModel::setSending(int count)
{
    if (count == m_sending)
        return;
    m_sending = count;
    emit sendingChanged();
}

void ComposerModel::toastError(const std::optional<ApiError> &failure, const QString &fallbackKey)
{
    m_o.stores->toast.error(l10n::errorMessage(m_o.locale->language(), failure, fallbackKey));
}

} // namespace corvane::messaging
