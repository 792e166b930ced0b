/*
 * Turns the current pop-out request into the values of a member card. follow() takes each request
 * from the popout store, and the getters look the member up afresh through member(), so nothing
 * about the person is cached here. Store subscriptions only emit changed() while a request is
 * open, which makes the view read the getters again. Leaving the card saves the private note first
 * and then closes the pop-out through the store, which brings the new request back to follow().
 * m_run numbers the requests, so a save that ends late does not close a card opened since.
 */
#include "social/profile/MemberPopoutModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "presence/Presence.h"
#include "social/SocialNavigation.h"
#include "social/profile/PopoutPlacement.h"
#include "social/profile/PrivateNote.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::social {

namespace {

// A member of a conversation as the card shows them, from the open conversation first.
std::optional<ServerMember> conversationMember(const ConversationState &state,
                                               const QString &userId)
{
    // The active conversation is put in front and appears again among values(); the repeat does no
    // harm because the first match returns.
    QList<Conversation> summaries;
    if (state.activeConversationId && state.summaries.contains(*state.activeConversationId))
        summaries.append(state.summaries.value(*state.activeConversationId));
    summaries.append(state.summaries.values());
    for (const Conversation &conversation : summaries) {
        for (const ConversationMember &person : conversation.members) {
            if (person.userId != userId)
                continue;
            // Nickname, join date and roles are not filled in here, so label() falls to the
            // display name, and joined() and the role list come out empty.
            ServerMember member;
            member.userId = person.userId;
            member.username = person.username;
            member.displayName = person.displayName;
            member.avatarUrl = person.avatarUrl;
            member.status = person.status;
            return member;
        }
    }
    return std::nullopt;
}

} // namespace

MemberPopoutModel::MemberPopoutModel(Stores &stores, api::Catalogue &catalogue,
                                     l10n::LocaleController &locale, SocialNavigation *navigation,
                                     QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_locale(locale)
    , m_navigation(navigation)
    , m_note(new PrivateNote(stores, catalogue.userApi, locale,
                             QStringLiteral("members.popout.noteSaveFailed"),
                             QStringLiteral("members.popout.noteSaving"), this))
{
    m_requests =
        m_stores.popout.subscribe([this](const auto &next, const auto &) { follow(next.value); });
    // The member, their roles and presence can change while the card is up.
    m_servers = m_stores.server.subscribe([this](const auto &, const auto &) {
        if (m_request)
            emit changed();
    });
    m_conversations = m_stores.conversation.subscribe(
        [this](const ConversationState &next, const ConversationState &previous) {
            // Conversations supply the member only when the request names no server; otherwise
            // their changes cannot alter who is shown.
            if (m_request && m_request->serverId.isEmpty() && next.summaries != previous.summaries)
                emit changed();
        });
    const auto changedWhileOpen = [this](const auto &, const auto &) {
        if (m_request)
            emit changed();
    };
    m_voice = m_stores.voice.subscribe(changedWhileOpen);
    m_settings = m_stores.settings.subscribe(changedWhileOpen);
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &MemberPopoutModel::changed);
    // Picks up a request made before this object existed. If the subscription has already
    // delivered it, follow() sees an equal request and returns.
    follow(m_stores.popout.value());
}

MemberPopoutModel::~MemberPopoutModel() = default;

// Every different request gets a new run number and folds the roles back to the first few, even
// when it is for the same person.
void MemberPopoutModel::follow(const std::optional<PopoutRequest> &request)
{
    if (request == m_request)
        return;
    // The same person in the same server, pressed at another spot for example, keeps the note as
    // it is, including text not yet saved. Following again would empty and reload it.
    const bool samePerson = request && m_request && request->userId == m_request->userId &&
                            request->serverId == m_request->serverId;
    m_request = request;
    ++m_run;
    m_allRoles = false;
    if (!samePerson)
        m_note->follow(request ? request->userId : QString());
    emit changed();
}

// Returns a copy, so callers may keep it while the stores change. Empty when nothing is requested
// or the person is not in the loaded data, and then shown() is false.
std::optional<ServerMember> MemberPopoutModel::member() const
{
    if (!m_request)
        return std::nullopt;
    if (m_request->serverId.isEmpty())
        return conversationMember(m_stores.conversation.state(), m_request->userId);
    const auto &members = m_stores.server.state().members;
    const auto found = members.constFind(m_request->serverId);
    if (found == members.cend())
        return std::nullopt;
    const ServerMember *m = found->find(m_request->userId);
    return m ? std::optional(*m) : std::nullopt;
}

