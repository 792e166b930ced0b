/*
 * Presents a keyed list of messages as rows for QML and keeps the marks that depend on
 * neighbouring rows. setMessages() picks a cheap way to reach the new list where it can, then
 * adopt() points the rows at it and refreshMarks() works out group starts, day lines, the unread
 * divider and the highlight. Rows hold a pointer to their message, not a copy, so m_source must
 * keep the list they point into. value() derives the roles when they are read, so the setters for
 * names, language and pending state only have to announce which roles changed.
 */
#include "messaging/timeline/TimelineModel.h"

#include "l10n/Formatting.h"
#include "messaging/attachments/AttachmentRules.h"
#include "messaging/content/Links.h"
#include "messaging/reactions/ReactionRules.h"
#include "models/KeyedRowSync.h"

namespace corvane::messaging {

namespace {

QString initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A surrogate pair is one letter.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

QString trimmedOr(const std::optional<QString> &value, const QString &fallback = {})
{
    const QString trimmed = value.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

TimelineModel::TimelineModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int TimelineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    return {
        {MessageIdRole, "messageId"},
        {AuthorIdRole, "authorId"},
        {AuthorNameRole, "authorName"},
        {AuthorInitialRole, "authorInitial"},
        {AvatarUrlRole, "avatarUrl"},
        {TimeRole, "time"},
        {GroupStartRole, "groupStart"},
        {DayLabelRole, "dayLabel"},
        {UnreadDividerRole, "unreadDivider"},
        {UnreadRecentRole, "unreadRecent"},
        {HighlightedRole, "highlighted"},
        {OwnRole, "own"},
        {EditedRole, "edited"},
        {DeletedRole, "deleted"},
        {PinnedRole, "pinned"},
        {HasReplyRole, "hasReply"},
        {ReplyAuthorRole, "replyAuthor"},
        {ReplySummaryRole, "replySummary"},
        {ReplyDeletedRole, "replyDeleted"},
        {PlainRole, "plain"},
        {TextRole, "text"},
        {RunsRole, "runs"},
        {MentionsMeRole, "mentionsMe"},
        {HasPreviewRole, "hasPreview"},
        {PreviewSiteRole, "previewSite"},
        {PreviewTitleRole, "previewTitle"},
        {PreviewDescriptionRole, "previewDescription"},
        {PreviewUrlRole, "previewUrl"},
        {PreviewImageRole, "previewImage"},
        {AttachmentCountRole, "attachmentCount"},
        {AttachmentsRole, "attachments"},
        {ReactionsRole, "reactions"},
        {PinningRole, "pinning"},
    };
}

QVariant TimelineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    return value(m_rows.at(index.row()), role);
}

void TimelineModel::setReactionPending(const QString &messageId, const QString &key, bool pending)
{
    // Kept by message id and not by row, so the pending state survives rows moving and shows up
    // later if the message has no row yet.
    QSet<QString> &keys = m_pendingReactions[messageId];
    if (keys.contains(key) == pending)
        return;
    if (pending)
        keys.insert(key);
    else
        keys.remove(key);
    // keys refers into the hash, so it must not be used after this removal.
    if (keys.isEmpty())
        m_pendingReactions.remove(messageId);
    const int row = rowOf(messageId);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {ReactionsRole});
}

void TimelineModel::setPinning(const QString &messageId, bool pinning)
{
    if (m_pinning.contains(messageId) == pinning)
        return;
    if (pinning)
        m_pinning.insert(messageId);
    else
        m_pinning.remove(messageId);
    const int row = rowOf(messageId);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {PinningRole});
}

QVariant TimelineModel::reactionsOf(const Message &m) const
{
    QVariantList pills;
    if (m.isDeleted)
        return pills;
    const QSet<QString> pending = m_pendingReactions.value(m.id);
    for (const MessageReaction &reaction : m.reactions) {
        if (reaction.count <= 0)
            continue;
        const bool custom = reaction.kind == QLatin1String("custom");
        QString image;
        if (custom && reaction.customEmoji) {
            const QUrl url(reaction.customEmoji->imageUrl);
            if (m_imagePolicy && url.isValid() && m_imagePolicy(url))
                image = url.toString();
        }
        // The pill carries what a pick needs: a Unicode pill has an empty custom id, and a custom
        // one falls back to its key when its record is missing, so that it is not taken for a
        // Unicode pick. The pending flag is matched on the key given to setReactionPending().
        pills.append(QVariantMap{
            {QStringLiteral("key"), reaction.key},
            {QStringLiteral("unicodeEmoji"),
             custom ? QString() : reaction.unicodeEmoji.value_or(reaction.key)},
            {QStringLiteral("customEmojiId"),
             custom ? (reaction.customEmoji ? reaction.customEmoji->id : reaction.key) : QString()},
            {QStringLiteral("label"), reactionLabel(reaction)},
            {QStringLiteral("imageUrl"), image},
            {QStringLiteral("count"), reaction.count},
            {QStringLiteral("mine"), reaction.reactedByCurrentUser},
            {QStringLiteral("pending"), pending.contains(reaction.key)},
        });
    }
    return pills;
}

