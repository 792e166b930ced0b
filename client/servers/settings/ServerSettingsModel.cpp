/*
 * Keeps which server the settings dialog edits, the open tab and the typed name, and derives the
 * server's details and the user's rights from the stores at each read. A non-empty m_serverId is
 * what makes the dialog open: show() sets it, close() clears it, and so does the store
 * subscription when the server disappears. Saving and image removal send a request, set a busy
 * mark that refuses a second one of the same sort, and pass a good answer through takeServer()
 * into the store and the navigation.
 */
#include "servers/settings/ServerSettingsModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "permissions/PermissionChecks.h"
#include "permissions/SettingsTabs.h"
#include "servers/ServerInitials.h"
#include "servers/ServerNavigation.h"
#include "stores/Stores.h"

#include <QDateTime>
#include <QLocale>

namespace corvane::servers {

namespace {

using permissions::SettingsTab;

// These names are kept in m_tab, given to the view and built into dictionary keys by tabs() and
// headingKeys(), so renaming one affects all of those. The switch has no default, which lets the
// compiler warn when a new enum value has no name.
QString tabName(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::General:
        return QStringLiteral("general");
    case SettingsTab::Permissions:
        return QStringLiteral("permissions");
    case SettingsTab::Roles:
        return QStringLiteral("roles");
    case SettingsTab::Emojis:
        return QStringLiteral("emojis");
    case SettingsTab::Moderation:
        return QStringLiteral("moderation");
    case SettingsTab::Bans:
        return QStringLiteral("bans");
    case SettingsTab::Invites:
        return QStringLiteral("invites");
    }
    return {};
}

std::optional<QString> ownId(const Stores &stores)
{
    const auto &user = stores.auth.state().user;
    return user ? std::optional(user->id) : std::nullopt;
}

} // namespace

ServerSettingsModel::ServerSettingsModel(Stores &stores, api::Catalogue &catalogue,
                                         ServerNavigation &navigator,
                                         l10n::LocaleController &locale, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_navigator(navigator)
    , m_locale(locale)
{
    m_servers =
        m_stores.server.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Comparing the lists skips changes to other parts of the server state, and a closed
            // dialog has nothing to refresh.
            if (m_serverId.isEmpty() || next.servers == previous.servers)
                return;
            // The server went away (deleted, left, removed by the service): nothing to edit.
            if (!server()) {
                m_serverId.clear();
                emit changed();
                return;
            }
            // Rights may have changed with the record; stay on a tab that is still allowed.
            if (!allowedTabs().contains(m_tab))
                m_tab = initialTab();
            // The typed name is not touched here, so an update that arrives while the user is
            // typing does not overwrite it.
            emit changed();
        });
    connect(&m_locale, &l10n::LocaleController::languageChanged, this,
            &ServerSettingsModel::changed);
}

// Looked up at each call and not cached, because a store update may replace the record behind the
// pointer. Callers have to handle null, which means that no record has this id.
const Server *ServerSettingsModel::server() const
{
    for (const Server &candidate : m_stores.server.state().servers) {
        if (candidate.id == m_serverId)
            return &candidate;
    }
    return nullptr;
}

QStringList ServerSettingsModel::allowedTabs() const
{
    QStringList names;
    for (SettingsTab tab : permissions::settingsTabs(server(), ownId(m_stores)).allowed)
        names.append(tabName(tab));
    return names;
}

QString ServerSettingsModel::initialTab() const
{
    return tabName(permissions::settingsTabs(server(), ownId(m_stores)).initial);
}

QVariantList ServerSettingsModel::tabs() const
{
    QVariantList list;
    const permissions::SettingsTabAccess access =
        permissions::settingsTabs(server(), ownId(m_stores));
    for (SettingsTab tab : access.allowed) {
        // The name doubles as the last part of the label's key: "roles" becomes
        // "serverSettings.nav.roles".
        const QString name = tabName(tab);
        list.append(QVariantMap{
            {QStringLiteral("tab"), name},
            {QStringLiteral("label"), m_locale.t(QStringLiteral("serverSettings.nav.") + name)}});
    }
    return list;
}

