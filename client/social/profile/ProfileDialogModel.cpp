/*
 * Turns the profile request kept in the profile store into what the dialog shows. open() and
 * closing only change that request; the subscription brings the change back to follow(), which
 * resets the state and loads the person's summary. The getters work out their answers from the
 * summary, the stores and the locale when read, so one changed() signal is enough to refresh them.
 * m_run rises whenever the person shown changes, and asynchronous work compares its own copy to
 * tell whether it still concerns them.
 */
#include "social/profile/ProfileDialogModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/Formatting.h"
#include "l10n/LocaleController.h"
#include "presence/Presence.h"
#include "social/SocialNavigation.h"
#include "social/profile/PrivateNote.h"
#include "stores/Stores.h"

#include <QJsonArray>

namespace corvane::social {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Order is precedence, and blank texts are passed over: {"  ", " ana "} gives "ana", and no usable
// text gives an empty string.
QString firstNonBlank(std::initializer_list<QString> texts)
{
    for (const QString &value : texts) {
        if (!value.trimmed().isEmpty())
            return value.trimmed();
    }
    return {};
}

} // namespace

ProfileDialogModel::ProfileDialogModel(Stores &stores, api::Catalogue &catalogue,
                                       l10n::LocaleController &locale, SocialNavigation &navigation,
                                       QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_locale(locale)
    , m_navigation(navigation)
    , m_note(new PrivateNote(stores, catalogue.userApi, locale,
                             QStringLiteral("profile.toast.noteSaveFailed"),
                             QStringLiteral("profile.section.noteSaving"), this))
{
    // Translations are made when a getter is read, so a new language only needs the signal.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this,
            &ProfileDialogModel::changed);
    m_request =
        m_stores.profile.subscribe([this](const auto &next, const auto &) { follow(next.value); });
    // The store may hold a request from before this model existed. follow() ignores an id it
    // already has, so getting it twice does no harm.
    follow(m_stores.profile.value());
}

ProfileDialogModel::~ProfileDialogModel() = default;

void ProfileDialogModel::open(const QString &userId)
{
    QString id = userId;
    if (id.isEmpty() && m_stores.auth.state().user)
        id = m_stores.auth.state().user->id;
    // Still empty when no id was given and nobody is signed in; nothing opens then.
    if (!id.isEmpty())
        m_stores.profile.openProfile(ProfileRequest{id, std::nullopt});
}

void ProfileDialogModel::follow(const std::optional<ProfileRequest> &request)
{
    const QString id = request ? request->userId : QString();
    // The same person again keeps the loaded summary and the chosen tab, and no second load
    // starts.
    if (id == m_userId)
        return;
    // Raised for closing too, so an answer on its way is outdated by it. Opening A as run 1,
    // closing (2) and opening A again (3) drops the first answer, which an id comparison would let
    // through.
    const quint64 run = ++m_run;
    if (id.isEmpty()) {
        m_userId.clear();
        m_summary = {};
        m_loading = false;
        m_note->follow(QString());
        emit changed();
        return;
    }
    m_userId = id;
    m_summary = {};
    m_tab = QStringLiteral("info");
    m_loading = true;
    m_messaging = false;
    m_note->follow(id);
    emit changed();
    async::whenFinishedOwned(m_catalogue.userApi.getProfileSummary(id), this,
                             [this, run](std::optional<api::ApiResult<QJsonObject>> answer) {
                                 // m_loading belongs to the newer run by now, so an outdated
                                 // answer must leave before touching it.
                                 if (run != m_run)
                                     return;
                                 m_loading = false;
                                 if (!answer || !answer->ok()) {
                                     m_stores.toast.error(l10n::errorMessage(
                                         m_locale.language(), api::failureOf(answer),
                                         QStringLiteral("profile.toast.loadFailed")));
                                     m_stores.profile.closeProfile();
                                 } else {
                                     m_summary = answer->value();
                                 }
                                 emit changed();
                             });
}

QFuture<void> ProfileDialogModel::closeWithSave()
{
    if (m_userId.isEmpty())
        return async::ready();
    // Copied before the save starts, since the continuation must compare against the person shown
    // at this moment.
    const quint64 run = m_run;
    return async::continueWith(m_note->saveNow(), this, [this, run]() {
        // Someone else opened meanwhile: that one stays.
        if (run == m_run)
            m_stores.profile.closeProfile();
    });
}