QString TimelineModel::dayLabel(const Row &row) const
{
    if (!row.marks.dayLine || !row.createdMs)
        return {};
    return l10n::formatDate(QDateTime::fromMSecsSinceEpoch(*row.createdMs), m_language,
                            QStringLiteral("EEEEddMMMMy"));
}

QVariant TimelineModel::value(const Row &row, int role) const
{
    const Message &m = row.message();
    switch (role) {
    case MessageIdRole:
        return m.id;
    case AuthorIdRole:
        return m.authorId;
    case Qt::DisplayRole:
    case AuthorNameRole:
        return withoutDirectionalControls(m.authorDisplayName);
    case AuthorInitialRole:
        return initialOf(withoutDirectionalControls(m.authorDisplayName));
    case AvatarUrlRole: {
        const QUrl url(m.authorAvatarUrl.value_or(QString()));
        return m_imagePolicy && url.isValid() && m_imagePolicy(url) ? url.toString() : QString();
    }
    case TimeRole:
        // A time that cannot be read is shown as it stands in the message.
        return row.createdMs ? l10n::formatTime(m.createdAt, m_language) : m.createdAt;
    case GroupStartRole:
        return row.marks.groupStart;
    case DayLabelRole:
        return dayLabel(row);
    case UnreadDividerRole:
        return row.marks.unreadDivider;
    case UnreadRecentRole:
        return row.marks.unreadRecent;
    case HighlightedRole:
        return row.marks.highlighted;
    case OwnRole:
        // Without the first test, a message with an empty author id would count as one's own while
        // the user's id is unknown.
        return !m_unread.ownUserId.isEmpty() && m.authorId == m_unread.ownUserId;
    case EditedRole:
        return m.editedAt.has_value() && !m.isDeleted;
    case DeletedRole:
        return m.isDeleted;
    case PinnedRole:
        return m.pinnedAt.has_value();
    case HasReplyRole:
        return m.replyTo.has_value();
    case ReplyAuthorRole:
        return m.replyTo ? withoutDirectionalControls(m.replyTo->authorDisplayName) : QString();
    case ReplySummaryRole:
        return m.replyTo && !m.replyTo->isDeleted ? contentSummary(m.replyTo->content, m_names)
                                                  : QString();
    case ReplyDeletedRole:
        return m.replyTo && m.replyTo->isDeleted;
    // True for an empty message or a single run of plain text, where the first run given by
    // TextRole is the whole content. With more runs the view needs RunsRole. Each of these roles
    // parses the content again, as no result is kept here.
    case PlainRole: {
        const QList<ContentRun> runs = parseContent(m.content, m_names);
        return runs.size() <= 1 && (runs.isEmpty() || runs.first().kind == ContentRun::Kind::Text);
    }
    case TextRole: {
        const QList<ContentRun> runs = parseContent(m.content, m_names);
        return runs.isEmpty() ? QString() : runs.first().text;
    }
    case RunsRole:
        return runsToVariant(parseContent(m.content, m_names));
    case MentionsMeRole:
        return mentionsMe(parseContent(m.content, m_names));
    case ReactionsRole:
        return reactionsOf(m);
    case PinningRole:
        return m_pinning.contains(m.id);
    case HasPreviewRole:
        return m.linkPreview.has_value() && !m.isDeleted;
    case PreviewSiteRole: {
        if (!m.linkPreview)
            return QString();
        const QString site = trimmedOr(m.linkPreview->siteName);
        return withoutDirectionalControls(site.isEmpty() ? displayHost(QUrl(m.linkPreview->url))
                                                         : site);
    }
    case PreviewTitleRole:
        return m.linkPreview ? withoutDirectionalControls(trimmedOr(m.linkPreview->title))
                             : QString();
    case PreviewDescriptionRole:
        return m.linkPreview ? withoutDirectionalControls(trimmedOr(m.linkPreview->description))
                             : QString();
    case PreviewUrlRole: {
        if (!m.linkPreview)
            return QString();
        const std::optional<QUrl> url = webAddress(m.linkPreview->url);
        return url ? outgoingAddress(*url) : QString();
    }
    case PreviewImageRole: {
        if (!m.linkPreview || !m.linkPreview->imageUrl)
            return QString();
        const std::optional<QUrl> url = webAddress(*m.linkPreview->imageUrl);
        return url && m_imagePolicy && m_imagePolicy(*url) ? outgoingAddress(*url) : QString();
    }
    case AttachmentCountRole:
        return int(m.attachments.size());
    case AttachmentsRole: {
        QVariantList attachments;
        if (m.isDeleted)
            return attachments;
        for (const MessageAttachment &attachment : m.attachments) {
            const QUrl url(attachment.url);
            attachments.append(QVariantMap{
                {QStringLiteral("id"), attachment.id},
                {QStringLiteral("messageId"), m.id},
                {QStringLiteral("fileName"), withoutDirectionalControls(attachment.fileName)},
                {QStringLiteral("sizeText"), formatFileSize(attachment.sizeBytes)},
                {QStringLiteral("badge"), fileBadge(attachment.fileName)},
                {QStringLiteral("isImage"), attachment.isImage},
                {QStringLiteral("url"), m_imagePolicy && url.isValid() && m_imagePolicy(url)
                                            ? url.toString()
                                            : QString()}});
        }
        return attachments;
    }
    default:
        return {};
    }
}

