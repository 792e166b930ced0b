#pragma once

#include "api/ApiResult.h"
#include "records/ServerRecords.h"
#include "stores/Store.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

class ServerNavigation;

// The server settings dialog: the tabs the user may open on this server, and the General tab
// (name, avatar and banner removal, summary). Saving writes the service's answer into the
// server store and reloads the server's structure.
class ServerSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString serverId READ serverId NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    // [{tab, label}] in the dialog's order; tab is "general", "permissions", "roles", "emojis",
    // "moderation", "bans" or "invites".
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(QString nameField READ nameField WRITE setNameField NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool iconBusy READ iconBusy NOTIFY changed)
    Q_PROPERTY(bool backgroundBusy READ backgroundBusy NOTIFY changed)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY changed)
    Q_PROPERTY(QString backgroundUrl READ backgroundUrl NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // The summary cards and the identity chip, as shown.
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    // The same entries one by one, typed for the view.
    Q_PROPERTY(QString summaryChip READ summaryChip NOTIFY changed)
    Q_PROPERTY(QString summaryMembers READ summaryMembers NOTIFY changed)
    Q_PROPERTY(QString summaryOwnership READ summaryOwnership NOTIFY changed)
    Q_PROPERTY(QString summaryCreatedAt READ summaryCreatedAt NOTIFY changed)
    Q_PROPERTY(QString summaryAppearance READ summaryAppearance NOTIFY changed)
    // The open page's heading as dictionary keys: [kicker, title, text under it].
    Q_PROPERTY(QStringList headingKeys READ headingKeys NOTIFY changed)
    Q_PROPERTY(QString saveKey READ saveKey NOTIFY changed)

public:
    static constexpr int maxNameLength = 100;

    ServerSettingsModel(Stores &stores, api::Catalogue &catalogue, ServerNavigation &navigator,
                        l10n::LocaleController &locale, QObject *parent = nullptr);

    bool isOpen() const { return !m_serverId.isEmpty(); }
    QString serverId() const { return m_serverId; }
    QString serverName() const;
    QVariantList tabs() const;
    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    bool canEdit() const;
    QString nameField() const { return m_nameField; }
    void setNameField(const QString &text);
    bool canSave() const { return canEdit() && !m_saving && !m_nameField.trimmed().isEmpty(); }
    bool saving() const { return m_saving; }
    bool iconBusy() const { return m_iconBusy; }
    bool backgroundBusy() const { return m_backgroundBusy; }
    QString iconUrl() const;
    QString backgroundUrl() const;
    QString initials() const;
    QVariantMap summary() const;
    QStringList headingKeys() const;
    QString summaryChip() const { return summaryEntry("chip"); }
    QString summaryMembers() const { return summaryEntry("members"); }
    QString summaryOwnership() const { return summaryEntry("ownership"); }
    QString summaryCreatedAt() const { return summaryEntry("createdAt"); }
    QString summaryAppearance() const { return summaryEntry("appearance"); }
    QString saveKey() const;

    // Opens on the first tab the user may use.
    Q_INVOKABLE void show(const QString &serverId);
    Q_INVOKABLE void close();
    Q_INVOKABLE void save();
    Q_INVOKABLE void removeIcon();
    Q_INVOKABLE void removeBackground();

signals:
    void changed();

private:
    QString summaryEntry(const char *name) const
    {
        return summary().value(QLatin1String(name)).toString();
    }
    const Server *server() const;
    QStringList allowedTabs() const;
    QString initialTab() const;
    // Runs an avatar or banner change; `busy` is that image's busy mark.
    void replaceImage(bool &busy, QFuture<api::ApiResult<Server>> request,
                      const QString &failureKey, const QString &successKey);
    void setFlag(bool &flag, bool value);
    void takeServer(const Server &server);

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    ServerNavigation &m_navigator;
    l10n::LocaleController &m_locale;
    Subscription m_servers;
    QString m_serverId;
    QString m_tab = QStringLiteral("general");
    QString m_nameField;
    bool m_saving = false;
    bool m_iconBusy = false;
    bool m_backgroundBusy = false;
};

} // namespace corvane::servers
