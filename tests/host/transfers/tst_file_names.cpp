/*
 * Checks two text conversions through data tables: turning an arbitrary string into a name fit for
 * a saved file, and turning the bytes of a path into display text. Each _data function fills a
 * table, and Qt Test runs the slot of the matching name once per row, so a new case needs only a
 * new row.
 */
#include "host/transfers/FileNames.h"

#include <QTest>

using corvane::host::sanitizeFileName;
using corvane::host::targetPathToString;
using namespace Qt::StringLiterals;

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void sanitize_data();
    void sanitize();
    void pathToString_data();
    void pathToString();
};

void TestFileNames::sanitize_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &input, const char *expected) {
        QTest::newRow(name) << input << QString::fromUtf8(expected);
    };
    row("plain name", u"report.pdf"_s, "report.pdf");
    // A null string and a name that loses everything in trimming end alike, in the fixed fallback
    // name, so the result is never empty.
    row("empty", QString(), "corvane-ek");
    row("three spaces", u"   "_s, "corvane-ek");
    row("three dots", u"..."_s, "corvane-ek");
    row("only controls", u"\x01\x02\x7f"_s, "corvane-ek");
    row("forbidden characters", u"a:b*c?.txt"_s, "a_b_c_.txt");
    row("all forbidden characters", u"\"*/:<>?\\|"_s, "_________");
    // Separators turn into underscores first, giving ".._.._etc_passwd"; trimming the leading dots
    // then leaves "_.._etc_passwd".
    row("path separators", u"../../etc/passwd"_s, "_.._etc_passwd");
    // Hyphens and dots both go from the front, but only dots go from the end, as the next row
    // confirms.
    row("leading hyphens and dots, trailing dot", u"-report-.pdf."_s, "report-.pdf");
    row("trailing hyphen stays", u"name-"_s, "name-");
    row("hidden-file dot", u".bashrc"_s, "bashrc");
    row("tab inside", u"tab\tname"_s, "tabname");
    row("newline inside", u"a\nb\r.txt"_s, "ab.txt");
    row("C1 control", u"a\u0085b\u009f.txt"_s, "ab.txt");
    row("unicode white space around", u"\u00a0\u2003fatura.pdf\u3000"_s, "fatura.pdf");
    row("turkish letters kept", u"Çalışma Ğüşiö.txt"_s, "Çalışma Ğüşiö.txt");
    row("emoji kept", u"🎉 party.png"_s, "🎉 party.png");
    row("device name", u"NUL"_s, "_NUL");
    row("device name any case", u"Lpt3"_s, "_Lpt3");
    row("device name with extension", u"con.txt"_s, "_con.txt");
    // The stem here is "con.tar", which is no device name, so nothing is prefixed.
    row("device stem is before the last dot", u"con.tar.gz"_s, "con.tar.gz");
    // Trimming has to come before the device check: " aux. " only becomes the reserved "aux" once
    // its spaces and dot are gone.
    row("device name after trimming", u" aux. "_s, "_aux");
    row("COM9 reserved", u"com9.log"_s, "_com9.log");
    row("COM0 not reserved", u"COM0"_s, "COM0");
    row("device word inside a name", u"console.txt"_s, "console.txt");
    row("dotted i is not ASCII i", u"com\u0130"_s, "com\u0130");
    // The temporary from toUtf8() lives until the end of this full expression, so the pointer
    // stays valid while row() copies the text.
    row("long names are kept", QString(300, u'a'), QString(300, u'a').toUtf8().constData());
}

void TestFileNames::sanitize()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(sanitizeFileName(input), expected);
}

void TestFileNames::pathToString_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << QByteArray("/home/u/a.txt") << u"/home/u/a.txt"_s;
    QTest::newRow("utf-8") << QByteArray("/home/u/\xc3\xa7\xc4\xb1.txt") << u"/home/u/çı.txt"_s;
    // The byte 0xff never occurs in valid UTF-8; it must show as one replacement character and
    // leave the rest of the path readable.
    QTest::newRow("invalid byte") << QByteArray("/tmp/a\xff.txt") << u"/tmp/a\ufffd.txt"_s;
}

void TestFileNames::pathToString()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);
    QCOMPARE(targetPathToString(path), expected);
}

QTEST_APPLESS_MAIN(TestFileNames)
#include "tst_file_names.moc"
