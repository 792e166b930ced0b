#include "ToastListModel.h"

#include <QSet>

namespace corvane::shell {

ToastListModel::ToastListModel(ToastStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_rows(store.state().toasts)
{
    m_subscription = store.subscribe(
        [this](const ToastState &next, const ToastState &) { follow(next.toasts); });
}

int ToastListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ToastListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Toast &toast = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return toast.id;
    case KindRole:
        return toast.type;
    case TextRole:
    case Qt::DisplayRole:
        return toast.message;
    case IconTextRole:
        return ToastStore::iconText(toast.type);
    default:
        return {};
    }
}

QHash<int, QByteArray> ToastListModel::roleNames() const
{
    return {
        {IdRole, "toastId"}, {KindRole, "kind"}, {TextRole, "text"}, {IconTextRole, "iconText"}};
}

void ToastListModel::dismiss(const QString &id)
{
    m_store.remove(id);
}

// The store only appends and removes, so the rows that stay keep their order: drop the rows
// that went, then insert the new ones where the store has them.
void ToastListModel::follow(const QList<Toast> &next)
{
    QSet<QString> kept;
    for (const Toast &toast : next)
        kept.insert(toast.id);
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (kept.contains(m_rows.at(row).id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !kept.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    int row = 0;
    for (int i = 0; i < int(next.size());) {
        if (row < int(m_rows.size()) && m_rows.at(row).id == next.at(i).id) {
            if (m_rows.at(row) != next.at(i)) {
                m_rows[row] = next.at(i);
                emit dataChanged(index(row), index(row));
            }
            ++row;
            ++i;
            continue;
        }
        // Everything before the next row that stayed is new.
        int last = i;
        while (last + 1 < int(next.size()) &&
               (row >= int(m_rows.size()) || m_rows.at(row).id != next.at(last + 1).id))
            ++last;
        const int count = last - i + 1;
        beginInsertRows({}, row, row + count - 1);
        for (int k = 0; k < count; ++k)
            m_rows.insert(row + k, next.at(i + k));
        endInsertRows();
        row += count;
        i += count;
    }
}

} // namespace corvane::shell
