/*
 * Pins down how buildPath() fills the "{}" places of a path pattern and how addQueryItem() stores
 * a value in a query. Each test slot reads its rows from the _data slot of the same name. Path
 * values must survive as one escaped segment, unfit input must give nullopt, and query values must
 * decode to what was typed.
 */
#include "api/ApiPath.h"

#include <QTest>
#include <QUrl>

using namespace corvane::api;
using namespace Qt::StringLiterals;

class ApiPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
    void refused_data();
    void refused();
    void queryValuesArriveAsTyped_data();
    void queryValuesArriveAsTyped();
};

void ApiPathsTest::segments_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain id") << u"3f2a-9c"_s << u"/servers/3f2a-9c/channels"_s;
    QTest::newRow("dot dot slash") << u"../x"_s << u"/servers/..%2Fx/channels"_s;
    QTest::newRow("slash") << u"a/b"_s << u"/servers/a%2Fb/channels"_s;
    QTest::newRow("space") << u"a b"_s << u"/servers/a%20b/channels"_s;
    QTest::newRow("umlaut") << u"ü"_s << u"/servers/%C3%BC/channels"_s;
    QTest::newRow("query and fragment") << u"?x#y"_s << u"/servers/%3Fx%23y/channels"_s;
    // An escape-looking value must not pass through as it is: "%41" would decode to "A". Escaping
    // its percent sign as %25 gives %2541, which decodes once to "%41".
    QTest::newRow("percent sign") << u"%41"_s << u"/servers/%2541/channels"_s;
    QTest::newRow("semicolon and colon") << u"a;b:c"_s << u"/servers/a%3Bb%3Ac/channels"_s;
}

void ApiPathsTest::segments()
{
    QFETCH(QString, value);
    QFETCH(QString, path);
    const std::optional<QString> built = buildPath(u"/servers/{}/channels", {value});
    QCOMPARE(built, std::optional(path));
    // Decoding the path gives back exactly three segments with the value in the middle.
    const QStringList segments = built->split(u'/');
    // The leading slash yields an empty first element, so the four parts are "", "servers", the
    // value and "channels".
    QCOMPARE(segments.size(), 4);
    QCOMPARE(QUrl::fromPercentEncoding(segments.at(2).toLatin1()), value);
}

void ApiPathsTest::refused_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("empty value") << u"/servers/{}"_s << QStringList{QString()};
    // URL resolution drops dot segments: "/servers/../roles" would end up as "/roles".
    QTest::newRow("dot") << u"/servers/{}"_s << QStringList{u"."_s};
    QTest::newRow("dot dot") << u"/servers/{}/roles"_s << QStringList{u".."_s};
    QTest::newRow("too few values") << u"/servers/{}/roles/{}"_s << QStringList{u"s"_s};
    QTest::newRow("too many values") << u"/servers/{}"_s << QStringList{u"s"_s, u"t"_s};
    QTest::newRow("relative pattern") << u"servers/{}"_s << QStringList{u"s"_s};
}

void ApiPathsTest::refused()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, values);
    QCOMPARE(buildPath(pattern, values), std::nullopt);
}

void ApiPathsTest::queryValuesArriveAsTyped_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plus") << u"c++"_s;
    QTest::newRow("ampersand and equals") << u"a&b=c"_s;
    QTest::newRow("percent") << u"100%"_s;
    QTest::newRow("escape-looking") << u"%2B"_s;
    QTest::newRow("hash and space") << u"# x"_s;
    QTest::newRow("emoji") << u"👍"_s;
}

void ApiPathsTest::queryValuesArriveAsTyped()
{
    QFETCH(QString, value);
    QUrlQuery query;
    addQueryItem(query, u"q"_s, value);
    QUrl url(u"http://127.0.0.1/api/x"_s);
    url.setQuery(query);
    // What a server sees: the encoded query, split at "&" and "=", then percent-decoded
    // with "+" read as a space, as form decoders do.
    const QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
    QVERIFY(encoded.startsWith("q="));
    QVERIFY(!encoded.mid(2).contains('&'));
    QByteArray raw = encoded.mid(2);
    // This must come before the percent-decoding. Afterwards, a plus that arrived as %2B would
    // turn into a space too, and "c++" would be lost.
    raw.replace('+', ' ');
    QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(raw)), value);
}

QTEST_GUILESS_MAIN(ApiPathsTest)
#include "tst_api_paths.moc"
