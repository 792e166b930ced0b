/*
 * Checks how the channel tree is ordered, rearranged and shown. Layouts are written as short text:
 * layoutOf parses it, the code under test changes the layout, and textOf prints the result back in
 * the tree's own order, so a comparison covers what a user would see and not how the lists are
 * stored. The ordering, moving, dropping and stepping tests work on plain values. One later test
 * builds rows from a TreeInputs, and another fills real stores and watches the signals of a
 * ChannelTreeModel on top of them.
 */
#include "l10n/LocaleController.h"
#include "servers/channels/ChannelLayout.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ChannelTreeRows.h"
#include "servers/channels/ParticipantMenuModel.h"
#include "stores/Stores.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::servers;
using namespace Qt::StringLiterals;

namespace {

using Kind = LayoutItem::Kind;

// Handed to the ordering and moving calls here, so ties between equal positions are settled by one
// fixed collation and not by the machine's language.
const QString kLocale = QStringLiteral("en");

// Id and name are the same text, so an expected order can be written in ids alone. Without a
// category the channel is a loose one at the top level.
Channel channelAt(const QString &id, int position, const std::optional<QString> &categoryId = {})
{
    Channel channel;
    channel.id = id;
    channel.name = id;
    channel.position = position;
    channel.categoryId = categoryId;
    return channel;
}

// The position is a place at the top level, in the same numbering that loose channels use.
ChannelCategory categoryAt(const QString &id, int position)
{
    ChannelCategory category;
    category.id = id;
    category.name = id;
    category.position = position;
    return category;
}

// A layout written as text: "A[a1,a2] x B[b1]" is category A holding a1 and a2, then channel
// x, then category B holding b1, each numbered in the order written.
ChannelLayout layoutOf(const QString &text)
{
    ChannelLayout layout;
    // Categories and loose channels draw from this one counter: in "A[a1,a2] x B[b1]" A gets 0, x
    // gets 1 and B gets 2.
    int top = 0;
    // Empty parts are dropped, so doubled spaces do no harm and an empty text gives an empty
    // layout.
    for (const QString &entry : text.split(u' ', Qt::SkipEmptyParts)) {
        // The bracket is what makes an entry a category: "A[]" is an empty category, while "A"
        // would be a loose channel.
        const qsizetype open = entry.indexOf(u'[');
        if (open < 0) {
            layout.channels.append(channelAt(entry, top++));
            continue;
        }
        const QString category = entry.left(open);
        layout.categories.append(categoryAt(category, top++));
        // Takes the text after the bracket and cuts the closing one: "A[a1,a2]" becomes "a1,a2"
        // and "A[]" becomes "", which yields no channels. The closing bracket has to be there,
        // since the last character goes whatever it is.
        const QString inside = entry.mid(open + 1).chopped(1);
        // Starts again for each category, so a1 and b1 both stand at 0 in their own lists.
        int position = 0;
        for (const QString &channel : inside.split(u',', Qt::SkipEmptyParts))
            layout.channels.append(channelAt(channel, position++, category));
    }
    return layout;
}

// The layout back as text in the tree's order, so a failing row shows the whole tree.
QString textOf(const ChannelLayout &layout)
{
    QStringList parts;
    for (const LayoutItem &item : orderedTopLevel(layout, kLocale)) {
        if (item.kind == Kind::Channel) {
            parts.append(item.id);
            continue;
        }
        QStringList inside;
        for (const Channel &channel : orderedChannelsIn(layout, item.id, kLocale))
            inside.append(channel.id);
        // The brackets are printed for an empty category too, which keeps it apart from a loose
        // channel of the same id and lets the text go through layoutOf again.
        parts.append(item.id + u'[' + inside.join(u',') + u']');
    }
    return parts.join(u' ');
}

// Every list numbered 0, 1, 2, ... as the service receives it.
bool numberedFromZero(const ChannelLayout &layout)
{
    // The order comes from the function the tree uses, then each stored position is held against
    // its index in it. A gap such as 0, 2 sorts correctly and passes a text comparison, but fails
    // here.
    const QList<LayoutItem> top = orderedTopLevel(layout, kLocale);
    for (int i = 0; i < int(top.size()); ++i) {
        // Items are matched by id alone, in both lists, so a category and a channel in one test
        // layout must not share an id.
        for (const ChannelCategory &category : layout.categories)
            if (category.id == top.at(i).id && category.position != i)
                return false;
        // A top-level channel must also name no category. One that names a missing category is
        // listed at the top level as well, yet it fails this check.
        for (const Channel &channel : layout.channels)
            if (channel.id == top.at(i).id && (channel.position != i || channel.categoryId))
                return false;
    }
    for (const ChannelCategory &category : layout.categories) {
        const QList<Channel> inside = orderedChannelsIn(layout, category.id, kLocale);
        // The category is compared along with the position, so a channel that was moved must carry
        // the id of its new category.
        for (int i = 0; i < int(inside.size()); ++i)
            if (inside.at(i).position != i || inside.at(i).categoryId != category.id)
                return false;
    }
    return true;
}

// Turns the target column of the data tables into what the drop code answers: "top:2" is slot 2 of
// the top level, "A:1" is slot 1 inside category A. A text other than "none" needs its colon,
// because both parts are read without a check.
std::optional<DropTarget> target(const QString &text)
{
    // "top:2", "A:1" or "none".
    if (text == QLatin1String("none"))
        return std::nullopt;
    const QStringList parts = text.split(u':');
    const int index = parts.at(1).toInt();
    // The word "top" is taken for the top level, so no category in these tables can have that id.
    if (parts.at(0) == QLatin1String("top"))
        return DropTarget{std::nullopt, index};
    return DropTarget{parts.at(0), index};
}

} // namespace

