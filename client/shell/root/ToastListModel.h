#pragma once

#include "models/KeyedRowSync.h"
#include "stores/Store.h"
#include "stores/ToastStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace corvane::shell {

// The toast stack's rows, following the toast store row by row: a new toast is inserted, an
// expired or dismissed one removed, so the stack can animate each on its own. The store ends
// each toast after its lifetime.
class ToastListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Toasts come from the application's toast store")
    friend class models::KeyedRowSync;

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        KindRole, // "success", "error" or "info"
        TextRole,
        IconTextRole,
    };
    Q_ENUM(Role)

    explicit ToastListModel(ToastStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A press on a toast dismisses it.
    Q_INVOKABLE void dismiss(const QString &id);

private:
    static QVariant value(const Toast &toast, int role);

    ToastStore &m_store;
    QList<Toast> m_rows;
    Subscription m_subscription;
};

} // namespace corvane::shell
