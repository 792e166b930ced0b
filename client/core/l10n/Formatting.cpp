/*
 * Formats dates, numbers, percentages and relative times for a locale, and compares and lowercases
 * text by its rules, mostly through ICU. Times of several kinds pass through readTime() first,
 * then through a formatter taken from a per-thread cache. A formatter that ICU cannot build is
 * cached as null, and the public functions answer that with a plainer result instead of an error.
 * The helpers return pointers that the caches own, so callers must not delete them or hand them to
 * another thread.
 */
#include "l10n/Formatting.h"

#include "l10n/Translate.h"

#include <QLocale>

#include <cmath>
#include <map>
#include <memory>
#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace corvane::l10n {

namespace {

// Both libraries store UTF-16, so the units are copied without conversion. Passing the length
// keeps embedded NULs.
icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    // ICU does not promise a terminating NUL in this buffer, so the length has to be passed.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString &locale)
{
    // Two locales are supported here: whatever is not kTurkish is formatted as US English.
    return locale == kTurkish ? icu::Locale("tr", "TR") : icu::Locale("en", "US");
}

// Per-thread caches keyed by locale tag plus options; ICU formatters are not meant to be
// shared between threads while formatting.
template<typename T>
using Cache = std::map<QString, std::unique_ptr<T>>;

// Turns a skeleton, which names the wanted fields but not their order, into the locale's own
// pattern and caches a formatter for it. Building the generator is costly, hence one lookup per
// locale and skeleton on each thread.
icu::DateFormat *skeletonFormat(const QString &locale, const QString &skeleton)
{
    thread_local Cache<icu::DateFormat> cache;
    const QString key = formattingTag(locale) + u'|' + skeleton;
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
        std::unique_ptr<icu::DateFormat> format;
        if (U_SUCCESS(status)) {
            // Matching all field lengths keeps the widths the skeleton asks for. Without it "jjmm"
            // could come back with a one-digit hour, as the locale's pattern prefers.
            const icu::UnicodeString pattern =
                generator->getBestPattern(toIcu(skeleton), UDATPG_MATCH_ALL_FIELDS_LENGTH, status);
            if (U_SUCCESS(status))
                format =
                    std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale(locale), status);
            // The constructor reports failure through `status` and still leaves an object behind,
            // so it is dropped here and null is cached.
            if (U_FAILURE(status))
                format.reset();
        }
        it = cache.emplace(key, std::move(format)).first;
    }
    return it->second.get();
}

icu::DateFormat::EStyle icuStyle(DateStyle style)
{
    switch (style) {
    case DateStyle::None:
        return icu::DateFormat::kNone;
    case DateStyle::Short:
        return icu::DateFormat::kShort;
    case DateStyle::Medium:
        return icu::DateFormat::kMedium;
    case DateStyle::Long:
        return icu::DateFormat::kLong;
    case DateStyle::Full:
        return icu::DateFormat::kFull;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new style is not handled.
    return icu::DateFormat::kNone;
}

// The key holds both styles as numbers with a separator between them, so swapping the date and
// time style gives a different entry.
icu::DateFormat *styleFormat(const QString &locale, DateStyle dateStyle, DateStyle timeStyle)
{
    thread_local Cache<icu::DateFormat> cache;
    const QString key = formattingTag(locale) + u'|' + QString::number(int(dateStyle)) + u'|' +
                        QString::number(int(timeStyle));
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
            icuStyle(dateStyle), icuStyle(timeStyle), icuLocale(locale)));
        it = cache.emplace(key, std::move(format)).first;
    }
    return it->second.get();
}

// An unreadable time or a null formatter gives back the input's own text, so the user sees
// something rather than a blank.
QString formatWith(icu::DateFormat *format, const QVariant &time)
{
    const QDateTime moment = readTime(time);
    if (!moment.isValid() || !format)
        return time.toString();
    icu::UnicodeString out;
    // UDate counts milliseconds since the epoch, as Qt does here. Only the instant is passed on;
    // the zone shown is the formatter's, not the one `moment` carried.
    format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

icu::RelativeDateTimeFormatter *relativeFormatter(const QString &locale)
{
    thread_local Cache<icu::RelativeDateTimeFormatter> cache;
    const QString key = formattingTag(locale);
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto formatter =
            std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale(locale), status);
        if (U_FAILURE(status))
            formatter.reset();
        it = cache.emplace(key, std::move(formatter)).first;
    }
    return it->second.get();
}