// Each slot with a _data partner runs once per row of that partner's table, and a failure is
// reported under the row's name. The slots share no state, so they can run singly and in any
// order.
class TestChannelLayout : public QObject
{
    Q_OBJECT

private slots:
    // Most rows change positions by hand after layoutOf, because its neat numbering can produce
    // neither ties nor gaps.
    void order_data()
    {
        QTest::addColumn<ChannelLayout>("layout");
        QTest::addColumn<QString>("expected");

        QTest::newRow("categories and loose channels share one position space") << [] {
            ChannelLayout layout = layoutOf(QStringLiteral("A[a1] B[b1]"));
            // The loose channel x takes position 1, which B also got from layoutOf. Moving B on to
            // 2 leaves A 0, x 1, B 2, so the expected order rests on positions and not on the rule
            // for ties.
            layout.channels.append(channelAt(QStringLiteral("x"), 1));
            layout.categories[1].position = 2;
            return layout;
        }() << QStringLiteral("A[a1] x B[b1]");
        // All three stand at position 0. By code points "C" would come before "a" and "b", as
        // capitals have the lower values; the collation puts it last.
        QTest::newRow("equal positions go by id under the collation, not by code points") << [] {
            ChannelLayout layout;
            for (const QString &id :
                 {QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")})
                layout.channels.append(channelAt(id, 0));
            return layout;
        }() << QStringLiteral("a b C");
        // Compared letter by letter, "item10" would come first, since "1" sorts before "2". Read
        // as numbers, 2 comes before 10.
        QTest::newRow("numbers in ids compare as numbers") << [] {
            ChannelLayout layout;
            for (const QString &id : {QStringLiteral("item10"), QStringLiteral("item2")})
                layout.categories.append(categoryAt(id, 5));
            return layout;
        }() << QStringLiteral("item2[] item10[]");
        QTest::newRow("a channel's position counts within its own category") << [] {
            ChannelLayout layout = layoutOf(QStringLiteral("A[a1,a2] B[b1]"));
            // a1 gets 9 while a2 and b1 get 0. The 9 is larger than B's own position of 1, yet a1
            // only drops behind a2 and stays inside A.
            for (Channel &channel : layout.channels)
                channel.position = channel.id == QLatin1String("a1") ? 9 : 0;
            return layout;
        }() << QStringLiteral("A[a2,a1] B[b1]");
        QTest::newRow("a channel naming a missing category stays in sight") << [] {
            ChannelLayout layout = layoutOf(QStringLiteral("A[a1]"));
            // No category has the id "gone", so the channel is listed at the top level by its
            // position: A at 0, then lost at 3.
            layout.channels.append(channelAt(QStringLiteral("lost"), 3, QStringLiteral("gone")));
            return layout;
        }() << QStringLiteral("A[a1] lost");
    }

    void order()
    {
        QFETCH(ChannelLayout, layout);
        QFETCH(QString, expected);
        QCOMPARE(textOf(layout), expected);
    }

    // A target index counts the gaps of the list as it stands before the move, with the moving
    // item still in it. For an item at index i, both gap i and gap i + 1 therefore leave it in
    // place.
    void move_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("item"); // "category:A" or "channel:a1"
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("after"); // empty: the move is abandoned

        const QString three = QStringLiteral("A[] B[] C[]");
        // Gap 3 lies after C. Once A is taken out the list has two entries, so A ends at index 2.
        QTest::newRow("first of three to after the last") << three << "category:A"
                                                          << "top:3"
                                                          << "B[] C[] A[]";
        QTest::newRow("last of three to the front") << three << "category:C"
                                                    << "top:0"
                                                    << "C[] A[] B[]";
        // B is at index 1, so gap 1 is the one just above it. The expected text equals the
        // starting one and is not empty: a move that changes nothing still has to answer a layout.
        QTest::newRow("onto its own slot") << three << "category:B"
                                           << "top:1" << three;
        QTest::newRow("onto the slot right after it") << three << "category:B"
                                                      << "top:2" << three;
        QTest::newRow("the last onto the slot after it") << three << "category:C"
                                                         << "top:3" << three;
        // With three entries 3 is the last gap, so 99 has to give the same result as "top:3".
        QTest::newRow("a slot far past the end is clamped") << three << "category:A"
                                                            << "top:99"
                                                            << "B[] C[] A[]";

        const QString tree = QStringLiteral("A[a1,a2,a3] x B[b1]");
        QTest::newRow("first channel of a category after its last") << tree << "channel:a1"
                                                                    << "A:3"
                                                                    << "A[a2,a3,a1] x B[b1]";
        QTest::newRow("a channel onto its own slot in its category") << tree << "channel:a2"
                                                                     << "A:1" << tree;
        QTest::newRow("a channel onto the slot after it in its category") << tree << "channel:a2"
                                                                          << "A:2" << tree;
        // Two lists change at once: A closes up to a1 0, a3 1, and the top level becomes a2 0, A
        // 1, x 2, B 3.
        QTest::newRow("out of a category to the top level's front") << tree << "channel:a2"
                                                                    << "top:0"
                                                                    << "a2 A[a1,a3] x B[b1]";
        QTest::newRow("into another category above its channel") << tree << "channel:a3"
                                                                 << "B:0"
                                                                 << "A[a1,a2] x B[a3,b1]";
        // A holds three channels, so gap 3 is its end. The top level loses x, and B has to go from
        // 2 to 1.
        QTest::newRow("a loose channel into a category's end") << tree << "channel:x"
                                                               << "A:3"
                                                               << "A[a1,a2,a3,x] B[b1]";
        // x leaves index 1 for the gap after B, which becomes index 2 once x itself is out of the
        // count.
        QTest::newRow("a loose channel further down the top level") << tree << "channel:x"
                                                                    << "top:3"
                                                                    << "A[a1,a2,a3] B[b1] x";
        // The empty text in this row and the next two means that moveLayoutItem must answer
        // nothing at all, not an unchanged layout.
        QTest::newRow("a category never goes inside one") << tree << "category:B"
                                                          << "A:0"
                                                          << "";
        QTest::newRow("an item that is not there") << tree << "channel:zz"
                                                   << "top:0"
                                                   << "";
        QTest::newRow("a category that is not there") << tree << "channel:x"
                                                      << "Z:0"
                                                      << "";
    }

    // An abandoned move ends at the first check. A completed one is checked three ways: the order
    // as text, the numbering of the lists, and the number of items.
    void move()
    {
        QFETCH(QString, before);
        QFETCH(QString, item);
        QFETCH(QString, to);
        QFETCH(QString, after);
        const QStringList parts = item.split(u':');
        // Only the word "category" gives a category; any other word before the colon counts as a
        // channel.
        const LayoutItem moving{
            parts.at(0) == QLatin1String("category") ? Kind::Category : Kind::Channel, parts.at(1)};
        // The target is dereferenced unchecked, so "none" cannot be used in this table.
        const std::optional<ChannelLayout> moved =
            moveLayoutItem(layoutOf(before), moving, *target(to), kLocale);
        if (after.isEmpty()) {
            QVERIFY(!moved);
            return;
        }
        QVERIFY(moved);
        QCOMPARE(textOf(*moved), after);
        QVERIFY(numberedFromZero(*moved));
        // Every item is still there, once.
        QCOMPARE(moved->categories.size(), layoutOf(before).categories.size());
        QCOMPARE(moved->channels.size(), layoutOf(before).channels.size());
    }

    // Rows of "A[a1,a2] x B[b1]" with B collapsed: 0 A, 1 a1, 2 a2, 3 x, 4 B; 5 is the empty
    // area under the last row.
    void dropTargets_data()
    {
        // The fraction says how far down the row the pointer is, from 0 at its top edge to 1 at
        // its bottom edge.
        QTest::addColumn<bool>("category");
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("expected");

        // a1 is the first channel of A, so its upper half means the gap before it, A:0, and its
        // lower half in the next row the gap after it, A:1.
        QTest::newRow("channel: upper half of a channel in a category")
            << false << 1 << 0.2 << "A:0";
        QTest::newRow("channel: lower half of a channel in a category")
            << false << 1 << 0.8 << "A:1";
        QTest::newRow("channel: lower half of a category's last") << false << 2 << 0.9 << "A:2";
        // x is row 3 of the tree but index 1 of the top level; the target is given in the top
        // level's count.
        QTest::newRow("channel: upper half of a loose channel") << false << 3 << 0.1 << "top:1";
        QTest::newRow("channel: lower half of a loose channel") << false << 3 << 0.6 << "top:2";
        // A header has two meanings for a channel. Near its top edge the channel goes before the
        // category at the top level; on its body it goes to the category's end, which is A:2
        // behind a1 and a2.
        QTest::newRow("channel: top of a category header") << false << 0 << 0.1 << "top:0";
        QTest::newRow("channel: body of a category header") << false << 0 << 0.5 << "A:2";
        // b1 has no row while B is collapsed, but it still counts: the end of B is gap 1, not 0.
        QTest::newRow("channel: a collapsed category still takes it") << false << 4 << 0.7 << "B:1";
        // Row 5 is one past the last row and stands for the end of the top level, gap 3 behind A,
        // x and B.
        QTest::newRow("channel: under the last row") << false << 5 << 0.0 << "top:3";
        QTest::newRow("category: upper half of a category header") << true << 0 << 0.3 << "top:0";
        // The gap after an open category lies below its channels, not at its header, so this half
        // offers no slot. The collapsed B in the next row has no channel rows under it and does
        // give the gap after it.
        QTest::newRow("category: lower half of an open category's header")
            << true << 0 << 0.7 << "none";
        QTest::newRow("category: lower half of a collapsed category")
            << true << 4 << 0.7 << "top:3";
        QTest::newRow("category: over a category's channels") << true << 1 << 0.5 << "none";
        QTest::newRow("category: lower half of a loose channel") << true << 3 << 0.9 << "top:2";
        QTest::newRow("category: under the last row") << true << 5 << 0.0 << "top:3";
        // Only the row directly after the last one counts as the empty area; 9 is beyond it and
        // gives no target.
        QTest::newRow("outside the rows") << false << 9 << 0.5 << "none";
    }

    void dropTargets()
    {
        QFETCH(bool, category);
        QFETCH(int, row);
        QFETCH(double, fraction);
        QFETCH(QString, expected);
        TreeInputs inputs;
        inputs.layout = layoutOf(QStringLiteral("A[a1,a2] x B[b1]"));
        inputs.locale = kLocale;
        inputs.collapsed = {QStringLiteral("B")};
        const QList<TreeRow> rows = buildTreeRows(inputs);
        // The row numbers in the table hold only for these five rows, so a change in how rows are
        // built fails here first.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(dropTargetAt(rows, row, fraction, category ? Kind::Category : Kind::Channel),
                 target(expected));
    }

