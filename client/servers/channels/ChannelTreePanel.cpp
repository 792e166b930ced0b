/*
 * Keeps the state behind a server's channel panel and turns pointer, keyboard and menu input into
 * layout saves, voice moves and dialogs. A drag runs from startDrag through repeated dragOver
 * calls, which set the target, to drop or cancelDrag; the target is a layout slot or a voice
 * channel, depending on what is dragged. Layout moves by drag or by step meet in moveAndSave and
 * saveLayout, voice moves in moveParticipant. While a request is out, m_reordering or
 * m_pendingMove is set and holds back new drags. Rows come from the tree model, but the layout to
 * change is read from the store, since the rows leave out the channels of collapsed categories.
 */
#include "servers/channels/ChannelTreePanel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "servers/ServerInitials.h"
#include "servers/ServerNavigation.h"
#include "servers/channels/ChannelDialogModel.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ParticipantMenuModel.h"
#include "stores/Stores.h"

#include <QLineF>

#include <algorithm>

namespace corvane::servers {

namespace {

// Keeps a menu of `size` inside the window from the pointer's corner.
QPointF menuAt(QPointF pointer, QSizeF window, QSizeF size)
{
    return {std::min(pointer.x(), window.width() - size.width()),
            std::min(pointer.y(), window.height() - size.height())};
}

// Empty while nobody is signed in. The permission questions below pass this on as it is, together
// with a server that may be null.
std::optional<QString> signedInUser(const Stores &stores)
{
    const auto &user = stores.auth.state().user;
    return user ? std::optional(user->id) : std::nullopt;
}

} // namespace

// The three models are built from the reference members, which the class declares ahead of them
// and so are set first. The subscription comes last, in the body, because its callback uses the
// participant menu.
ChannelTreePanel::ChannelTreePanel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_stores(collaborators.stores)
    , m_catalogue(collaborators.catalogue)
    , m_navigator(collaborators.navigator)
    , m_locale(collaborators.locale)
    , m_tree(new ChannelTreeModel(m_stores, m_locale, this))
    , m_dialog(new ChannelDialogModel(m_stores, m_catalogue, m_locale, *this))
    , m_participantMenu(new ParticipantMenuModel(m_stores, m_locale, this))
{
    m_servers =
        m_stores.server.subscribe([this](const ServerState &next, const ServerState &previous) {
            // A drag and an open participant menu refer to rows of the server being left, so both
            // end before changed() lets the view read the new server.
            if (next.activeServerId != previous.activeServerId) {
                cancelDrag();
                m_participantMenu->close();
            }
            if (next.servers != previous.servers || next.activeServerId != previous.activeServerId)
                emit changed();
        });
}

ChannelTreePanel::~ChannelTreePanel() = default;

// Null when no server is active and also when the active id has no record in the list. The pointer
// leads into the store's own list, so use it at once and do not keep it across a store write.
const Server *ChannelTreePanel::server() const
{
    const ServerState &state = m_stores.server.state();
    if (!state.activeServerId)
        return nullptr;
    for (const Server &candidate : state.servers) {
        if (candidate.id == *state.activeServerId)
            return &candidate;
    }
    return nullptr;
}

// Empty whenever server() finds no record, even if the store names an active id. saveLayout,
// refreshStructure and openParticipantPopout take the empty id as a reason to do nothing.
QString ChannelTreePanel::serverId() const
{
    const Server *record = server();
    return record ? record->id : QString();
}

QString ChannelTreePanel::serverName() const
{
    const Server *record = server();
    return record ? record->name : QString();
}

QString ChannelTreePanel::initials() const
{
    return serverInitials(serverName());
}

QString ChannelTreePanel::iconUrl() const
{
    const Server *record = server();
    return record ? record->iconUrl.value_or(QString()) : QString();
}

QString ChannelTreePanel::backgroundUrl() const
{
    const Server *record = server();
    return record ? record->backgroundUrl.value_or(QString()) : QString();
}

// Worked out afresh on each call from the store's current server and user, as are the permission
// questions that follow; no answer is cached here.
bool ChannelTreePanel::canCreate() const
{
    return permissions::hasServerPermission(server(), permissions::kCreateChannels,
                                            signedInUser(m_stores));
}

bool ChannelTreePanel::canEdit() const
{
    return permissions::hasServerPermission(server(), permissions::kEditChannels,
                                            signedInUser(m_stores));
}

bool ChannelTreePanel::canDelete() const
{
    return permissions::hasServerPermission(server(), permissions::kDeleteChannels,
                                            signedInUser(m_stores));
}

bool ChannelTreePanel::canReorder() const
{
    return permissions::hasServerPermission(server(), permissions::kManageChannelOrder,
                                            signedInUser(m_stores));
}

bool ChannelTreePanel::canOpenServerSettings() const
{
    // One of the four is enough: owning the server, or the right to manage its settings, roles or
    // invites.
    const auto me = signedInUser(m_stores);
    return permissions::isServerOwner(server(), me) ||
           permissions::hasServerPermission(server(), permissions::kManageServerSettings, me) ||
           permissions::hasServerPermission(server(), permissions::kManageRoles, me) ||
           permissions::hasServerPermission(server(), permissions::kManageInvites, me);
}

bool ChannelTreePanel::isOwner() const
{
    return permissions::isServerOwner(server(), signedInUser(m_stores));
}

void ChannelTreePanel::selectChannel(const QString &channelId)
{
    // A click that ends a drag is not a choice.
    if (dragging())
        return;
    m_navigator.selectChannel(channelId);
}

void ChannelTreePanel::toggleCollapsed(const QString &categoryId)
{
    m_tree->toggleCollapsed(categoryId);
}

void ChannelTreePanel::toggleStream(const QString &userId)
{
    // With A's share watched, toggling A clears the choice, while toggling B puts B in A's place
    // without a step in between.
    const bool watching = m_stores.voice.state().activeScreenShareUserId == userId;
    m_stores.voice.setActiveScreenShare(watching ? std::nullopt : std::optional(userId));
}

void ChannelTreePanel::openParticipantPopout(const QString &userId, double top, double left,
                                             double right)
{
    if (serverId().isEmpty())
        return;
    m_stores.popout.openPopout(PopoutRequest{serverId(), userId, AnchorRect{top, left, right},
                                             QStringLiteral("member-list")});
}

// Nothing for a row out of range or a participant, as neither has a place in the layout. Callers
// lean on this, so trigger's default row of -1 ends harmlessly in editRow and deleteRow.
std::optional<LayoutItem> ChannelTreePanel::itemAt(int row) const
{
    const QList<TreeRow> &rows = m_tree->rows();
    if (row < 0 || row >= int(rows.size()))
        return std::nullopt;
    const TreeRow &at = rows.at(row);
    switch (at.kind) {
    case TreeRow::Kind::Category:
        return LayoutItem{LayoutItem::Kind::Category, at.id};
    case TreeRow::Kind::Channel:
        return LayoutItem{LayoutItem::Kind::Channel, at.id};
    case TreeRow::Kind::Participant:
        return std::nullopt;
    }
    return std::nullopt;
}

// A running layout save blocks every drag. Beyond that the two kinds differ: a participant needs
// the draggable flag the tree put on the row and no other move pending, while a category or
// channel needs the right to reorder.
bool ChannelTreePanel::mayDrag(int row) const
{
    const QList<TreeRow> &rows = m_tree->rows();
    if (row < 0 || row >= int(rows.size()) || m_reordering)
        return false;
    if (rows.at(row).kind == TreeRow::Kind::Participant)
        return rows.at(row).draggable && m_pendingMove.isEmpty();
    return canReorder();
}

bool ChannelTreePanel::passesThreshold(QPointF from, QPointF to) const
{
    // The distance is a straight line and the limit itself counts: a move of 3 right and 4 down is
    // 5 and stays a click, a move of 6 right starts a drag.
    return QLineF(from, to).length() >= dragThreshold;
}

// Sets exactly one of m_draggedUser and m_dragged, and dragging() is read from those two. A second
// start during a drag is refused, so they are never both set.
bool ChannelTreePanel::startDrag(int row)
{
    if (!mayDrag(row) || dragging())
        return false;
    const TreeRow &at = m_tree->rows().at(row);
    if (at.kind == TreeRow::Kind::Participant) {
        m_draggedUser = at.id;
        m_sourceChannel = at.channelId;
        m_targetChannel.clear();
    } else {
        m_dragged = itemAt(row);
    }
    // The key is kept rather than the row number, because rows can come and go during the drag and
    // a number would then point at another row.
    m_draggedRowKey = at.key;
    m_target.reset();
    m_dropRow = -1;
    m_dropPlacement.clear();
    emit dragChanged();
    return true;
}

QString ChannelTreePanel::dragGlyph() const
{
    if (m_draggedUser) {
        for (const TreeRow &row : m_tree->rows()) {
            if (row.key == m_draggedRowKey && !row.initial.isEmpty())
                return row.initial;
        }
        // Reached when the participant's row has gone from the tree or carries no initial.
        return QStringLiteral("?");
    }
    if (!m_dragged)
        return {};
    if (m_dragged->kind == LayoutItem::Kind::Category)
        return QStringLiteral("≡");
    // The dragged item holds only a kind and an id, so whether the channel is a voice channel is
    // looked up in its row. If that row has gone, the text channel's sign is used.
    for (const TreeRow &row : m_tree->rows()) {
        if (row.key == m_draggedRowKey)
            return row.isVoice ? QStringLiteral("◉") : QStringLiteral("#");
    }
    return QStringLiteral("#");
}

QString ChannelTreePanel::dragName() const
{
    for (const TreeRow &row : m_tree->rows()) {
        if (row.key == m_draggedRowKey)
            return row.name;
    }
    return {};
}

QString ChannelTreePanel::dragCaptionKey() const
{
    if (m_draggedUser)
        return QStringLiteral("channelSidebar.preview.voiceDrop");
    if (!m_dragged)
        return {};
    if (m_dragged->kind == LayoutItem::Kind::Category)
        return QStringLiteral("channelSidebar.preview.moveCategory");
    // Voice or text is told from the glyph, so a new voice sign in dragGlyph must be changed here
    // too, or voice channels would get the text caption.
    return dragGlyph() == QLatin1String("◉")
               ? QStringLiteral("channelSidebar.preview.moveVoiceChannel")
               : QStringLiteral("channelSidebar.preview.moveTextChannel");
}

QString ChannelTreePanel::draggedKey() const
{
    return dragging() ? m_draggedRowKey : QString();
}

void ChannelTreePanel::setDropIndicator(int row, const QString &placement)
{
    // dragOver can come many times with the pointer on the same spot; the signal goes out only
    // when the mark really moves.
    if (row == m_dropRow && placement == m_dropPlacement)
        return;
    m_dropRow = row;
    m_dropPlacement = placement;
    emit dragChanged();
}

// A participant lands only on a voice channel other than the one they are in; a row under a
// voice channel counts as the channel.
void ChannelTreePanel::dragParticipantOver(int row)
{
    const QList<TreeRow> &rows = m_tree->rows();
    int channelRow = row;
    // Walks up from a participant to the channel above: with a voice channel at row 4 and people
    // at rows 5 and 6, row 6 ends at 4. A row equal to the row count skips the loop and fails the
    // range test below.
    while (channelRow >= 0 && channelRow < int(rows.size()) &&
           rows.at(channelRow).kind == TreeRow::Kind::Participant)
        --channelRow;
    if (channelRow < 0 || channelRow >= int(rows.size()) ||
        rows.at(channelRow).kind != TreeRow::Kind::Channel || !rows.at(channelRow).isVoice ||
        rows.at(channelRow).channelId == m_sourceChannel) {
        // The target goes together with the indicator, so a release here moves nobody, even if an
        // earlier row was a valid target.
        m_targetChannel.clear();
        return setDropIndicator(-1, {});
    }
    m_targetChannel = rows.at(channelRow).channelId;
    setDropIndicator(channelRow, QStringLiteral("into"));
}

void ChannelTreePanel::dragOver(int row, double fraction)
{
    if (m_draggedUser)
        return dragParticipantOver(row);
    if (!m_dragged)
        return;
    const QList<TreeRow> &rows = m_tree->rows();
    // Worked out anew on each call and stored before the indicator is set, so drop uses the latest
    // pointer position and not an older target.
    m_target = dropTargetAt(rows, row, fraction, m_dragged->kind);
    if (!m_target)
        return setDropIndicator(-1, {});
    // Below the last row there is no row to look at, so this must return before rows.at(row).
    if (row >= int(rows.size()))
        return setDropIndicator(row, QStringLiteral("end"));
    // The indicator shows the target as the row under the pointer sees it.
    const TreeRow &over = rows.at(row);
    // On a category header, a target that is not top level means the item goes inside that
    // category, so the header is marked and no line is drawn beside it.
    if (over.kind == TreeRow::Kind::Category && !m_target->isTopLevel())
        return setDropIndicator(row, QStringLiteral("into"));
    // The target's index is compared with the row's place in the same list: topIndex at top level,
    // listIndex within a category. Over a channel with listIndex 2, a target of 2 shows "before"
    // and a target of 3 shows "after". A participant row shows "after" in either case.
    const bool before = m_target->isTopLevel() ? m_target->index == over.topIndex
                                               : m_target->index == over.listIndex;
    setDropIndicator(row, before && over.kind != TreeRow::Kind::Participant
                              ? QStringLiteral("before")
                              : QStringLiteral("after"));
}

// The drag itself goes on; only its target is dropped, so a later dragOver can set one again and a
// release meanwhile changes nothing.
void ChannelTreePanel::leaveDropTarget()
{
    m_target.reset();
    m_targetChannel.clear();
    setDropIndicator(-1, {});
}

// Also the normal end of a drag, as drop calls it. All fields are reset before the one signal, so
// a listener never reads a half-cleared drag. m_pendingMove is left alone, since it belongs to a
// request already sent.
void ChannelTreePanel::cancelDrag()
{
    if (!dragging())
        return;
    m_dragged.reset();
    m_draggedUser.reset();
    m_sourceChannel.clear();
    m_targetChannel.clear();
    m_draggedRowKey.clear();
    m_target.reset();
    m_dropRow = -1;
    m_dropPlacement.clear();
    emit dragChanged();
}

void ChannelTreePanel::drop()
{
    if (m_draggedUser) {
        // Copied first, because cancelDrag clears both. The drag is over before the request
        // begins.
        const QString user = *m_draggedUser;
        const QString channel = m_targetChannel;
        cancelDrag();
        if (!channel.isEmpty())
            moveParticipant(user, channel);
        return;
    }
    const std::optional<LayoutItem> item = m_dragged;
    const std::optional<DropTarget> target = m_target;
    cancelDrag();
    // The save flag is tested again although mayDrag did so at the start: saveLayout is public and
    // may have been called during the drag.
    if (!item || !target || m_reordering)
        return;
    moveAndSave(m_tree->layout(), *item, *target);
}

// The lists of participants change only through the voice events that follow.
void ChannelTreePanel::moveParticipant(const QString &userId, const QString &channelId)
{
    // Set before the request, so mayDrag refuses another participant until the answer clears it.
    m_pendingMove = userId;
    emit dragChanged();
    async::whenFinishedOwned(
        m_catalogue.serverApi.moveMemberVoiceChannel(serverId(), userId, channelId), this,
        [this](std::optional<api::ApiStatus> answer) {
            // Cleared on success and failure alike, or no participant could be dragged again. A
            // missing answer counts as a failure, just like one that is not ok.
            m_pendingMove.clear();
            emit dragChanged();
            if (!answer || !answer->ok())
                m_stores.toast.error(
                    l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                       QStringLiteral("moderation.moveMemberFailed")));
        });
}