int TimelineModel::rowOf(const QString &messageId) const
{
    // The rows follow the list they show one to one, whose index finds a key at once.
    const qsizetype at = m_source.indexOf(messageId);
    // Inside setMessages() the rows change before adopt() replaces m_source, so a position in the
    // old list may be off: with 50 rows inserted above, position 3 is row 53. Hence the id is
    // checked, and the scan below covers a miss.
    if (at >= 0 && at < m_rows.size() && m_rows.at(at).message().id == messageId)
        return int(at);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (m_rows.at(i).message().id == messageId)
            return i;
    }
    return -1;
}

QString TimelineModel::messageIdAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).message().id : QString();
}

// Stores the address of the message, so the list holding it must live on: in setMessages() that is
// the argument, until adopt() keeps a copy. The time and day are worked out once here and reused
// by each refreshMarks().
TimelineModel::Row TimelineModel::rowFor(const Message &message)
{
    Row row;
    row.source = &message;
    row.createdMs = messageTimeMs(message.createdAt);
    row.day = localDay(row.createdMs);
    return row;
}

void TimelineModel::insertTimelineRows(int at, QList<Row> rows)
{
    if (rows.isEmpty())
        return;
    // The last index is inclusive: 2 rows at 5 are announced as 5 to 6. Empty rows make the room
    // and get their contents before endInsertRows(), after which views may read them.
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    m_rows.insert(at, rows.size(), Row{});
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_rows[at + i] = std::move(rows[i]);
    endInsertRows();
}

