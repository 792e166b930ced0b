/*
 * Backs a popup menu for one server member, with its place in the window, the member's volume and
 * a local mute. Its own state is just the user id and the position, and an empty id means closed.
 * The rest is read from the stores on each call, under the server active at that moment. Setters
 * write to the settings store and emit nothing themselves; the subscription made in the
 * constructor reports the change.
 */
#include "servers/channels/ParticipantMenuModel.h"

#include "l10n/LocaleController.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::servers {

namespace {

constexpr int kDefaultVolume = 100;

// min(max(v, lo), max(lo, hi)): a window too small for the menu keeps it at the margin.
qreal clampInto(qreal value, qreal low, qreal high)
{
    // std::clamp must not be given a low above its high, which happens in small windows. At a
    // width of 200 the high is 200 - 232 - 12 = -44, so the result is the low, 12.
    return std::min(std::max(value, low), std::max(low, high));
}

} // namespace

ParticipantMenuModel::ParticipantMenuModel(Stores &stores, l10n::LocaleController &locale,
                                           QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_locale(locale)
{
    // Both maps are compared whole, so a change for another user or server also emits, while other
    // settings do not.
    m_settings = m_stores.settings.subscribe(
        [this](const SettingsState &next, const SettingsState &previous) {
            if (isOpen() && (next.memberVolumesByServer != previous.memberVolumesByServer ||
                             next.localMutedUsersByServer != previous.localMutedUsersByServer))
                emit changed();
        });
    // volumeText is formatted by the locale, so it has to be read again after a language change.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this,
            &ParticipantMenuModel::changed);
}

QString ParticipantMenuModel::serverId() const
{
    return m_stores.server.state().activeServerId.value_or(QString());
}

QPointF ParticipantMenuModel::placement(QPointF pointer, QSizeF window)
{
    // In a window 1000 wide, a pointer at 900 is moved back to 1000 - 232 - 12 = 756.
    return {clampInto(pointer.x(), margin, window.width() - width - margin),
            clampInto(pointer.y(), margin, window.height() - height - margin)};
}

bool ParticipantMenuModel::open(const QString &userId, QPointF pointer, QSizeF window)
{
    // Checked before anything is stored, so a refused call leaves a menu that is already open as
    // it was.
    if (!m_stores.server.state().members.value(serverId()).find(userId))
        return false;
    m_userId = userId;
    m_position = placement(pointer, window);
    emit changed();
    return true;
}

void ParticipantMenuModel::close()
{
    if (m_userId.isEmpty())
        return;
    m_userId.clear();
    emit changed();
}

QString ParticipantMenuModel::name() const
{
    const ServerMember *member = m_stores.server.state().members.value(serverId()).find(m_userId);
    if (!member)
        return {};
    // An empty nickname counts as none.
    return member->nickname && !member->nickname->isEmpty() ? *member->nickname
                                                            : member->displayName;
}

bool ParticipantMenuModel::showsAudio() const
{
    const auto &user = m_stores.auth.state().user;
    // While no signed-in user is known, nobody counts as the user themself and the controls are
    // shown.
    return isOpen() && (!user || user->id != m_userId);
}

int ParticipantMenuModel::volume() const
{
    return m_stores.settings.state()
        .memberVolumesByServer.value(serverId())
        .value(m_userId, kDefaultVolume);
}

void ParticipantMenuModel::setVolume(int volume)
{
    if (showsAudio())
        m_stores.settings.setMemberVolume(serverId(), m_userId, volume);
}

QString ParticipantMenuModel::volumeText() const
{
    return m_locale.formatPercent(volume());
}

bool ParticipantMenuModel::locallyMuted() const
{
    return m_stores.settings.state().localMutedUsersByServer.value(serverId()).contains(m_userId);
}

void ParticipantMenuModel::toggleLocalMute()
{
    if (!showsAudio())
        return;
    // Worked out once before the write, so that the stored value and the message cannot differ.
    const bool muted = !locallyMuted();
    m_stores.settings.setMemberLocallyMuted(serverId(), m_userId, muted);
    m_stores.toast.info(m_locale.t(muted ? QStringLiteral("channelSidebar.voice.localMuted")
                                         : QStringLiteral("channelSidebar.voice.localUnmuted"),
                                   {{QStringLiteral("name"), name()}}));
}

} // namespace corvane::servers
