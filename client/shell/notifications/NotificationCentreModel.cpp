#include "NotificationCentreModel.h"

#include "LocaleController.h"
#include "NotificationApi.h"
#include "NotificationStore.h"
#include "ServerStore.h"

#include <QSet>

#include <algorithm>

namespace corvane::shell {

using notifications::NotificationTexts;

namespace {

constexpr int kClockIntervalMs = 60 * 1000;

// Only the read state moved: the one role that shows it is enough.
bool onlyReadStateDiffers(NotificationItem before, const NotificationItem &after)
{
    before.isRead = after.isRead;
    before.readAt = after.readAt;
    return before == after;
}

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
        return locale.t(key, params);
    })
    , m_items(notifications.state().notifications)
{
    m_summary = currentSummary();
    m_notificationSubscription = m_notifications.subscribe(
        [this](const NotificationState &next, const NotificationState &previous) {
            if (next.notifications != previous.notifications)
                sync(next.notifications);
            refreshSummary();
        });
    m_serverSubscription =
        m_servers.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Entries without names of their own show the stored server's and channel's.
            if (next.servers != previous.servers || next.channels != previous.channels)
                refreshAllRows({ContextRole});
        });
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, [this] {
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NotificationItem &item = m_items.at(index.row());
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
    case ContextRole: {
        const ServerState &servers = m_servers.state();
        return NotificationTexts::contextLine(NotificationTexts::serverName(item, servers),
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

void NotificationCentreModel::sync(const QList<NotificationItem> &next)
{
    QSet<QString> wanted;
    wanted.reserve(next.size());
    for (const NotificationItem &item : next)
        wanted.insert(item.id);

    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(m_items.at(row).id)) {
            beginRemoveRows({}, row, row);
            m_items.removeAt(row);
            endRemoveRows();
        }
    }

    for (int row = 0; row < next.size(); ++row) {
        const NotificationItem &item = next.at(row);
        if (row >= m_items.size() || m_items.at(row).id != item.id) {
            int found = -1;
            for (int later = row + 1; later < m_items.size(); ++later) {
                if (m_items.at(later).id == item.id) {
                    found = later;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, row, row);
                m_items.insert(row, item);
                endInsertRows();
                continue;
            }
            beginMoveRows({}, found, found, {}, row);
            m_items.move(found, row);
            endMoveRows();
        }
        if (m_items.at(row) == item)
            continue;
        const QList<int> roles =
            onlyReadStateDiffers(m_items.at(row), item) ? QList<int>{UnreadRole} : QList<int>{};
        m_items[row] = item;
        emit dataChanged(index(row), index(row), roles);
    }

    // Left over only when the old list held an id twice.
    if (m_items.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_items.size()) - 1);
        m_items.resize(next.size());
        endRemoveRows();
    }
}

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
    summary.markAllEnabled = !summary.empty && summary.unreadCount > 0;
    return summary;
}

void NotificationCentreModel::refreshSummary()
{
    Summary next = currentSummary();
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
    if (row < 0 || row >= m_items.size())
        return;
    const NotificationItem item = m_items.at(row); // the store change below moves the rows
    if (!item.isRead) {
        m_notifications.markNotificationAsRead(item.id);
        // The store is ahead already; the next snapshot or counts event corrects any failure.
        m_api.markAsRead(item.id);
    }
    if (m_openItem)
        m_openItem(item);
}

void NotificationCentreModel::markAllAsRead()
{
    m_notifications.markAllNotificationsAsRead();
    m_api.markAllAsRead();
}

} // namespace corvane::shell
