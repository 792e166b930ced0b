#pragma once

#include "servers/channels/ChannelDialogModel.h"
#include "servers/channels/ChannelLayout.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ParticipantMenuModel.h"
#include "stores/Store.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

class ServerNavigation;

// The left panel of a server: its header, the server menu's entries, the toolbar and the tree,
// with what the user may do in it decided by the permission rules. Reordering (by dragging or
// by keyboard) is written into the store at once, saved to the service, and the structure read
// again; a refused save puts the previous order back.
class ChannelTreePanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(corvane::servers::ChannelTreeModel *tree READ tree CONSTANT)
    Q_PROPERTY(corvane::servers::ChannelDialogModel *dialog READ dialog CONSTANT)
    Q_PROPERTY(
        corvane::servers::ParticipantMenuModel *participantMenu READ participantMenu CONSTANT)
    Q_PROPERTY(QString serverId READ serverId NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY changed)
    Q_PROPERTY(QString backgroundUrl READ backgroundUrl NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool canReorder READ canReorder NOTIFY changed)
    Q_PROPERTY(bool canOpenServerSettings READ canOpenServerSettings NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool reordering READ reordering NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
    // A participant being moved to another voice channel, until the service answers.
    Q_PROPERTY(QString pendingMoveUserId READ pendingMoveUserId NOTIFY dragChanged)
    // The drag preview: a glyph, the item's name and the caption's dictionary key.
    Q_PROPERTY(QString dragGlyph READ dragGlyph NOTIFY dragChanged)
    Q_PROPERTY(QString dragName READ dragName NOTIFY dragChanged)
    Q_PROPERTY(QString dragCaptionKey READ dragCaptionKey NOTIFY dragChanged)
    Q_PROPERTY(QString draggedKey READ draggedKey NOTIFY dragChanged)
    // Where the drop indicator goes: a row and "before", "after" or "into"; "end" below the
    // last row; empty while nothing would happen on release.
    Q_PROPERTY(int dropRow READ dropRow NOTIFY dragChanged)
    Q_PROPERTY(QString dropPlacement READ dropPlacement NOTIFY dragChanged)
    // The drag preview's distance from the pointer, right and down.
    Q_PROPERTY(qreal previewOffset READ previewOffset CONSTANT)

public:
    static constexpr qreal dragThreshold = 6;
    qreal previewOffset() const { return 8; }

    struct Collaborators
    {
        Stores &stores;
        api::Catalogue &catalogue;
        ServerNavigation &navigator;
        l10n::LocaleController &locale;
    };
    explicit ChannelTreePanel(Collaborators collaborators, QObject *parent = nullptr);
    ~ChannelTreePanel() override;

    ChannelTreeModel *tree() const { return m_tree; }
    ChannelDialogModel *dialog() const { return m_dialog; }
    ParticipantMenuModel *participantMenu() const { return m_participantMenu; }
    QString serverId() const;
    QString serverName() const;
    QString initials() const;
    QString iconUrl() const;
    QString backgroundUrl() const;
    bool canCreate() const;
    bool canEdit() const;
    bool canDelete() const;
    bool canReorder() const;
    bool canOpenServerSettings() const;
    bool isOwner() const;
    bool reordering() const { return m_reordering; }
    bool dragging() const { return m_dragged.has_value() || m_draggedUser.has_value(); }
    QString pendingMoveUserId() const { return m_pendingMove; }
    QString dragGlyph() const;
    QString dragName() const;
    QString dragCaptionKey() const;
    QString draggedKey() const;
    int dropRow() const { return m_dropRow; }
    QString dropPlacement() const { return m_dropPlacement; }

    // Opens a channel; a text channel's unread count goes at once.
    Q_INVOKABLE void selectChannel(const QString &channelId);
    Q_INVOKABLE void toggleCollapsed(const QString &categoryId);
    // A participant's screen share becomes the one watched, or is hidden when it already is.
    Q_INVOKABLE void toggleStream(const QString &userId);
    // The member pop-out beside a voice participant's row (its window rectangle).
    Q_INVOKABLE void openParticipantPopout(const QString &userId, double top, double left,
                                           double right);
    // Whether a press and move of `distance` pixels on `row` starts a drag now.
    Q_INVOKABLE bool mayDrag(int row) const;
    Q_INVOKABLE bool passesThreshold(QPointF from, QPointF to) const;
    Q_INVOKABLE bool startDrag(int row);
    // The pointer is over `row` at `fraction` of its height; `row` equal to the row count means
    // the empty area below the last row.
    Q_INVOKABLE void dragOver(int row, double fraction);
    Q_INVOKABLE void leaveDropTarget();
    // Releases over the current target; without one the drag ends with no change.
    Q_INVOKABLE void drop();
    Q_INVOKABLE void cancelDrag();
    // Alt+Up / Alt+Down on a row.
    Q_INVOKABLE void moveStep(int row, int step);

    // Whether a right-click at `fraction` of a row's height falls on the slot before or after
    // it (its outer fifths), where the insertion menu opens instead of the row's own.
    Q_INVOKABLE bool isSlotPoint(double fraction) const;
    // Whether a right-click on `row` opens a menu.
    Q_INVOKABLE bool hasEntityMenu(int row) const;
    Q_INVOKABLE bool isCategoryRow(int row) const;
    // The menus' entries as shown: [{action, text, enabled, danger, separated}], each behind
    // its permission; trigger() runs one.
    Q_INVOKABLE QVariantList serverMenuItems() const;
    Q_INVOKABLE QVariantList entityMenuItems(int row) const;
    Q_INVOKABLE QVariantList insertMenuItems() const;
    // `row` and `fraction` place what the entry acts on (the row, or the slot under the
    // pointer for the insertion menu).
    Q_INVOKABLE void trigger(const QString &action, int row = -1, double fraction = 0);
    // Menus kept inside the window.
    Q_INVOKABLE QPointF entityMenuPosition(QPointF pointer, QSizeF window) const;
    Q_INVOKABLE QPointF insertMenuPosition(QPointF pointer, QSizeF window) const;

    // The entry points of the dialogs.
    Q_INVOKABLE void createChannelAtEnd();
    Q_INVOKABLE void createCategoryAtEnd();
    Q_INVOKABLE void createChannelIn(const QString &categoryId);
    Q_INVOKABLE void createChannelAt(int row, double fraction);
    Q_INVOKABLE void editRow(int row);
    Q_INVOKABLE void deleteRow(int row);

    // The server menu's entries.
    Q_INVOKABLE void openServerSettings() { emit serverSettingsRequested(serverId()); }
    Q_INVOKABLE void removeServer();

    // Saves `next` as the active server's layout: into the store at once, then to the service;
    // a refusal puts the previous layout back and reads the structure again.
    void saveLayout(const ChannelLayout &next);
    // The structure read again from the service.
    void refreshStructure();
    // A move by drop target, saved; false when the move was abandoned.
    bool moveAndSave(const ChannelLayout &from, const LayoutItem &item, const DropTarget &target);

signals:
    void changed();
    void dragChanged();
    void serverSettingsRequested(const QString &serverId);
    // `action` is "leave" or "delete".
    void removalRequested(const QString &serverId, const QString &action);

private:
    const Server *server() const;
    QVariantMap menuItem(const QString &action, const QString &key, bool enabled = true,
                         bool danger = false, bool separated = false) const;
    std::optional<LayoutItem> itemAt(int row) const;
    void setReordering(bool reordering);
    void setDropIndicator(int row, const QString &placement);
    void dragParticipantOver(int row);
    void moveParticipant(const QString &userId, const QString &channelId);

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    ServerNavigation &m_navigator;
    l10n::LocaleController &m_locale;
    ChannelTreeModel *m_tree;
    ChannelDialogModel *m_dialog;
    ParticipantMenuModel *m_participantMenu;
    Subscription m_servers;
    bool m_reordering = false;
    std::optional<LayoutItem> m_dragged;
    QString m_draggedRowKey;
    std::optional<DropTarget> m_target;
    // A voice participant on the move: who, from which channel, to which.
    std::optional<QString> m_draggedUser;
    QString m_sourceChannel;
    QString m_targetChannel;
    QString m_pendingMove;
    int m_dropRow = -1;
    QString m_dropPlacement;
};

} // namespace corvane::servers
