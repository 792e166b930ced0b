/*
 * Builds the data of an invite card as a map, worked out at each call from cached previews,
 * recorded refusals and the codes being fetched or joined. card() starts a fetch for a code it
 * knows nothing about; the answer lands in m_cache or m_failed, and bump() then raises the
 * revision and emits changed() so that views can ask again. A join only marks its code busy while
 * the supplied function works. A new language or a changed server list also bumps, because the
 * texts and the button depend on them.
 */
#include "social/invites/InviteCards.h"

#include "api/PeopleApi.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "social/invites/InviteMessage.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::social {

struct InviteCards::Watch
{
    Subscription servers;
};

InviteCards::InviteCards(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
    , m_watch(std::make_unique<Watch>())
{
    Q_ASSERT(m_o.stores && m_o.invites && m_o.locale && m_o.join);
    // "Join" turns into "Open" when the server arrives in the user's list.
    m_watch->servers =
        m_o.stores->server.subscribe([this](const ServerState &next, const ServerState &previous) {
            // The server state holds more than this list, and its other parts do not alter a card.
            if (next.servers != previous.servers)
                bump();
        });
    connect(m_o.locale, &l10n::LocaleController::languageChanged, this, &InviteCards::bump);
}

// Defined here because unique_ptr needs the complete Watch to delete it, and the header only
// declares that type.
InviteCards::~InviteCards() = default;

QString refusalStatusKey(const std::optional<ApiError> &failure)
{
    // The service says why it will not show a code; a card of a spent invite says so rather
    // than that it cannot be opened.
    const QString code = failure ? failure->code : QString();
    if (code == QStringLiteral("invites.expired"))
        return QStringLiteral("social.inviteCard.expired");
    if (code == QStringLiteral("invites.max_uses_exceeded"))
        return QStringLiteral("social.inviteCard.maxUsesReached");
    return QStringLiteral("social.inviteCard.unavailable");
}

void InviteCards::bump()
{
    ++m_revision;
    emit changed();
}

QVariantMap InviteCards::card(const QString &code)
{
    QVariantMap card{{QStringLiteral("code"), code}};
    const auto cached = m_cache.constFind(code);
    if (cached == m_cache.cend()) {
        // A recorded refusal stops further fetches from card(). Without it, the changed() after a
        // failure would bring a view back here and start the same request again, over and over.
        const bool failed = m_failed.contains(code) && !m_fetching.contains(code);
        if (!failed)
            fetch(code);
        card.insert(QStringLiteral("state"),
                    failed ? QStringLiteral("failed") : QStringLiteral("loading"));
        card.insert(QStringLiteral("status"),
                    m_o.locale->t(failed ? m_failed.value(code)
                                         : QStringLiteral("social.inviteCard.loading")));
        card.insert(QStringLiteral("button"), m_o.locale->t(QStringLiteral("social.actions.join")));
        card.insert(QStringLiteral("enabled"), false);
        card.insert(QStringLiteral("unavailable"), failed);
        return card;
    }
    // The reference points into m_cache, which nothing below modifies, so it stays valid until the
    // map is returned.
    const api::InvitePreview &preview = *cached;
    const QList<Server> &servers = m_o.stores->server.state().servers;
    const bool member = std::any_of(servers.cbegin(), servers.cend(), [&](const Server &server) {
        return server.id == preview.serverId;
    });
    const bool busy = m_busy.contains(code);
    const bool usable = inviteUsable(preview, m_o.now());
    card.insert(QStringLiteral("state"), QStringLiteral("ready"));
    card.insert(QStringLiteral("serverName"), preview.serverName);
    card.insert(QStringLiteral("initials"), serverInitials(preview.serverName));
    card.insert(QStringLiteral("iconUrl"), preview.serverIconUrl.value_or(QString()));
    card.insert(QStringLiteral("members"),
                m_o.locale->t(QStringLiteral("common.membersCount"),
                              {{QStringLiteral("count"), preview.memberCount}}));
    card.insert(QStringLiteral("status"), m_o.locale->t(inviteStatusKey(preview, m_o.now())));
    card.insert(QStringLiteral("button"),
                m_o.locale->t(busy     ? QStringLiteral("social.inviteCard.opening")
                              : member ? QStringLiteral("social.actions.open")
                                       : QStringLiteral("social.actions.join")));
    card.insert(QStringLiteral("enabled"), !busy && usable);
    card.insert(QStringLiteral("unavailable"), !usable);
    return card;
}

void InviteCards::fetch(const QString &code)
{
    // A card can be read many times before its answer arrives; the set keeps that to one request
    // per code.
    if (m_fetching.contains(code))
        return;
    m_fetching.insert(code);
    async::whenFinishedOwned(
        m_o.invites->get(code), this,
        [this, code](std::optional<api::ApiResult<api::InvitePreview>> answer) {
            // The sets and hashes are settled before bump(), so a listener that calls card() from
            // changed() already gets the final state.
            m_fetching.remove(code);
            if (answer && answer->ok()) {
                m_cache.insert(code, answer->value());
                m_failed.remove(code);
            } else {
                m_failed.insert(code, refusalStatusKey(api::failureOf(answer)));
            }
            bump();
        });
}

void InviteCards::join(const QString &code)
{
    joinCode(code);
}

// A second call for a code still being joined gets a finished future at once and starts nothing;
// it does not wait for the first join.
QFuture<void> InviteCards::joinCode(const QString &code)
{
    if (m_busy.contains(code))
        return async::ready();
    m_busy.insert(code);
    bump();
    auto promise = async::startedPromise<void>();
    // The flag passed in is ignored: the code stops being busy and the caller's future finishes
    // whichever way the join ended.
    async::whenFinished(m_o.join(code), this, [this, code, promise](bool) {
        m_busy.remove(code);
        bump();
        promise->finish();
    });
    return promise->future();
}

} // namespace corvane::social