bool MemberPopoutModel::shown() const
{
    return member().has_value();
}

QString MemberPopoutModel::label() const
{
    const std::optional<ServerMember> m = member();
    if (!m)
        return {};
    // Names made only of spaces are skipped: a nickname of "  " with the display name "Ann" gives
    // "Ann".
    for (const QString &name : {m->nickname.value_or(QString()), m->displayName, m->username}) {
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    return {};
}

QString MemberPopoutModel::username() const
{
    const std::optional<ServerMember> m = member();
    return m ? u'@' + m->username : QString();
}

QString MemberPopoutModel::presence() const
{
    const std::optional<ServerMember> m = member();
    return m ? m_locale.t(presence::presenceStyle(presence::normalizePresence(m->status)).labelKey)
             : QString();
}

QString MemberPopoutModel::presenceColour() const
{
    const std::optional<ServerMember> m = member();
    // Without a member the empty status still goes through normalizePresence, so the view gets a
    // colour even though presence() is empty.
    return presence::presenceStyle(presence::normalizePresence(m ? m->status : QString())).colour;
}

QString MemberPopoutModel::joined() const
{
    const std::optional<ServerMember> m = member();
    return m && !m->joinedAt.isEmpty() ? m_locale.formatRelativeTime(m->joinedAt) : QString();
}

QList<Role> MemberPopoutModel::memberRoles() const
{
    const std::optional<ServerMember> m = member();
    if (!m)
        return {};
    QList<Role> held;
    // m_request is set here, since member() found someone. For a request without a server the
    // roles are looked up under an empty id.
    for (const Role &role : m_stores.server.state().roles.value(m_request->serverId)) {
        if (!role.isSystemDefault && m->roleIds.contains(role.id))
            held.append(role);
    }
    // Highest position first; the stable sort leaves roles of equal position in the store's order.
    // bannerColour() and the cut in roles() rely on this order.
    std::stable_sort(held.begin(), held.end(),
                     [](const Role &a, const Role &b) { return a.position > b.position; });
    return held;
}

QString MemberPopoutModel::bannerColour() const
{
    const QList<Role> held = memberRoles();
    // Only the highest role counts: if it has no colour the default is used, even when a lower
    // role has one.
    return !held.isEmpty() && held.first().colorHex ? *held.first().colorHex
                                                    : QStringLiteral("#2b3d66");
}

QVariantList MemberPopoutModel::roles() const
{
    QVariantList list;
    const QList<Role> held = memberRoles();
    for (const Role &role : held) {
        // With six roles held, the first four are listed and moreRoles() is true; with exactly
        // four, all are listed and it is false.
        if (!m_allRoles && list.size() == kRolesAtFirst)
            break;
        // The border below replaces the leading "#", so "#5c6578" becomes "#665c6578". This
        // expects colours written as "#RRGGBB".
        const QString colour = role.colorHex.value_or(QStringLiteral("#5c6578"));
        // The border is the colour at alpha 0x66 ("#AARRGGBB").
        list.append(QVariantMap{{QStringLiteral("name"), role.name},
                                {QStringLiteral("colour"), colour},
                                {QStringLiteral("border"), QStringLiteral("#66") + colour.mid(1)}});
    }
    return list;
}

bool MemberPopoutModel::moreRoles() const
{
    return !m_allRoles && memberRoles().size() > kRolesAtFirst;
}

void MemberPopoutModel::showAllRoles()
{
    if (m_allRoles)
        return;
    m_allRoles = true;
    emit changed();
}

QPointF MemberPopoutModel::place(double cardWidth, double cardHeight, double windowWidth,
                                 double windowHeight) const
{
    // Without a request a default anchor is used, so the view may ask for a position at any time.
    return popoutPosition(m_request ? m_request->anchorRect : AnchorRect{}, {cardWidth, cardHeight},
                          {windowWidth, windowHeight});
}

// The save comes before the close because closing clears the request, and follow() would then
// empty the note before its text was sent.
QFuture<void> MemberPopoutModel::closeWithSave()
{
    if (!m_request)
        return async::ready();
    const quint64 run = m_run;
    return async::continueWith(m_note->saveNow(), this, [this, run]() {
        // Someone else opened meanwhile: that one stays.
        if (run == m_run)
            m_stores.popout.closePopout();
    });
}

void MemberPopoutModel::openFullProfile()
{
    if (!m_request)
        return;
    // Copied now, because closePopout() clears m_request before the profile is opened.
    const ProfileRequest profile{m_request->userId, m_request->serverId.isEmpty()
                                                        ? std::nullopt
                                                        : std::optional(m_request->serverId)};
    const quint64 run = m_run;
    async::whenFinished(m_note->saveNow(), this, [this, run, profile](bool) {
        // A newer pop-out stays open, but the profile that was asked for opens in either case.
        if (run == m_run)
            m_stores.popout.closePopout();
        m_stores.profile.openProfile(profile);
    });
}

bool MemberPopoutModel::canMessage() const
{
    const auto &user = m_stores.auth.state().user;
    // False without a navigation object, for the signed-in user's own card, and when the member
    // cannot be found.
    return m_navigation && m_request && !(user && user->id == m_request->userId) && shown();
}

void MemberPopoutModel::sendMessage()
{
    // The contact is built from this copy before the save starts, since the request and the stores
    // may have changed by the time it ends.
    const std::optional<ServerMember> m = member();
    if (!canMessage() || !m)
        return;
    DirectContact contact;
    contact.userId = m->userId;
    contact.username = m->username;
    contact.displayName = m->displayName;
    contact.avatarUrl = m->avatarUrl;
    contact.status = m->status;
    // A loaded direct conversation with the member is opened rather than a new draft.
    for (const Conversation &conversation : m_stores.conversation.state().summaries) {
        if (conversation.type != QStringLiteral("direct"))
            continue;
        for (const ConversationMember &person : conversation.members) {
            // When no direct conversation matches, the id keeps its default and the contact goes
            // on without one.
            if (person.userId == m->userId)
                contact.directConversationId = conversation.id;
        }
    }
    const quint64 run = m_run;
    async::whenFinished(m_note->saveNow(), this, [this, run, contact](bool) {
        if (run == m_run)
            m_stores.popout.closePopout();
        m_navigation->openDirectMessage(contact);
    });
}

// Guards both setters below, so local mute and volume can be changed only while this holds. It is
// false for the user's own card and for requests without a server.
bool MemberPopoutModel::inVoice() const
{
    if (!m_request || m_request->serverId.isEmpty() || !shown())
        return false;
    const auto &user = m_stores.auth.state().user;
    if (user && user->id == m_request->userId)
        return false;
    const VoiceState &voice = m_stores.voice.state();
    if (voice.activeScope != QStringLiteral("channel") || !voice.activeChannelId)
        return false;
    // The active channel must belong to the server the card was opened in; sharing a voice channel
    // of another server does not count.
    const QList<Channel> channels = m_stores.server.state().channels.value(m_request->serverId);
    const bool ownChannel = std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &c) {
        return c.id == *voice.activeChannelId;
    });
    return ownChannel &&
           std::any_of(voice.participants.cbegin(), voice.participants.cend(),
                       [&](const VoiceParticipant &p) { return p.userId == m_request->userId; });
}

