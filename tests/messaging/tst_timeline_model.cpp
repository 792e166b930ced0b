// The timeline's rows: who starts a group, where the day lines and the unread divider go, and
// that pages and messages arrive as row insertions, never as a reset.

#include "messaging/timeline/TimelineModel.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::messaging;
using namespace Qt::StringLiterals;

namespace {

// Gives TimelineModel short message lists and reads its rows back as letters. messages() turns
// "author@ms" strings into a keyed list and picture() turns each row's roles into one word, so
// group starts, day lines and unread marks are compared as a single string. The table tests for
// grouping and the divider set one list per model; the tests for insertions and pages set several
// lists in turn on one model, which must work out what changed between them. The unread point and
// the highlight are set apart from the messages, and either may come first.
const QString kMe = u"me"_s;

// "author@+ms": a message by `author` created `ms` after a fixed noon; ids are m0, m1, ...
KeyedList<Message> messages(const QStringList &rows, int firstId = 0)
{
    // Local noon lies far from midnight, so offsets of seconds or minutes stay within one local
    // day and only a shift of about a day brings a new day line.
    const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
    QList<Message> list;
    for (const QString &entry : rows) {
        const QStringList parts = entry.split(u'@');
        Message m;
        // Ids count on from firstId, so lists built by separate calls can be joined without a
        // repeated id: 0 and 2 give m0, m1 and m2, m3.
        m.id = u"m"_s + QString::number(firstId + list.size());
        m.channelId = u"c"_s;
        m.authorId = parts.at(0);
        m.authorDisplayName = parts.at(0);
        // A "?" in place of the offset gives a time that cannot be parsed. Negative offsets work
        // too, and place the message before noon.
        m.createdAt =
            parts.at(1) == u"?"_s
                ? u"not a time"_s
                : noon.addMSecs(parts.at(1).toLongLong()).toUTC().toString(Qt::ISODateWithMs);
        m.content = u"text"_s;
        list.append(m);
    }
    return KeyedList<Message>::fromList(list);
}

// One letter per row: G group start, c continuation; D marks a day line, U the divider,
// u an unread-recent row.
QString picture(const TimelineModel &model)
{
    // Each row adds one word, in the order D, U, G or c, u. A word's position is therefore its row
    // number, which unreadDivider() relies on.
    QString out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i, 0);
        // Only the presence of a label is read, so its wording plays no part in the comparison.
        if (!at.data(TimelineModel::DayLabelRole).toString().isEmpty())
            out += u'D';
        if (at.data(TimelineModel::UnreadDividerRole).toBool())
            out += u'U';
        out += at.data(TimelineModel::GroupStartRole).toBool() ? u'G' : u'c';
        if (at.data(TimelineModel::UnreadRecentRole).toBool())
            out += u'u';
        out += u' ';
    }
    return out.trimmed();
}

const qint64 kDay = 24 * 3600 * 1000;

} // namespace

