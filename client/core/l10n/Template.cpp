/*
 * Expands dictionary texts in one left-to-right scan and handles conditional branches by
 * recursion. The same scan serves two callers: fillTemplate() keeps the output, while
 * placeholderNames() runs it without values and keeps only the names noted on the way. Braces that
 * form no placeholder are copied as they stand, so malformed text still renders. Inserted values
 * are not scanned again, and braces inside them stay literal.
 */
#include "l10n/Template.h"

#include <cmath>

namespace corvane::l10n {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool isNumericName(QStringView name)
{
    // Counts, percentages, levels and the parts of a remaining lifetime are numbers.
    static const QLatin1String suffixes[] = {QLatin1String("count"),  QLatin1String("percent"),
                                             QLatin1String("level"),  QLatin1String("used"),
                                             QLatin1String("days"),   QLatin1String("hours"),
                                             QLatin1String("minutes")};
    for (const QLatin1String &suffix : suffixes) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool hasValue(const QVariantMap &values, const QString &name)
{
    const auto it = values.constFind(name);
    // A value whose text is empty counts as missing, but 0 and false do not: they read "0" and
    // "false" and select the present branch.
    return it != values.constEnd() && it->isValid() && !it->isNull() && !valueText(*it).isEmpty();
}

// Finds the end of a branch starting at `from`: the first `stop` character at brace depth 0.
qsizetype branchEnd(const QString &text, qsizetype from, QStringView stops)
{
    // Nested braces raise the depth, so their own bars and closing braces are passed over. In
    // "{a?x{b?1|2}y|z}" the first branch therefore ends at the bar before z. Text that runs out
    // first gives -1.
    int depth = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'{')
            ++depth;
        else if (c == u'}' && depth > 0)
            --depth;
        else if (depth == 0 && stops.contains(c))
            return i;
    }
    return -1;
}

struct Filler
{
    // Held by reference, so a Filler must not outlive the map and string it was built from.
    const QVariantMap &values;
    const QString &actorFallback;
    QStringList *names = nullptr;

    void note(const QString &name) const
    {
        if (names && !names->contains(name))
            names->append(name);
    }

    QString fill(const QString &text) const
    {
        QString out;
        out.reserve(text.size() + 16);
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (c != u'{') {
                out += c;
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < text.size() && isNameChar(text.at(j)))
                ++j;
            // An empty name, or one that reaches the end of the text, is no placeholder: only the
            // brace is copied and the scan resumes right after it.
            if (j == i + 1 || j >= text.size()) {
                out += c;
                ++i;
                continue;
            }
            const QString name = text.mid(i + 1, j - i - 1);
            if (text.at(j) == u'}') {
                note(name);
                out += plain(name, text, i, j + 1);
                i = j + 1;
                continue;
            }
            if (text.at(j) == u'?') {
                // Without a bar the first search stops at the closing brace, so bar equals close
                // and the absent branch is empty. For "{n?a|b}" j is 2, bar 4 and close 6, which
                // gives "a" and "b" and resumes at 7.
                const qsizetype bar = branchEnd(text, j + 1, u"|}");
                const qsizetype close =
                    bar >= 0 && text.at(bar) == u'|' ? branchEnd(text, bar + 1, u"}") : bar;
                if (bar >= 0 && close >= 0) {
                    note(name);
                    const QString present = text.mid(j + 1, bar - j - 1);
                    const QString absent =
                        bar < close ? text.mid(bar + 1, close - bar - 1) : QString();
                    // When names are collected both branches must be walked, since the fill below
                    // visits just the chosen one. The output is dropped, and note() ignores the
                    // repeats.
                    if (names) {
                        fill(present);
                        fill(absent);
                    }
                    out += fill(hasValue(values, name) ? present : absent);
                    i = close + 1;
                    continue;
                }
            }
            out += c;
            ++i;
        }
        return out;
    }

    QString plain(const QString &name, const QString &text, qsizetype start, qsizetype end) const
    {
        if (hasValue(values, name))
            return valueText(values.value(name));
        if (name == QLatin1String("actor"))
            return actorFallback;
        // start and end enclose the braces, so these are the characters just outside them. Inside
        // a branch, text is the branch alone, so a "%" beyond it does not count.
        const bool percent = (start > 0 && text.at(start - 1) == u'%') ||
                             (end < text.size() && text.at(end) == u'%');
        if (percent || isNumericName(name))
            return QStringLiteral("0");
        return {};
    }
};

} // namespace

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The bound lies below 2^53, where a double still holds every integer exactly and the cast
        // fits. 3.0 gives "3" and 2.5 gives "2.5"; infinities and NaN skip the cast.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QString fillTemplate(const QString &text, const QVariantMap &values, const QString &actorFallback)
{
    if (!text.contains(u'{'))
        return text;
    return Filler{values, actorFallback}.fill(text);
}

QStringList placeholderNames(const QString &text)
{
    QStringList names;
    const QVariantMap none;
    const QString noActor;
    Filler{none, noActor, &names}.fill(text);
    return names;
}

} // namespace corvane::l10n
