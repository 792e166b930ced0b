/*
 * Pins the exact text that dates, numbers, percentages and relative times take in English and
 * Turkish, and how the two languages compare and lower-case words. Most tests are a table of
 * inputs with one expected text per language, run through the formatting functions. Relative times
 * are measured from a fixed moment and not from the clock. Absolute dates depend on the local time
 * zone, so main sets it to UTC before the tests run.
 */
#include "l10n/Formatting.h"
#include "l10n/Translate.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace corvane::l10n;
using namespace Qt::StringLiterals;

namespace {

// Built during static initialisation, before main sets the zone; the trailing Z fixes it to UTC,
// so that order does not matter.
const QDateTime kNow = QDateTime::fromString(u"2026-03-15T12:00:00Z"_s, Qt::ISODate);

// Lets the tables below show an invisible character as an underscore: "09:07_PM" becomes 09:07,
// U+202F, PM. Every underscore is replaced, so the text cannot contain a real one.
QString nnbsp(const char *text)
{
    // Current locale data puts a narrow no-break space before AM/PM.
    return QString::fromUtf8(text).replace(u'_', QChar(0x202F));
}

} // namespace

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void formatsDatesAndTimes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dateTime");
        // The separate date and time pad with zeros (05, 09:07), while the combined form does not
        // (5, 9:07).
        QTest::newRow("en") << "en"
                            << "March 05, 2026" << nnbsp("09:07_PM")
                            << nnbsp("Mar 5, 2026, 9:07_PM");
        QTest::newRow("tr") << "tr"
                            << "05 Mart 2026"
                            << "21:07"
                            << "5 Mar 2026 21:07";
    }

    void formatsDatesAndTimes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, dateTime);
        // The seconds and milliseconds must parse but do not appear in any expected text.
        const QString iso = u"2026-03-05T21:07:30.250Z"_s;
        QCOMPARE(formatDate(iso, locale), date);
        QCOMPARE(formatTime(iso, locale), time);
        QCOMPARE(formatDateTime(iso, locale), dateTime);
        // The same moment given as a date value, and in another offset, reads the same.
        QCOMPARE(formatDate(QDateTime::fromString(iso, Qt::ISODateWithMs), locale), date);
        // 00:07 on the 6th at +03:00 is 21:07 UTC on the 5th, so the offset has to be applied and
        // not just dropped.
        QCOMPARE(formatTime(u"2026-03-06T00:07:30+03:00"_s, locale), time);
    }

    void formatsWithOptions()
    {
        // The third argument names the fields to show, while the language sets their order and
        // spacing: "yMMM" below asks for the year first, yet English gives "Dec 2026".
        QCOMPARE(formatDate(u"2026-12-01T10:00:00Z"_s, u"tr"_s, u"dMMMMEEEE"_s),
                 u"1 Aralık Salı"_s);
        QCOMPARE(formatDate(u"2026-12-01T10:00:00Z"_s, u"en"_s, u"yMMM"_s), u"Dec 2026"_s);
        DateTimeOptions longDate;
        longDate.dateStyle = DateStyle::Long;
        // Without a time style the time part and its separator disappear altogether.
        longDate.timeStyle = DateStyle::None;
        QCOMPARE(formatDateTime(u"2026-12-01T10:00:00Z"_s, u"tr"_s, longDate), u"1 Aralık 2026"_s);
        // A date with no time is accepted as well and must stay on the same day.
        QCOMPARE(formatDate(u"2026-12-01"_s, u"en"_s), u"December 01, 2026"_s);
    }

    void unreadableTimesComeBackAsText_data()
    {
        // A QVariant column lets text, an empty string and a number share one table.
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("garbage") << QVariant(u"not a date"_s) << u"not a date"_s;
        QTest::newRow("empty") << QVariant(QString()) << QString();
        QTest::newRow("number") << QVariant(42) << u"42"_s;
        // Has the right shape but no such month; it must come back unchanged and not roll over
        // into January 2027.
        QTest::newRow("bad month")
            << QVariant(u"2026-13-01T00:00:00Z"_s) << u"2026-13-01T00:00:00Z"_s;
    }

    void unreadableTimesComeBackAsText()
    {
        QFETCH(QVariant, input);
        QFETCH(QString, expected);
        // The same expected text serves all three functions and both languages, because the
        // fallback is the input itself.
        QCOMPARE(formatDate(input, u"en"_s), expected);
        QCOMPARE(formatTime(input, u"tr"_s), expected);
        QCOMPARE(formatDateTime(input, u"en"_s), expected);
    }

    void formatsNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("minFraction");
        QTest::addColumn<int>("maxFraction");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        QTest::newRow("grouping") << 1234567.0 << 0 << 3 << "1,234,567"
                                  << "1.234.567";
        QTest::newRow("fraction") << 1234.5 << 0 << 3 << "1,234.5"
                                  << "1.234,5";
        // Three digits at most: 2.34567 becomes 2.346, rounded and not cut to 2.345.
        QTest::newRow("rounded") << 2.34567 << 0 << 3 << "2.346"
                                 << "2,346";
        QTest::newRow("trailing zeros dropped") << 3.1 << 0 << 3 << "3.1"
                                                << "3,1";
        // The minimum of two pads with zeros, where the row above drops them.
        QTest::newRow("minimum kept") << 3.0 << 2 << 2 << "3.00"
                                      << "3,00";
        // 1500.25 is exactly halfway at one digit. The expected .3 means halves round away from
        // zero; rounding to the even digit would give .2.
        QTest::newRow("negative") << -1500.25 << 0 << 1 << "-1,500.3"
                                  << "-1.500,3";
        // Rounds to zero at two digits and must lose its minus sign, so "-0" is never shown.
        QTest::newRow("tiny negative") << -0.0001 << 0 << 2 << "0"
                                       << "0";
        QTest::newRow("zero") << 0.0 << 0 << 3 << "0"
                              << "0";
    }

    void formatsNumbers()
    {
        QFETCH(double, number);
        QFETCH(int, minFraction);
        QFETCH(int, maxFraction);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        // Filled by position, so the order of the fields in NumberOptions matters: minimum digits,
        // then maximum.
        const NumberOptions options{minFraction, maxFraction, true};
        QCOMPARE(formatNumber(number, u"en"_s, options), en);
        QCOMPARE(formatNumber(number, u"tr"_s, options), tr);
    }

    // Each language writes the sign where it belongs; the gain sliders' labels show it.
    void formatsPercentages_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        // The input is already a percentage: 100.0 gives "100%", whereas a fraction-based
        // formatter would give "10,000%".
        QTest::newRow("whole") << 100.0 << "100%"
                               << "%100";
        QTest::newRow("none") << 0.0 << "0%"
                              << "%0";
        // Percentages are shown without decimals, so 42.6 becomes 43.
        QTest::newRow("rounded") << 42.6 << "43%"
                                 << "%43";
        QTest::newRow("grouped") << 1500.0 << "1,500%"
                                 << "%1.500";
        // In Turkish the minus comes before the percent sign, not between the sign and the digits.
        QTest::newRow("negative") << -5.0 << "-5%"
                                  << "-%5";
    }

    void formatsPercentages()
    {
        QFETCH(double, percent);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        QCOMPARE(formatPercent(percent, u"en"_s), en);
        QCOMPARE(formatPercent(percent, u"tr"_s), tr);
    }

    void percentagesFillTheLabels()
    {
        // The number is formatted first and goes into the label as finished text, sign included.
        // That lets one placeholder serve both languages although the sign changes sides.
        const auto label = [](const QString &locale) {
            return translate(locale, u"settings.audio.inputGain"_s,
                             {{u"value"_s, formatPercent(80, locale)}});
        };
        QCOMPARE(label(u"en"_s), u"Input gain · 80%"_s);
        QCOMPARE(label(u"tr"_s), u"Giriş kazancı · %80"_s);
    }

    void formatsRelativeTimes_data()
    {
        // Seconds relative to kNow; negative values lie in the past.
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        // Together with the next row this pins the limit: 30 seconds is still now, 31 is already a
        // minute.
        QTest::newRow("30 s ago") << qint64(-30) << "Just now"
                                  << "Az önce";
        QTest::newRow("31 s ago") << qint64(-31) << "1 minute ago"
                                  << "1 dakika önce";
        QTest::newRow("29 s ahead") << qint64(29) << "Just now"
                                    << "Az önce";
        // One and a half minutes becomes two, so a half rounds away from zero for past times too.
        QTest::newRow("90 s ago rounds up") << qint64(-90) << "2 minutes ago"
                                            << "2 dakika önce";
        QTest::newRow("1 min ago") << qint64(-60) << "1 minute ago"
                                   << "1 dakika önce";
        QTest::newRow("59 min ago") << qint64(-59 * 60) << "59 minutes ago"
                                    << "59 dakika önce";
        QTest::newRow("in 3 h") << qint64(3 * 3600) << "in 3 hours"
                                << "3 saat sonra";
        // 23 h 40 min is nearer to 24 hours than to 23, and the wording moves up to days instead
        // of saying "24 hours ago".
        QTest::newRow("23h40 ago is yesterday") << qint64(-(23 * 3600 + 40 * 60)) << "yesterday"
                                                << "dün";
        // 26 hours is about 1.08 days, which rounds to one day ahead.
        QTest::newRow("tomorrow") << qint64(26 * 3600) << "tomorrow"
                                  << "yarın";
        QTest::newRow("3 days ago") << qint64(-3 * 86400) << "3 days ago"
                                    << "3 gün önce";
        // About 6.4 days rounds to 6 and stays under the week at which the wording turns into a
        // date.
        QTest::newRow("6.4 days ago") << qint64(-(6 * 86400 + 10 * 3600)) << "6 days ago"
                                      << "6 gün önce";
        // Seven days before 15 March is 8 March. The date form has a padded day and no year.
        QTest::newRow("a week ago is a date") << qint64(-7 * 86400) << "Mar 08"
                                              << "08 Mar";
        // 40 days on from 15 March: 16 reach the end of the month and 24 more give 24 April.
        QTest::newRow("far ahead is a date") << qint64(40 * 86400) << "Apr 24"
                                             << "24 Nis";
    }

    void formatsRelativeTimes()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        // Passed as ISO text, so parsing is covered as well; the rows use whole seconds, so this
        // format loses nothing.
        const QString time = kNow.addSecs(offsetSeconds).toString(Qt::ISODate);
        QCOMPARE(formatRelativeTime(time, u"en"_s, kNow), en);
        QCOMPARE(formatRelativeTime(time, u"tr"_s, kNow), tr);
    }

    void unreadableRelativeTimeIsJustNow()
    {
        // Unlike the absolute formatters, which hand bad input back, this one falls back to the
        // "just now" wording, and does so for a null variant too.
        QCOMPARE(formatRelativeTime(u"yesterday-ish"_s, u"en"_s, kNow), u"Just now"_s);
        QCOMPARE(formatRelativeTime(QVariant(), u"tr"_s, kNow), u"Az önce"_s);
    }

    void comparesText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Runs of digits compare as numbers, 2 before 10. Character by character "room 10" would
        // come first, since 1 sorts before 2.
        QTest::newRow("digits numeric") << "en"
                                        << "room 2"
                                        << "room 10" << -1;
        QTest::newRow("digits numeric tr") << "tr"
                                           << "oda 9"
                                           << "oda 10" << -1;
        QTest::newRow("case ignored") << "en"
                                      << "alice"
                                      << "ALICE" << 0;
        QTest::newRow("accent ignored") << "en"
                                        << "résumé"
                                        << "resume" << 0;
        QTest::newRow("plain order") << "en"
                                     << "apple"
                                     << "banana" << -1;
        // Turkish letters are letters of their own, placed after their plain neighbours.
        QTest::newRow("c-cedilla en") << "en"
                                      << "çay"
                                      << "cz" << -1;
        // The same pair turns round in Turkish: ç is a separate letter after c, so the first
        // letter already decides.
        QTest::newRow("c-cedilla tr") << "tr"
                                      << "çay"
                                      << "cz" << 1;
        QTest::newRow("o-umlaut tr") << "tr"
                                     << "öğle"
                                     << "oz" << 1;
        QTest::newRow("dotless before dotted tr") << "tr"
                                                  << "ılık"
                                                  << "iç" << -1;
        QTest::newRow("dotless I is not i tr") << "tr"
                                               << "Işık"
                                               << "işık" << -1;
        // İ is the capital of i, so here only case differs and the words are equal.
        QTest::newRow("dotted capital is i tr") << "tr"
                                                << "İzmir"
                                                << "izmir" << 0;
    }

    void comparesText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = compareText(a, b, locale);
        // Reduces the result to -1, 0 or 1, so the test relies on its sign and not on its size.
        QCOMPARE((result > 0) - (result < 0), sign);
        // Swapping the arguments must flip the sign; a sort that uses this comparison depends on
        // that.
        const int reverse = compareText(b, a, locale);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    }

    void collationOptions()
    {
        CollationOptions strict;
        // At this level case counts as a difference, so "alice" and "ALICE" are no longer equal.
        strict.sensitivity = CollationSensitivity::Variant;
        // With numeric order off, digits compare one by one, and "room 2" lands after "room 10".
        strict.numeric = false;
        QVERIFY(compareText(u"alice"_s, u"ALICE"_s, u"en"_s, strict) != 0);
        QVERIFY(compareText(u"room 2"_s, u"room 10"_s, u"en"_s, strict) > 0);
        CollationOptions accents;
        // The middle level: accents make a difference but case still does not.
        accents.sensitivity = CollationSensitivity::Accent;
        QVERIFY(compareText(u"résumé"_s, u"resume"_s, u"en"_s, accents) != 0);
        QCOMPARE(compareText(u"Resume"_s, u"resume"_s, u"en"_s, accents), 0);
    }

    void lowerCases_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tr dotted and dotless") << "tr"
                                               << "İSTANBUL IŞIK"
                                               << "istanbul ışık";
        QTest::newRow("en plain I") << "en"
                                    << "IŞIK"
                                    << "işik";
        // Outside Turkish the result is two code points, i followed by the combining dot U+0307,
        // so the lower-case text is longer than the input.
        QTest::newRow("en dotted capital keeps its dot") << "en"
                                                         << "İ" << QString::fromUtf8("i\u0307");
        QTest::newRow("tr other letters") << "tr"
                                          << "ÇĞÖŞÜ"
                                          << "çğöşü";
    }

    void lowerCases()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(toLocaleLower(text, locale), expected);
    }
};

// Written by hand instead of using a QTEST macro, so that the zone can be set before any test
// formats a date.
int main(int argc, char *argv[])
{
    // Dates are shown in local time; pin the zone so the expected texts hold on any machine.
    qputenv("TZ", "UTC");
    // Makes the C library read the changed TZ variable now.
    tzset();
    TestFormatting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formatting.moc"
