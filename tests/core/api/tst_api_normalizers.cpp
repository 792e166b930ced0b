/*
 * Feeds JSON text straight into the normalisers, with no server involved, and compares the fixed
 * records they return. The tables list the different shapes an answer may take and what has to
 * come out of each. A shape that is not recognised gives an empty result, and single unusable
 * entries are mostly skipped. Search is stricter: a message that has a text id but cannot be read
 * makes the whole page fail with a problem text.
 */
#include "api/CatalogueRecords.h"
#include "api/Normalizers.h"

#include <QJsonDocument>
#include <QTest>

using namespace corvane;
using namespace corvane::api;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse gives an empty array, and at(0) then returns an undefined value. A typo
// in a row's JSON therefore does not stop the test but acts as an input of unknown shape.
QJsonValue json(const QByteArray &text)
{
    // Wrapping lets a table give any JSON value, scalars included.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

class ApiNormalizersTest : public QObject
{
    Q_OBJECT

private slots:
    void channelTagCounts_data();
    void channelTagCounts();
    void pinnedMessages_data();
    void pinnedMessages();
    void searchResults_data();
    void searchResults();
    void searchRefusesUnreadableMessages_data();
    void searchRefusesUnreadableMessages();
    void excerpt_data();
    void excerpt();
    void notificationShapes_data();
    void notificationShapes();
    void notificationFields();
};

// The expected column is itself JSON, an object from channel id to count, which channelTagCounts()
// turns into a map.
void ApiNormalizersTest::channelTagCounts_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("expected");

    // Of eight entries just "a" survives. The others have a count of 0, a count as text, an id
    // that is a number, no id, no object at all (7 and null) or a negative count.
    QTest::newRow("list keeps positive numeric counts")
        << QByteArray(R"([{"channelId":"a","count":2},{"channelId":"b","count":0},
                          {"channelId":"c","count":"3"},{"channelId":5,"count":1},
                          {"count":1},7,null,{"channelId":"d","count":-4}])")
        << QByteArray(R"({"a":2})");
    // Entries are applied in order and the last one wins: the 0 removes the 2 stored before it.
    // Skipping zeros without removing would leave {"a":2}.
    QTest::newRow("later zero in list drops the channel")
        << QByteArray(R"([{"channelId":"a","count":2},{"channelId":"a","count":0}])")
        << QByteArray("{}");
    QTest::newRow("wrapped list") << QByteArray(
                                         R"({"channelTagCounts":[{"channelId":"a","count":1}]})")
                                  << QByteArray(R"({"a":1})");
    QTest::newRow("wrapped map") << QByteArray(R"({"channelTagCounts":{"a":3,"b":0,"c":"x"}})")
                                 << QByteArray(R"({"a":3})");
    QTest::newRow("wrapped null") << QByteArray(R"({"channelTagCounts":null})") << QByteArray("{}");
    QTest::newRow("wrapped number") << QByteArray(R"({"channelTagCounts":4})") << QByteArray("{}");
    // An object without the channelTagCounts member is taken as the map itself. Booleans and
    // numbers in text form are not converted, so "c" and "d" disappear.
    QTest::newRow("plain map") << QByteArray(R"({"a":1,"b":-1,"c":true,"d":"2","e":9})")
                               << QByteArray(R"({"a":1,"e":9})");
    // 0.5 is above zero, but plain truncation to int would make it 0 and lose the badge. The
    // expected count is 1.
    QTest::newRow("fraction shows a badge")
        << QByteArray(R"({"a":0.5})") << QByteArray(R"({"a":1})");
    // Converting a double beyond the range of int is undefined behaviour in C++, so the value has
    // to be limited to 2147483647 before the conversion.
    QTest::newRow("huge count saturates")
        << QByteArray(R"({"a":1e300})") << QByteArray(R"({"a":2147483647})");
    QTest::newRow("null") << QByteArray("null") << QByteArray("{}");
    QTest::newRow("text") << QByteArray(R"("a")") << QByteArray("{}");
    QTest::newRow("number") << QByteArray("12") << QByteArray("{}");
    QTest::newRow("empty list") << QByteArray("[]") << QByteArray("{}");
}

