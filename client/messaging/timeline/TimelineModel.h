#pragma once

#include "messaging/content/MessageContent.h"
#include "messaging/timeline/TimelineRules.h"
#include "records/MessageRecords.h"
#include "stores/ListKeys.h"

#include <QAbstractListModel>
#include <QSet>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>
#include <limits>

namespace corvane::models {
class KeyedRowSync;
}

namespace corvane::messaging {

// One channel's loaded messages as timeline rows, oldest first. The owner hands it the
// message list, the unread point, the highlighted message and the mention names; the model
// follows row by row: a page arriving above or a message below is a row insertion, an edit a
// dataChanged of that row, never a reset, so the list view keeps its delegates and position.
// A row also carries the lines drawn above it (the day line, the unread divider).
class TimelineModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    friend class models::KeyedRowSync;
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int unreadDividerRow READ unreadDividerRow NOTIFY marksChanged)
    Q_PROPERTY(int highlightedRow READ highlightedRow NOTIFY marksChanged)

public:
    enum Role
    {
        MessageIdRole = Qt::UserRole + 1,
        AuthorIdRole,
        AuthorNameRole,
        AuthorInitialRole,
        AvatarUrlRole,
        TimeRole,
        GroupStartRole,
        DayLabelRole,      // empty unless a new day starts at this row
        UnreadDividerRole, // the first new message: the divider is drawn above it
        UnreadRecentRole,
        HighlightedRole,
        OwnRole,
        EditedRole,
        DeletedRole,
        PinnedRole,
        HasReplyRole,
        ReplyAuthorRole,
        ReplySummaryRole,
        ReplyDeletedRole,
        PlainRole, // the content is text alone: drawn as one text element
        TextRole,  // the content as shown when plain
        RunsRole,  // the content's runs otherwise
        MentionsMeRole,
        HasPreviewRole,
        PreviewSiteRole,
        PreviewTitleRole,
        PreviewDescriptionRole,
        PreviewUrlRole,
        PreviewImageRole, // empty unless the network policy lets the image be fetched
        AttachmentCountRole,
        AttachmentsRole, // id, fileName, sizeText, isImage, url (empty unless it may be fetched)
        // key, unicodeEmoji, customEmojiId, label, imageUrl (empty unless it may be fetched),
        // count, mine, pending: one per emoji with people
        ReactionsRole,
        PinningRole, // a pin change of the message is on its way
    };
    Q_ENUM(Role)

    using ImagePolicy = std::function<bool(const QUrl &)>;

    explicit TimelineModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    int unreadDividerRow() const { return m_dividerRow; }
    int highlightedRow() const { return m_highlightedRow; }
    Q_INVOKABLE int rowOf(const QString &messageId) const;
    Q_INVOKABLE QString messageIdAt(int row) const;

    void setMessages(const KeyedList<Message> &messages);
    void setUnreadPoint(const UnreadPoint &point);
    void setHighlighted(const QString &messageId);
    void setMentionNames(const MentionNames &names);
    // "en" or "tr": the language of times, day lines and mention fallbacks.
    void setLanguage(const QString &language);
    void setImagePolicy(ImagePolicy policy) { m_imagePolicy = std::move(policy); }
    // A reaction of the message is on its way to the service: its pill waits. Only that row
    // changes.
    void setReactionPending(const QString &messageId, const QString &key, bool pending);
    // A pin change of the message is on its way: its pin button waits. Only that row changes.
    void setPinning(const QString &messageId, bool pinning);

signals:
    void countChanged();
    void marksChanged();
    // Rows went in above the rows that were there: an older page.
    void prepended();

private:
    struct Marks
    {
        bool groupStart = true;
        bool dayLine = false;
        bool unreadRecent = false;
        bool unreadDivider = false;
        bool highlighted = false;

        friend bool operator==(const Marks &, const Marks &) = default;
    };
    // A row points at its message in the list it shows (m_source), whose elements never move
    // while that list lives: a long timeline holds each message once, in the store's list.
    struct Row
    {
        const Message *source = nullptr;
        const Message &message() const { return *source; }
        std::optional<qint64> createdMs;
        qint64 day = 0;
        Marks marks;
    };
    static Row rowFor(const Message &message);
    void insertTimelineRows(int at, QList<Row> rows);
    void replaceRow(int row, const Message &message);
    void resync(const KeyedList<Message> &messages);
    // Points every row at its element of `messages`, which becomes the list shown.
    void adopt(const KeyedList<Message> &messages);
    // Works the marks out again from `from` on and tells the rows whose marks changed.
    // Works the marks out again from row `from`. Past `settleFrom` it stops at the first row
    // whose marks stay as they were, when nothing after it can change any more.
    void refreshMarks(int from = 0, int settleFrom = std::numeric_limits<int>::max());
    void refreshAll(const QList<int> &roles);
    QVariant value(const Row &row, int role) const;
    QVariant reactionsOf(const Message &message) const;
    QString dayLabel(const Row &row) const;

    QList<Row> m_rows;
    KeyedList<Message> m_source; // the list the rows show
    UnreadPoint m_unread;
    QString m_highlighted;
    MentionNames m_names;
    QString m_language = QStringLiteral("en");
    ImagePolicy m_imagePolicy;
    QHash<QString, QSet<QString>> m_pendingReactions; // by message id: emoji keys
    QSet<QString> m_pinning;                          // message ids
    int m_dividerRow = -1;
    int m_highlightedRow = -1;
};

} // namespace corvane::messaging