QString ServerSettingsModel::serverName() const
{
    const Server *record = server();
    return record ? record->name : QString();
}

void ServerSettingsModel::setTab(const QString &tab)
{
    // An unknown name and a tab the user has no right to are both ignored, so the view cannot open
    // a page merely by naming it.
    if (tab == m_tab || !allowedTabs().contains(tab))
        return;
    m_tab = tab;
    emit changed();
}

bool ServerSettingsModel::canEdit() const
{
    return permissions::hasServerPermission(server(), u"ManageServerSettings", ownId(m_stores));
}

void ServerSettingsModel::setNameField(const QString &text)
{
    // left() counts UTF-16 units, so a character stored as a surrogate pair, as many emojis are,
    // takes two of the 100.
    const QString limited = text.left(maxNameLength);
    if (limited == m_nameField)
        return;
    m_nameField = limited;
    emit changed();
}

QString ServerSettingsModel::iconUrl() const
{
    const Server *record = server();
    return record ? record->iconUrl.value_or(QString()) : QString();
}

QString ServerSettingsModel::backgroundUrl() const
{
    const Server *record = server();
    return record ? record->backgroundUrl.value_or(QString()) : QString();
}

QString ServerSettingsModel::initials() const
{
    return serverInitials(serverName());
}

QVariantMap ServerSettingsModel::summary() const
{
    const Server *record = server();
    // With an empty map, summaryEntry() finds no value and the single summary properties become
    // empty strings.
    if (!record)
        return {};
    // Anyone who is not the owner gets the admin chip, whichever right let them open the dialog.
    const bool owner = permissions::isServerOwner(record, ownId(m_stores));
    const QString language = m_locale.language();
    // The time is made local before its date is taken, since the day can differ: 23:30 UTC is
    // already the next day at UTC+2. A text that does not parse is shown as it came.
    const QDateTime created = QDateTime::fromString(record->createdAt, Qt::ISODateWithMs);
    // Two-digit day, the month's full name and the year, in the interface's language.
    const QString createdText = created.isValid()
                                    ? QLocale(language).toString(created.toLocalTime().date(),
                                                                 QStringLiteral("dd MMMM yyyy"))
                                    : record->createdAt;
    // Either image alone is enough for the customised text.
    const bool customised = record->iconUrl || record->backgroundUrl;
    return {{QStringLiteral("chip"),
             m_locale.t(owner ? QStringLiteral("serverSettings.general.ownerChip")
                              : QStringLiteral("serverSettings.general.adminChip"))},
            {QStringLiteral("members"), m_locale.formatNumber(record->memberCount)},
            {QStringLiteral("ownership"),
             m_locale.t(owner ? QStringLiteral("serverSettings.general.ownershipSelf")
                              : QStringLiteral("serverSettings.general.ownershipOther"))},
            {QStringLiteral("createdAt"), createdText},
            {QStringLiteral("appearance"),
             m_locale.t(customised ? QStringLiteral("serverSettings.general.appearanceRich")
                                   : QStringLiteral("serverSettings.general.appearanceDefault"))}};
}

void ServerSettingsModel::show(const QString &serverId)
{
    // Set before the lookup because server(), initialTab() and serverName() all find the record
    // through this member.
    m_serverId = serverId;
    if (!server()) {
        m_serverId.clear();
        return;
    }
    m_tab = initialTab();
    // Starts from the stored name, dropping anything typed during an earlier showing.
    m_nameField = serverName();
    emit changed();
}

void ServerSettingsModel::close()
{
    // The subscription may have closed the dialog already; a further close then sends no second
    // signal.
    if (m_serverId.isEmpty())
        return;
    m_serverId.clear();
    emit changed();
}

// Takes the mark by reference so the three busy flags share one rule: signal only on a real
// change.
void ServerSettingsModel::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    emit changed();
}