void ChannelTreePanel::moveStep(int row, int step)
{
    const std::optional<LayoutItem> item = itemAt(row);
    // Unlike a drag, a step does not pass through mayDrag, so permission, a running save and a
    // drag in progress are checked here.
    if (!item || !canReorder() || m_reordering || dragging())
        return;
    const ChannelLayout layout = m_tree->layout();
    // Without a target for this step nothing is saved. The same layout copy serves to find the
    // target and to apply it, so the two cannot disagree.
    if (const auto target = stepTarget(layout, *item, step, m_locale.language()))
        moveAndSave(layout, *item, *target);
}

// True means the new layout was worked out and its save begun, not that the service accepted it; a
// refusal arrives later, in saveLayout's callback.
bool ChannelTreePanel::moveAndSave(const ChannelLayout &from, const LayoutItem &item,
                                   const DropTarget &target)
{
    const std::optional<ChannelLayout> moved =
        moveLayoutItem(from, item, target, m_locale.language());
    if (!moved)
        return false;
    saveLayout(*moved);
    return true;
}

void ChannelTreePanel::setReordering(bool reordering)
{
    if (reordering == m_reordering)
        return;
    m_reordering = reordering;
    emit changed();
}

void ChannelTreePanel::saveLayout(const ChannelLayout &next)
{
    const QString id = serverId();
    if (id.isEmpty())
        return;
    // Must be read before the two writes below, since layout() reads the store and would otherwise
    // return the new order, leaving nothing to go back to.
    const ChannelLayout previous = m_tree->layout();
    m_stores.server.setCategories(id, next.categories);
    m_stores.server.setChannels(id, next.channels);
    setReordering(true);

    // The request carries ids, positions and each channel's category, but no names or other
    // fields.
    QList<api::LayoutCategory> categories;
    for (const ChannelCategory &category : next.categories)
        categories.append({category.id, category.position});
    QList<api::LayoutChannel> channels;
    for (const Channel &channel : next.channels)
        channels.append({channel.id, channel.categoryId, channel.position});
    async::whenFinishedOwned(
        m_catalogue.serverApi.reorderChannelLayout(id, categories, channels), this,
        [this, id, previous](std::optional<api::ApiStatus> answer) {
            // The id was captured at the start, so a rollback and the reload reach the server that
            // was changed even if the user has opened another one since.
            setReordering(false);
            if (!answer || !answer->ok()) {
                // The old order at once; the service's own when the structure is in again.
                m_stores.server.setCategories(id, previous.categories);
                m_stores.server.setChannels(id, previous.channels);
                m_stores.toast.error(m_locale.t(QStringLiteral("channelSidebar.reorderFailed")));
            }
            // Runs after success too, so the store ends with the structure as the service has it
            // and not with the local guess.
            m_navigator.reloadServer(id);
        });
}

