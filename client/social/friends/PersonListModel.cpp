/*
 * Offers a list of person rows to QML by role and swaps in new rows through a keyed sync. Both
 * data and the sync obtain a role's value from valueOf, so it is worked out in one place.
 */
#include "social/friends/PersonListModel.h"

#include "models/KeyedRowSync.h"
#include "presence/Presence.h"

namespace corvane::social {

PersonListModel::PersonListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int PersonListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PersonListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    return valueOf(m_rows.at(index.row()), role);
}

QVariant PersonListModel::valueOf(const PersonRow &row, int role)
{
    switch (role) {
    case UserIdRole:
        return row.userId;
    case FriendshipIdRole:
        return row.friendshipId;
    case Qt::DisplayRole:
    case DisplayNameRole:
        return row.displayName;
    case HandleRole:
        return QStringLiteral("@") + row.username;
    case InitialRole:
        // "ana" gives "A", and an empty name gives an empty initial.
        return row.displayName.left(1).toUpper();
    case AvatarUrlRole:
        return row.avatarUrl;
    case StatusRole:
        return row.status;
    case StatusKeyRole:
        return presence::presenceStyle(row.status).labelKey;
    case StatusColourRole:
        return presence::presenceStyle(row.status).colour;
    case DetailRole:
        return row.detail;
    case ChipKeyRole:
        return row.chipKey;
    case ActionsRole:
        return row.actionList();
    default:
        return {};
    }
}

QHash<int, QByteArray> PersonListModel::roleNames() const
{
    // Delegates read the roles by these names. A new role needs an entry here as well as a case in
    // valueOf, or QML cannot reach it.
    return {{UserIdRole, "userId"},
            {FriendshipIdRole, "friendshipId"},
            {DisplayNameRole, "displayName"},
            {HandleRole, "handle"},
            {InitialRole, "initial"},
            {AvatarUrlRole, "avatarUrl"},
            {StatusRole, "status"},
            {StatusKeyRole, "statusKey"},
            {StatusColourRole, "statusColour"},
            {DetailRole, "detail"},
            {ChipKeyRole, "chipKey"},
            {ActionsRole, "actions"}};
}

void PersonListModel::setRows(const QList<PersonRow> &rows)
{
    // Taken before the sync, which works on m_rows itself. A change that leaves the number of rows
    // alone, such as a new presence, sends no countChanged.
    const int before = count();
    models::KeyedRowSync::apply(
        *this, m_rows, rows, [](const PersonRow &row) { return row.key; },
        [](const PersonRow &row, int role) { return valueOf(row, role); });
    if (count() != before)
        emit countChanged();
}

} // namespace corvane::social
