/*
 * Checks the hub's wire format on plain bytes, with no socket involved. Incoming bytes pass
 * through two stages: RecordReader cuts chunks into records at the separator, then parseHandshake
 * or parseHubMessage turns one record into a value. Both parsers return a variant whose QString
 * alternative is the reason for a refusal, so the tests ask which alternative is held before they
 * read it. The encoders are the way back and have to produce records that the same separator rule
 * can split again.
 */
#include "service/hub/HubCodec.h"

#include <QJsonDocument>
#include <QTest>

using namespace corvane::service::hub;

namespace {
// Lets rows show the separator as a visible '|'. Each '|' is replaced, so a row's text cannot
// contain one of its own, and the text ends at its first NUL byte.
QByteArray rs(const char *text)
{
    return QByteArray(text).replace('|', recordSeparator);
}
} // namespace

class HubCodecTest : public QObject
{
    Q_OBJECT
private slots:
    void recordsAcrossChunks_data();
    void recordsAcrossChunks();
    void oversizedRecordIsRefused();
    void handshake_data();
    void handshake();
    void hubMessages_data();
    void hubMessages();
    void encodersEndWithSeparator();
};

void HubCodecTest::recordsAcrossChunks_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("records");
    // True when bytes are left behind the last separator once the last chunk has been read.
    QTest::addColumn<bool>("partialLeft");

    QTest::newRow("one record") << QList<QByteArray>{rs("{}|")} << QList<QByteArray>{"{}"} << false;
    QTest::newRow("several in one chunk")
        << QList<QByteArray>{rs("{\"type\":6}|{\"type\":6}|{}|")}
        << QList<QByteArray>{"{\"type\":6}", "{\"type\":6}", "{}"} << false;
    // The chunks {"ty, pe": and 6}| hold one record. The first two calls to append only fill the
    // buffer; the third finds the separator and delivers {"type":6}.
    QTest::newRow("one split over three chunks") << QList<QByteArray>{"{\"ty", "pe\":", rs("6}|")}
                                                 << QList<QByteArray>{"{\"type\":6}"} << false;
    // The first chunk finishes {"a":1} and leaves {"b" in the buffer. The second chunk has to be
    // joined to that remainder, not read as the start of a new record.
    QTest::newRow("tail of one and head of the next")
        << QList<QByteArray>{rs("{\"a\":1}|{\"b\""), rs(":2}|")}
        << QList<QByteArray>{"{\"a\":1}", "{\"b\":2}"} << false;
    QTest::newRow("unfinished record stays buffered")
        << QList<QByteArray>{rs("{}|{\"type\"")} << QList<QByteArray>{"{}"} << true;
    // The chunk with the separator brings no content, so the record has to come wholly from the
    // buffer.
    QTest::newRow("separator alone in a chunk")
        << QList<QByteArray>{"{}", rs("|")} << QList<QByteArray>{"{}"} << false;
    // Two separators make two empty records. The reader hands them on and leaves it to the parsers
    // to refuse them.
    QTest::newRow("empty record between separators")
        << QList<QByteArray>{rs("||")} << QList<QByteArray>{"", ""} << false;
    // The bytes c3 a7 are one UTF-8 character, cut in half here. The reader must join raw bytes;
    // turning each chunk into text first would damage both halves.
    QTest::newRow("multi-byte text split inside a character")
        << QList<QByteArray>{QByteArray("{\"t\":\"\xc3"), rs("\xa7\"}|")}
        << QList<QByteArray>{QByteArray("{\"t\":\"\xc3\xa7\"}")} << false;
}

void HubCodecTest::recordsAcrossChunks()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, records);
    QFETCH(bool, partialLeft);
    // The limit is far above the size of any row, so a false from append cannot be due to length
    // here.
    RecordReader reader(1024);
    // append adds to this list and does not replace it, so one list gathers the records of all
    // chunks in order.
    QList<QByteArray> out;
    for (const QByteArray &chunk : chunks)
        QVERIFY(reader.append(chunk, out));
    QCOMPARE(out, records);
    QCOMPARE(reader.hasPartialRecord(), partialLeft);
}

