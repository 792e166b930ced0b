/*
 * Keeps its own copy of the notification store's list and answers each role from it. A store
 * change is applied to the copy as row edits, and the header's summary is then rebuilt from the
 * copy and the store's unread count. Changes of server, channel or language and a one-minute timer
 * leave the copy as it is and only make the views read certain roles again. Opening an entry or
 * marking all read changes the store first and then tells the service.
 */
#include "shell/notifications/NotificationCentreModel.h"

#include "api/NotificationApi.h"
#include "l10n/LocaleController.h"
#include "stores/NotificationStore.h"
#include "stores/ServerStore.h"

#include <algorithm>

namespace corvane::shell {

using notifications::NotificationTexts;

namespace {

constexpr int kClockIntervalMs = 60 * 1000;

} // namespace

NotificationCentreModel::NotificationCentreModel(NotificationStore &notifications,
                                                 ServerStore &servers, api::NotificationApi &api,
                                                 l10n::LocaleController &locale, OpenItem openItem,
                                                 QObject *parent)
    : QAbstractListModel(parent)
    , m_notifications(notifications)
    , m_servers(servers)
    , m_api(api)
    , m_locale(locale)
    , m_openItem(std::move(openItem))
    , m_texts([&locale](const QString &key, const QVariantMap &params) {
        // Looked up at each call, so after a language change the rows only need to be read again.
        return locale.t(key, params);
    })
    , m_items(notifications.state().notifications)
{
    // Set without a signal, as nothing can be connected yet. It needs m_items filled, because the
    // summary's empty flag comes from there.
    m_summary = currentSummary();
    m_notificationSubscription = m_notifications.subscribe(
        [this](const NotificationState &next, const NotificationState &previous) {
            // The summary is refreshed even when the list is equal, because the unread count is a
            // separate field of the state.
            if (next.notifications != previous.notifications) {
                models::KeyedRowSync::apply(
                    *this, m_items, next.notifications,
                    [](const NotificationItem &item) { return item.id; },
                    [this](const NotificationItem &item, int role) { return value(item, role); });
            }
            // Must follow the row sync: currentSummary() takes empty from m_items, not from next.
            refreshSummary();
        });
    m_serverSubscription =
        m_servers.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Entries without names of their own show the stored server's and channel's.
            if (next.servers != previous.servers || next.channels != previous.channels)
                refreshAllRows({ContextRole});
        });
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, [this] {
        // These roles depend on the locale. The summary holds finished strings, so it has to be
        // rebuilt too.
        refreshAllRows({KindLabelRole, TimeRole, HeadlineRole, PreviewRole});
        refreshSummary();
    });
    m_clock.setInterval(kClockIntervalMs);
    connect(&m_clock, &QTimer::timeout, this, [this] { refreshAllRows({TimeRole}); });
    m_clock.start();
}

NotificationCentreModel::~NotificationCentreModel() = default;

int NotificationCentreModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NotificationCentreModel::data(const QModelIndex &index, int role) const
{
    // Also rejects a row past the end, which keeps the at() below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(m_items.at(index.row()), role);
}

// Takes the item instead of a row because the row sync calls it too, through the constructor's
// callback.
QVariant NotificationCentreModel::value(const NotificationItem &item, int role) const
{
    switch (role) {
    case IdRole:
        return item.id;
    case LetterRole:
        return NotificationTexts::avatarLetter(item);
    case AvatarUrlRole:
        return item.actorAvatarUrl.value_or(QString()).trimmed();
    case KindLabelRole:
        return m_texts.kindLabel(item.type);
    case IconKindRole:
        return NotificationTexts::iconKind(item.type);
    case TimeRole:
        return m_locale.formatRelativeTime(item.createdAt);
    case Qt::DisplayRole:
    case HeadlineRole:
        return m_texts.headline(item);
    case PreviewRole:
        return m_texts.preview(item);
    // Names are read from the server store at each call, hence the refresh of this role when
    // servers or channels change.
    case ContextRole: {
        const ServerState &servers = m_servers.state();
        return NotificationTexts::contextLine(m_texts.serverName(item, servers),
                                              NotificationTexts::channelName(item, servers));
    }
    case UnreadRole:
        return !item.isRead;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationCentreModel::roleNames() const
{
    return {
        {IdRole, "notificationId"},   {LetterRole, "letter"},     {AvatarUrlRole, "avatarUrl"},
        {KindLabelRole, "kindLabel"}, {IconKindRole, "iconKind"}, {TimeRole, "relativeTime"},
        {HeadlineRole, "headline"},   {PreviewRole, "preview"},   {ContextRole, "context"},
        {UnreadRole, "unread"},
    };
}

// Announces rows 0 to size - 1 as changed without touching m_items. An empty list has no last row
// to name, so it is skipped.
void NotificationCentreModel::refreshAllRows(const QList<int> &roles)
{
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), roles);
}

QString NotificationCentreModel::text(const QString &key, const QVariantMap &params) const
{
    return m_locale.t(key, params);
}

NotificationCentreModel::Summary NotificationCentreModel::currentSummary() const
{
    Summary summary;
    // A negative count is taken as zero: -1 gives no chip, the empty subtitle and a disabled "mark
    // all".
    summary.unreadCount = std::max(0, m_notifications.state().unreadCount);
    summary.badgeText = NotificationTexts::badgeText(summary.unreadCount);
    if (summary.unreadCount > 0)
        summary.chip =
            text(QStringLiteral("notifications.center.unreadCount"),
                 {{QStringLiteral("count"), m_locale.formatNumber(summary.unreadCount)}});
    summary.subtitle =
        text(summary.unreadCount > 0 ? QStringLiteral("notifications.center.subtitleUnread")
                                     : QStringLiteral("notifications.center.subtitleEmpty"));
    summary.empty = m_items.isEmpty();
    // Count and list can disagree: 5 unread with no entries here still leaves this false.
    summary.markAllEnabled = !summary.empty && summary.unreadCount > 0;
    return summary;
}

void NotificationCentreModel::refreshSummary()
{
    Summary next = currentSummary();
    // All header properties share one signal, so it is sent only when some part of the summary
    // differs.
    if (next == m_summary)
        return;
    m_summary = std::move(next);
    emit summaryChanged();
}

int NotificationCentreModel::unreadCount() const
{
    return m_summary.unreadCount;
}

QString NotificationCentreModel::badgeText() const
{
    return m_summary.badgeText;
}

QString NotificationCentreModel::chip() const
{
    return m_summary.chip;
}

QString NotificationCentreModel::subtitle() const
{
    return m_summary.subtitle;
}

bool NotificationCentreModel::markAllEnabled() const
{
    return m_summary.markAllEnabled;
}

void NotificationCentreModel::open(int row)
{
    // at() needs a row in range; -1 or a row past the end does nothing.
    if (row < 0 || row >= m_items.size())
        return;
    const NotificationItem item = m_items.at(row); // the store change below moves the rows
    if (!item.isRead) {
        m_notifications.markNotificationAsRead(item.id);
        // The store is ahead already; the next snapshot or counts event corrects any failure.
        m_api.markAsRead(item.id);
    }
    // Runs for entries already read as well. The copy predates the marking, so an entry that was
    // unread still has isRead false here.
    if (m_openItem)
        m_openItem(item);
}

void NotificationCentreModel::markAllAsRead()
{
    m_notifications.markAllNotificationsAsRead();
    m_api.markAllAsRead();
}

} // namespace corvane::shell
