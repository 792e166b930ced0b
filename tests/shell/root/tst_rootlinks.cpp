/*
 * Feeds fixed tables of inputs to two functions, one that splits a launch address into a hand-off
 * code and an invite code, and one that prints a byte count. Qt Test runs each _data function
 * first, then calls the slot of the same name once per row, and the slot fetches its cells by
 * column name and type. Rows share no state, so one can be added or moved without touching the
 * others.
 */
#include "shell/root/ByteSize.h"
#include "shell/root/DeepLink.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace corvane::shell;
using namespace Qt::StringLiterals;

using Code = std::optional<QString>;
// Table cells are stored by meta type, so the optional needs one to pass through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(Code)

class TestRootLinks : public QObject
{
    Q_OBJECT

private slots:
    void parseDeepLink_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<Code>("handoff");
        QTest::addColumn<Code>("invite");
        const Code none;
        const auto code = [](const char *text) {
            return Code(QString::fromUtf8(text));
        };

        QTest::newRow("auth with both")
            << u"corvane://auth?code=C1&invite=I1"_s << code("C1") << code("I1");
        QTest::newRow("auth without invite") << u"corvane://auth?code=C1"_s << code("C1") << none;
        QTest::newRow("auth with invite only")
            << u"corvane://auth?invite=I1"_s << none << code("I1");
        // Trimming comes after decoding: %20C1%20 and +I1+ both turn into a code with a space on
        // each side, then lose the spaces.
        QTest::newRow("codes are trimmed")
            << u"corvane://auth?code=%20C1%20&invite=+I1+"_s << code("C1") << code("I1");
        // A code that is blank after trimming counts as absent, not as an empty string.
        QTest::newRow("blank code") << u"corvane://auth?code=%20%20&invite="_s << none << none;
        // Only a literal plus means a space. Turning pluses into spaces after percent decoding
        // would make this "a b".
        QTest::newRow("encoded plus stays")
            << u"corvane://auth?code=a%2Bb"_s << code("a+b") << none;
        QTest::newRow("first code wins") << u"corvane://auth?code=A&code=B"_s << code("A") << none;
        QTest::newRow("host in capitals") << u"corvane://AUTH?code=C1"_s << code("C1") << none;
        QTest::newRow("scheme in capitals") << u"CORVANE://invite/I1"_s << none << code("I1");
        QTest::newRow("invite path") << u"corvane://invite/I1"_s << none << code("I1");
        QTest::newRow("invite with two slashes")
            << u"corvane://invite//abc"_s << none << code("abc");
        QTest::newRow("invite decoded") << u"corvane://invite/a%20b"_s << none << code("a b");
        // A noncharacter is valid UTF-8: both link forms hand it over as the query form does.
        QTest::newRow("invite with a noncharacter")
            << u"corvane://invite/a%F2%BF%BF%BFb"_s << none << code("a\U000BFFFFb");
        QTest::newRow("auth with a noncharacter")
            << u"corvane://auth?invite=a%F2%BF%BF%BFb"_s << none << code("a\U000BFFFFb");
        QTest::newRow("invite without code") << u"corvane://invite/"_s << none << none;
        QTest::newRow("invite with blank code") << u"corvane://invite/%20"_s << none << none;
        // The invite host takes its code from the path alone, just as the auth host takes its
        // codes from the query.
        QTest::newRow("invite query ignored") << u"corvane://invite?code=C1"_s << none << none;
        QTest::newRow("surrounding blanks") << u"  corvane://invite/I1\n"_s << none << code("I1");
        QTest::newRow("other host") << u"corvane://servers/I1?code=C1"_s << none << none;
        QTest::newRow("other scheme") << u"https://auth?code=C1&invite=I1"_s << none << none;
        QTest::newRow("other scheme with invite path")
            << u"https://example.test/invite/I1"_s << none << none;
        // Without the two slashes the address has no host, and "invite/I1" is all path, so nothing
        // selects the invite form.
        QTest::newRow("no authority") << u"corvane:invite/I1"_s << none << none;
        QTest::newRow("not an address") << u"invite I1"_s << none << none;
        QTest::newRow("broken address") << u"corvane://inv ite/I1"_s << none << none;
        QTest::newRow("empty") << QString() << none << none;
    }

    void parseDeepLink()
    {
        QFETCH(QString, address);
        QFETCH(Code, handoff);
        QFETCH(Code, invite);
        // The full name is needed because the slot of the same name hides the function inside this
        // class.
        const LaunchCodes codes = corvane::shell::parseDeepLink(address);
        QCOMPARE(codes.handoffCode, handoff);
        QCOMPARE(codes.inviteCode, invite);
    }

    void formatByteSize_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << u"0 B"_s;
        QTest::newRow("negative") << -5.0 << u"0 B"_s;
        // Every ordered comparison with NaN is false, so a check for bytes <= 0 alone would let it
        // through.
        QTest::newRow("not a number") << std::nan("") << u"0 B"_s;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"0 B"_s;
        QTest::newRow("one byte") << 1.0 << u"1 B"_s;
        QTest::newRow("bytes have no decimals") << 1023.0 << u"1023 B"_s;
        QTest::newRow("half a byte rounds up") << 0.5 << u"1 B"_s;
        QTest::newRow("one kilobyte") << 1024.0 << u"1.0 KB"_s;
        QTest::newRow("one and a half") << 1536.0 << u"1.5 KB"_s;
        // The unit is chosen before rounding: 1048575 / 1024 is about 1023.999, still below 1024,
        // and one decimal prints it as 1024.0.
        QTest::newRow("just under a megabyte") << 1048575.0 << u"1024.0 KB"_s;
        // 5.25 is exact in binary, so this is a true tie and shows that halves round up; rounding
        // to even would give 5.2.
        QTest::newRow("megabytes") << 5.25 * 1024 * 1024 << u"5.3 MB"_s;
        QTest::newRow("gigabytes") << 3.0 * 1024 * 1024 * 1024 << u"3.0 GB"_s;
        QTest::newRow("gigabytes is the largest unit")
            << 2048.0 * 1024 * 1024 * 1024 << u"2048.0 GB"_s;
    }

    void formatByteSize()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(corvane::shell::formatByteSize(bytes), text);
    }
};

QTEST_APPLESS_MAIN(TestRootLinks)
#include "tst_rootlinks.moc"
