/*
 * Keeps the centre of the friends workspace in step with the stores. Workspace, conversation and
 * visibility changes lead to follow(), which compares the id that should be open with m_id and
 * calls open() when they differ. open() closes the old conversation, shows what the store already
 * holds, joins the hub and starts load(). Loaded pages are written to the store, not to the rows;
 * the store's subscription then calls syncTimeline(). Header texts are rebuilt by syncHeader() and
 * announced only when something changed.
 */
#include "social/conversation/ConversationViewModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/channel/TypingLine.h"
#include "messaging/timeline/TimelineModel.h"
#include "social/conversation/ConversationMessageActions.h"
#include "social/conversation/ConversationTimeline.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::social {

ConversationViewModel::ConversationViewModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
    , m_rows(new messaging::TimelineModel(this))
    , m_timeline(new ConversationTimeline(m_rows, this))
{
    Q_ASSERT(m_o.stores && m_o.catalogue && m_o.channel && m_o.locale);
    ConversationMessageActions::Context actions;
    actions.stores = m_o.stores;
    actions.catalogue = m_o.catalogue;
    actions.locale = m_o.locale;
    actions.timeline = m_rows;
    // Reads m_id at the time of the call, so one actions object serves whichever conversation is
    // open.
    actions.conversationId = [this] {
        return m_id;
    };
    actions.imagePolicy = m_o.imagePolicy;
    m_actions = new ConversationMessageActions(std::move(actions), this);
    m_rows->setImagePolicy(m_o.imagePolicy);
    m_rows->setLanguage(m_o.locale->language());
    connect(m_rows, &messaging::TimelineModel::prepended, this,
            &ConversationViewModel::olderRowsInserted);
    // Rows, header and typing line hold or produce translated text, so all three have to be
    // refreshed for a new language.
    connect(m_o.locale, &l10n::LocaleController::languageChanged, this, [this] {
        m_rows->setLanguage(m_o.locale->language());
        syncHeader();
        emit typingChanged();
    });

    Stores &s = *m_o.stores;
    m_workspace = s.workspace.subscribe([this](const auto &, const auto &) { follow(); });
    m_conversations = s.conversation.subscribe(
        [this](const ConversationState &next, const ConversationState &previous) {
            if (next.summaries != previous.summaries) {
                follow();
                syncHeader();
            }
            if (m_id.isEmpty())
                return;
            // Looks at the open conversation's list alone, so messages for another conversation do
            // not refresh these rows.
            if (!previous.messages.value(m_id).sharesWith(next.messages.value(m_id)))
                syncTimeline();
            if (next.loading.value(m_id) != previous.loading.value(m_id) ||
                next.hasMore.value(m_id) != previous.hasMore.value(m_id))
                emit loadStateChanged();
        });
    m_realtime = s.realtime.subscribe([this](const RealtimeState &next, const RealtimeState &prev) {
        if (!m_id.isEmpty() && next.typing.value(m_id) != prev.typing.value(m_id))
            emit typingChanged();
    });
    // Whether someone can still be added depends on the friends.
    m_friends = s.friends.subscribe([this](const auto &, const auto &) { emit headerChanged(); });
    m_auth = s.auth.subscribe([this](const auto &, const auto &) { syncHeader(); });
    // Nothing is shown yet, so no conversation can be wanted here; this only fills the header
    // texts before the first store change.
    syncHeader();
}

// close() uses the channel and the stores, so both must outlive this object.
ConversationViewModel::~ConversationViewModel()
{
    close();
}

// Hiding makes wantedId() empty, so follow() then closes the conversation and leaves the hub;
// showing opens the selection again.
void ConversationViewModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    follow();
}

QString ConversationViewModel::me() const
{
    const auto &user = m_o.stores->auth.state().user;
    return user ? user->id : QString();
}