void ChannelTreePanel::refreshStructure()
{
    const QString id = serverId();
    if (!id.isEmpty())
        m_navigator.reloadServer(id);
}

bool ChannelTreePanel::isSlotPoint(double fraction) const
{
    // With a fraction of 0.1 or 0.9 the point is in a slot; exactly 0.2 or 0.8 still belongs to
    // the row. Without the right to create, no point is a slot, because the insertion menu would
    // be empty.
    return canCreate() && (fraction < 0.2 || fraction > 0.8);
}

bool ChannelTreePanel::isCategoryRow(int row) const
{
    const auto item = itemAt(row);
    return item && item->kind == LayoutItem::Kind::Category;
}

bool ChannelTreePanel::hasEntityMenu(int row) const
{
    const auto item = itemAt(row);
    if (!item)
        return false;
    if (item->kind == LayoutItem::Kind::Category)
        return canCreate() || canEdit() || canDelete();
    // The right to create is not enough on a channel row, as entityMenuItems offers creation only
    // on categories. This test has to agree with the entries built there.
    return canEdit() || canDelete();
}

QPointF ChannelTreePanel::entityMenuPosition(QPointF pointer, QSizeF window) const
{
    // In a window of 1000 by 700, a pointer at (950, 650) puts the menu at (804, 604), so its far
    // corner meets the window's corner.
    return menuAt(pointer, window, {196, 96});
}

