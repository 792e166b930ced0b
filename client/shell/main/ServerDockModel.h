#pragma once

#include "models/KeyedRowSync.h"
#include "stores/Store.h"

#include <QAbstractListModel>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QtQmlIntegration>

#include <vector>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::shell {

class Navigator;

// The server dock of the bottom rail: one row per server in list order, the home button's
// state and badge, and the context menu's items and position.
class ServerDockModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    friend class models::KeyedRowSync;

    Q_PROPERTY(bool homeActive READ homeActive NOTIFY homeChanged)
    Q_PROPERTY(QString homeBadge READ homeBadge NOTIFY homeChanged)

public:
    enum Role
    {
        ServerIdRole = Qt::UserRole + 1,
        NameRole,
        InitialsRole,
        IconUrlRole,
        ActiveRole,
    };

    ServerDockModel(Stores &stores, Navigator &navigator, l10n::LocaleController &locale,
                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool homeActive() const { return m_homeActive; }
    // The notification centre's unread count plus every positive channel unread count; empty
    // (hidden) at 0.
    QString homeBadge() const { return m_homeBadge; }

    Q_INVOKABLE void selectHome();
    Q_INVOKABLE void selectServer(const QString &serverId);
    Q_INVOKABLE void addServer();

    // The context menu of a server: a list of {action, text} with action "settings",
    // "delete" or "leave".
    Q_INVOKABLE QVariantList menuItems(const QString &serverId) const;
    Q_INVOKABLE QPointF menuPosition(const QPointF &pointer, const QSizeF &window) const;
    Q_INVOKABLE void triggerMenuItem(const QString &serverId, const QString &action);

signals:
    void homeChanged();
    // The create-or-join dialog.
    void addServerRequested();
    void serverSettingsRequested(const QString &serverId);
    // The leave/delete confirmation; `action` is "delete" or "leave".
    void removalRequested(const QString &serverId, const QString &action);

private:
    struct Row
    {
        QString id;
        QString name;
        QString iconUrl;
        bool active = false;

        friend bool operator==(const Row &, const Row &) = default;
    };
    static QVariant value(const Row &row, int role);
    QList<Row> currentRows() const;
    void syncRows();
    void refreshHome();

    Stores &m_stores;
    Navigator &m_navigator;
    l10n::LocaleController &m_locale;
    QList<Row> m_rows;
    bool m_homeActive = false;
    QString m_homeBadge;
    std::vector<Subscription> m_subscriptions;
};

} // namespace corvane::shell
