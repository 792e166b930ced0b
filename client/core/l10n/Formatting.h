#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace corvane::l10n {

// The arguments below named `locale` take a resolved locale ("en" or "tr"); formatting uses
// its tag ("en-US" or "tr-TR"). Formatters and collators are built once per tag and option set
// and cached per thread, since timelines and sorted lists call these for every row.

// Date fields as a skeleton of pattern letters (the locale orders and punctuates them):
// "dd" two-digit day, "MMMM" long month name, "MMM" short month name, "y" numeric year...
inline constexpr QLatin1StringView kDefaultDateSkeleton{"ddMMMMy"};

enum class DateStyle
{
    None,
    Short,
    Medium,
    Long,
    Full
};

struct DateTimeOptions
{
    DateStyle dateStyle = DateStyle::Medium;
    DateStyle timeStyle = DateStyle::Short;
    QString skeleton; // when set, used in place of the two styles
};

struct NumberOptions
{
    int minimumFractionDigits = 0;
    int maximumFractionDigits = 3;
    bool grouping = true;
};

enum class CollationSensitivity
{
    Base,   // letters only: case and accents do not matter
    Accent, // accents matter, case does not
    Case,   // case matters, accents do not
    Variant // everything matters
};

struct CollationOptions
{
    CollationSensitivity sensitivity = CollationSensitivity::Base;
    bool numeric = true; // "a2" before "a10"
};

// Reads a time given as QDateTime, QDate or ISO-8601 text; invalid when it cannot.
QDateTime readTime(const QVariant &time);

// Each returns the input converted to text when it is not a readable time.
QString formatDate(const QVariant &time, const QString &locale,
                   const QString &skeleton = QString(kDefaultDateSkeleton));
QString formatTime(const QVariant &time, const QString &locale);
QString formatDateTime(const QVariant &time, const QString &locale,
                       const DateTimeOptions &options = {});

QString formatNumber(double number, const QString &locale, const NumberOptions &options = {});

// A share in the locale's own form, rounded to a whole number: "%100" in Turkish, "100%" in
// English. `percent` is the figure itself (100 for the whole), not a fraction.
QString formatPercent(double percent, const QString &locale);

// "Just now" below a minute, then minutes, hours and days in the locale's own wording
// ("2 minutes ago", "yesterday", "in 3 hours"), then a short date from seven days on.
QString formatRelativeTime(const QVariant &time, const QString &locale,
                           const QDateTime &now = QDateTime::currentDateTimeUtc());

int compareText(const QString &a, const QString &b, const QString &locale,
                const CollationOptions &options = {});

// Lower-cases with the locale's rules: in Turkish "I" becomes "ı" and "İ" becomes "i".
QString toLocaleLower(const QString &text, const QString &locale);

} // namespace corvane::l10n
