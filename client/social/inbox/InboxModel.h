/*
 * Declares a list model that holds a filtered copy of the conversations as rows and follows four
 * stores through subscriptions. The changed signal covers the filter, query, counts and subtitle;
 * selectionChanged covers the selected id and the draft. Several properties are worked out from
 * the stores when read, so a new source of such a value needs a subscription that emits the
 * matching signal.
 */
#pragma once

#include "social/inbox/InboxRows.h"
#include "stores/Store.h"

#include <QAbstractListModel>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
namespace models {
// A friend declaration with a qualified name needs the class declared beforehand.
class KeyedRowSync;
}
} // namespace corvane

namespace corvane::social {

// The conversations of the friends workspace, newest activity first, narrowed by type and a
// query. Follows the conversation store row by row.
class InboxModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inbox belongs to the main view")
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    // The person of a draft (no conversation yet), shown first while nothing is selected.
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY selectionChanged)
    Q_PROPERTY(QString draftName READ draftName NOTIFY selectionChanged)
    Q_PROPERTY(QString draftMark READ draftMark NOTIFY selectionChanged)

public:
    enum Role
    {
        // Starts above Qt::UserRole, clear of the roles that Qt defines itself.
        IdRole = Qt::UserRole + 1,
        TypeRole,
        TitleRole,
        MarkRole,
        TimeRole,
        ExcerptRole,
    };

    InboxModel(Stores &stores, l10n::LocaleController &locale, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return int(m_rows.size()); }
    // Every conversation, whatever the filter keeps.
    int total() const { return m_total; }
    // Refers to the model's own list, so its content can change with the next rebuild.
    const QList<InboxRow> &rows() const { return m_rows; }
    QString subtitle() const;
    QString selectedId() const;
    bool hasDraft() const;
    QString draftName() const;
    QString draftMark() const { return draftName().left(1).toUpper(); }

    Q_INVOKABLE void select(const QString &conversationId);

signals:
    void changed();
    void selectionChanged();

private:
    // Lets the sync reach the protected row-change functions of QAbstractItemModel on this model.
    friend class corvane::models::KeyedRowSync;
    static QVariant valueOf(const InboxRow &row, int role);
    void rebuild();

    Stores &m_stores;
    l10n::LocaleController &m_locale;
    QString m_filter = QStringLiteral("all");
    QString m_query;
    QList<InboxRow> m_rows;
    int m_total = 0;
    // Declared after the rows, so the subscriptions are destroyed before them; their callbacks
    // capture this and work on the rows.
    Subscription m_conversations;
    Subscription m_auth;
    Subscription m_workspace;
    Subscription m_voice;
};

} // namespace corvane::social
