#pragma once

#include "models/KeyedRowSync.h"
#include "notifications/NotificationTexts.h"
#include "records/NotificationRecords.h"
#include "stores/Store.h"

#include <QAbstractListModel>
#include <QList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace corvane {
class NotificationStore;
class ServerStore;
struct NotificationState;
} // namespace corvane

namespace corvane::api {
class NotificationApi;
}

namespace corvane::l10n {
class LocaleController;
}

namespace corvane::shell {

// The notification centre's entries, newest first, with every line of an entry as a role, and
// what the launcher and the panel's header show. Follows the notification store row by row.
class NotificationCentreModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    friend class models::KeyedRowSync;

    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY summaryChanged)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY summaryChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY summaryChanged)
    Q_PROPERTY(QString chip READ chip NOTIFY summaryChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY summaryChanged)
    Q_PROPERTY(bool markAllEnabled READ markAllEnabled NOTIFY summaryChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY summaryChanged)

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        LetterRole,
        AvatarUrlRole,
        KindLabelRole,
        IconKindRole,
        TimeRole,
        HeadlineRole,
        PreviewRole,
        ContextRole,
        UnreadRole,
    };
    Q_ENUM(Role)

    // Opens an entry's place (the main view's navigation); called after the read marking.
    using OpenItem = std::function<void(const NotificationItem &)>;

    NotificationCentreModel(NotificationStore &notifications, ServerStore &servers,
                            api::NotificationApi &api, l10n::LocaleController &locale,
                            OpenItem openItem, QObject *parent = nullptr);
    ~NotificationCentreModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int unreadCount() const;
    bool hasUnread() const { return unreadCount() > 0; }
    QString badgeText() const;
    QString chip() const;
    QString subtitle() const;
    bool markAllEnabled() const;
    bool empty() const { return m_summary.empty; }

    // Marks the entry read (here and at the service, whose answer is not waited for) and opens
    // its place. The view closes the panel itself.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void markAllAsRead();

signals:
    void summaryChanged();

private:
    struct Summary
    {
        int unreadCount = 0;
        QString badgeText;
        QString chip;
        QString subtitle;
        bool markAllEnabled = false;
        bool empty = true;
        friend bool operator==(const Summary &, const Summary &) = default;
    };

    QVariant value(const NotificationItem &item, int role) const;
    void refreshSummary();
    void refreshAllRows(const QList<int> &roles);
    Summary currentSummary() const;
    QString text(const QString &key, const QVariantMap &params = {}) const;

    NotificationStore &m_notifications;
    ServerStore &m_servers;
    api::NotificationApi &m_api;
    l10n::LocaleController &m_locale;
    OpenItem m_openItem;
    notifications::NotificationTexts m_texts;
    QList<NotificationItem> m_items;
    Summary m_summary;
    Subscription m_notificationSubscription;
    Subscription m_serverSubscription;
    QTimer m_clock; // relative times move on while the list stands still
};

} // namespace corvane::shell
