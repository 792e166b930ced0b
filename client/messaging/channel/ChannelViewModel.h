#pragma once

#include "messaging/actions/AuthorMenuModel.h"
#include "messaging/actions/MessageActions.h"
#include "messaging/actions/MessageEditorModel.h"
#include "messaging/panels/PinsPanelModel.h"
#include "messaging/panels/SearchPanelModel.h"
#include "messaging/reactions/EmojiPickerModel.h"
#include "messaging/reactions/ReactionDetailsModel.h"
#include "messaging/timeline/TimelineModel.h"
#include "records/ServerRecords.h"
#include "stores/Store.h"

#include <QObject>
#include <QTimer>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
namespace api {
class FriendsApi;
class MessageApi;
class ServerApi;
} // namespace api
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// The hub groups a channel view belongs to while it shows a channel.
class ChannelSubscriptions
{
public:
    virtual ~ChannelSubscriptions() = default;
    virtual void joinChannel(const QString &channelId) = 0;
    virtual void leaveChannel(const QString &channelId) = 0;
};

// The open text channel of the server workspace: which channel, its header, the timeline and
// its loads (newest page on open, older pages on the way up, the context of a jump), the
// reading position (marked read on the service while the user sits at the bottom) and who is
// typing. The channel is the active one of the server store while the view is shown.
class ChannelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString channelId READ channelId NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY headerChanged)
    Q_PROPERTY(corvane::messaging::TimelineModel *timeline READ timeline CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY loadStateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY loadStateChanged)
    Q_PROPERTY(bool atBottom READ atBottom NOTIFY viewportChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY viewportChanged)
    Q_PROPERTY(bool showJumpToPresent READ showJumpToPresent NOTIFY viewportChanged)
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)
    // What the user may do to the channel's messages.
    Q_PROPERTY(bool canReact READ canReact NOTIFY permissionsChanged)
    Q_PROPERTY(bool canManageReactions READ canManageReactions NOTIFY permissionsChanged)
    Q_PROPERTY(bool canManageMessages READ canManageMessages NOTIFY permissionsChanged)
    Q_PROPERTY(corvane::messaging::MessageActions *actions READ actions CONSTANT)
    Q_PROPERTY(corvane::messaging::MessageEditorModel *editor READ editor CONSTANT)
    Q_PROPERTY(corvane::messaging::AuthorMenuModel *authorMenu READ authorMenu CONSTANT)
    Q_PROPERTY(
        corvane::messaging::ReactionDetailsModel *reactionDetails READ reactionDetails CONSTANT)
    Q_PROPERTY(corvane::messaging::EmojiPickerModel *emojiPicker READ emojiPicker CONSTANT)
    Q_PROPERTY(corvane::messaging::PinsPanelModel *pins READ pins CONSTANT)
    Q_PROPERTY(corvane::messaging::SearchPanelModel *search READ search CONSTANT)

public:
    struct Options
    {
        Stores *stores = nullptr;
        api::MessageApi *messages = nullptr;
        api::ServerApi *servers = nullptr;
        api::FriendsApi *friends = nullptr;
        ChannelSubscriptions *subscriptions = nullptr;
        l10n::LocaleController *locale = nullptr;
        // Whether an image may be fetched from an address (the network policy).
        TimelineModel::ImagePolicy imagePolicy;
        // The author menu's "send message": the friends workspace with that person.
        std::function<void(const DirectContact &)> openDirectMessage;
    };

    // How long a jumped-to message stays highlighted.
    static constexpr int kHighlightMs = 2600;
    static constexpr int kPageSize = 50;

    explicit ChannelViewModel(Options options, QObject *parent = nullptr);
    ~ChannelViewModel() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QString channelId() const { return m_channelId; }
    QString channelName() const { return m_channel ? m_channel->name : QString(); }
    QString serverId() const { return m_channel ? m_channel->serverId : QString(); }
    QString subtitle() const;
    int memberCount() const;
    TimelineModel *timeline() const { return m_timeline; }
    bool loading() const;
    bool hasMore() const;
    bool empty() const;
    bool atBottom() const { return m_atBottom; }
    int unreadCount() const;
    bool showJumpToPresent() const;
    QString typingText() const;
    bool canReact() const;
    bool canManageReactions() const;
    bool canManageMessages() const;
    MessageActions *actions() const { return m_actions; }
    MessageEditorModel *editor() const { return m_editor; }
    AuthorMenuModel *authorMenu() const { return m_authorMenu; }
    ReactionDetailsModel *reactionDetails() const { return m_details; }
    EmojiPickerModel *emojiPicker() const { return m_picker; }
    PinsPanelModel *pins() const { return m_pins; }
    SearchPanelModel *search() const { return m_search; }

    // The view nears the top: the next older page, unless one is on its way or none is left.
    Q_INVOKABLE void loadOlder();
    // The member pop-out beside a message's author (the pressed element's window rectangle).
    Q_INVOKABLE void openAuthorPopout(const QString &messageId, double top, double left,
                                      double right);
    // The view tells where it is after every scroll and every change of its rows.
    Q_INVOKABLE void setViewport(bool atBottom);
    // Back to the newest messages: the newest page again when a jump left only its context.
    Q_INVOKABLE void jumpToPresent();

signals:
    void shownChanged();
    void channelChanged();
    void headerChanged();
    void loadStateChanged();
    void viewportChanged();
    void typingChanged();
    void permissionsChanged();
    // The view moves to the newest row: at once when a channel opens, smoothly when a message
    // arrives while it sits at the bottom.
    void scrollToEnd(bool animated);
    // The view centres this row (a jump's target).
    void scrollToRow(int row);
    // An older page went in above the rows on screen.
    void olderRowsInserted();

private:
    void follow();
    void openChannel(const std::optional<Channel> &channel);
    void closeChannel();
    void load();
    void loadNewest(quint64 run, const QString &channelId, bool jump);
    void finishLoad(const QString &channelId, bool jump);
    void dropStaleLoad(const QString &channelId);
    void syncTimeline();
    void syncUnreadPoint();
    void syncMentionNames();
    void syncHighlight();
    void markRead();
    QString newestLoadedId() const;
    std::optional<Channel> activeTextChannel() const;
    const Server *server() const;
    bool channelPermission(QStringView permission) const;

    Options m_o;
    TimelineModel *m_timeline;
    MessageActions *m_actions = nullptr;
    MessageEditorModel *m_editor = nullptr;
    AuthorMenuModel *m_authorMenu = nullptr;
    ReactionDetailsModel *m_details = nullptr;
    EmojiPickerModel *m_picker = nullptr;
    PinsPanelModel *m_pins = nullptr;
    SearchPanelModel *m_search = nullptr;
    bool m_shown = false;
    QString m_channelId;
    std::optional<Channel> m_channel;
    bool m_atBottom = false;
    bool m_contextWindow = false; // the list holds a jump's context, not the newest messages
    bool m_jumpMode = false;
    quint64 m_loadRun = 0;  // the current load; an answer of an earlier one is dropped
    QString m_acknowledged; // the last message id the service has as read
    QString m_marking;      // the message id of the read mark on its way
    UnreadPoint m_unreadPoint;
    QTimer m_highlightTimer;
    Subscription m_servers;
    Subscription m_messages;
    Subscription m_unread;
    Subscription m_realtime;
    Subscription m_workspace;
};

} // namespace corvane::messaging
