#pragma once

#include "api/ApiResult.h"
#include "messaging/attachments/AttachmentQueue.h"
#include "messaging/composer/CommandSuggestionModel.h"
#include "messaging/composer/MentionText.h"
#include "messaging/composer/TypingSignal.h"
#include "messaging/mentions/MentionSuggestionModel.h"
#include "records/MessageRecords.h"
#include "stores/Store.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
namespace api {
class MessageApi;
class LinkPreviewApi;
} // namespace api
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

class ChannelViewModel;
class AttachmentTransfers;
class LinkPreviewDraft;

// The text box at the foot of a text channel: the text with its mention spans, the mention
// and slash command lists, the reply being written, the preview of the first link, the queue
// of files, and the send. A failed send keeps everything the user wrote and picked. Each
// channel keeps its unsent text for the run.
class ComposerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY channelChanged)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY channelChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY replyChanged)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY replyChanged)
    Q_PROPERTY(bool commandResolved READ commandResolved NOTIFY commandChanged)
    Q_PROPERTY(QString commandBot READ commandBot NOTIFY commandChanged)
    Q_PROPERTY(QString commandSyntax READ commandSyntax NOTIFY commandChanged)
    Q_PROPERTY(QString commandDescription READ commandDescription NOTIFY commandChanged)
    Q_PROPERTY(corvane::messaging::CommandSuggestionModel *commands READ commands CONSTANT)
    Q_PROPERTY(corvane::messaging::MentionSuggestionModel *mentions READ mentions CONSTANT)
    Q_PROPERTY(corvane::messaging::AttachmentQueue *attachments READ attachments CONSTANT)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY previewChanged)
    Q_PROPERTY(bool previewLoading READ previewLoading NOTIFY previewChanged)
    Q_PROPERTY(QString previewSite READ previewSite NOTIFY previewChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewDescription READ previewDescription NOTIFY previewChanged)
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY previewChanged)
    Q_PROPERTY(QString previewImage READ previewImage NOTIFY previewChanged)

public:
    using ImagePolicy = std::function<bool(const QUrl &)>;

    struct Options
    {
        Stores *stores = nullptr;
        api::MessageApi *messages = nullptr;
        api::LinkPreviewApi *previews = nullptr;
        l10n::LocaleController *locale = nullptr;
        ChannelViewModel *channel = nullptr;
        AttachmentTransfers *transfers = nullptr; // none: queued files cannot go up
        std::function<void(const QString &channelId)> sendTyping;
        std::function<qint64()> nowMs; // a monotonic clock; the steady clock when empty
        ImagePolicy imagePolicy;
        int previewDelayMs = 350;
    };

    explicit ComposerModel(Options options, QObject *parent = nullptr);
    ~ComposerModel() override;

    QString text() const { return m_written.text; }
    MentionText written() const { return m_written; }
    qsizetype caret() const { return m_caret; }
    QString placeholder() const;
    bool hasChannel() const { return !m_channelId.isEmpty(); }
    bool sending() const { return m_sending > 0; }
    bool canSend() const;
    bool replying() const { return replyTarget().has_value(); }
    QString replyAuthor() const;
    QString replyPreview() const;
    bool commandResolved() const { return m_resolved.has_value(); }
    QString commandBot() const;
    QString commandSyntax() const;
    QString commandDescription() const;
    CommandSuggestionModel *commands() const { return m_commands; }
    MentionSuggestionModel *mentions() const { return m_mentions; }
    AttachmentQueue *attachments() const { return m_attachments; }
    bool previewShown() const;
    bool previewLoading() const;
    QString previewSite() const;
    QString previewTitle() const;
    QString previewDescription() const;
    QString previewUrl() const;
    QString previewImage() const;

    // The text box changed (typed, pasted, cut) with the caret where it is now.
    Q_INVOKABLE void edit(const QString &text, int caret);
    // The caret moved without a change of text.
    Q_INVOKABLE void moveCaret(int caret);
    // A key in the text box; answers whether the composer took it (the box then ignores it).
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    Q_INVOKABLE void send();
    Q_INVOKABLE void pickCommand(int row);
    Q_INVOKABLE void pickMention(int row);
    Q_INVOKABLE void clearReply();
    Q_INVOKABLE void dismissPreview();

signals:
    void textChanged();
    void channelChanged();
    void sendingChanged();
    void canSendChanged();
    void replyChanged();
    void commandChanged();
    void previewChanged();
    // The composer put new text in place (a pick, a sent message, another channel's draft):
    // the text box takes it and puts its caret at `caret`.
    void textReplaced(const QString &text, int caret);
    // The text box takes the focus back (after a pick or a send).
    void focusRequested();

private:
    struct Draft
    {
        MentionText written;
        QString pickedCommandId;
    };

    void followChannel();
    void forgetDrafts();
    void applyMention(const MentionSuggestion &item);
    void replaceText(const MentionText &written, qsizetype caret);
    void textMoved(bool edited);
    void syncMentions();
    void syncCommands();
    void syncResolved();
    void syncPreview();
    void sendCommand(const SlashCommand &command, const QString &rawInput);
    void uploadNext(const QString &channelId, const QString &content);
    void uploadFailed(const QString &channelId, const QString &entryId, const QString &error);
    void postMessage(const QString &channelId, const QString &content);
    void finishSend(const QString &channelId, bool sent);
    void syncCanSend();
    void setSending(int count);
    std::optional<Message> replyTarget() const;
    QList<SlashCommand> serverCommands() const;
    MentionNames mentionNames() const;
    void toastError(const std::optional<ApiError> &failure, const QString &fallbackKey);

    Options m_o;
    CommandSuggestionModel *m_commands;
    MentionSuggestionModel *m_mentions;
    AttachmentQueue *m_attachments;
    TypingSignal m_typing;
    QString m_channelId;
    QString m_serverId;
    QString m_channelName;
    MentionText m_written;
    qsizetype m_caret = 0;
    QString m_pickedCommandId;
    std::optional<SlashCommand> m_resolved;
    int m_sending = 0;
    bool m_canSend = false;
    QHash<QString, Draft> m_drafts;
    LinkPreviewDraft *m_linkPreview = nullptr; // the preview of the first link
    Subscription m_messages;
    Subscription m_servers;
    Subscription m_auth;
};

} // namespace corvane::messaging