    // A step of 1 goes down and -1 goes up. Stepping past the edge of a category leaves it, and
    // stepping from the top level towards a category enters it at the nearer end.
    void keyboardSteps_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("after"); // empty: no step there

        QTest::newRow("channel down within its category") << "a1" << 1 << "A[a2,a1] x B[b1]";
        QTest::newRow("first channel up leaves its category") << "a1" << -1 << "a1 A[a2] x B[b1]";
        QTest::newRow("last channel down leaves its category") << "a2" << 1 << "A[a1] a2 x B[b1]";
        QTest::newRow("loose channel up goes to the end of the category above")
            << "x" << -1 << "A[a1,a2,x] B[b1]";
        QTest::newRow("loose channel down goes to the front of the category below")
            << "x" << 1 << "A[a1,a2] B[x,b1]";
        // A is at index 0 and x at 1, so passing x takes gap 2 of the list before the move; gap 1
        // would leave A where it is.
        QTest::newRow("category down past a loose channel") << "A" << 1 << "x A[a1,a2] B[b1]";
        // With nothing above A or below B there is no target, which is not the same as a target
        // that changes nothing.
        QTest::newRow("first category up: nowhere to go") << "A" << -1 << "";
        QTest::newRow("last category down: nowhere to go") << "B" << 1 << "";
    }

    void keyboardSteps()
    {
        QFETCH(QString, item);
        QFETCH(int, step);
        QFETCH(QString, after);
        const ChannelLayout layout = layoutOf(QStringLiteral("A[a1,a2] x B[b1]"));
        // The case of the first letter tells the kind here: "A" is a category and "a1" a channel.
        const LayoutItem moving{item.front().isUpper() ? Kind::Category : Kind::Channel, item};
        const std::optional<DropTarget> to = stepTarget(layout, moving, step, kLocale);
        if (after.isEmpty()) {
            QVERIFY(!to);
            return;
        }
        QVERIFY(to);
        // The step is judged by the layout it leads to, not by its index, so stepTarget and
        // moveLayoutItem have to agree on how gaps are counted.
        const auto moved = moveLayoutItem(layout, moving, *to, kLocale);
        QVERIFY(moved);
        QCOMPARE(textOf(*moved), after);
    }

    void rowsShowBadgesAndParticipants()
    {
        TreeInputs inputs;
        inputs.layout = layoutOf(QStringLiteral("A[talk,chat,quiet] room"));
        // layoutOf appends channels in the order written, so index 3 is the fourth one, the loose
        // "room".
        inputs.layout.channels[3].type = QStringLiteral("voice"); // "room"
        inputs.locale = kLocale;
        inputs.activeChannelId = QStringLiteral("chat");
        // talk and chat lie on either side of the limit: 150 is cut to "99+" while 99 is still
        // shown in full. quiet is in neither list and must have no badge.
        inputs.mentionCounts = {{QStringLiteral("talk"), 150}, {QStringLiteral("chat"), 99}};
        inputs.unreadCounts = {{QStringLiteral("talk"), 3}, {QStringLiteral("chat"), 4}};
        const auto person = [](const QString &id, bool speaking, bool muted) {
            VoiceParticipant participant;
            participant.userId = id;
            // The display name is the id in lower case, so Sam is shown as "sam" while his initial
            // is expected as a capital "S".
            participant.displayName = id.toLower();
            participant.isMuted = muted;
            participant.isSpeaking = speaking;
            return participant;
        };
        // Speaking but muted, speaking but muted here, silent, speaking: only the last leads.
        inputs.channelParticipants.insert(QStringLiteral("room"),
                                          {person(QStringLiteral("Mia"), true, true),
                                           person(QStringLiteral("Lou"), true, false),
                                           person(QStringLiteral("Ed"), false, false),
                                           person(QStringLiteral("Sam"), true, false)});
        inputs.locallyMuted = {QStringLiteral("Lou")};

        const QList<TreeRow> rows = buildTreeRows(inputs);
        QStringList keys;
        for (const TreeRow &row : rows)
            keys.append(row.key);
        // Participants follow their voice channel. Sam leads as the one heard speaking; Mia, Lou
        // and Ed keep the order they were given in.
        QCOMPARE(keys, (QStringList{u"category:A"_s, u"channel:talk"_s, u"channel:chat"_s,
                                    u"channel:quiet"_s, u"channel:room"_s,
                                    u"participant:room:Sam"_s, u"participant:room:Mia"_s,
                                    u"participant:room:Lou"_s, u"participant:room:Ed"_s}));
        QCOMPARE(rows.at(1).badge, QStringLiteral("99+"));
        QVERIFY(rows.at(1).unread);
        QCOMPARE(rows.at(2).badge, QStringLiteral("99"));
        QVERIFY(!rows.at(2).unread); // the open channel is not marked unread
        QCOMPARE(rows.at(3).badge, QString());
        // The voice channel has no mention or unread count; its badge is the number of
        // participants in it.
        QCOMPARE(rows.at(4).badge, QStringLiteral("4"));
        QVERIFY(rows.at(5).speaking);
        // Row 7 is Lou, who speaks but is muted locally, so the row does not show him as speaking.
        QVERIFY(!rows.at(7).speaking);
        QCOMPARE(rows.at(5).initial, QStringLiteral("S"));

        // In the user's own room the participants carry their marks; elsewhere none.
        QVERIFY(rows.at(6).micKey.isEmpty() && !rows.at(7).locallyMuted);
        // From here the user is in the room. The rows keep their places, so the same indexes are
        // used: 5 Sam, 6 Mia, 7 Lou, 8 Ed.
        inputs.connectedChannelId = QStringLiteral("room");
        inputs.roomParticipants = inputs.channelParticipants.value(QStringLiteral("room"));
        inputs.screenSharers = {QStringLiteral("Sam")};
        // Sam shares his screen and is also the one being watched, so his row offers to close the
        // stream.
        inputs.activeScreenShareUserId = QStringLiteral("Sam");
        inputs.me = QStringLiteral("Ed");
        inputs.deafened = true;
        const QList<TreeRow> inRoom = buildTreeRows(inputs);
        QCOMPARE(inRoom.at(5).liveKey, QStringLiteral("channelSidebar.voice.streamClose"));
        QCOMPARE(inRoom.at(6).micKey, QStringLiteral("channelSidebar.voice.micOff"));
        QVERIFY(inRoom.at(7).locallyMuted);
        // Being deafened is a state of the user alone: it marks Ed's row, who is "me", and not
        // Lou's.
        QVERIFY(inRoom.at(8).deafened && !inRoom.at(7).deafened);

        inputs.collapsed = {QStringLiteral("A")};
        // Collapsing A hides talk, chat and quiet. The room is at the top level, so its
        // participants stay: nine rows become six.
        QCOMPARE(buildTreeRows(inputs).size(), rows.size() - 3);
    }

    // The model follows the stores row by row: a mention on one channel changes that row's
    // badge and nothing else; a reorder moves rows, never resets.
    void modelTouchesOnlyTheRowThatChanged()
    {
        Stores stores{nullptr, nullptr};
        l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
        const ChannelLayout layout = layoutOf(QStringLiteral("A[a1,a2] x B[b1]"));
        Server server;
        server.id = QStringLiteral("s");
        server.name = QStringLiteral("S");
        // The stores are filled before the model is made, so the first build of the rows raises no
        // signal that the spies below would count.
        stores.server.setServers({server});
        stores.server.setCategories(server.id, layout.categories);
        stores.server.setChannels(server.id, layout.channels);
        stores.server.setActiveServer(server.id);

        ChannelTreeModel model(stores, locale);
        // The tester listens to the model for the rest of the test and reports broken row signals
        // or indexes as failures of this test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Nothing is collapsed yet, so b1 has a row as well: A, a1, a2, x, B, b1.
        QCOMPARE(model.rowCount(), 6);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);

        stores.notification.setChannelTagCounts({{QStringLiteral("a2"), 120}});
        QCOMPARE(changed.size(), 1);
        const QModelIndex at = changed.first().at(0).toModelIndex();
        QCOMPARE(at.row(), 2);
        // The third argument of dataChanged lists the roles that changed. An empty list would mean
        // all of them, so the exact list shows that only the badge was touched.
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 (QList<int>{ChannelTreeModel::BadgeRole}));
        QCOMPARE(at.data(ChannelTreeModel::BadgeRole), QVariant(QStringLiteral("99+")));

        // x goes to the front, which numbers the top level x 0, A 1, B 2.
        const auto moved = moveLayoutItem(layout, {Kind::Channel, QStringLiteral("x")},
                                          {std::nullopt, 0}, kLocale);
        // The stores take channels and categories in two calls. Between them x and A both stand at
        // 0, so the final order is certain only after the second, and the checks come after both.
        stores.server.setChannels(server.id, moved->channels);
        stores.server.setCategories(server.id, moved->categories);
        QVERIFY(!moves.isEmpty());
        QCOMPARE(model.index(0, 0).data(ChannelTreeModel::KeyRole),
                 QVariant(QStringLiteral("channel:x")));

        model.toggleCollapsed(QStringLiteral("A"));
        // Collapsing A removes a1 and a2, six rows less two. A is at row 1 by now, behind x.
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.index(1, 0).data(ChannelTreeModel::CollapsedRole).toBool());
        // Checked last, so it covers the badge, the reorder and the collapse together.
        QCOMPARE(resets.size(), 0);
    }

    // The participant menu stays 12 px inside the window; a window too small for it keeps it
    // at the margin.
    void participantMenuPlacement_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("room enough") << QPointF(100, 100) << QSizeF(1000, 800) << QPointF(100, 100);
        // 756 is 1000 - 12 - 232 and 468 is 800 - 12 - 320, so the menu is reckoned as 232 wide
        // and 320 high.
        QTest::newRow("near the right and bottom edges")
            << QPointF(900, 700) << QSizeF(1000, 800) << QPointF(756, 468);
        QTest::newRow("at the corner") << QPointF(0, 0) << QSizeF(1000, 800) << QPointF(12, 12);
        // 200 - 12 - 232 is -44, which is less than the margin. The margin wins over fitting the
        // far edge, so the menu starts at 12 and runs out of the window on the right and at the
        // bottom.
        QTest::newRow("a window smaller than the menu")
            << QPointF(50, 150) << QSizeF(200, 200) << QPointF(12, 12);
    }

    void participantMenuPlacement()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QSizeF, window);
        QFETCH(QPointF, expected);
        QCOMPARE(ParticipantMenuModel::placement(pointer, window), expected);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that the Q_OBJECT members would have no definitions.
QTEST_MAIN(TestChannelLayout)
#include "tst_channel_layout.moc"