void ServerSettingsModel::takeServer(const Server &updated)
{
    // Writing to the store is what brings the new record to the subscription, which checks the tab
    // again and refreshes the view. The navigation reloads afterwards, when the store has already
    // been given the record.
    m_stores.server.updateServer(updated);
    m_navigator.reloadServer(updated.id);
}

void ServerSettingsModel::save()
{
    if (!canSave())
        return;
    setFlag(m_saving, true);
    // canSave() has checked the trimmed text, so the name sent is never empty: "  Den  " goes out
    // as "Den".
    async::whenFinishedOwned(m_catalogue.serverApi.update(m_serverId, m_nameField.trimmed()), this,
                             [this](std::optional<api::ApiResult<Server>> answer) {
                                 // Cleared on success and failure alike. After a failure the
                                 // dialog stays open with the typed name, so the user can try
                                 // again.
                                 setFlag(m_saving, false);
                                 if (!answer || !answer->ok()) {
                                     m_stores.toast.error(l10n::errorMessage(
                                         m_locale.language(), api::failureOf(answer),
                                         QStringLiteral("serverSettings.updateFailed")));
                                     return;
                                 }
                                 takeServer(answer->value());
                                 m_stores.toast.success(m_locale.t(
                                     QStringLiteral("serverSettings.general.updateSuccess")));
                                 close();
                             });
}

// The callback uses `busy` after this method has returned, so it must refer to a member of this
// model, as both callers pass; a local variable would be gone by then.
void ServerSettingsModel::replaceImage(bool &busy, QFuture<api::ApiResult<Server>> request,
                                       const QString &failureKey, const QString &successKey)
{
    setFlag(busy, true);
    async::whenFinishedOwned(
        request, this,
        [this, &busy, failureKey, successKey](std::optional<api::ApiResult<Server>> answer) {
            setFlag(busy, false);
            if (!answer || !answer->ok()) {
                m_stores.toast.error(
                    l10n::errorMessage(m_locale.language(), api::failureOf(answer), failureKey));
                return;
            }
            takeServer(answer->value());
            m_stores.toast.success(m_locale.t(successKey));
        });
}

void ServerSettingsModel::removeIcon()
{
    // Nothing is sent without the right to edit, while an earlier icon request runs, or when there
    // is no icon. The background has its own mark, so both images can be removed at the same time.
    if (canEdit() && !m_iconBusy && !iconUrl().isEmpty())
        replaceImage(m_iconBusy, m_catalogue.serverApi.deleteIcon(m_serverId),
                     QStringLiteral("serverSettings.avatarRemoveFailed"),
                     QStringLiteral("serverSettings.general.iconRemoved"));
}

void ServerSettingsModel::removeBackground()
{
    if (canEdit() && !m_backgroundBusy && !backgroundUrl().isEmpty())
        replaceImage(m_backgroundBusy, m_catalogue.serverApi.deleteBackground(m_serverId),
                     QStringLiteral("serverSettings.bannerRemoveFailed"),
                     QStringLiteral("serverSettings.general.backgroundRemoved"));
}

QStringList ServerSettingsModel::headingKeys() const
{
    if (m_tab == QLatin1String("general"))
        return {QStringLiteral("serverSettings.general.headerKicker"),
                QStringLiteral("serverSettings.general.title"),
                QStringLiteral("serverSettings.general.body")};
    // Every other page's heading keys are named after its tab.
    const QString prefix = QStringLiteral("serverSettings.header.") + m_tab;
    // For the tab "bans" this gives "serverSettings.header.bansKicker", then "bansTitle" and
    // "bansBody" under the same prefix. A new tab therefore needs these three dictionary entries.
    return {prefix + QStringLiteral("Kicker"), prefix + QStringLiteral("Title"),
            prefix + QStringLiteral("Body")};
}

QString ServerSettingsModel::saveKey() const
{
    // Follows m_saving, so the signal from setFlag() is enough to swap the button's label.
    return m_saving ? QStringLiteral("serverSettings.general.saveBusy")
                    : QStringLiteral("serverSettings.general.save");
}

} // namespace corvane::servers