std::optional<Conversation> ConversationViewModel::summary(const QString &id) const
{
    const QHash<QString, Conversation> &summaries = m_o.stores->conversation.state().summaries;
    const auto found = summaries.constFind(id);
    return found == summaries.cend() ? std::nullopt : std::optional<Conversation>(*found);
}

std::optional<DirectContact> ConversationViewModel::draft() const
{
    const WorkspaceState &workspace = m_o.stores->workspace.state();
    return workspace.selectedConversationId ? std::nullopt : workspace.selectedDirectContact;
}

// An explicit selection comes first, then the direct conversation the chosen contact already has.
// With no selected conversation and a contact whose directConversationId is "c7", the result is
// "c7". Empty means nothing should be open, as when hidden or in another workspace.
QString ConversationViewModel::wantedId() const
{
    const WorkspaceState &workspace = m_o.stores->workspace.state();
    if (!m_shown || workspace.activeWorkspace != QLatin1String("friends"))
        return {};
    if (workspace.selectedConversationId)
        return *workspace.selectedConversationId;
    if (workspace.selectedDirectContact && workspace.selectedDirectContact->directConversationId)
        return *workspace.selectedDirectContact->directConversationId;
    return {};
}

QString ConversationViewModel::mode() const
{
    if (!m_id.isEmpty())
        return QStringLiteral("conversation");
    return draft() ? QStringLiteral("draft") : QStringLiteral("empty");
}

// The header is refreshed even when the id stays the same: moving from one draft contact to
// another leaves it empty both times, but the texts differ.
void ConversationViewModel::follow()
{
    const QString wanted = wantedId();
    if (wanted != m_id)
        open(wanted);
    else
        syncHeader();
}

// The active conversation is cleared only if it is still this one, so a value set elsewhere is
// kept. Raising m_loadRun makes first-page answers still on their way count as outdated. No
// signals are sent from here; open() does that once the new id is set.
void ConversationViewModel::close()
{
    if (m_id.isEmpty())
        return;
    m_o.channel->leaveConversation(m_id);
    if (m_o.stores->conversation.state().activeConversationId == m_id)
        m_o.stores->conversation.setActiveConversation(std::nullopt);
    ++m_loadRun;
    m_id.clear();
}

void ConversationViewModel::open(const QString &conversationId)
{
    // The old conversation must be left while m_id still names it. The new id is then set before
    // the stores are touched, so a follow() set off by those changes finds the wanted conversation
    // already open and does not open it again.
    close();
    m_id = conversationId;
    syncHeader();
    // Messages the store already has are shown at once, before the new page arrives. An empty id
    // clears the rows.
    m_timeline->setSource(m_id.isEmpty() ? KeyedList<Message>()
                                         : m_o.stores->conversation.state().messages.value(m_id),
                          me());
    emit loadStateChanged();
    emit typingChanged();
    if (m_id.isEmpty())
        return;
    Stores &s = *m_o.stores;
    s.conversation.setActiveConversation(m_id);
    m_o.channel->joinConversation(m_id);
    s.notification.markConversationNotificationsAsRead(m_id);
    // The store is right already; a failed mark shows again with the next list.
    m_o.catalogue->notificationApi.markConversationAsRead(m_id);
    load();
    if (m_timeline->count() > 0)
        emit scrollToEnd();
}