void ApiNormalizersTest::channelTagCounts()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expected);
    QMap<QString, int> wanted;
    const QJsonObject object = json(expected).toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        wanted.insert(it.key(), it.value().toInt());
    }
    QCOMPARE(normalizeChannelTagCounts(json(answer)), wanted);
}

void ApiNormalizersTest::pinnedMessages_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("list as is") << QByteArray(R"([{"id":"1"},{"id":"2"}])")
                                << QByteArray(R"([{"id":"1"},{"id":"2"}])");
    // When both lists are present, "messages" wins and "items" is ignored; the two are not merged.
    QTest::newRow("messages") << QByteArray(R"({"messages":[{"id":"1"}],"items":[{"id":"2"}]})")
                              << QByteArray(R"([{"id":"1"}])");
    // The choice depends on the type, not on the presence of the member: "messages" exists here
    // but holds text, so "items" is used.
    QTest::newRow("items when messages is no list")
        << QByteArray(R"({"messages":"x","items":[{"id":"2"}]})") << QByteArray(R"([{"id":"2"}])");
    QTest::newRow("object without list")
        << QByteArray(R"({"pins":[{"id":"1"}]})") << QByteArray("[]");
    QTest::newRow("text") << QByteArray(R"("pins")") << QByteArray("[]");
    QTest::newRow("null") << QByteArray("null") << QByteArray("[]");
}

// The normaliser picks the list and hands its elements on unchanged, hence the comparison of raw
// JSON arrays. Reading them as messages is a separate step.
void ApiNormalizersTest::pinnedMessages()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expected);
    QCOMPARE(normalizePinnedMessages(json(answer)), json(expected).toArray());
}

void ApiNormalizersTest::searchResults_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("cursor"); // "-" for none

    // One bare message and one wrapped in a "message" member. Both forms may stand in the same
    // list.
    const QByteArray two = R"([{"id":"m1"},{"message":{"id":"m2"}}])";
    QTest::newRow("messages with cursor")
        << QByteArray(R"({"messages":)" + two + R"(,"beforeMessageId":"m1"})")
        << QStringList{u"m1"_s, u"m2"_s} << u"m1"_s;
    // With a "messages" list the cursor comes from beforeMessageId alone. The nextCursor given
    // here is ignored, so the page counts as the last one.
    QTest::newRow("messages without beforeMessageId has no cursor")
        << QByteArray(R"({"messages":)" + two + R"(,"nextCursor":"n"})")
        << QStringList{u"m1"_s, u"m2"_s} << u"-"_s;
    QTest::newRow("plain list") << two << QStringList{u"m1"_s, u"m2"_s} << u"-"_s;
    QTest::newRow("results with nextCursor")
        << QByteArray(R"({"results":)" + two + R"(,"nextCursor":"n","cursor":"c"})")
        << QStringList{u"m1"_s, u"m2"_s} << u"n"_s;
    // Two fallbacks in one row: "results" is text, so "items" supplies the list, and nextCursor is
    // a number, so the text in "cursor" is used.
    QTest::newRow("items with cursor fallbacks")
        << QByteArray(R"({"results":"x","items":[{"id":"m3"}],"nextCursor":5,"cursor":"c"})")
        << QStringList{u"m3"_s} << u"c"_s;
    QTest::newRow("beforeMessageId beats cursor without messages list")
        << QByteArray(R"({"results":[],"beforeMessageId":"b","cursor":"c"})") << QStringList{}
        << u"b"_s;
    QTest::newRow("object without any list")
        << QByteArray(R"({"total":3,"nextCursor":"n"})") << QStringList{} << u"n"_s;
    // A null "message" counts as absent, so the element itself is read and m4 is kept. In the last
    // element "message" is text, which is neither absent nor an object, so it is dropped although
    // it has an id of its own.
    QTest::newRow("elements without text id are dropped")
        << QByteArray(R"([{"id":7},{"message":{"content":"x"}},{"message":null,"id":"m4"},3,null,
                         {"message":"m5","id":"m5"}])")
        << QStringList{u"m4"_s} << u"-"_s;
    QTest::newRow("text") << QByteArray(R"("none")") << QStringList{} << u"-"_s;
    QTest::newRow("null") << QByteArray("null") << QStringList{} << u"-"_s;
}

