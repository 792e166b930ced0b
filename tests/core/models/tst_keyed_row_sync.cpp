/*
 * Checks that KeyedRowSync::apply turns one list of keyed rows into another through row-level
 * model signals, with no reset or layout change. FruitModel holds the rows and passes them to the
 * helper in show(). Both lists are written as short texts that rowsOf() parses, and the data
 * function gives the expected signal counts for each pair. The test function attaches a model
 * tester, spies and persistent indexes before show(), then compares the resulting rows, the counts
 * and the changed roles. shown() and canonical() first bring both sides to one text form.
 */
#include "models/KeyedRowSync.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using corvane::models::KeyedRowSync;
using namespace Qt::StringLiterals;

namespace {

// The smallest list model on the helper: an id, a name (also the display text) and a count.
class FruitModel : public QAbstractListModel
{
    // QAbstractItemModel keeps its begin and end methods for row changes protected; as a friend,
    // the helper can call them on this model.
    friend class corvane::models::KeyedRowSync;

public:
    struct Row
    {
        QString id;
        QString name;
        int count = 0;
        friend bool operator==(const Row &, const Row &) = default;
    };
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CountRole,
    };

    explicit FruitModel(QList<Row> rows)
        : m_rows(std::move(rows))
    {}

    // Hands over the live row list, the key function and value() as the way to read a role. This
    // model emits no signals of its own.
    void show(const QList<Row> &next)
    {
        KeyedRowSync::apply(
            *this, m_rows, next, [](const Row &row) { return row.id; }, value);
    }

    // Serves both data() and the helper, so changed roles can be judged by the same values that
    // views read. Being static, it can also read a row that is not in the model yet.
    static QVariant value(const Row &row, int role)
    {
        switch (role) {
        case IdRole:
            return row.id;
        // One field answers two roles, so a rename has to be reported for display and name
        // together.
        case Qt::DisplayRole:
        case NameRole:
            return row.name;
        case CountRole:
            return row.count;
        default:
            return {};
        }
    }

    // Rows of a flat list have no children, so a valid parent gives 0.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // checkIndex() also refuses an index of another model or one past the last row, which
        // keeps at() in range.
        return checkIndex(index, CheckIndexOption::IndexIsValid)
                   ? value(m_rows.at(index.row()), role)
                   : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{IdRole, "id"}, {NameRole, "name"}, {CountRole, "count"}};
    }

private:
    QList<Row> m_rows;
};

// "a" is the row a/a/0; "a=pear" renames it; "a#3" sets its count.
QList<FruitModel::Row> rowsOf(const QStringList &texts)
{
    QList<FruitModel::Row> rows;
    for (const QString &text : texts) {
        FruitModel::Row row;
        // Splitting on # comes before splitting on =, so "d=plum#4" gives "d=plum" and "4", then
        // "d" and "plum".
        const QStringList counted = text.split(u'#');
        const QStringList named = counted.first().split(u'=');
        row.id = named.first();
        // Without = the name falls back to the id, and without # the count is 0: "b#2" becomes
        // b/b/2.
        row.name = named.value(1, row.id);
        row.count = counted.value(1, u"0"_s).toInt();
        rows.append(row);
    }
    return rows;
}

// Reads through data() and not from the row list, so a wrong role mapping shows up too.
QStringList shown(const QAbstractItemModel &model)
{
    QStringList specs;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        specs.append(QStringLiteral("%1=%2#%3")
                         .arg(at.data(FruitModel::IdRole).toString(),
                              at.data(FruitModel::NameRole).toString(),
                              at.data(FruitModel::CountRole).toString()));
    }
    return specs;
}

// Writes the expected rows in the full form that shown() gives: "a" becomes "a=a#0" and "c#4"
// becomes "c=c#4".
QStringList canonical(const QStringList &specs)
{
    QStringList out;
    for (const FruitModel::Row &row : rowsOf(specs))
        out.append(QStringLiteral("%1=%2#%3").arg(row.id, row.name).arg(row.count));
    return out;
}

// The row signals carry parent, first and last, with last included: rows 1 to 2 count as 2 - 1 + 1
// = 2.
int rowsIn(const QSignalSpy &spy)
{
    int total = 0;
    for (const QList<QVariant> &call : spy)
        total += call.at(2).toInt() - call.at(1).toInt() + 1;
    return total;
}

} // namespace

class TestKeyedRowSync : public QObject
{
    Q_OBJECT

private slots:
    // Rows and signals are counted in separate columns, so three neighbouring rows sent as three
    // insertions fail where one insertion of three is expected.
    void followsTheNewRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("inserted"); // rows
        QTest::addColumn<int>("insertions");
        QTest::addColumn<int>("removed"); // rows
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("moves");
        // "<id>:<role names>" for each dataChanged, in order
        QTest::addColumn<QStringList>("changes");