// Requests the summary and the newest page side by side. Each answer carries the run it was
// started with: the first open uses run 1, switching raises the counter to 2 in close() and 3
// here, so a late answer with run 1 is recognised as outdated. A failed summary request stays
// silent, while a failed page shows a toast.
void ConversationViewModel::load()
{
    const QString id = m_id;
    const quint64 run = ++m_loadRun;
    ConversationStore &store = m_o.stores->conversation;
    store.setLoading(id, true);
    async::whenFinishedOwned(m_o.catalogue->conversationApi.getConversation(id), this,
                             [this, run](std::optional<api::ApiResult<Conversation>> answer) {
                                 if (run == m_loadRun && answer && answer->ok())
                                     m_o.stores->conversation.upsertConversationSummary(
                                         answer->value());
                             });
    // Messages the hub delivers while the page is on its way are newer than the page.
    const KeyedList<Message> before = store.state().messages.value(id);
    // The merge receives the page, the list from before the request and the list as it is now. The
    // difference between the last two is what tells it which messages arrived in the meantime;
    // storing the page alone would drop them.
    async::whenFinishedOwned(
        m_o.catalogue->conversationApi.getMessages(id, std::nullopt, kPageSize), this,
        [this, run, id, before](std::optional<api::ApiResult<api::MessagePage>> answer) {
            ConversationStore &store = m_o.stores->conversation;
            if (run != m_loadRun) {
                // The loading flag is kept per conversation in the store, so an outdated answer
                // still has to clear the one it belongs to. Left set, it would make loadOlder()
                // refuse there.
                store.setLoading(id, false);
                return;
            }
            if (answer && answer->ok()) {
                const api::MessagePage &page = answer->value();
                // Without an oldestId from the service, the page's first message serves as the
                // cursor for older history. An empty page gives an empty cursor, which stops
                // loadOlder().
                store.setMessages(id,
                                  messageLists::pageWithArrivals(page.messages, before,
                                                                 store.state().messages.value(id)),
                                  page.hasMore,
                                  page.oldestId.value_or(page.messages.isEmpty()
                                                             ? QString()
                                                             : page.messages.first().id));
                // syncTimeline() scrolls only when the row count changes. Replacing 50 stored
                // messages with a page of 50 would not move the view, so it is asked for here.
                emit scrollToEnd();
            } else {
                m_o.stores->toast.error(l10n::errorMessage(
                    m_o.locale->language(), api::failureOf(answer),
                    QStringLiteral("social.conversationCenter.historyLoadFailed")));
            }
            store.setLoading(id, false);
        });
}

void ConversationViewModel::loadOlder()
{
    if (m_id.isEmpty())
        return;
    const ConversationState &state = m_o.stores->conversation.state();
    const QString oldest = state.oldestId.value(m_id);
    // The view may ask repeatedly while the user scrolls. The loading flag, set just below, keeps
    // a second request for the same cursor from starting; no further history or no cursor ends it
    // too.
    if (state.loading.value(m_id) || !state.hasMore.value(m_id) || oldest.isEmpty())
        return;
    const QString id = m_id;
    m_o.stores->conversation.setLoading(id, true);
    async::whenFinishedOwned(
        m_o.catalogue->conversationApi.getMessages(id, oldest, kPageSize), this,
        [this, id](std::optional<api::ApiResult<api::MessagePage>> answer) {
            ConversationStore &store = m_o.stores->conversation;
            if (answer && answer->ok()) {
                const api::MessagePage &page = answer->value();
                // The store's subscription runs syncTimeline() during prependMessages(), and the
                // flag tells it that the new rows are old history. Without it, growing from 50 to
                // 100 rows would throw the reader back to the newest message. The flag must be
                // reset right after, or new messages would no longer scroll the view.
                m_prepending = true;
                store.prependMessages(id, page.messages, page.hasMore,
                                      page.oldestId.value_or(page.messages.isEmpty()
                                                                 ? QString()
                                                                 : page.messages.first().id));
                m_prepending = false;
            } else {
                m_o.stores->toast.error(l10n::errorMessage(
                    m_o.locale->language(), api::failureOf(answer),
                    QStringLiteral("social.conversationCenter.olderMessagesLoadFailed")));
            }
            store.setLoading(id, false);
        });
}

// Edits and reactions change the list but not the count, so they leave the scroll position alone;
// a changed count outside a prepend goes to the end.
void ConversationViewModel::syncTimeline()
{
    const int before = m_timeline->count();
    m_timeline->setSource(m_o.stores->conversation.state().messages.value(m_id), me());
    emit loadStateChanged();
    if (!m_prepending && m_timeline->count() != before)
        emit scrollToEnd();
}

