#pragma once

#include "social/conversation/ConversationHeader.h"
#include "stores/Store.h"

#include <QObject>
#include <QStringList>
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
class TimelineModel;
}
} // namespace corvane

namespace corvane::social {

class ConversationTimeline;
class ConversationMessageActions;

// The hub groups and signals of the open conversation.
class ConversationChannel
{
public:
    virtual ~ConversationChannel() = default;
    virtual void joinConversation(const QString &conversationId) = 0;
    virtual void leaveConversation(const QString &conversationId) = 0;
    virtual void sendConversationTyping(const QString &conversationId) = 0;
    virtual bool connected() const = 0;
};

// The centre of the friends workspace: the selected conversation, or the draft with a person
// who has none yet. While shown it keeps the selected conversation the active one, joined on
// the hub, its notifications read, its newest page loaded (older pages on the way up), and
// says what the header, the lead card and the composer show.
class ConversationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // "empty" (nothing chosen), "draft" or "conversation".
    Q_PROPERTY(QString mode READ mode NOTIFY headerChanged)
    Q_PROPERTY(QString conversationId READ conversationId NOTIFY headerChanged)
    Q_PROPERTY(bool group READ group NOTIFY headerChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString kicker READ kicker NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(QString mark READ mark NOTIFY headerChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY headerChanged)
    Q_PROPERTY(QString typeChip READ typeChip NOTIFY headerChanged)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY headerChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY headerChanged)
    Q_PROPERTY(QString leadLabel READ leadLabel NOTIFY headerChanged)
    Q_PROPERTY(QString leadBody READ leadBody NOTIFY headerChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY headerChanged)
    Q_PROPERTY(QStringList pills READ pills NOTIFY headerChanged)
    Q_PROPERTY(bool canAddPeople READ canAddPeople NOTIFY headerChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY headerChanged)
    Q_PROPERTY(corvane::social::ConversationTimeline *timeline READ timeline CONSTANT)
    Q_PROPERTY(corvane::social::ConversationMessageActions *actions READ actions CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY loadStateChanged)
    // The lead card stands above the first message once no older history is left.
    Q_PROPERTY(bool showLead READ showLead NOTIFY loadStateChanged)
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)

public:
    static constexpr int kPageSize = 50;

    struct Options
    {
        Stores *stores = nullptr;
        api::Catalogue *catalogue = nullptr;
        ConversationChannel *channel = nullptr;
        l10n::LocaleController *locale = nullptr;
        std::function<bool(const QUrl &)> imagePolicy;
    };

    explicit ConversationViewModel(Options options, QObject *parent = nullptr);
    ~ConversationViewModel() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QString mode() const;
    QString conversationId() const { return m_id; }
    std::optional<DirectContact> draft() const;
    bool group() const { return m_header.group; }
    QString title() const { return m_header.title; }
    QString kicker() const { return m_header.kicker; }
    QString subtitle() const { return m_header.subtitle; }
    QString mark() const { return m_header.mark; }
    QString avatarUrl() const { return m_header.avatarUrl; }
    QString typeChip() const { return m_header.typeChip; }
    QString lastMessage() const { return m_header.lastMessage; }
    QString summary() const { return m_header.summary; }
    QString leadLabel() const { return m_header.leadLabel; }
    QString leadBody() const { return m_header.leadBody; }
    QString placeholder() const { return m_header.placeholder; }
    QStringList pills() const { return m_header.pills; }
    bool canAddPeople() const;
    bool canRename() const;
    ConversationTimeline *timeline() const { return m_timeline; }
    ConversationMessageActions *actions() const { return m_actions; }
    bool loading() const;
    bool hasMore() const;
    bool showLead() const;
    QString typingText() const;

    Q_INVOKABLE void loadOlder();
    // The member pop-out beside a message's author (the pressed element's window rectangle).
    Q_INVOKABLE void openAuthorPopout(const QString &messageId, double top, double left,
                                      double right);

signals:
    void shownChanged();
    void headerChanged();
    void loadStateChanged();
    void typingChanged();
    // The view goes to the newest row, without animation.
    void scrollToEnd();
    // An older page went in above the rows on screen.
    void olderRowsInserted();

private:
    void follow();
    void open(const QString &conversationId);
    void close();
    void load();
    void syncHeader();
    void syncTimeline();
    QString wantedId() const;
    std::optional<Conversation> summary(const QString &id) const;
    QString me() const;

    Options m_o;
    messaging::TimelineModel *m_rows;
    ConversationTimeline *m_timeline;
    ConversationMessageActions *m_actions;
    bool m_shown = false;
    QString m_id;
    ConversationHeader m_header;
    QString m_headerFor; // the conversation and mode the header was made for
    quint64 m_loadRun = 0;
    bool m_prepending = false;
    Subscription m_workspace;
    Subscription m_conversations;
    Subscription m_realtime;
    Subscription m_friends;
    Subscription m_auth;
};

} // namespace corvane::social
