#pragma once

#include "records/VoiceRecords.h"
#include "stores/Store.h"

#include <QObject>
#include <QStringList>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::social {

class ConversationCallControl;
class ConversationViewModel;

// The call of the open conversation and the ring from another member: who is in the call,
// and join, leave and call (join, then ring the others) through the voice session. Without a
// voice session nothing is offered (`available` false) rather than buttons that do nothing.
class ConversationCallModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool available READ available CONSTANT)
    // This conversation is the room the user is connected to.
    Q_PROPERTY(bool inCall READ inCall NOTIFY callChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY callChanged)
    Q_PROPERTY(QString callText READ callText NOTIFY callChanged)
    Q_PROPERTY(QString joinText READ joinText NOTIFY callChanged)
    Q_PROPERTY(int participantCount READ participantCount NOTIFY callChanged)
    // One pill per participant, muted ones marked.
    Q_PROPERTY(QStringList participantPills READ participantPills NOTIFY callChanged)
    Q_PROPERTY(bool ringing READ ringing NOTIFY ringChanged)
    Q_PROPERTY(QString ringText READ ringText NOTIFY ringChanged)

public:
    struct Options
    {
        Stores *stores = nullptr;
        l10n::LocaleController *locale = nullptr;
        ConversationViewModel *view = nullptr;
        ConversationCallControl *control = nullptr; // none: no voice session
        // Shows the conversation in the friends workspace.
        std::function<void(const QString &conversationId)> openConversation;
    };

    explicit ConversationCallModel(Options options, QObject *parent = nullptr);
    ~ConversationCallModel() override;

    bool available() const { return m_o.control != nullptr; }
    bool inCall() const;
    bool connecting() const;
    QString callText() const;
    QString joinText() const;
    int participantCount() const;
    QStringList participantPills() const;
    bool ringing() const;
    QString ringText() const;

    Q_INVOKABLE void join();
    Q_INVOKABLE void leave();
    // Joins unless already in this call, then rings the other members.
    Q_INVOKABLE void call();
    // Opens the ringing conversation and joins its call.
    Q_INVOKABLE void acceptRing();
    Q_INVOKABLE void declineRing();

signals:
    void callChanged();
    void ringChanged();

private:
    QString openId() const;
    QList<VoiceParticipant> participants() const;
    QFuture<bool> joinOpen(const QString &conversationId);
    void ring(const QString &conversationId);
    QString t(const QString &key) const;

    Options m_o;
    QString m_refreshedFor;
    Subscription m_voice;
    Subscription m_conversations;
};

} // namespace corvane::social