void TimelineModel::replaceRow(int row, const Message &message)
{
    Row next = rowFor(message);
    // The marks the view has already seen are carried over, so that refreshMarks() compares
    // against them. Fresh marks could hide a change or report one that did not happen.
    next.marks = m_rows.at(row).marks;
    m_rows[row] = std::move(next);
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

void TimelineModel::setMessages(const KeyedList<Message> &messages)
{
    const qsizetype have = m_rows.size();
    const qsizetype want = messages.size();
    // Tells whether the shown ids stand in the new list in the same order from offset on. Shown a,
    // b, c match a, b, c, d, e at offset 0 and x, y, a, b, c at offset 2. Strings that share their
    // data are equal, which saves comparing them. Offset plus have must not exceed want.
    const auto sameKeys = [&](qsizetype offset) {
        for (qsizetype i = 0; i < have; ++i) {
            const QString &shown = m_rows.at(i).message().id;
            const QString &next = messages.at(offset + i).id;
            if (!shown.isSharedWith(next) && shown != next)
                return false;
        }
        return true;
    };
    // A store list shares the elements it did not change with the list before it, at the same
    // address: only those at another address need comparing.
    const auto unchanged = [&](qsizetype shownRow, qsizetype nextRow) {
        // Relies on m_source still being the previous list, so adopt() must come after the last
        // use.
        return (nextRow < m_source.size() && shownRow < m_source.size() &&
                &m_source.at(shownRow) == &messages.at(nextRow)) ||
               m_rows.at(shownRow).message() == messages.at(nextRow);
    };
    // The common cases cost one pass over ids: messages below, edits in place, a page above.
    if (want >= have && (have == 0 || sameKeys(0))) {
        for (qsizetype i = 0; i < have; ++i) {
            if (!unchanged(i, i))
                replaceRow(int(i), messages.at(i));
        }
        QList<Row> added;
        for (qsizetype i = have; i < want; ++i)
            added.append(rowFor(messages.at(i)));
        insertTimelineRows(int(have), std::move(added));
        adopt(messages);
        // A row's marks depend on itself and the rows above, never on those below, so messages
        // added at the end do not call for a pass from the top.
        refreshMarks(have == 0 ? 0 : int(have) - 1);
    } else if (want > have && sameKeys(want - have)) {
        // The store puts an older page before the loaded messages without touching them (an
        // edit arrives as an action of its own), so the rows there stay as they are.
        const int added = int(want - have);
        QList<Row> older;
        older.reserve(added);
        for (qsizetype i = 0; i < added; ++i)
            older.append(rowFor(messages.at(i)));
        insertTimelineRows(0, std::move(older));
        adopt(messages);
        // The rows below keep their marks; only the seam between the page and them can move.
        const bool marked = m_dividerRow >= 0 || m_highlightedRow >= 0;
        // The remembered rows moved down with their messages: a page of 50 turns divider row 10
        // into 60. They are shifted before refreshMarks(), which compares its result with them.
        if (m_dividerRow >= 0)
            m_dividerRow += added;
        if (m_highlightedRow >= 0)
            m_highlightedRow += added;
        // Emitted here because refreshMarks() compares with the shifted numbers and stays silent
        // unless the divider or highlight moves to another message.
        if (marked)
            emit marksChanged();
        // Passing added as settleFrom keeps the pass from ending inside the new page, where a row
        // may happen to match the marks it was created with before the seam is reached.
        refreshMarks(0, added);
        emit countChanged();
        emit prepended();
        return;
    } else {
        // Other changes, such as a removal, a reorder or another channel's list, take a full sync
        // by key, and the marks are then worked out from the top.
        resync(messages);
        adopt(messages);
        refreshMarks(0);
    }
    if (have != m_rows.size())
        emit countChanged();
}

void TimelineModel::resync(const KeyedList<Message> &messages)
{
    QList<Row> next;
    next.reserve(messages.size());
    for (const Message &message : messages)
        next.append(rowFor(message));
    // Old and new rows both give an empty value for the mark roles, so comparing them finds no
    // difference there. The refreshMarks(0) that follows in setMessages() settles those roles.
    models::KeyedRowSync::apply(
        *this, m_rows, next, [](const Row &row) { return row.message().id; },
        [this](const Row &row, int role) {
            // Only the message decides here; the marks are worked out after.
            return role == GroupStartRole || role == DayLabelRole || role == UnreadDividerRole ||
                           role == UnreadRecentRole || role == HighlightedRole
                       ? QVariant()
                       : value(row, role);
        });
}

void TimelineModel::adopt(const KeyedList<Message> &messages)
{
    // Rows and messages are paired by position, so m_rows must already have its new shape.
    Q_ASSERT(messages.size() == m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i].source = &messages.at(i);
    // Assigned last, since letting go of the old list may free messages the rows pointed to before
    // the loop. The rows now point into the argument, so this relies on a copied list keeping its
    // elements at the same address.
    m_source = messages;
}

// Goes down from a row, carrying the nearest day above and whether the divider is placed. Rows
// above the start are not visited and keep their marks. Past settleFrom the pass may stop at a row
// that shows nothing below can differ. For the divider and highlight rows, -1 stands for none.
void TimelineModel::refreshMarks(int from, int settleFrom)
{
    from = std::max(0, from);
    const int oldDivider = m_dividerRow;
    const int oldHighlighted = m_highlightedRow;
    // A divider above the starting row stays, so no later row may take a second one. One at or
    // below the start is worked out anew.
    bool dividerTaken = m_dividerRow >= 0 && m_dividerRow < from && m_dividerRow < m_rows.size() &&
                        m_rows.at(m_dividerRow).marks.unreadDivider;
    int divider = dividerTaken ? m_dividerRow : -1;
    int highlighted = m_highlightedRow >= 0 && m_highlightedRow < from ? m_highlightedRow : -1;
    // The day of the nearest row above with a readable time: a row without one draws no line
    // and does not hide the next day's.
    qint64 lastDay = 0;
    // Here 0 means that no dated row has been found yet, so the search goes on past rows without a
    // time.
    for (int i = std::min(from, int(m_rows.size())) - 1; i >= 0 && lastDay == 0; --i)
        lastDay = m_rows.at(i).createdMs ? m_rows.at(i).day : 0;
    for (int i = from; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        const Row *previous = i > 0 ? &m_rows.at(i - 1) : nullptr;
        Marks marks;
        const GroupInput current{row.message().authorId, row.createdMs, row.day};
        if (previous) {
            const GroupInput before{previous->message().authorId, previous->createdMs,
                                    previous->day};
            marks.groupStart = startsGroup(&before, current);
        } else {
            marks.groupStart = true;
        }
        // With days 10, none and 11, the second row draws no line and the third does. With 10,
        // none and 10 the third draws none, as lastDay is still 10.
        marks.dayLine = row.createdMs && row.day != lastDay;
        if (row.createdMs)
            lastDay = row.day;
        marks.unreadRecent =
            isUnreadRecent({row.message().id, row.message().authorId, row.createdMs}, m_unread);
        marks.unreadDivider = marks.unreadRecent && !dividerTaken;
        if (marks.unreadDivider) {
            // The first new message shows who wrote it, under the divider.
            marks.groupStart = true;
            dividerTaken = true;
            divider = i;
        }
        marks.highlighted = !m_highlighted.isEmpty() && row.message().id == m_highlighted;
        if (marks.highlighted)
            highlighted = i;
        if (marks == row.marks) {
            // The rows after this one see what they saw before: the same row above, the same
            // day (this row has one), and the divider still free for the row that had it.
            if (i > settleFrom && row.createdMs && !(dividerTaken && oldDivider > i)) {
                // The rows below are not visited, so their divider and highlight are taken over
                // from before. Leaving -1 would report them as gone: with the divider at 60 and
                // the pass ending at 51, the divider stays 60.
                if (!dividerTaken && oldDivider > i)
                    divider = oldDivider;
                if (highlighted < 0 && oldHighlighted > i)
                    highlighted = oldHighlighted;
                break;
            }
            continue;
        }
        QList<int> roles;
        if (marks.groupStart != row.marks.groupStart)
            roles.append(GroupStartRole);
        if (marks.dayLine != row.marks.dayLine)
            roles.append(DayLabelRole);
        if (marks.unreadRecent != row.marks.unreadRecent)
            roles.append(UnreadRecentRole);
        if (marks.unreadDivider != row.marks.unreadDivider)
            roles.append(UnreadDividerRole);
        if (marks.highlighted != row.marks.highlighted)
            roles.append(HighlightedRole);
        // Stored before the signal, because a view may read the new values as soon as dataChanged
        // arrives.
        row.marks = marks;
        const QModelIndex at = index(i, 0);
        emit dataChanged(at, at, roles);
    }
    if (divider != m_dividerRow || highlighted != m_highlightedRow) {
        m_dividerRow = divider;
        m_highlightedRow = highlighted;
        emit marksChanged();
    }
}

void TimelineModel::refreshAll(const QList<int> &roles)
{
    // An empty model has no last row, and the range would end at row -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), roles);
}

void TimelineModel::setUnreadPoint(const UnreadPoint &point)
{
    // Compared field by field, so a field added to UnreadPoint must be added here too, or a change
    // in it alone would be ignored.
    if (point.ownUserId == m_unread.ownUserId &&
        point.firstUnreadMessageId == m_unread.firstUnreadMessageId &&
        point.firstUnreadAtMs == m_unread.firstUnreadAtMs &&
        point.joinedAtMs == m_unread.joinedAtMs)
        return;
    const bool ownChanged = point.ownUserId != m_unread.ownUserId;
    m_unread = point;
    if (ownChanged)
        refreshAll({OwnRole});
    // The point feeds isUnreadRecent(), so the divider may move up or down and the pass starts at
    // the top.
    refreshMarks(0);
}

void TimelineModel::setHighlighted(const QString &messageId)
{
    if (messageId == m_highlighted)
        return;
    m_highlighted = messageId;
    // The old and the new highlighted row can lie anywhere, so the pass starts at the top. An id
    // without a row highlights nothing until its message arrives.
    refreshMarks(0);
}

void TimelineModel::setMentionNames(const MentionNames &names)
{
    if (names.members == m_names.members && names.roles == m_names.roles &&
        names.everyoneRoleId == m_names.everyoneRoleId && names.ownUserId == m_names.ownUserId &&
        names.ownRoleIds == m_names.ownRoleIds && names.memberFallback == m_names.memberFallback &&
        names.roleFallback == m_names.roleFallback)
        return;
    m_names = names;
    // These roles are worked out with m_names by parseContent() or contentSummary(); a new role
    // that uses the names belongs in this list as well.
    refreshAll({PlainRole, TextRole, RunsRole, MentionsMeRole, ReplySummaryRole});
}

void TimelineModel::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    refreshAll({TimeRole, DayLabelRole});
}

} // namespace corvane::messaging
