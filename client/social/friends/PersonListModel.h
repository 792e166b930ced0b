#pragma once

#include "social/friends/PersonRows.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

namespace corvane::models {
class KeyedRowSync;
}

namespace corvane::social {

// One list of people of the friends panel. Follows its rows row by row, so a change of one
// person's presence or a running action touches one delegate.
class PersonListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Person lists belong to the friends panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        UserIdRole = Qt::UserRole + 1,
        FriendshipIdRole,
        DisplayNameRole,
        HandleRole,
        InitialRole,
        AvatarUrlRole,
        StatusRole,
        StatusKeyRole,
        StatusColourRole,
        DetailRole,
        ChipKeyRole,
        ActionsRole,
    };

    explicit PersonListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<PersonRow> &rows() const { return m_rows; }
    void setRows(const QList<PersonRow> &rows);

signals:
    void countChanged();

private:
    friend class corvane::models::KeyedRowSync;
    static QVariant valueOf(const PersonRow &row, int role);

    QList<PersonRow> m_rows;
};

} // namespace corvane::social