void HubCodecTest::oversizedRecordIsRefused()
{
    // The limit counts the buffered bytes of a record across calls: eight bytes without a
    // separator still fit, and the ninth is refused although its own chunk is tiny.
    RecordReader reader(8);
    QList<QByteArray> out;
    QVERIFY(reader.append("12345678", out));
    QVERIFY(!reader.append("9", out));

    // A fresh reader, as the first one has already refused input. Nine bytes are too many even
    // when their separator arrives in the same chunk, and the refused record must not show up in
    // the output list.
    RecordReader complete(8);
    QVERIFY(!complete.append(rs("123456789|"), out));
    QVERIFY(out.isEmpty());
}

void HubCodecTest::handshake_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("error"); // empty: accepted

    QTest::newRow("json v1") << QByteArray(R"({"protocol":"json","version":1})") << QString();
    QTest::newRow("extra fields ignored")
        << QByteArray(R"({"protocol":"json","version":1,"x":[1]})") << QString();
    QTest::newRow("messagepack") << QByteArray(R"({"protocol":"messagepack","version":1})")
                                 << QStringLiteral("The protocol 'messagepack' is not supported.");
    QTest::newRow("version 2") << QByteArray(R"({"protocol":"json","version":2})")
                               << QStringLiteral(
                                      "The server does not support version 2 of the 'json' "
                                      "protocol.");
    // The text "1" is not converted to a number: a version of the wrong type is reported as if it
    // were missing.
    QTest::newRow("version as text") << QByteArray(R"({"protocol":"json","version":"1"})")
                                     << QStringLiteral("Missing required property 'version'.");
    QTest::newRow("no protocol") << QByteArray(R"({"version":1})")
                                 << QStringLiteral("Missing required property 'protocol'.");
    QTest::newRow("not json") << QByteArray("hello")
                              << QStringLiteral("The handshake request is not valid JSON.");
    // Valid JSON, but not an object, so it gets the same answer as text that cannot be parsed at
    // all.
    QTest::newRow("array") << QByteArray("[1]")
                           << QStringLiteral("The handshake request is not valid JSON.");
    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral("The handshake request is not valid JSON.");
}

void HubCodecTest::handshake()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, error);
    const auto parsed = parseHandshake(record);
    // Joins the two ways a handshake can fail: parseHandshake refuses the shape of the record,
    // checkHandshake the protocol or version asked for. No error from either becomes the empty
    // text that marks an accepted row.
    std::optional<QString> actual;
    if (const QString *parseError = std::get_if<QString>(&parsed))
        actual = *parseError;
    else
        actual = checkHandshake(std::get<HandshakeRequest>(parsed));
    QCOMPARE(actual.value_or(QString()), error);
}