void ConversationViewModel::syncHeader()
{
    InboxContext context;
    context.me = me();
    context.text = [this](const QString &key) {
        return m_o.locale->t(key);
    };
    context.textWith = [this](const QString &key, const QVariantMap &values) {
        return m_o.locale->t(key, values);
    };
    context.formatTime = [this](const QString &time) {
        return shortDateTime(time, m_o.locale->language());
    };
    // An open id rules out the draft, so at most one of the two is set. Both are empty when
    // nothing is chosen, or when the conversation's summary is not in the store yet; the header
    // then uses the neutral texts until the summary arrives.
    const std::optional<Conversation> conversation = m_id.isEmpty() ? std::nullopt : summary(m_id);
    const std::optional<DirectContact> person = m_id.isEmpty() ? draft() : std::nullopt;
    ConversationHeader header = conversationHeader(conversation, person, context);
    // Equal texts do not prove that nothing changed, because mode and conversationId are announced
    // by headerChanged too. Two groups with identical headers still differ as "c1|conversation"
    // and "c2|conversation".
    const QString shownFor = m_id + u'|' + mode();
    if (header == m_header && shownFor == m_headerFor)
        return;
    m_header = std::move(header);
    m_headerFor = shownFor;
    emit headerChanged();
}

// False without a summary. In a group the user must be an owner, while a direct conversation has
// no such condition. In both cases at least one friend must not be a member yet, otherwise there
// is nobody to add.
bool ConversationViewModel::canAddPeople() const
{
    const std::optional<Conversation> conversation = summary(m_id);
    if (!conversation)
        return false;
    const QString self = me();
    const auto isMember = [&](const QString &userId) {
        return std::any_of(
            conversation->members.cbegin(), conversation->members.cend(),
            [&](const ConversationMember &member) { return member.userId == userId; });
    };
    const bool owner = std::any_of(
        conversation->members.cbegin(), conversation->members.cend(),
        [&](const ConversationMember &member) { return member.userId == self && member.isOwner; });
    if (conversation->type == QLatin1String("group") && !owner)
        return false;
    const QList<Friend> &friends = m_o.stores->friends.state().friends;
    return std::any_of(friends.cbegin(), friends.cend(),
                       [&](const Friend &person) { return !isMember(person.userId); });
}

// Limited to groups, and there to owners. An unknown conversation gives false.
bool ConversationViewModel::canRename() const
{
    const std::optional<Conversation> conversation = summary(m_id);
    if (!conversation || conversation->type != QLatin1String("group"))
        return false;
    const QString self = me();
    return std::any_of(
        conversation->members.cbegin(), conversation->members.cend(),
        [&](const ConversationMember &member) { return member.userId == self && member.isOwner; });
}

bool ConversationViewModel::loading() const
{
    return !m_id.isEmpty() && m_o.stores->conversation.state().loading.value(m_id);
}

bool ConversationViewModel::hasMore() const
{
    return !m_id.isEmpty() && m_o.stores->conversation.state().hasMore.value(m_id);
}

// A draft has no id, so loading() and hasMore() are both false and the lead card shows at once. In
// a conversation it waits until the running request has ended and no older page is left.
bool ConversationViewModel::showLead() const
{
    return mode() != QLatin1String("empty") && !loading() && !hasMore();
}

QString ConversationViewModel::typingText() const
{
    return messaging::typingLine(*m_o.stores, m_id, *m_o.locale);
}

// Does nothing without an open conversation or when the message is not in its stored list, since
// the author's id comes from that message.
void ConversationViewModel::openAuthorPopout(const QString &messageId, double top, double left,
                                             double right)
{
    if (m_id.isEmpty())
        return;
    const Message *message = m_o.stores->conversation.state().messages.value(m_id).find(messageId);
    if (!message)
        return;
    // No server: the card shows the conversation's member.
    m_o.stores->popout.openPopout(PopoutRequest{QString(), message->authorId,
                                                AnchorRect{top, left, right},
                                                QStringLiteral("message-author")});
}

} // namespace corvane::social
