/*
 * Backs the profile tab by reading the signed-in user and the blocked list straight from the
 * stores and sending each edit to the service. Only the text being typed, the busy flags and the
 * id being unblocked live here. An action sets its busy mark, sends its request, and on the answer
 * clears the mark, updates a store and shows a toast. The store update comes back through the
 * subscriptions made in the constructor, which raise the one changed() signal that the changing
 * properties share.
 */
#include "shell/settings/ProfileSettingsModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "shell/app/ImageUpload.h"
#include "stores/Stores.h"

#include <QDateTime>

namespace corvane::shell {

namespace {

// "anna" gives "A"; an empty name gives an empty letter.
QString firstLetter(const QString &name)
{
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

} // namespace

ProfileSettingsModel::ProfileSettingsModel(Stores &stores, api::Catalogue &catalogue,
                                           l10n::LocaleController &locale, HostChannel *host,
                                           QString currentVersion, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_locale(locale)
    , m_host(host)
    , m_currentVersion(std::move(currentVersion))
{
    // A user may already be signed in when the model is created, so the field starts from the
    // store's present name.
    if (const auto &user = m_stores.auth.state().user)
        m_displayNameField = user->displayName;
    m_auth = m_stores.auth.subscribe([this](const AuthState &next, const AuthState &previous) {
        const QString name = next.user ? next.user->displayName : QString();
        const QString before = previous.user ? previous.user->displayName : QString();
        // The field follows the user's name when it changes, here or on another device.
        if (name != before)
            m_displayNameField = name;
        // Raised for every auth change, since the name, avatar and direct-message properties read
        // the store directly. The field above is replaced only when the name itself differs, so a
        // new avatar does not wipe out text still being typed.
        emit changed();
    });
    m_friends =
        m_stores.friends.subscribe([this](const FriendsState &next, const FriendsState &previous) {
            // Other changes in the friends store show nothing on this tab and are passed over.
            if (next.blockedUsers != previous.blockedUsers)
                emit changed();
        });
    // The blocked users' dates are formatted by the locale, so a new language means they must be
    // read again.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this,
            &ProfileSettingsModel::changed);
}

// Keeps at most the first 64 characters: a pasted text of 70 loses its last 6. An unchanged text
// returns without a signal, so a view that writes back what it reads does not set off an endless
// round.
void ProfileSettingsModel::setDisplayNameField(const QString &text)
{
    const QString limited = text.left(maxDisplayNameLength);
    if (limited == m_displayNameField)
        return;
    m_displayNameField = limited;
    emit changed();
}

QString ProfileSettingsModel::shownName() const
{
    const auto &user = m_stores.auth.state().user;
    if (!user)
        return {};
    // Trimming serves only the test: a display name of blanks gives way to the username, while "
    // Ann " is returned with its blanks.
    return user->displayName.trimmed().isEmpty() ? user->username : user->displayName;
}

QString ProfileSettingsModel::username() const
{
    const auto &user = m_stores.auth.state().user;
    return user ? user->username : QString();
}

QString ProfileSettingsModel::avatarUrl() const
{
    const auto &user = m_stores.auth.state().user;
    return user ? user->avatarUrl.value_or(QString()) : QString();
}

QString ProfileSettingsModel::avatarLetter() const
{
    return firstLetter(shownName());
}

bool ProfileSettingsModel::allowDirectMessages() const
{
    const auto &user = m_stores.auth.state().user;
    // With nobody signed in the setting reads as allowed; toggleDirectMessages() refuses to act in
    // that state.
    return user ? user->allowDirectMessagesFromNonFriends : true;
}

// Built afresh on each read, so the entries pick up the current language and m_unblockingId. Both
// can change without the friends store changing, which is why they raise changed() themselves.
QVariantList ProfileSettingsModel::blockedUsers() const
{
    QVariantList list;
    for (const BlockedUser &blocked : m_stores.friends.state().blockedUsers) {
        const QString name =
            blocked.displayName.trimmed().isEmpty() ? blocked.username : blocked.displayName;
        // A time the service sent in another shape is shown as it came.
        const QDateTime at = QDateTime::fromString(blocked.blockedAt, Qt::ISODateWithMs);
        const QString when = at.isValid() ? m_locale.formatDate(at) : blocked.blockedAt;
        list.append(QVariantMap{
            {QStringLiteral("userId"), blocked.userId},
            {QStringLiteral("username"), blocked.username},
            {QStringLiteral("displayName"), name},
            {QStringLiteral("avatarUrl"), blocked.avatarUrl.value_or(QString())},
            {QStringLiteral("letter"), firstLetter(name)},
            {QStringLiteral("blockedAt"), when},
            {QStringLiteral("label"), name + QStringLiteral("  @") + blocked.username},
            {QStringLiteral("unblocking"), m_unblockingId == blocked.userId},
            {QStringLiteral("unblockKey"), m_unblockingId == blocked.userId
                                               ? QStringLiteral("settings.profile.unblocking")
                                               : QStringLiteral("settings.profile.unblock")}});
    }
    return list;
}

// Takes the flag by reference so that one helper serves all three busy flags. changed() goes out
// only on a real change, and it also refreshes what is derived from the flags, such as canSave and
// the button keys.
void ProfileSettingsModel::setBusy(bool &flag, bool busy)
{
    if (flag == busy)
        return;
    flag = busy;
    emit changed();
}

// Copies just these three fields of the answer into the auth store. A missing avatar is written as
// an explicit null, so that a removal is stated and not merely left out. The write reaches the
// views through the auth subscription.
void ProfileSettingsModel::takeUser(const User &user)
{
    m_stores.auth.updateUser(
        QJsonObject{{QStringLiteral("displayName"), user.displayName},
                    {QStringLiteral("avatarUrl"),
                     user.avatarUrl ? QJsonValue(*user.avatarUrl) : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("allowDirectMessagesFromNonFriends"),
                     user.allowDirectMessagesFromNonFriends}});
}

void ProfileSettingsModel::save()
{
    // Stops a second save while one runs, and a name that is empty once trimmed. The request below
    // carries the trimmed text: " Ann " is sent as "Ann".
    if (!canSave())
        return;
    setBusy(m_saving, true);
    async::whenFinishedOwned(
        m_catalogue.userApi.updateDisplayName(m_displayNameField.trimmed()), this,
        [this](std::optional<api::ApiResult<User>> answer) {
            setBusy(m_saving, false);
            // No answer at all counts as a failure, just like an error from the service. The
            // stores are then untouched and the typed text stays in the field for another try.
            if (!answer || !answer->ok()) {
                toastFailure(api::failureOf(answer),
                             QStringLiteral("settings.toast.profileUpdateFailed"));
                return;
            }
            takeUser(answer->value());
            m_stores.toast.success(m_locale.t(QStringLiteral("settings.toast.profileUpdated")));
        });
}

// Nothing is switched ahead of the answer: the store keeps the old value while the request runs.
// With the setting on, false is sent; if the service answers true, the switch stays on and the
// toast says enabled.
void ProfileSettingsModel::toggleDirectMessages()
{
    if (m_directMessagesBusy || !m_stores.auth.state().user)
        return;
    const bool allow = !allowDirectMessages();
    setBusy(m_directMessagesBusy, true);
    async::whenFinishedOwned(
        m_catalogue.userApi.updateAllowDirectMessagesFromNonFriends(allow), this,
        [this](std::optional<api::ApiResult<User>> answer) {
            setBusy(m_directMessagesBusy, false);
            if (!answer || !answer->ok()) {
                toastFailure(api::failureOf(answer),
                             QStringLiteral("settings.toast.directMessagesFailed"));
                return;
            }
            // The switch shows what the service stored, not what was asked.
            const bool stored = answer->value().allowDirectMessagesFromNonFriends;
            m_stores.auth.updateUser(
                QJsonObject{{QStringLiteral("allowDirectMessagesFromNonFriends"), stored}});
            m_stores.toast.success(
                m_locale.t(stored ? QStringLiteral("settings.toast.directMessagesEnabled")
                                  : QStringLiteral("settings.toast.directMessagesDisabled")));
        });
}

void ProfileSettingsModel::toastFailure(const std::optional<ApiError> &failure,
                                        const QString &fallbackKey)
{
    m_stores.toast.error(l10n::errorMessage(m_locale.language(), failure, fallbackKey));
}

// The shared way out for a failure in any of the three upload steps. It clears the busy flag,
// without which neither an upload nor a removal could start again.
void ProfileSettingsModel::avatarFailed(const std::optional<ApiError> &error)
{
    setBusy(m_avatarBusy, false);
    toastFailure(error, QStringLiteral("settings.toast.avatarUpdateFailed"));
}

void ProfileSettingsModel::uploadAvatar(const QUrl &file)
{
    // One flag covers the whole chain of requests, so a second picture cannot be started between
    // two steps.
    if (m_avatarBusy)
        return;
    QString problem;
    const std::optional<PickedImage> image = readPickedImage(file, &problem);
    // The busy flag is not set yet here, so a picture that cannot be read needs only the toast and
    // no clean-up. The detailed reason goes to the log.
    if (!image) {
        qWarning("avatar not uploaded: %s", qPrintable(problem));
        m_stores.toast.error(m_locale.t(QStringLiteral("settings.toast.avatarUpdateFailed")));
        return;
    }
    setBusy(m_avatarBusy, true);
    // Session, upload through the host, then the service takes the stored object as the avatar.
    async::whenFinishedOwned(
        m_catalogue.userApi.createAvatarUploadSession(image->file), this,
        [this, image = *image](std::optional<api::ApiResult<api::UploadSession>> session) {
            if (!session || !session->ok())
                return avatarFailed(api::failureOf(session));
            // Copied out because the later callbacks run after this one has returned, when its
            // session argument is gone.
            const QString objectKey = session->value().objectKey;
            async::whenFinished(
                uploadThroughHost(m_host, session->value(), image), this,
                [this, objectKey](std::optional<std::optional<QString>> refused) {
                    // Two layers to tell apart: an empty outer value means no answer came, and a
                    // text inside means the upload was refused, with the reason. Only an answer
                    // with nothing inside lets the chain go on.
                    if (!refused || *refused) {
                        qWarning("avatar upload refused: %s",
                                 qPrintable(refused ? **refused : QStringLiteral("no answer")));
                        return avatarFailed(std::nullopt);
                    }
                    async::whenFinishedOwned(
                        m_catalogue.userApi.finalizeAvatarUpload(objectKey), this,
                        [this](std::optional<api::ApiResult<User>> user) {
                            if (!user || !user->ok())
                                return avatarFailed(api::failureOf(user));
                            setBusy(m_avatarBusy, false);
                            takeUser(user->value());
                            m_stores.toast.success(
                                m_locale.t(QStringLiteral("settings.toast.avatarUpdated")));
                        });
                });
        });
}

void ProfileSettingsModel::removeAvatar()
{
    // Shares its flag with the upload, so the two never run together. Without an avatar there is
    // nothing to remove and no request is sent.
    if (m_avatarBusy || avatarUrl().isEmpty())
        return;
    setBusy(m_avatarBusy, true);
    async::whenFinishedOwned(
        m_catalogue.userApi.deleteAvatar(), this,
        [this](std::optional<api::ApiResult<User>> answer) {
            setBusy(m_avatarBusy, false);
            if (!answer || !answer->ok()) {
                toastFailure(api::failureOf(answer),
                             QStringLiteral("settings.toast.avatarRemoveFailed"));
                return;
            }
            takeUser(answer->value());
            m_stores.toast.success(m_locale.t(QStringLiteral("settings.toast.avatarRemoved")));
        });
}

void ProfileSettingsModel::unblock(const QString &userId)
{
    // m_unblockingId is itself the busy mark, with empty meaning idle. One unblock runs at a time,
    // and an empty id is refused because it could not mark anything as running.
    if (!m_unblockingId.isEmpty() || userId.isEmpty())
        return;
    m_unblockingId = userId;
    emit changed();
    const auto done = [this] {
        m_unblockingId.clear();
        emit changed();
    };
    async::whenFinishedOwned(
        m_catalogue.friendsApi.unblockUser(userId), this,
        [this, done](std::optional<api::ApiStatus> answer) {
            if (!answer || !answer->ok()) {
                done();
                toastFailure(api::failureOf(answer),
                             QStringLiteral("settings.toast.unblockFailed"));
                return;
            }
            // The unblock answers with a status only, so the friends overview is loaded again to
            // renew the blocked list. The mark stays set until that load ends; cleared sooner, the
            // row would offer its unblock button again before leaving the list.
            async::whenFinishedOwned(
                m_catalogue.friendsApi.getOverview(), this,
                [this, done](std::optional<api::ApiResult<FriendsOverview>> overview) {
                    // The user is unblocked by now, whatever this load brings. If it fails, the
                    // stored lists stay as they were and the success toast still appears.
                    if (overview && overview->ok())
                        m_stores.friends.applyOverview(overview->value());
                    done();
                    m_stores.toast.success(
                        m_locale.t(QStringLiteral("settings.toast.unblockSuccess")));
                });
        });
}

void ProfileSettingsModel::checkForUpdates()
{
    if (!updatesConfigured())
        m_stores.toast.info(m_locale.t(QStringLiteral("settings.toast.updaterUnavailable")));
}

QString ProfileSettingsModel::uploadAvatarKey() const
{
    // Upload and removal share the busy flag, so both buttons show the loading text while either
    // one runs.
    return avatarBusy() ? QStringLiteral("common.loading")
                        : QStringLiteral("settings.profile.uploadAvatar");
}

QString ProfileSettingsModel::removeAvatarKey() const
{
    return avatarBusy() ? QStringLiteral("common.loading")
                        : QStringLiteral("settings.profile.removeAvatar");
}

QString ProfileSettingsModel::saveKey() const
{
    return saving() ? QStringLiteral("settings.profile.saving")
                    : QStringLiteral("settings.profile.save");
}

QString ProfileSettingsModel::updatesStatusKey() const
{
    // The property is declared constant, which holds because updatesConfigured() gives the same
    // answer for the whole run.
    return updatesConfigured() ? QStringLiteral("settings.profile.updatesConfigured")
                               : QStringLiteral("settings.profile.updatesNotConfigured");
}

} // namespace corvane::shell