void HubCodecTest::hubMessages_data()
{
    // Rows that are not valid still fill the last three columns with 0, "-" and an empty text,
    // because each row needs a value per column. hubMessages returns before it fetches them.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("invocationId"); // "-" for none
    QTest::addColumn<QString>("target");

    QTest::newRow("invocation")
        << QByteArray(R"({"type":1,"invocationId":"7","target":"JoinServer","arguments":["s"]})")
        << true << 1 << "7"
        << "JoinServer";
    QTest::newRow("fire and forget")
        << QByteArray(R"({"type":1,"target":"StartTyping","arguments":["c"]})") << true << 1 << "-"
        << "StartTyping";
    // An explicit null means the same as a missing id: the caller wants no completion.
    QTest::newRow("null invocation id")
        << QByteArray(R"({"type":1,"invocationId":null,"target":"Ping","arguments":[]})") << true
        << 1 << "-"
        << "Ping";
    QTest::newRow("headers and unknown fields")
        << QByteArray(
               R"({"type":1,"invocationId":"1","target":"Ping","arguments":[],"headers":{"a":"b"},"zz":1})")
        << true << 1 << "1"
        << "Ping";
    QTest::newRow("ping") << QByteArray(R"({"type":6})") << true << 6 << "-"
                          << "";
    QTest::newRow("close") << QByteArray(R"({"type":7,"error":"bye"})") << true << 7 << "-"
                           << "";
    // The parser accepts a type it has no rules for and leaves the decision to its caller. Target
    // and arguments are demanded of type 1, not of this record.
    QTest::newRow("unknown type parses") << QByteArray(R"({"type":42})") << true << 42 << "-"
                                         << "";
    QTest::newRow("invalid json") << QByteArray(R"({"type":1,)") << false << 0 << "-"
                                  << "";
    // The length is given because the data starts with a NUL byte; without it the array would be
    // empty and the row would test something else.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x01", 3) << false << 0 << "-"
                                    << "";
    QTest::newRow("not an object") << QByteArray("[6]") << false << 0 << "-"
                                   << "";
    QTest::newRow("no type") << QByteArray(R"({"target":"Ping"})") << false << 0 << "-"
                             << "";
    QTest::newRow("type as text") << QByteArray(R"({"type":"1"})") << false << 0 << "-"
                                  << "";
    QTest::newRow("fractional type") << QByteArray(R"({"type":1.5})") << false << 0 << "-"
                                     << "";
    QTest::newRow("invocation without target")
        << QByteArray(R"({"type":1,"invocationId":"1","arguments":[]})") << false << 0 << "-"
        << "";
    QTest::newRow("invocation with numeric target")
        << QByteArray(R"({"type":1,"target":5,"arguments":[]})") << false << 0 << "-"
        << "";
    // The list is required even for a method that takes nothing: such a call has to send [].
    QTest::newRow("invocation without arguments")
        << QByteArray(R"({"type":1,"target":"Ping"})") << false << 0 << "-"
        << "";
    QTest::newRow("arguments not a list")
        << QByteArray(R"({"type":1,"target":"Ping","arguments":{}})") << false << 0 << "-"
        << "";
    QTest::newRow("numeric invocation id")
        << QByteArray(R"({"type":1,"invocationId":3,"target":"Ping","arguments":[]})") << false << 0
        << "-"
        << "";
}

void HubCodecTest::hubMessages()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, valid);
    const auto parsed = parseHubMessage(record);
    QCOMPARE(std::holds_alternative<HubMessage>(parsed), valid);
    if (!valid) {
        QVERIFY(!std::get<QString>(parsed).isEmpty());
        return;
    }
    QFETCH(int, type);
    QFETCH(QString, invocationId);
    QFETCH(QString, target);
    const auto &message = std::get<HubMessage>(parsed);
    QCOMPARE(message.type, type);
    // "-" stands for no id, so an absent id is told apart from an empty one.
    QCOMPARE(message.invocationId.value_or(QStringLiteral("-")), invocationId);
    QCOMPARE(message.target, target);
}

void HubCodecTest::encodersEndWithSeparator()
{
    // The checks below pick entries by position: index 3 is the completion with neither result nor
    // error, index 7 the close message. A new encoder belongs at the end of the list.
    const QList<QByteArray> encoded{
        encodeHandshakeResponse(std::nullopt),
        encodeHandshakeResponse(QStringLiteral("no")),
        encodeInvocation(QStringLiteral("NewMessage"),
                         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("m")}}}),
        encodeCompletion(QStringLiteral("1"), std::nullopt, std::nullopt),
        encodeCompletion(QStringLiteral("2"), QJsonValue(5), std::nullopt),
        encodeCompletion(QStringLiteral("3"), std::nullopt, QStringLiteral("failed")),
        encodePing(),
        encodeClose(QStringLiteral("bye"), true)};
    for (const QByteArray &record : encoded) {
        QVERIFY(record.endsWith(recordSeparator));
        // A second separator inside the record would make the receiver cut it in two. chopped(1)
        // then removes the one at the end, which is not part of the JSON.
        QCOMPARE(record.count(recordSeparator), 1);
        QVERIFY(QJsonDocument::fromJson(record.chopped(1)).isObject());
    }
    // With nothing to report, both keys must be left out altogether; a key holding null would
    // still count as present here.
    const QJsonObject completion = QJsonDocument::fromJson(encoded[3].chopped(1)).object();
    QVERIFY(!completion.contains(QLatin1String("result")));
    QVERIFY(!completion.contains(QLatin1String("error")));
    const QJsonObject close = QJsonDocument::fromJson(encoded[7].chopped(1)).object();
    QCOMPARE(close.value(QLatin1String("allowReconnect")).toBool(), true);
}

QTEST_GUILESS_MAIN(HubCodecTest)
#include "tst_HubCodec.moc"