void ApiNormalizersTest::searchResults()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, ids);
    QFETCH(QString, cursor);

    QString problem;
    const std::optional<SearchResults> page = normalizeSearchResults(json(answer), problem);
    // This has to come before the loop, which dereferences the optional. On failure it prints the
    // reason the normaliser gave.
    QVERIFY2(page, qPrintable(problem));
    QStringList got;
    for (const SearchResult &result : page->results) {
        got.append(result.message.id);
    }
    QCOMPARE(got, ids);
    QCOMPARE(page->nextCursor.value_or(u"-"_s), cursor);
}

// The line between dropping and refusing is the id: an element without a text id is left out, as
// searchResults_data() shows, but an id that is present and empty makes the page fail.
void ApiNormalizersTest::searchRefusesUnreadableMessages_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("problemPart");

    // A message with an id but a broken field is not shown half-filled, nor silently left out.
    QTest::newRow("broken field")
        << QByteArray(R"([{"id":"ok","content":"a"},{"id":"bad","attachments":"x"}])")
        << u"Message.attachments"_s;
    // Found by the answer fuzzer: an empty id reached the results.
    QTest::newRow("empty id")
        << QByteArray(R"({"messages":[{"id":"","content":"hi","attaneld":"a","count":1},)"
                      R"({"hnts":[]}],"behasOlder":false})")
        << u"Message.id: empty id"_s;
    QTest::newRow("empty id in a wrapped message")
        << QByteArray(R"({"results":[{"message":{"id":""},"excerpt":"x"}]})")
        << u"Message.id: empty id"_s;
    // The rule covers references to other records as well. The message's own id is fine here, and
    // the empty channelId alone causes the refusal.
    QTest::newRow("empty reference")
        << QByteArray(R"([{"id":"m1","channelId":""}])") << u"Message.channelId: empty id"_s;
}

void ApiNormalizersTest::searchRefusesUnreadableMessages()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, problemPart);
    QString problem;
    QVERIFY(!normalizeSearchResults(json(answer), problem));
    QVERIFY2(problem.contains(problemPart), qPrintable(problem));
}

void ApiNormalizersTest::excerpt_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("excerpt"); // "-" for none: the view builds one

    QTest::newRow("excerpt from service") << QByteArray(R"({"message":{"id":"1","content":"body"},
                                                          "excerpt":"from <b>service</b>"})")
                                          << u"from <b>service</b>"_s;
    // A blank excerpt does not fall back to the message content, though "body" is available. It is
    // reported as missing.
    QTest::newRow("blank excerpt is none")
        << QByteArray(R"({"message":{"id":"1","content":"  body  "},"excerpt":"  "})") << u"-"_s;
    QTest::newRow("excerpt that is not text is none")
        << QByteArray(R"({"message":{"id":"1","content":"body"},"excerpt":3})") << u"-"_s;
    QTest::newRow("plain message has none") << QByteArray(R"({"id":"1","content":"x"})") << u"-"_s;
}

// Tests the earlier stage, normalizeSearchResultsJson(), which already settles the excerpt. The
// element is put in a list because that function expects a whole answer.
void ApiNormalizersTest::excerpt()
{
    QFETCH(QByteArray, element);
    QFETCH(QString, excerpt);
    const SearchResultsJson page = normalizeSearchResultsJson(json("[" + element + "]"));
    QCOMPARE(page.results.size(), 1);
    QCOMPARE(page.results.at(0).excerpt.value_or(u"-"_s), excerpt);
}