QPointF ChannelTreePanel::insertMenuPosition(QPointF pointer, QSizeF window) const
{
    return menuAt(pointer, window, {220, 72});
}

void ChannelTreePanel::createChannelAtEnd()
{
    if (!canCreate())
        return;
    // A row number equal to the row count asks for the place below the last row. The result is
    // dereferenced directly, so dropTargetAt has to give a target there.
    m_dialog->openCreate(false, *dropTargetAt(m_tree->rows(), int(m_tree->rows().size()), 0,
                                              LayoutItem::Kind::Channel));
}

void ChannelTreePanel::createCategoryAtEnd()
{
    if (!canCreate())
        return;
    m_dialog->openCreate(true, *dropTargetAt(m_tree->rows(), int(m_tree->rows().size()), 0,
                                             LayoutItem::Kind::Category));
}

void ChannelTreePanel::createChannelIn(const QString &categoryId)
{
    if (!canCreate())
        return;
    for (const TreeRow &row : m_tree->rows()) {
        // The child count serves as the index after the last channel: with three channels at 0, 1
        // and 2, the new one gets 3. If the category is no longer in the tree, no dialog opens.
        if (row.kind == TreeRow::Kind::Category && row.id == categoryId)
            return m_dialog->openCreate(false, DropTarget{categoryId, row.childCount}, row.name);
    }
}

