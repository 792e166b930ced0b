#pragma once

#include "records/UserRecords.h"
#include "session/ApiClient.h"
#include "stores/Store.h"

#include <QObject>
#include <QString>
#include <QUrl>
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

namespace corvane::shell {

class HostChannel;

// The profile tab of the user settings: the display name, the avatar, who may start
// a direct conversation, the blocked users, and the app's version with the update check.
// Every change goes to the service first; the stores take the service's answer.
class ProfileSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(
        QString displayNameField READ displayNameField WRITE setDisplayNameField NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(bool allowDirectMessages READ allowDirectMessages NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool directMessagesBusy READ directMessagesBusy NOTIFY changed)
    Q_PROPERTY(bool avatarBusy READ avatarBusy NOTIFY changed)
    // Each entry: userId, username, displayName, avatarUrl, letter, blockedAt (as shown), label
    // (the name with the handle), unblocking (its unblock runs) and unblockKey (the button's
    // text key).
    Q_PROPERTY(QVariantList blockedUsers READ blockedUsers NOTIFY changed)
    Q_PROPERTY(QString unblockingId READ unblockingId NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(bool updatesConfigured READ updatesConfigured CONSTANT)
    // What the view shows, chosen here: the user's handle and the dictionary keys of the texts
    // that follow the model's state.
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString uploadAvatarKey READ uploadAvatarKey NOTIFY changed)
    Q_PROPERTY(QString removeAvatarKey READ removeAvatarKey NOTIFY changed)
    Q_PROPERTY(QString saveKey READ saveKey NOTIFY changed)
    Q_PROPERTY(QString updatesStatusKey READ updatesStatusKey CONSTANT)

public:
    static constexpr int maxDisplayNameLength = 64;

    // `host` uploads the avatar; without one (no desktop shell) uploads fail with a toast.
    ProfileSettingsModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                         HostChannel *host, QString currentVersion, QObject *parent = nullptr);

    QString displayNameField() const { return m_displayNameField; }
    void setDisplayNameField(const QString &text);
    QString shownName() const;
    QString username() const;
    QString avatarUrl() const;
    QString avatarLetter() const;
    bool allowDirectMessages() const;
    bool saving() const { return m_saving; }
    bool canSave() const { return !m_saving && !m_displayNameField.trimmed().isEmpty(); }
    bool directMessagesBusy() const { return m_directMessagesBusy; }
    bool avatarBusy() const { return m_avatarBusy; }
    QString handle() const { return QLatin1Char('@') + username(); }
    QString uploadAvatarKey() const;
    QString removeAvatarKey() const;
    QString saveKey() const;
    QString updatesStatusKey() const;
    QVariantList blockedUsers() const;
    QString unblockingId() const { return m_unblockingId; }
    QString currentVersion() const { return m_currentVersion; }
    // This build has no updater endpoint or key; checking only says so.
    bool updatesConfigured() const { return false; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void toggleDirectMessages();
    // `file`: a local PNG, JPEG or WebP picked by the user.
    Q_INVOKABLE void uploadAvatar(const QUrl &file);
    Q_INVOKABLE void removeAvatar();
    Q_INVOKABLE void unblock(const QString &userId);
    Q_INVOKABLE void checkForUpdates();

signals:
    void changed();

private:
    void setBusy(bool &flag, bool busy);
    void takeUser(const User &user);
    void toastFailure(const std::optional<ApiError> &failure, const QString &fallbackKey);
    void avatarFailed(const std::optional<ApiError> &error);

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    HostChannel *m_host;
    QString m_currentVersion;
    Subscription m_auth;
    Subscription m_friends;
    QString m_displayNameField;
    bool m_saving = false;
    bool m_directMessagesBusy = false;
    bool m_avatarBusy = false;
    QString m_unblockingId;
};

} // namespace corvane::shell