void ApiNormalizersTest::notificationShapes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("list") << QByteArray(R"([{"id":"n1"},{"id":"n2"}])")
                          << QStringList{u"n1"_s, u"n2"_s};
    QTest::newRow("wrapped") << QByteArray(R"({"notifications":[{"id":"n1"}],"unreadCount":1})")
                             << QStringList{u"n1"_s};
    QTest::newRow("wrapped non-list")
        << QByteArray(R"({"notifications":{"id":"n1"}})") << QStringList{};
    // "items" is a known name for pins and search results but not for notifications, so this list
    // is not found.
    QTest::newRow("object without list")
        << QByteArray(R"({"items":[{"id":"n1"}]})") << QStringList{};
    QTest::newRow("text") << QByteArray(R"("n1")") << QStringList{};
    QTest::newRow("number") << QByteArray("3") << QStringList{};
    // Skipped are null, bare text, an entry without an id, one with a numeric id and n4, whose
    // isRead is text. A missing isRead is fine, as n1 shows, and n5 proves that reading goes on
    // after a bad entry.
    QTest::newRow("unreadable entries are skipped")
        << QByteArray(R"([{"id":"n1"},null,"n2",{"type":"reply_received"},{"id":3},
                         {"id":"n4","isRead":"yes"},{"id":"n5"}])")
        << QStringList{u"n1"_s, u"n5"_s};
}

void ApiNormalizersTest::notificationShapes()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, ids);
    QStringList got;
    for (const NotificationItem &item : normalizeNotifications(json(answer))) {
        got.append(item.id);
    }
    QCOMPARE(got, ids);
}

// Reads one fully filled notification and one sparse one. The first shows where the wire members
// end up, the second what holds when they are missing.
void ApiNormalizersTest::notificationFields()
{
    const QList<NotificationItem> items = normalizeNotifications(json(R"([
        {"id":"n1","type":"user_tagged","serverId":"s","serverName":"S","channelId":"c",
         "channelName":"general","messageId":"m","title":"T","body":"B","isRead":true,
         "createdAt":"2026-01-01T00:00:00.000Z","readAt":"2026-01-02T00:00:00.000Z",
         "actor":{"userId":"u","displayName":"Ada","avatarUrl":null}},
        {"id":"n2","type":"something_new","friendshipId":"f","actor":null}])"));
    QCOMPARE(items.size(), 2);
    const NotificationItem &tag = items.at(0);
    // The type is mapped to the application's own name, while rawType keeps the text from the
    // wire.
    QCOMPARE(tag.type, u"channelTag"_s);
    QCOMPARE(tag.rawType, u"user_tagged"_s);
    // The nested actor object is flattened into three optional members, and its null avatarUrl
    // becomes an empty optional.
    QCOMPARE(tag.actorId, std::optional(u"u"_s));
    QCOMPARE(tag.actorDisplayName, std::optional(u"Ada"_s));
    QCOMPARE(tag.actorAvatarUrl, std::nullopt);
    QCOMPARE(tag.preview, u"B"_s);
    QCOMPARE(tag.channelName, std::optional(u"general"_s));
    QVERIFY(tag.isRead);
    QCOMPARE(tag.readAt, std::optional(u"2026-01-02T00:00:00.000Z"_s));
    const NotificationItem &other = items.at(1);
    // An unknown type is not dropped but shown as "system". Its original name stays readable in
    // rawType.
    QCOMPARE(other.type, u"system"_s);
    QCOMPARE(other.rawType, u"something_new"_s);
    QCOMPARE(other.friendshipId, std::optional(u"f"_s));
    // A null actor leaves the actor members unset and does not make the entry unreadable. The
    // missing isRead counts as unread.
    QCOMPARE(other.actorId, std::nullopt);
    QVERIFY(!other.isRead);
}

QTEST_GUILESS_MAIN(ApiNormalizersTest)
#include "tst_api_normalizers.moc"
