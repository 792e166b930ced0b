/*
 * Searches the channel as the query or author filter changes and adds further pages on request.
 * setQuery(), setAuthorId() and close() all lead to search(), which empties the results and takes
 * a new run number. loadMore() continues from the cursor under the current number, so a new search
 * also discards a page still on its way. Both kinds of answer go through append(), which skips
 * messages already shown and keeps the next cursor.
 */
#include "messaging/panels/SearchPanelModel.h"

#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/Formatting.h"
#include "l10n/LocaleController.h"
#include "messaging/panels/PanelEntry.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::messaging {

SearchPanelModel::SearchPanelModel(Stores &stores, api::MessageApi &messages,
                                   l10n::LocaleController &locale,
                                   std::function<QString()> channelId,
                                   std::function<QString()> serverId, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_messages(messages)
    , m_locale(locale)
    , m_channelId(std::move(channelId))
    , m_serverId(std::move(serverId))
{
    // The server store also reports changes that do not matter here, so only a change of members
    // or of the active server makes the author choices be read again.
    m_members = m_stores.server.subscribe([this](const ServerState &next, const ServerState &prev) {
        if (next.members != prev.members || next.activeServerId != prev.activeServerId)
            emit authorsChanged();
    });
}

QVariantList SearchPanelModel::authors() const
{
    QList<ServerMember> members = m_stores.server.state().members.value(m_serverId()).toList();
    const QString language = m_locale.language();
    std::sort(members.begin(), members.end(), [&](const ServerMember &a, const ServerMember &b) {
        return l10n::compareText(a.displayName, b.displayName, language) < 0;
    });
    // The first choice has an empty id, which setAuthorId() stores as no filter and search() then
    // leaves out of the request.
    QVariantList choices{
        QVariantMap{{QStringLiteral("id"), QString()},
                    {QStringLiteral("label"), m_locale.t(QStringLiteral("chat.search.allUsers"))}}};
    for (const ServerMember &member : members)
        choices.append(
            QVariantMap{{QStringLiteral("id"), member.userId},
                        {QStringLiteral("label"), member.nickname && !member.nickname->isEmpty()
                                                      ? *member.nickname
                                                      : member.displayName}});
    return choices;
}

void SearchPanelModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // The request uses the trimmed query, so going from "cat" to "cat " updates the field but
    // keeps the results and sends nothing.
    const bool same = query.trimmed() == m_query.trimmed();
    m_query = query;
    emit queryChanged();
    if (!same)
        search();
}

void SearchPanelModel::setAuthorId(const QString &authorId)
{
    if (authorId == m_authorId)
        return;
    m_authorId = authorId;
    emit queryChanged();
    search();
}

void SearchPanelModel::close()
{
    m_query.clear();
    m_authorId.clear();
    emit queryChanged();
    // With both fields already cleared, this empties the results and makes answers still on their
    // way stale.
    search();
}

void SearchPanelModel::search()
{
    const quint64 run = ++m_run;
    m_entries.clear();
    m_cursor.reset();
    m_error.clear();
    // A page that was loading is now stale and its answer returns before resetting this flag, so
    // it must be reset here or loadMore() would stay blocked.
    m_loadingMore = false;
    m_loading = active() && !m_channelId().isEmpty();
    // Emitted before the early return, so views also see the emptied list when no request follows.
    emit changed();
    if (!m_loading)
        return;
    api::SearchQuery request{m_query.trimmed()};
    if (!m_authorId.isEmpty())
        request.authorId = m_authorId;
    async::whenFinishedOwned(m_messages.search(m_channelId(), request), this,
                             [this, run](std::optional<api::ApiResult<api::SearchResults>> answer) {
                                 // Answers may arrive out of order. If run 7 is followed by run 8,
                                 // a late answer to 7 must not replace the results of 8.
                                 if (run != m_run || !answer)
                                     return;
                                 m_loading = false;
                                 if (answer->ok())
                                     append(answer->value());
                                 else
                                     m_error = l10n::errorMessage(
                                         m_locale.language(), api::failureOf(answer),
                                         QStringLiteral("chat.searchLoadFailed"));
                                 emit changed();
                             });
}

void SearchPanelModel::loadMore()
{
    // Without a cursor there is no further page. The two flags keep the same page from being
    // requested twice and a page from being added to a search that has not answered yet.
    if (!active() || !m_cursor || m_loadingMore || m_loading)
        return;
    // The number is read, not raised: the page belongs to the search that gave the cursor.
    const quint64 run = m_run;
    m_loadingMore = true;
    emit changed();
    // The fields still match the first page, because a change that would alter the request goes
    // through search(), which resets the cursor.
    api::SearchQuery request{m_query.trimmed()};
    if (!m_authorId.isEmpty())
        request.authorId = m_authorId;
    request.beforeMessageId = m_cursor;
    async::whenFinishedOwned(m_messages.search(m_channelId(), request), this,
                             [this, run](std::optional<api::ApiResult<api::SearchResults>> answer) {
                                 if (run != m_run || !answer)
                                     return;
                                 m_loadingMore = false;
                                 if (answer->ok()) {
                                     append(answer->value());
                                 } else {
                                     // A failed page also removes the pages already shown, so the
                                     // error stands alone. Without a cursor, loadMore() does
                                     // nothing until a new search succeeds.
                                     m_entries.clear();
                                     m_cursor.reset();
                                     m_error = l10n::errorMessage(
                                         m_locale.language(), api::failureOf(answer),
                                         QStringLiteral("chat.searchLoadMoreFailed"));
                                 }
                                 emit changed();
                             });
}

void SearchPanelModel::append(const api::SearchResults &results)
{
    // Pages may overlap. With a and b shown, a page holding b and c adds only c; ids are also
    // added during the loop, so a repeat within one page is skipped too.
    QSet<QString> shown;
    for (const QVariant &entry : std::as_const(m_entries))
        shown.insert(entry.toMap().value(QStringLiteral("messageId")).toString());
    for (const api::SearchResult &result : results.results) {
        if (shown.contains(result.message.id))
            continue;
        shown.insert(result.message.id);
        m_entries.append(panelEntry(result.message, result.message.createdAt, result.excerpt,
                                    kExcerptLimit, m_locale.language()));
    }
    // Taken over even when every result was a duplicate, so that paging still moves on.
    m_cursor = results.nextCursor;
}

void SearchPanelModel::activate(const QString &messageId)
{
    // The entry's own channel is preferred; the open channel serves for a message that is not
    // among the results.
    QString channelId;
    for (const QVariant &entry : std::as_const(m_entries)) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("messageId")).toString() == messageId)
            channelId = map.value(QStringLiteral("channelId")).toString();
    }
    if (channelId.isEmpty())
        channelId = m_channelId();
    if (channelId.isEmpty() || messageId.isEmpty())
        return;
    // This must follow the lookup above, because closing empties m_entries.
    close();
    m_stores.message.queueJumpTarget(
        JumpTarget{std::nullopt, channelId, messageId, QStringLiteral("reply")});
}

} // namespace corvane::messaging
