#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <type_traits>

namespace corvane::models {

// Brings the rows a flat list model shows in line with the rows it should show, told apart by
// a key (an id), and tells the views row by row: removals, moves and insertions, then
// dataChanged carrying exactly the roles whose value changed. Never a reset, so views keep
// their delegates, scroll position, selection and running animations, and a change of one
// row costs the view one row.
//
// The row notifications are protected members of QAbstractItemModel: a model that uses this
// declares `friend class corvane::models::KeyedRowSync;`.
class KeyedRowSync
{
public:
    // `rows` are the rows `model` shows (its data() reads them); they end equal to `next`.
    // `keyOf(row)` gives a row's key; `valueOf(row, role)` what data() answers for that row and
    // role, so a changed row names only the roles that read differently. The roles compared
    // are the model's roleNames() and Qt::DisplayRole.
    template<typename Model, typename Row, typename KeyOf, typename ValueOf>
    static void apply(Model &model, QList<Row> &rows, const QList<Row> &next, KeyOf keyOf,
                      ValueOf valueOf)
    {
        using Key = std::decay_t<std::invoke_result_t<KeyOf, const Row &>>;
        const QList<int> roles = comparedRoles(model);

        QSet<Key> wanted;
        wanted.reserve(next.size());
        for (const Row &row : next)
            wanted.insert(keyOf(row));
        removeUnwanted(model, rows, wanted, keyOf);

        QSet<Key> kept;
        kept.reserve(rows.size());
        for (const Row &row : rows)
            kept.insert(keyOf(row));

        for (int i = 0; i < int(next.size());) {
            const Key key = keyOf(next.at(i));
            if (i < int(rows.size()) && keyOf(rows.at(i)) == key) {
                update(model, rows, i, next.at(i), roles, valueOf);
                ++i;
                continue;
            }
            const int from = kept.contains(key) ? indexOf(rows, i + 1, key, keyOf) : -1;
            if (from >= 0) {
                model.beginMoveRows({}, from, from, {}, i);
                rows.move(from, i);
                model.endMoveRows();
                update(model, rows, i, next.at(i), roles, valueOf);
                ++i;
                continue;
            }
            // A run of new rows goes in as one insertion.
            int last = i;
            while (last + 1 < int(next.size()) && !kept.contains(keyOf(next.at(last + 1))))
                ++last;
            model.beginInsertRows({}, i, last);
            for (int k = i; k <= last; ++k)
                rows.insert(k, next.at(k));
            model.endInsertRows();
            i = last + 1;
        }

        // Left over only when the old rows held a key twice.
        if (rows.size() > next.size()) {
            model.beginRemoveRows({}, int(next.size()), int(rows.size()) - 1);
            rows.resize(next.size());
            model.endRemoveRows();
        }
    }

private:
    template<typename Model>
    static QList<int> comparedRoles(const Model &model)
    {
        QList<int> roles = model.roleNames().keys();
        if (!roles.contains(Qt::DisplayRole))
            roles.append(Qt::DisplayRole);
        std::sort(roles.begin(), roles.end());
        return roles;
    }

    // Contiguous unwanted rows go in one removal, from the end so the rows above keep their
    // numbers.
    template<typename Model, typename Row, typename Key, typename KeyOf>
    static void removeUnwanted(Model &model, QList<Row> &rows, const QSet<Key> &wanted,
                               KeyOf &keyOf)
    {
        for (int last = int(rows.size()) - 1; last >= 0;) {
            if (wanted.contains(keyOf(rows.at(last)))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(keyOf(rows.at(first - 1))))
                --first;
            model.beginRemoveRows({}, first, last);
            rows.remove(first, last - first + 1);
            model.endRemoveRows();
            last = first - 1;
        }
    }

    template<typename Row, typename Key, typename KeyOf>
    static int indexOf(const QList<Row> &rows, int from, const Key &key, KeyOf &keyOf)
    {
        for (int j = from; j < int(rows.size()); ++j) {
            if (keyOf(rows.at(j)) == key)
                return j;
        }
        return -1;
    }

    template<typename Model, typename Row, typename ValueOf>
    static void update(Model &model, QList<Row> &rows, int row, const Row &wanted,
                       const QList<int> &roles, ValueOf &valueOf)
    {
        if constexpr (std::equality_comparable<Row>) {
            if (rows.at(row) == wanted)
                return;
        }
        QList<int> changed;
        for (const int role : roles) {
            if (valueOf(rows.at(row), role) != valueOf(wanted, role))
                changed.append(role);
        }
        rows[row] = wanted;
        if (!changed.isEmpty()) {
            const QModelIndex at = model.index(row, 0);
            emit model.dataChanged(at, at, changed);
        }
    }
};

} // namespace corvane::models