void ChannelTreePanel::createChannelAt(int row, double fraction)
{
    if (!canCreate())
        return;
    const auto target = dropTargetAt(m_tree->rows(), row, fraction, LayoutItem::Kind::Channel);
    if (!target)
        return;
    // Stays empty for a slot at top level, where the target has no category.
    QString categoryName;
    for (const TreeRow &each : m_tree->rows()) {
        if (target->categoryId && each.kind == TreeRow::Kind::Category &&
            each.id == *target->categoryId)
            categoryName = each.name;
    }
    m_dialog->openCreate(false, *target, categoryName);
}

void ChannelTreePanel::editRow(int row)
{
    if (const auto item = itemAt(row); item && canEdit())
        m_dialog->openEdit(*item);
}

void ChannelTreePanel::deleteRow(int row)
{
    // The right is checked here as well as in the menu, because QML can call this directly and
    // rights may change while a menu is open.
    if (const auto item = itemAt(row); item && canDelete())
        m_dialog->openDelete(*item);
}

// The action must be one that trigger knows. The text is translated now, so entries fetched
// earlier keep the language they were built in.
QVariantMap ChannelTreePanel::menuItem(const QString &action, const QString &key, bool enabled,
                                       bool danger, bool separated) const
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("text"), m_locale.t(key)},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("danger"), danger},
            {QStringLiteral("separated"), separated}};
}