icu::NumberFormat *percentFormat(const QString &locale)
{
    thread_local Cache<icu::NumberFormat> cache;
    const QString key = formattingTag(locale);
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> format(
            icu::NumberFormat::createPercentInstance(icuLocale(locale), status));
        if (U_FAILURE(status))
            format.reset();
        it = cache.emplace(key, std::move(format)).first;
    }
    return it->second.get();
}

// In English, Base treats a, á and A as equal, Accent separates a from á, and Variant also
// separates a from A. Case shares primary strength with Base; collator() tells them apart with the
// case level.
UColAttributeValue icuStrength(CollationSensitivity sensitivity)
{
    switch (sensitivity) {
    case CollationSensitivity::Base:
    case CollationSensitivity::Case:
        return UCOL_PRIMARY;
    case CollationSensitivity::Accent:
        return UCOL_SECONDARY;
    case CollationSensitivity::Variant:
        return UCOL_TERTIARY;
    }
    return UCOL_PRIMARY;
}

// Each mix of locale, sensitivity and numeric flag gets its own collator, because attributes set
// on a shared one would change the order for other callers.
icu::Collator *collator(const QString &locale, const CollationOptions &options)
{
    thread_local Cache<icu::Collator> cache;
    const QString key = formattingTag(locale) + u'|' + QString::number(int(options.sensitivity)) +
                        u'|' + QString::number(int(options.numeric));
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(
            icu::Collator::createInstance(icuLocale(locale), status));
        if (U_SUCCESS(status)) {
            // ICU calls do nothing once `status` holds a failure, so the one check after the three
            // settings covers them all.
            made->setAttribute(UCOL_STRENGTH, icuStrength(options.sensitivity), status);
            // Case without accents: primary strength plus the case level.
            made->setAttribute(
                UCOL_CASE_LEVEL,
                options.sensitivity == CollationSensitivity::Case ? UCOL_ON : UCOL_OFF, status);
            // Numeric collation compares runs of digits by value, which puts "file2" before
            // "file10".
            made->setAttribute(UCOL_NUMERIC_COLLATION, options.numeric ? UCOL_ON : UCOL_OFF,
                               status);
        }
        if (U_FAILURE(status))
            made.reset();
        it = cache.emplace(key, std::move(made)).first;
    }
    return it->second.get();
}

} // namespace

// Accepts a QDateTime, a QDate or ISO text; other types, plain numbers included, give an invalid
// time that callers must check for.
QDateTime readTime(const QVariant &time)
{
    switch (time.typeId()) {
    case QMetaType::QDateTime:
        return time.toDateTime();
    case QMetaType::QDate:
        // startOfDay() gives the first moment that exists on that day, which matters where a clock
        // change skips midnight.
        return time.toDate().startOfDay();
    case QMetaType::QString: {
        const QString text = time.toString().trimmed();
        QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!moment.isValid())
            moment = QDateTime::fromString(text, Qt::ISODate);
        if (!moment.isValid()) {
            // A bare date is a local midnight, like a date without a time of day anywhere else.
            const QDate date = QDate::fromString(text, Qt::ISODate);
            if (date.isValid())
                moment = date.startOfDay();
        }
        return moment;
    }
    default:
        return {};
    }
}

// An empty skeleton selects the default one, so the cache key is built from the skeleton really
// used.
QString formatDate(const QVariant &time, const QString &locale, const QString &skeleton)
{
    return formatWith(
        skeletonFormat(locale, skeleton.isEmpty() ? QString(kDefaultDateSkeleton) : skeleton),
        time);
}

QString formatTime(const QVariant &time, const QString &locale)
{
    // "j" takes the locale's own hour cycle: 09:05 PM in en-US, 21:05 in tr-TR.
    return formatWith(skeletonFormat(locale, QStringLiteral("jjmm")), time);
}

QString formatDateTime(const QVariant &time, const QString &locale, const DateTimeOptions &options)
{
    // A skeleton takes precedence, and the two styles are then ignored.
    if (!options.skeleton.isEmpty())
        return formatWith(skeletonFormat(locale, options.skeleton), time);
    return formatWith(styleFormat(locale, options.dateStyle, options.timeStyle), time);
}

