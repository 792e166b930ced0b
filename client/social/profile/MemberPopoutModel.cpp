#include "social/profile/MemberPopoutModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "presence/Presence.h"
#include "social/profile/PopoutPlacement.h"
#include "social/profile/PrivateNote.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::social {

MemberPopoutModel::MemberPopoutModel(Stores &stores, api::Catalogue &catalogue,
                                     l10n::LocaleController &locale, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_locale(locale)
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
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &MemberPopoutModel::changed);
    follow(m_stores.popout.value());
}

MemberPopoutModel::~MemberPopoutModel() = default;

void MemberPopoutModel::follow(const std::optional<PopoutRequest> &request)
{
    if (request == m_request)
        return;
    const bool samePerson = request && m_request && request->userId == m_request->userId &&
                            request->serverId == m_request->serverId;
    m_request = request;
    ++m_run;
    m_allRoles = false;
    if (!samePerson)
        m_note->follow(request ? request->userId : QString());
    emit changed();
}

const ServerMember *MemberPopoutModel::member() const
{
    if (!m_request)
        return nullptr;
    const auto &members = m_stores.server.state().members;
    const auto found = members.constFind(m_request->serverId);
    return found == members.cend() ? nullptr : found->find(m_request->userId);
}

bool MemberPopoutModel::shown() const
{
    return member() != nullptr;
}

QString MemberPopoutModel::label() const
{
    const ServerMember *m = member();
    if (!m)
        return {};
    for (const QString &name : {m->nickname.value_or(QString()), m->displayName, m->username}) {
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    return {};
}

QString MemberPopoutModel::username() const
{
    const ServerMember *m = member();
    return m ? u'@' + m->username : QString();
}

QString MemberPopoutModel::presence() const
{
    const ServerMember *m = member();
    return m ? m_locale.t(presence::presenceStyle(presence::normalizePresence(m->status)).labelKey)
             : QString();
}

QString MemberPopoutModel::presenceColour() const
{
    const ServerMember *m = member();
    return presence::presenceStyle(presence::normalizePresence(m ? m->status : QString())).colour;
}

QString MemberPopoutModel::joined() const
{
    const ServerMember *m = member();
    return m && !m->joinedAt.isEmpty() ? m_locale.formatRelativeTime(m->joinedAt) : QString();
}

QList<Role> MemberPopoutModel::memberRoles() const
{
    const ServerMember *m = member();
    if (!m)
        return {};
    QList<Role> held;
    for (const Role &role : m_stores.server.state().roles.value(m_request->serverId)) {
        if (!role.isSystemDefault && m->roleIds.contains(role.id))
            held.append(role);
    }
    std::stable_sort(held.begin(), held.end(),
                     [](const Role &a, const Role &b) { return a.position > b.position; });
    return held;
}

QString MemberPopoutModel::bannerColour() const
{
    const QList<Role> held = memberRoles();
    return !held.isEmpty() && held.first().colorHex ? *held.first().colorHex
                                                    : QStringLiteral("#2b3d66");
}

QVariantList MemberPopoutModel::roles() const
{
    QVariantList list;
    const QList<Role> held = memberRoles();
    for (const Role &role : held) {
        if (!m_allRoles && list.size() == kRolesAtFirst)
            break;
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
    return popoutPosition(m_request ? m_request->anchorRect : AnchorRect{}, {cardWidth, cardHeight},
                          {windowWidth, windowHeight});
}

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
    const ProfileRequest profile{m_request->userId, m_request->serverId};
    const quint64 run = m_run;
    async::whenFinished(m_note->saveNow(), this, [this, run, profile](bool) {
        if (run == m_run)
            m_stores.popout.closePopout();
        m_stores.profile.openProfile(profile);
    });
}

} // namespace corvane::social
