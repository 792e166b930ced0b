#pragma once

#include "models/KeyedRowSync.h"
#include "servers/channels/ChannelTreeRows.h"
#include "stores/Store.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQmlIntegration>

#include <vector>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

// The active server's tree as one flat list: category headers, their channels (unless the
// category is collapsed) and the participants under each voice channel. It follows the stores
// row by row, so a badge that changes touches its own row and nothing else.
class ChannelTreeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel tree panel")
    friend class models::KeyedRowSync;

public:
    enum Role
    {
        KindRole = Qt::UserRole + 1, // "category", "channel" or "participant"
        KeyRole,
        ItemIdRole,
        ChannelIdRole,
        CategoryIdRole,
        NameRole,
        IsVoiceRole,
        DepthRole,
        CollapsedRole,
        ActiveRole,
        UnreadRole,
        ConnectedRole,
        BadgeRole,
        SpeakingRole,
        IsBotRole,
        InitialRole,
        AvatarUrlRole,
        DraggableRole,
        LiveKeyRole,
        MicKeyRole,
        ServerMutedRole,
        DeafenedKeyRole, // the title's key while the user is deafened, on their own row
        LocalMuteKeyRole,
    };

    ChannelTreeModel(Stores &stores, l10n::LocaleController &locale, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<TreeRow> &rows() const { return m_rows; }
    QString serverId() const { return m_serverId; }
    // The active server's categories and channels as the store holds them.
    ChannelLayout layout() const;
    Q_INVOKABLE void toggleCollapsed(const QString &categoryId);
    Q_INVOKABLE bool isCollapsed(const QString &categoryId) const
    {
        return m_collapsed.contains(categoryId);
    }

    // The row showing `key`, or -1.
    Q_INVOKABLE int rowOfKey(const QString &key) const;

    // Brings the rows in line with the stores now.
    void refresh();

private:
    static QVariant value(const TreeRow &row, int role);
    TreeInputs currentInputs() const;
    QSet<QString> movableUsers(const TreeInputs &inputs) const;

    Stores &m_stores;
    l10n::LocaleController &m_locale;
    QList<TreeRow> m_rows;
    QString m_serverId;
    QSet<QString> m_collapsed; // kept per run, not saved
    std::vector<Subscription> m_subscriptions;
};

} // namespace corvane::servers