        const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("nothing changed") << abc << abc << 0 << 0 << 0 << 0 << 0 << QStringList();
        QTest::newRow("empty to rows")
            << QStringList() << abc << 3 << 1 << 0 << 0 << 0 << QStringList();
        QTest::newRow("rows to empty")
            << abc << QStringList() << 0 << 0 << 3 << 1 << 0 << QStringList();
        QTest::newRow("append a run")
            << QStringList{u"a"_s} << abc << 2 << 1 << 0 << 0 << 0 << QStringList();
        // The new a and c have b between them, so they cannot share one insertion.
        QTest::newRow("insert at front and between")
            << QStringList{u"b"_s, u"d"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 2 << 2
            << 0 << 0 << 0 << QStringList();
        // b, c and d are neighbours and must go in a single removal.
        QTest::newRow("remove a run and a single")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s} << QStringList{u"a"_s, u"e"_s}
            << 0 << 0 << 3 << 1 << 0 << QStringList();
        QTest::newRow("remove scattered")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QStringList{u"b"_s, u"d"_s} << 0 << 0
            << 2 << 2 << 0 << QStringList();
        // Taking c to the front is one move; taking a and b past it would be two.
        QTest::newRow("last to front")
            << abc << QStringList{u"c"_s, u"a"_s, u"b"_s} << 0 << 0 << 0 << 0 << 1 << QStringList();
        // Moving c to the front gives c, a, b, and moving b ahead of a then gives the target.
        QTest::newRow("reversed") << abc << QStringList{u"c"_s, u"b"_s, u"a"_s} << 0 << 0 << 0 << 0
                                  << 2 << QStringList();
        QTest::newRow("count only") << abc << QStringList{u"a"_s, u"b#2"_s, u"c"_s} << 0 << 0 << 0
                                    << 0 << 0 << QStringList{u"b:count"_s};
        QTest::newRow("rename") << abc << QStringList{u"a=pear"_s, u"b"_s, u"c"_s} << 0 << 0 << 0
                                << 0 << 0 << QStringList{u"a:display,name"_s};
        QTest::newRow("moved and changed") << abc << QStringList{u"c#1"_s, u"a"_s, u"b"_s} << 0 << 0
                                           << 0 << 0 << 1 << QStringList{u"c:count"_s};
        // Without b the rows are a, c, d; d moves to the front and x comes in behind it, giving d,
        // x, a, c. The changes are expected in the order of the new rows, d before c, although c
        // came first in the old ones.
        QTest::newRow("all at once")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
            << QStringList{u"d=plum"_s, u"x"_s, u"a"_s, u"c#4"_s} << 1 << 1 << 1 << 1 << 1
            << QStringList{u"d:display,name"_s, u"c:count"_s};
        // The target has one a, so the second has no partner. The counts fit moving b over the
        // surplus a, which gives a, b, a, and then removing the last row.
        QTest::newRow("old rows held a key twice")
            << QStringList{u"a"_s, u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s} << 0 << 0 << 1
            << 1 << 1 << QStringList();
    }

    void followsTheNewRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, inserted);
        QFETCH(int, insertions);
        QFETCH(int, removed);
        QFETCH(int, removals);
        QFETCH(int, moves);
        QFETCH(QStringList, changes);

        FruitModel model(rowsOf(before));
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // These two must stay silent: a reset or layout change could also lead to the right rows,
        // but would hide the single steps from views.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
        QStringList changed;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &first, const QModelIndex &last, const QList<int> &roles) {
                    // A signal must cover a single row, because it adds one entry to `changed`. On
                    // failure QCOMPARE leaves just this lambda, with the failure recorded.
                    QCOMPARE(first, last);
                    QStringList names;
                    // The display role has no entry in roleNames(), so its word is supplied by
                    // hand.
                    for (const int role : roles)
                        names.append(role == Qt::DisplayRole
                                         ? u"display"_s
                                         : QString::fromLatin1(model.roleNames().value(role)));
                    changed.append(first.data(FruitModel::IdRole).toString() + u':' +
                                   names.join(u','));
                });
        // Every row that stays keeps its place in the views that hold it.
        QHash<QString, QPersistentModelIndex> held;
        // When a key occurs twice, insert() keeps the index of the later row.
        for (int row = 0; row < model.rowCount(); ++row)
            held.insert(model.index(row, 0).data(FruitModel::IdRole).toString(),
                        QPersistentModelIndex(model.index(row, 0)));

        model.show(rowsOf(after));

        QCOMPARE(shown(model), canonical(after));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);
        QCOMPARE(rowsIn(insertedSpy), inserted);
        QCOMPARE(insertedSpy.size(), insertions);
        QCOMPARE(rowsIn(removedSpy), removed);
        QCOMPARE(removedSpy.size(), removals);
        QCOMPARE(movedSpy.size(), moves);
        QCOMPARE(changed, changes);
        // The index of a removed row turns invalid and is passed over. One that is still valid
        // must have travelled with its row: in "last to front" the index of c goes from row 2 to
        // row 0.
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (it.value().isValid())
                QCOMPARE(it.value().data(FruitModel::IdRole).toString(), it.key());
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyedRowSync)
#include "tst_keyed_row_sync.moc"
