/*
 * Turns the conversation summaries in the stores into the rows of a list and keeps them current. A
 * change of the summaries, the signed-in user, the language, the filter or the query leads to
 * rebuild(), which makes the rows anew, filters them and hands them to KeyedRowSync together with
 * m_rows. Selection and voice changes do not touch the rows and only emit a signal. Selecting goes
 * the other way: select() writes to the workspace store, whose subscription then emits
 * selectionChanged.
 */
#include "social/inbox/InboxModel.h"

#include "l10n/Formatting.h"
#include "l10n/LocaleController.h"
#include "models/KeyedRowSync.h"
#include "stores/Stores.h"

namespace corvane::social {

InboxModel::InboxModel(Stores &stores, l10n::LocaleController &locale, QObject *parent)
    : QAbstractListModel(parent)
    , m_stores(stores)
    , m_locale(locale)
{
    m_conversations = m_stores.conversation.subscribe(
        [this](const ConversationState &next, const ConversationState &previous) {
            if (next.summaries != previous.summaries)
                rebuild();
        });
    // The titles name the other person, which needs to know who is signed in.
    m_auth = m_stores.auth.subscribe([this](const AuthState &next, const AuthState &previous) {
        if (next.user != previous.user)
            rebuild();
    });
    m_workspace = m_stores.workspace.subscribe(
        [this](const WorkspaceState &next, const WorkspaceState &previous) {
            if (next.selectedConversationId != previous.selectedConversationId ||
                next.selectedDirectContact != previous.selectedDirectContact)
                emit selectionChanged();
        });
    // Voice participants appear only in subtitle(), which reads them afresh, so the signal is
    // enough and no row is rebuilt.
    m_voice = m_stores.voice.subscribe([this](const VoiceState &next, const VoiceState &previous) {
        if (next.conversationParticipants != previous.conversationParticipants)
            emit changed();
    });
    // Fallback titles, times and lower-casing depend on the language.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &InboxModel::rebuild);
    rebuild();
}

int InboxModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InboxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    return valueOf(m_rows.at(index.row()), role);
}

QVariant InboxModel::valueOf(const InboxRow &row, int role)
{
    switch (role) {
    case IdRole:
        return row.id;
    case TypeRole:
        return row.type;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case MarkRole:
        return row.mark;
    case TimeRole:
        return row.time;
    case ExcerptRole:
        return row.excerpt;
    default:
        return {};
    }
}

QHash<int, QByteArray> InboxModel::roleNames() const
{
    return {{IdRole, "conversationId"}, {TypeRole, "type"}, {TitleRole, "title"},
            {MarkRole, "mark"},         {TimeRole, "time"}, {ExcerptRole, "excerpt"}};
}

void InboxModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

void InboxModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

QString InboxModel::subtitle() const
{
    if (m_total == 0)
        return m_locale.t(QStringLiteral("social.inbox.emptySubtitle"));
    int inVoice = 0;
    const auto &participants = m_stores.voice.state().conversationParticipants;
    // Counts conversations with somebody in voice that the store also holds. With participants c1:
    // [u1], c2: [], c9: [u2] and summaries c1 and c2, activeCount is 1 and count is 2.
    for (auto it = participants.cbegin(); it != participants.cend(); ++it) {
        if (!it.value().isEmpty() && m_stores.conversation.state().summaries.contains(it.key()))
            ++inVoice;
    }
    return m_locale.t(
        QStringLiteral("social.inbox.subtitle"),
        {{QStringLiteral("count"), m_total}, {QStringLiteral("activeCount"), inVoice}});
}

QString InboxModel::selectedId() const
{
    return m_stores.workspace.state().selectedConversationId.value_or(QString());
}

bool InboxModel::hasDraft() const
{
    const WorkspaceState &workspace = m_stores.workspace.state();
    // A selected conversation wins: the contact counts as a draft only while no conversation id is
    // set.
    return !workspace.selectedConversationId && workspace.selectedDirectContact.has_value();
}

QString InboxModel::draftName() const
{
    if (!hasDraft())
        return {};
    const DirectContact &person = *m_stores.workspace.state().selectedDirectContact;
    return person.displayName.trimmed().isEmpty() ? person.username : person.displayName;
}

void InboxModel::select(const QString &conversationId)
{
    // An empty id is ignored, so the selection cannot be cleared from here.
    if (!conversationId.isEmpty())
        m_stores.workspace.setSelectedConversationId(conversationId);
}

void InboxModel::rebuild()
{
    InboxContext context;
    context.me = m_stores.auth.state().user ? m_stores.auth.state().user->id : QString();
    // These functions capture this and read the locale when called; the context lives only for
    // this rebuild. textWith stays unset, as inboxRow() and filterRows() do not use it.
    context.text = [this](const QString &key) {
        return m_locale.t(key);
    };
    context.formatTime = [this](const QString &time) {
        return shortDateTime(time, m_locale.language());
    };
    context.toLower = [this](const QString &text) {
        return m_locale.toLower(text);
    };
    const QList<Conversation> ordered = newestFirst(m_stores.conversation.state().summaries);
    QList<InboxRow> rows;
    for (const Conversation &conversation : ordered)
        rows.append(inboxRow(conversation, context));
    // Counted before filtering, so subtitle() does not report an empty inbox when the filter
    // merely hides all rows.
    m_total = int(rows.size());
    models::KeyedRowSync::apply(
        *this, m_rows, filterRows(rows, m_filter, m_query, context),
        [](const InboxRow &row) { return row.id; },
        [](const InboxRow &row, int role) { return valueOf(row, role); });
    // Emitted even if no row differs, because setFilter() and setQuery() rely on it to announce
    // their own property.
    emit changed();
}

} // namespace corvane::social
