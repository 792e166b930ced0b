#pragma once

#include "api/MessageParts.h"
#include "messaging/composer/LinkPreviewDraft.h"
#include "messaging/composer/TypingSignal.h"
#include "session/ApiClient.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QPromise>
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
} // namespace corvane

namespace corvane::social {

class ConversationChannel;
class ConversationViewModel;

// What the user writes in the open conversation: plain text, sent as it stands. The first
// message to a draft person creates the direct conversation. A refused message comes back
// into the box (unless something new was typed meanwhile) with the service's reason.
class ConversationComposerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // The card of the first link's preview, as in a channel's composer.
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY previewChanged)
    Q_PROPERTY(QString previewSite READ previewSite NOTIFY previewChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewDescription READ previewDescription NOTIFY previewChanged)
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY previewChanged)
    Q_PROPERTY(QString previewImage READ previewImage NOTIFY previewChanged)

public:
    struct Options
    {
        Stores *stores = nullptr;
        api::Catalogue *catalogue = nullptr;
        l10n::LocaleController *locale = nullptr;
        ConversationViewModel *view = nullptr;
        ConversationChannel *channel = nullptr;
        // Reloads the friends overview (after a new conversation, and after a refusal so that
        // blocks show).
        std::function<QFuture<void>()> reloadFriends;
        std::function<bool(const QUrl &)> imagePolicy; // of the preview card's picture
        int previewDelayMs = 350;
    };

    explicit ConversationComposerModel(Options options, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool sending() const { return m_sending > 0; }
    bool canSend() const;
    bool previewShown() const;
    QString previewSite() const;
    QString previewTitle() const;
    QString previewDescription() const;
    QString previewUrl() const;
    QString previewImage() const;
    Q_INVOKABLE void dismissPreview();

    Q_INVOKABLE void send() { submit(); }
    // Finishes when the message is in, or refused.
    QFuture<void> submit();

signals:
    void textChanged();
    void sendingChanged();
    void canSendChanged();
    void previewChanged();

private:
    QFuture<QString> conversationFor(const QString &content);
    void deliver(const QString &conversationId, const api::OutgoingMessage &message,
                 const std::shared_ptr<QPromise<void>> &promise);
    void fail(const std::optional<ApiError> &failure, const QString &content);
    void finishSend();

    Options m_o;
    QString m_text;
    int m_sending = 0;
    QElapsedTimer m_clock;
    messaging::TypingSignal m_typing;
    messaging::LinkPreviewDraft *m_linkPreview;
};

} // namespace corvane::social