QString ProfileDialogModel::name() const
{
    // Without this the empty summary would already give the fallback name during a load.
    if (m_loading)
        return m_locale.t(QStringLiteral("profile.modal.loadingTitle"));
    return firstNonBlank({text(m_summary, "displayName"), text(m_summary, "username"),
                          m_locale.t(QStringLiteral("profile.modal.userFallback"))});
}

QString ProfileDialogModel::username() const
{
    const QString name = text(m_summary, "username");
    return name.isEmpty() ? QString() : u'@' + name;
}

QString ProfileDialogModel::mark() const
{
    const QString shown =
        firstNonBlank({text(m_summary, "displayName"), text(m_summary, "username")});
    return shown.isEmpty() ? QStringLiteral("?") : shown.left(1).toUpper();
}

bool ProfileDialogModel::bot() const
{
    return m_summary.value(QStringLiteral("isBot")).toBool();
}

bool ProfileDialogModel::self() const
{
    const auto &user = m_stores.auth.state().user;
    return user && user->id == m_userId;
}

QString ProfileDialogModel::presence() const
{
    // One's own presence follows the live connection and the chosen preference; the summary's
    // status is only as fresh as its load.
    if (self())
        return presence::presenceForConnection(m_stores.realtime.state().status,
                                               m_stores.presence.state().preference);
    if (m_summary.isEmpty())
        return QStringLiteral("offline");
    return presence::normalizePresence(text(m_summary, "status"));
}

QString ProfileDialogModel::presenceColour() const
{
    return presence::presenceStyle(presence()).colour;
}

QStringList ProfileDialogModel::badges() const
{
    // An unloaded summary reads as isFriend false, so going on would give a friend the not-friend
    // badge until the answer came.
    if (m_loading)
        return {m_locale.t(QStringLiteral("profile.modal.loadingBadges"))};
    QStringList badges{m_locale.t(presence::presenceStyle(presence()).labelKey)};
    // Three outcomes for a friend: no start date gives the plain badge, a readable one the
    // formatted date, an unreadable one the word for unknown.
    if (m_summary.value(QStringLiteral("isFriend")).toBool()) {
        const QString since = text(m_summary, "friendsSince");
        if (since.isEmpty()) {
            badges.append(m_locale.t(QStringLiteral("profile.badge.friend")));
        } else {
            const QDateTime at = QDateTime::fromString(since, Qt::ISODateWithMs);
            const QString value =
                at.isValid() ? l10n::formatDate(at, m_locale.language(), QStringLiteral("yMMMMd"))
                             : m_locale.t(QStringLiteral("common.unknown"));
            badges.append(m_locale.t(QStringLiteral("profile.badge.friendSince"),
                                     {{QStringLiteral("value"), value}}));
        }
    } else if (!self()) {
        badges.append(m_locale.t(QStringLiteral("profile.badge.notFriend")));
    }
    return badges;
}

void ProfileDialogModel::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit changed();
}

QString ProfileDialogModel::serversTab() const
{
    return m_locale.t(self() ? QStringLiteral("profile.tab.servers")
                             : QStringLiteral("profile.tab.mutualServers"));
}

QString ProfileDialogModel::friendsTab() const
{
    return m_locale.t(self() ? QStringLiteral("profile.tab.friends")
                             : QStringLiteral("profile.tab.mutualFriends"));
}

// One's own profile reads the same key; only the tab titles and empty texts differ. A missing
// memberCount counts as 0.
QVariantList ProfileDialogModel::servers() const
{
    QVariantList list;
    for (const QJsonValue &value : m_summary.value(QStringLiteral("mutualServers")).toArray()) {
        const QJsonObject server = value.toObject();
        list.append(QVariantMap{
            {QStringLiteral("name"), text(server, "name")},
            {QStringLiteral("mark"), text(server, "name").left(1).toUpper()},
            {QStringLiteral("members"),
             m_locale.t(QStringLiteral("common.membersCount"),
                        {{QStringLiteral("count"),
                          m_locale.formatNumber(
                              server.value(QStringLiteral("memberCount")).toDouble())}})}});
    }
    return list;
}