QVariantList ChannelTreePanel::serverMenuItems() const
{
    QVariantList items;
    if (canOpenServerSettings())
        items.append(menuItem(QStringLiteral("serverSettings"),
                              QStringLiteral("channelSidebar.serverMenu.settings")));
    if (canCreate()) {
        // The divider is asked for only when something stands above it, so the menu never opens
        // with one. The category entry below goes without, as it belongs to the same group.
        items.append(menuItem(QStringLiteral("createChannelAtEnd"),
                              QStringLiteral("channelSidebar.serverMenu.createChannel"), true,
                              false, !items.isEmpty()));
        items.append(menuItem(QStringLiteral("createCategoryAtEnd"),
                              QStringLiteral("channelSidebar.serverMenu.createCategory")));
    }
    // One removal entry is always present. Both forms carry the same action, and removeServer asks
    // about ownership again when it runs.
    if (isOwner())
        items.append(menuItem(QStringLiteral("removeServer"),
                              QStringLiteral("channelSidebar.serverMenu.deleteServer"), true, true,
                              !items.isEmpty()));
    else
        items.append(menuItem(QStringLiteral("removeServer"),
                              QStringLiteral("channelSidebar.serverMenu.leaveServer"), true, true,
                              !items.isEmpty()));
    return items;
}

QVariantList ChannelTreePanel::entityMenuItems(int row) const
{
    QVariantList items;
    if (!hasEntityMenu(row))
        return items;
    if (isCategoryRow(row) && canCreate())
        items.append(menuItem(QStringLiteral("createChannelIn"),
                              QStringLiteral("channelSidebar.serverMenu.createChannel")));
    // Shown but disabled without the right to edit, whereas the delete entry is left out
    // altogether.
    items.append(menuItem(QStringLiteral("edit"), QStringLiteral("common.settings"), canEdit()));
    if (canDelete())
        items.append(
            menuItem(QStringLiteral("delete"), QStringLiteral("common.delete"), true, true));
    return items;
}

QVariantList ChannelTreePanel::insertMenuItems() const
{
    if (!canCreate())
        return {};
    return {menuItem(QStringLiteral("createChannelAt"),
                     QStringLiteral("channelSidebar.serverMenu.createChannel"))};
}

void ChannelTreePanel::trigger(const QString &action, int row, double fraction)
{
    // An unknown action does nothing. isCategoryRow also checks the range, so it has to come
    // before the row is read for createChannelIn; the server menu's actions ignore the row and
    // fraction.
    if (action == QLatin1String("serverSettings"))
        openServerSettings();
    else if (action == QLatin1String("createChannelAtEnd"))
        createChannelAtEnd();
    else if (action == QLatin1String("createCategoryAtEnd"))
        createCategoryAtEnd();
    else if (action == QLatin1String("removeServer"))
        removeServer();
    else if (action == QLatin1String("createChannelIn") && isCategoryRow(row))
        createChannelIn(m_tree->rows().at(row).id);
    else if (action == QLatin1String("createChannelAt"))
        createChannelAt(row, fraction);
    else if (action == QLatin1String("edit"))
        editRow(row);
    else if (action == QLatin1String("delete"))
        deleteRow(row);
}

void ChannelTreePanel::removeServer()
{
    // Nothing is removed here: the signal only tells its listener which server is meant and
    // whether to delete or leave it.
    emit removalRequested(serverId(),
                          isOwner() ? QStringLiteral("delete") : QStringLiteral("leave"));
}

} // namespace corvane::servers