// Prints with the larger digit count, then strips trailing zeros down to the minimum. With 0 to 2
// digits in English, 1.5 becomes "1.50" and then "1.5", while 2 becomes "2.00" and then "2".
QString formatNumber(double number, const QString &locale, const NumberOptions &options)
{
    QLocale qlocale(locale == kTurkish ? QLocale::Turkish : QLocale::English,
                    locale == kTurkish ? QLocale::Turkey : QLocale::UnitedStates);
    qlocale.setNumberOptions(options.grouping ? QLocale::DefaultNumberOptions
                                              : QLocale::OmitGroupSeparator);
    // Taking the larger of the two lets a minimum above the maximum win.
    const int maxDigits = std::max(options.maximumFractionDigits, options.minimumFractionDigits);
    QString text = qlocale.toString(number, 'f', maxDigits);
    if (maxDigits > options.minimumFractionDigits) {
        const QString decimal = qlocale.decimalPoint();
        const qsizetype point = text.lastIndexOf(decimal);
        if (point >= 0) {
            qsizetype end = text.size();
            // The bound protects the minimum digits: with 1 to 3 digits, "2.000" stops at "2.0".
            while (end > point + decimal.size() + options.minimumFractionDigits &&
                   text.at(end - 1) == u'0')
                --end;
            // No fraction digit is left, so the decimal separator goes too.
            if (end == point + decimal.size())
                end = point;
            text.truncate(end);
        }
    }
    // A small negative such as -0.2 printed without decimals rounds to "-0"; the sign would mean
    // nothing to a reader.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString formatPercent(double percent, const QString &locale)
{
    icu::NumberFormat *format = percentFormat(locale);
    // The fallback shows the rounded number without a percent sign.
    if (!format)
        return formatNumber(std::round(percent), locale);
    icu::UnicodeString out;
    // ICU's percent style multiplies by 100, so 42 must go in as 0.42 to come out as 42 percent.
    format->format(percent / 100.0, out);
    return fromIcu(out);
}

// Rounds to minutes, then derives hours from the rounded minutes and days from the rounded hours.
// 59 min 40 s rounds to 60 minutes and so becomes 1 hour, not "60 minutes". An unreadable time
// reads as "just now".
QString formatRelativeTime(const QVariant &time, const QString &locale, const QDateTime &now)
{
    const QString justNow = translate(locale, QStringLiteral("notifications.time.justNow"));
    const QDateTime moment = readTime(time);
    if (!moment.isValid())
        return justNow;
    // Halves round to the even neighbour: exactly 30 s is still "just now", 90 s is 2 minutes.
    const auto nearest = [](double value) {
        // nearbyint() follows the current rounding mode, to even by default. std::round() would
        // turn 30 s into a full minute.
        return std::nearbyint(value);
    };
    // Negative for the past: a moment 200 minutes before `now` gives -200, then -3 hours, and the
    // sign lets ICU choose between "ago" and "in". The tests below therefore use absolute values.
    const double minutes = nearest(double(now.msecsTo(moment)) / 60000.0);
    if (std::fabs(minutes) < 1)
        return justNow;

    double offset = minutes;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_MINUTE;
    if (std::fabs(minutes) >= 60) {
        const double hours = nearest(minutes / 60.0);
        offset = hours;
        unit = UDAT_REL_UNIT_HOUR;
        if (std::fabs(hours) >= 24) {
            const double days = nearest(hours / 24.0);
            // From 7 rounded days on, a day and month replace the count: 156 hours is 6.5 and
            // rounds to 6 days, 157 hours rounds to 7 and shows the date.
            if (std::fabs(days) >= 7)
                return formatDate(moment, locale, QStringLiteral("ddMMM"));
            offset = days;
            unit = UDAT_REL_UNIT_DAY;
        }
    }
    icu::RelativeDateTimeFormatter *formatter = relativeFormatter(locale);
    if (!formatter)
        return formatDateTime(moment, locale);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    // The "auto" form: words such as "yesterday" where the locale has them.
    formatter->format(offset, unit, out, status);
    return U_SUCCESS(status) ? fromIcu(out) : formatDateTime(moment, locale);
}

// Negative, zero or positive like other comparisons; rely on the sign only, since the fallback may
// return other magnitudes. That fallback ignores case and disregards `locale` and `options`.
int compareText(const QString &a, const QString &b, const QString &locale,
                const CollationOptions &options)
{
    icu::Collator *made = collator(locale, options);
    if (!made)
        return QString::compare(a, b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = made->compare(toIcu(a), toIcu(b), status);
    return U_SUCCESS(status) ? int(result) : QString::compare(a, b, Qt::CaseInsensitive);
}

QString toLocaleLower(const QString &text, const QString &locale)
{
    icu::UnicodeString value = toIcu(text);
    value.toLower(icuLocale(locale));
    return fromIcu(value);
}

} // namespace corvane::l10n