bool MemberPopoutModel::locallyMuted() const
{
    // value() yields an empty result for a server with no entry, which reads as not muted.
    return m_request && m_stores.settings.state()
                            .localMutedUsersByServer.value(m_request->serverId)
                            .contains(m_request->userId);
}

int MemberPopoutModel::volume() const
{
    return m_request ? m_stores.settings.memberVolume(m_request->serverId, m_request->userId) : 100;
}

void MemberPopoutModel::setLocallyMuted(bool muted)
{
    // A repeat of the current state returns here, so the toast appears only for a real change.
    if (!inVoice() || muted == locallyMuted())
        return;
    m_stores.settings.setMemberLocallyMuted(m_request->serverId, m_request->userId, muted);
    m_stores.toast.info(m_locale.t(muted ? QStringLiteral("moderation.toast.localMuteEnabled")
                                         : QStringLiteral("moderation.toast.localMuteDisabled"),
                                   {{QStringLiteral("name"), label()}}));
}

void MemberPopoutModel::setVolume(int percent)
{
    if (!inVoice())
        return;
    // Out-of-range input is pulled to the nearest bound: 250 is stored as 200 and -5 as 0.
    m_stores.settings.setMemberVolume(m_request->serverId, m_request->userId,
                                      std::clamp(percent, 0, 200));
}

} // namespace corvane::social
