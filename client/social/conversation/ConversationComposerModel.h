#pragma once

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
    };

    explicit ConversationComposerModel(Options options, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool sending() const { return m_sending > 0; }
    bool canSend() const;

    Q_INVOKABLE void send() { submit(); }
    // Finishes when the message is in, or refused.
    QFuture<void> submit();

signals:
    void textChanged();
    void sendingChanged();
    void canSendChanged();

private:
    QFuture<QString> conversationFor(const QString &content);
    void deliver(const QString &conversationId, const QString &content,
                 const std::shared_ptr<QPromise<void>> &promise);
    void fail(const std::optional<ApiError> &failure, const QString &content);
    void finishSend();

    Options m_o;
    QString m_text;
    int m_sending = 0;
    QElapsedTimer m_clock;
    messaging::TypingSignal m_typing;
};

} // namespace corvane::social