class TestTimelineModel : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first row starts a group") << QStringList{u"a@0"_s} << u"DG"_s;
        // The limit is inclusive: 300000 ms is still the same group, and the next row shows that
        // 300001 is not.
        QTest::newRow("exactly five minutes is one group")
            << QStringList{u"a@0"_s, u"a@300000"_s} << u"DG c"_s;
        QTest::newRow("a millisecond more starts a group")
            << QStringList{u"a@0"_s, u"a@300001"_s} << u"DG G"_s;
        // The third message is 400000 ms after the first but only 200000 after the second, so it
        // continues; the fourth comes 400000 after the third and starts a group.
        QTest::newRow("gaps count from the previous message")
            << QStringList{u"a@0"_s, u"a@200000"_s, u"a@400000"_s, u"a@800000"_s} << u"DG c c G"_s;
        QTest::newRow("another author starts a group")
            << QStringList{u"a@0"_s, u"b@1000"_s, u"a@2000"_s} << u"DG G G"_s;
        QTest::newRow("a new day starts a group and a day line")
            << QStringList{u"a@0"_s, u"a@%1"_s.arg(kDay)} << u"DG DG"_s;
        // The message after the unreadable one starts a group as well, since there is no gap to
        // measure, but it gets no second day line.
        QTest::newRow("an unreadable time starts a group without a day line")
            << QStringList{u"a@0"_s, u"a@?"_s, u"a@1000"_s} << u"DG G G"_s;
    }

    void grouping()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        TimelineModel model;
        model.setMessages(messages(rows));
        QCOMPARE(picture(model), expected);
    }

    void unreadDivider_data()
    {
        QTest::addColumn<QString>("firstUnreadId");
        QTest::addColumn<qint64>("firstUnreadAt"); // -1: none
        QTest::addColumn<qint64>("joinedAt");      // -1: none
        QTest::addColumn<QString>("expected");
        // Rows: a@0 (m0), me@1000 (m1), b@2000 (m2), b@3000 (m3).
        QTest::newRow("no point") << QString() << qint64(-1) << qint64(-1) << u"DG G G c"_s;
        // With the point at 0, m0 is not later than it and m1 is the viewer's own, so the divider
        // lands on m2, and m3 is unread below it.
        QTest::newRow("after the time; own messages never")
            << QString() << qint64(0) << qint64(-1) << u"DG G UGu cu"_s;
        QTest::newRow("the message at the time only by its id")
            << u"m2"_s << qint64(2000) << qint64(-1) << u"DG G UGu cu"_s;
        // The comparison with the time is strict: m2 at exactly 2000 counts as read, so the
        // divider moves on to m3 and splits b's group there.
        QTest::newRow("at the time without its id is read")
            << QString() << qint64(2000) << qint64(-1) << u"DG G G UGu"_s;
        // m0 was created at 0, before the join at 500, so the id is ignored and no later row takes
        // the divider instead.
        QTest::newRow("before joining is never new, even by id")
            << u"m0"_s << qint64(-1) << qint64(500) << u"DG G G c"_s;
        // The divider starts a group, even inside one author's run.
        QTest::newRow("id alone") << u"m3"_s << qint64(-1) << qint64(-1) << u"DG G G UGu"_s;
    }

    void unreadDivider()
    {
        QFETCH(QString, firstUnreadId);
        QFETCH(qint64, firstUnreadAt);
        QFETCH(qint64, joinedAt);
        QFETCH(QString, expected);
        const qint64 noon =
            QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        TimelineModel model;
        model.setMessages(messages({u"a@0"_s, kMe + u"@1000"_s, u"b@2000"_s, u"b@3000"_s}));
        UnreadPoint point;
        point.ownUserId = kMe;
        point.firstUnreadMessageId = firstUnreadId;
        // A -1 in the table leaves the field unset, which is different from a point at time 0.
        if (firstUnreadAt >= 0)
            point.firstUnreadAtMs = noon + firstUnreadAt;
        if (joinedAt >= 0)
            point.joinedAtMs = noon + joinedAt;
        // Set after the messages, so the model has to mark rows it already holds.
        model.setUnreadPoint(point);
        QCOMPARE(picture(model), expected);
        // indexOf() with an expression needs the whole word to match, hence the ".*" on both
        // sides. The capital U does not match the "u" of an unread row, and without a divider both
        // sides are -1.
        QCOMPARE(model.unreadDividerRow(),
                 int(picture(model).split(u' ').indexOf(QRegularExpression(u".*U.*"_s))));
    }

    // Pages above and messages below arrive as insertions; the row that stops being the first
    // loaded one hears that it no longer starts a group, and nothing is ever reset.
    void rowsArriveWithoutReset()
    {
        TimelineModel model;
        // Checks the model's signals and indexes for consistency on every change below, so it is
        // attached while the model is still empty.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const KeyedList<Message> older = messages({u"a@0"_s, u"a@1000"_s}, 0);
        const KeyedList<Message> newest = messages({u"a@2000"_s, u"b@3000"_s}, 2);
        model.setMessages(newest);
        QCOMPARE(picture(model), u"DG G"_s);

        // The same two newest messages with two older ones in front. The first list was already
        // one insertion, so this makes two, covering rows 0 to 1.
        model.setMessages(KeyedList<Message>::fromList(older.toList() + newest.toList()));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.last().at(1).toInt(), 0);
        QCOMPARE(inserted.last().at(2).toInt(), 1);
        QCOMPARE(picture(model), u"DG c c G"_s);
        // Several change signals may be sent, so one match is enough. It must begin at row 2, the
        // former first row, and name GroupStartRole in its list of roles; an empty list, which in
        // Qt means all roles, would not pass.
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toModelIndex().row() == 2 &&
                   args.at(2).value<QList<int>>().contains(TimelineModel::GroupStartRole);
        }));

        KeyedList<Message> all = KeyedList<Message>::fromList(older.toList() + newest.toList());
        all = all.appended(messages({u"b@4000"_s}, 4).first());
        changed.clear();
        model.setMessages(all);
        QCOMPARE(inserted.size(), 3);
        // Four rows were there before, so the appended one goes in at row 4.
        QCOMPARE(inserted.last().at(1).toInt(), 4);
        QCOMPARE(picture(model), u"DG c c G c"_s);

        // An edit is a change of its row; a removal removes one row.
        Message edited = all.at(1);
        edited.content = u"changed"_s;
        edited.editedAt = edited.createdAt;
        changed.clear();
        // Everything but row 1 is equal to the list before, so exactly one change signal is
        // expected.
        model.setMessages(all.replacedAt(1, edited));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QVERIFY(model.index(1, 0).data(TimelineModel::EditedRole).toBool());
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The edit is applied again because `all` still holds the old text; the removal is then
        // the only difference. With m3 gone, m4 becomes the first of b's messages and turns from
        // "c" to "G".
        model.setMessages(all.replacedAt(1, edited).removedAt(3));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(picture(model), u"DG c c G"_s);
        // The spy was made before the first list, so this covers every update above, the initial
        // fill included.
        QCOMPARE(resets.size(), 0);
    }

    // A page put above works its marks out only near the seam; the rows below must end up as
    // a model given the whole list at once draws them.
    void pagesAboveMarkLikeAWholeList_data()
    {
        QTest::addColumn<QStringList>("older");
        QTest::addColumn<QStringList>("newest");
        QTest::addColumn<QString>("firstUnreadId");
        QTest::addColumn<qint64>("firstUnreadAt"); // -1: none
        QTest::addColumn<QString>("highlighted");
        const QString day = QString::number(kDay);
        // The divider belongs on m5 and the highlight on m6. In the newest rows alone these are
        // rows 3 and 4; the page of two must push them to 5 and 6.
        QTest::newRow("divider and highlight well below the page")
            << QStringList{u"a@0"_s, u"a@1000"_s}
            << QStringList{u"b@2000"_s, u"b@2100"_s, u"b@2200"_s,
                           u"c@3000"_s, u"c@4000"_s, u"d@5000"_s}
            << QString() << qint64(2500) << u"m6"_s;
        // The first loaded row, m2, drew a day line and a group start only because nothing was
        // above it. With b's earlier messages there it must lose both.
        QTest::newRow("the page continues the first group and its day")
            << QStringList{u"b@0"_s, u"b@10"_s} << QStringList{u"b@20"_s, u"b@30"_s, u"c@40"_s}
            << QString() << qint64(-1) << QString();
        // The page's m0 is a day earlier and m1 falls on the day of the loaded rows, so the day
        // line leaves m2 for m1 and m0 gets one of its own.
        QTest::newRow("a day line moves to the page")
            << QStringList{u"a@-"_s + day, u"b@0"_s} << QStringList{u"b@10"_s, u"c@20"_s, u"c@30"_s}
            << QString() << qint64(-1) << u"m3"_s;
        // Until the page arrives, m2 carries the divider as the first message after the time; then
        // m1, named by its id, takes it over.
        QTest::newRow("the page holds the first unread message")
            << QStringList{u"a@0"_s, u"b@1000"_s}
            << QStringList{u"b@2000"_s, u"c@3000"_s, u"c@4000"_s} << u"m1"_s << qint64(1000)
            << QString();
        // Own messages are never new, so the divider sat lower until the page brought the
        // first unread one.
        QTest::newRow("the page takes the divider from a row far below")
            << QStringList{u"a@0"_s, u"b@1000"_s}
            << QStringList{kMe + u"@2000"_s, kMe + u"@2100"_s, kMe + u"@2200"_s, u"c@3000"_s}
            << u"m1"_s << qint64(1000) << QString();
        // Both rows at the seam lack a readable time, so neither gap nor day can be compared
        // across it. The highlighted m0 is in the page and has no row until that is loaded.
        QTest::newRow("rows without a time at the seam")
            << QStringList{u"a@0"_s, u"a@?"_s} << QStringList{u"a@?"_s, u"b@3000"_s, u"b@4000"_s}
            << QString() << qint64(3500) << u"m0"_s;
    }

    void pagesAboveMarkLikeAWholeList()
    {
        QFETCH(QStringList, older);
        QFETCH(QStringList, newest);
        QFETCH(QString, firstUnreadId);
        QFETCH(qint64, firstUnreadAt);
        QFETCH(QString, highlighted);
        const qint64 noon =
            QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        UnreadPoint point;
        point.ownUserId = kMe;
        point.firstUnreadMessageId = firstUnreadId;
        if (firstUnreadAt >= 0)
            point.firstUnreadAtMs = noon + firstUnreadAt;
        // Built in one call and then sliced, so a message has the same id in both models.
        const KeyedList<Message> whole = messages(older + newest);
        const KeyedList<Message> tail =
            KeyedList<Message>::fromList(whole.toList().mid(older.size()));

        TimelineModel paged;
        paged.setUnreadPoint(point);
        paged.setHighlighted(highlighted);
        paged.setMessages(tail);
        // Puts back exactly the messages cut off above, so both models end with the same list and
        // may differ only in how they marked it.
        paged.setMessages(tail.prepended(whole.toList().mid(0, older.size())));
        TimelineModel fresh;
        fresh.setUnreadPoint(point);
        fresh.setHighlighted(highlighted);
        fresh.setMessages(whole);

        QCOMPARE(picture(paged), picture(fresh));
        QCOMPARE(paged.unreadDividerRow(), fresh.unreadDividerRow());
        // picture() has no letter for the highlight, so it needs its own comparison.
        QCOMPARE(paged.highlightedRow(), fresh.highlightedRow());
    }

    void highlightFollowsTheId()
    {
        TimelineModel model;
        model.setMessages(messages({u"a@0"_s, u"b@1000"_s}));
        // Created after the messages are set, so only the two highlight changes below are counted.
        QSignalSpy marks(&model, &TimelineModel::marksChanged);
        model.setHighlighted(u"m1"_s);
        QCOMPARE(model.highlightedRow(), 1);
        QVERIFY(model.index(1, 0).data(TimelineModel::HighlightedRole).toBool());
        // An empty id clears the highlight, and the row goes back to -1.
        model.setHighlighted(QString());
        QCOMPARE(model.highlightedRow(), -1);
        QCOMPARE(marks.size(), 2);
    }

    // Previews show what the service said as text; a picture is fetched only where the
    // network policy allows it, and only a web address is ever opened.
    void previewsAndImages()
    {
        TimelineModel model;
        // Decides by host alone, and is set before the messages so that it applies from the first
        // read.
        model.setImagePolicy([](const QUrl &url) { return url.host() == u"allowed.example"_s; });
        QList<Message> list = messages({u"a@0"_s, u"a@1000"_s}).toList();
        list[0].linkPreview =
            LinkPreview{u"https://www.site.example/p"_s, std::nullopt, u"<b>Title</b>"_s, u"  "_s,
                        u"https://allowed.example/i.png"_s};
        // Neither address gets through: the first is not a web address and the image's host is one
        // the policy turns down. Both roles then give an empty string.
        list[1].linkPreview = LinkPreview{u"javascript:alert(1)"_s, u"Site"_s, std::nullopt,
                                          std::nullopt, u"https://elsewhere.example/i.png"_s};
        model.setMessages(KeyedList<Message>::fromList(list));
        const QModelIndex first = model.index(0, 0);
        QCOMPARE(first.data(TimelineModel::PreviewSiteRole).toString(), u"site.example"_s);
        QCOMPARE(first.data(TimelineModel::PreviewTitleRole).toString(), u"<b>Title</b>"_s);
        QCOMPARE(first.data(TimelineModel::PreviewDescriptionRole).toString(), QString());
        QCOMPARE(first.data(TimelineModel::PreviewImageRole).toString(),
                 u"https://allowed.example/i.png"_s);
        const QModelIndex second = model.index(1, 0);
        QCOMPARE(second.data(TimelineModel::PreviewUrlRole).toString(), QString());
        QCOMPARE(second.data(TimelineModel::PreviewImageRole).toString(), QString());
    }
};

QTEST_GUILESS_MAIN(TestTimelineModel)
#include "tst_timeline_model.moc"
