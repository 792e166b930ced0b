/*
 * Presents the toast store to QML as a list model that changes row by row. Views are served from
 * the model's own copy of the toasts, and the store subscription brings that copy up to date
 * through KeyedRowSync, with the toast id as the key. Dismissing goes the other way: it only asks
 * the store to remove the toast.
 */
#include "shell/root/ToastListModel.h"

namespace corvane::shell {

ToastListModel::ToastListModel(ToastStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_rows(store.state().toasts)
{
    m_subscription = store.subscribe([this](const ToastState &next, const ToastState &) {
        models::KeyedRowSync::apply(
            *this, m_rows, next.toasts, [](const Toast &toast) { return toast.id; }, value);
    });
}

int ToastListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ToastListModel::data(const QModelIndex &index, int role) const
{
    // Refuses invalid indexes, child indexes and rows past the end, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(m_rows.at(index.row()), role);
}

QVariant ToastListModel::value(const Toast &toast, int role)
{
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

} // namespace corvane::shell