QString ProfileDialogModel::serversEmpty() const
{
    // The list is empty during a load as well, so this tells waiting from having none.
    if (m_loading)
        return m_locale.t(QStringLiteral("profile.section.serversLoading"));
    return m_locale.t(self() ? QStringLiteral("profile.section.serversEmptySelf")
                             : QStringLiteral("profile.section.serversEmptyOther"));
}

QVariantList ProfileDialogModel::friends() const
{
    QVariantList list;
    for (const QJsonValue &value : m_summary.value(QStringLiteral("mutualFriends")).toArray()) {
        const QJsonObject person = value.toObject();
        // Trimmed, so the mark is never a space; with both names blank it is empty, without the
        // "?" that mark() gives.
        const QString shown =
            firstNonBlank({text(person, "displayName"), text(person, "username")});
        list.append(QVariantMap{{QStringLiteral("displayName"), shown},
                                {QStringLiteral("username"), u'@' + text(person, "username")},
                                {QStringLiteral("mark"), shown.left(1).toUpper()}});
    }
    return list;
}

QString ProfileDialogModel::friendsEmpty() const
{
    if (m_loading)
        return m_locale.t(QStringLiteral("profile.section.friendsLoading"));
    return m_locale.t(self() ? QStringLiteral("profile.section.friendsEmptySelf")
                             : QStringLiteral("profile.section.friendsEmptyOther"));
}

// The tests depend on each other: with no one shown, the other three would pass, and during a load
// bot() is false because isBot has not arrived.
bool ProfileDialogModel::canMessage() const
{
    return isOpen() && !m_loading && !self() && !bot();
}

// Looks in the summary, then the friends list, then the known conversations, and returns the first
// match. An empty result tells sendMessage() that a conversation has to be created.
QString ProfileDialogModel::directConversationId() const
{
    const QString known = text(m_summary, "directConversationId");
    if (!known.isEmpty())
        return known;
    for (const Friend &person : m_stores.friends.state().friends) {
        if (person.userId == m_userId && person.directConversationId)
            return *person.directConversationId;
    }
    const auto &summaries = m_stores.conversation.state().summaries;
    for (auto it = summaries.cbegin(); it != summaries.cend(); ++it) {
        // Other conversations can have this person as a member too, and must not be taken for the
        // direct one.
        if (it->type != QLatin1String("direct"))
            continue;
        for (const ConversationMember &member : it->members) {
            if (member.userId == m_userId)
                return it->id;
        }
    }
    return {};
}

void ProfileDialogModel::openConversation(const QString &conversationId)
{
    DirectContact person;
    person.userId = m_userId;
    person.username = text(m_summary, "username");
    person.displayName = text(m_summary, "displayName");
    person.status = text(m_summary, "status");
    person.directConversationId = conversationId;
    m_stores.voice.setActiveScreenShare(std::nullopt);
    m_navigation.openDirectMessage(person);
    // Last, because closing can lead follow() to clear m_userId and m_summary, which fill the
    // contact above. Its future is not awaited, so sendMessage() can finish before the note is
    // saved.
    closeWithSave();
}

QFuture<void> ProfileDialogModel::sendMessage()
{
    // A second press while a conversation is being created starts nothing, and its future is ready
    // at once.
    if (!canMessage() || m_messaging)
        return async::ready();
    const QString known = directConversationId();
    if (!known.isEmpty()) {
        openConversation(known);
        return async::ready();
    }
    m_messaging = true;
    emit changed();
    const quint64 run = m_run;
    auto promise = async::startedPromise<void>();
    async::whenFinishedOwned(
        m_catalogue.conversationApi.createDirectConversation(m_userId), this,
        [this, run, promise](std::optional<api::ApiResult<Conversation>> answer) {
            m_messaging = false;
            if (run == m_run) {
                if (answer && answer->ok()) {
                    m_stores.conversation.upsertConversationSummary(answer->value());
                    // Keeps the id where directConversationId() looks first, so messaging the same
                    // person again finds it instead of creating another.
                    m_summary.insert(QStringLiteral("directConversationId"), answer->value().id);
                    openConversation(answer->value().id);
                } else {
                    m_stores.toast.error(
                        l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                           QStringLiteral("social.directMessageOpenFailed")));
                }
            }
            emit changed();
            // Reached after success, failure and an outdated answer alike, so whoever waits on the
            // future is released.
            promise->finish();
        });
    return promise->future();
}

} // namespace corvane::social
