/*
 * Cleans a suggested file name for the save dialog and decodes a native path into text. A name
 * goes through its steps in a fixed order: trim, drop or replace single characters, strip the
 * ends, then test for a device name. The order matters because one step can expose work for the
 * next.
 */
#include "host/transfers/FileNames.h"

#include <QStringView>

#include <array>

namespace corvane::host {

namespace {

bool isControl(char16_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool isForbidden(char16_t c)
{
    return QStringView(u"\"*/:<>?\\|").contains(QChar(c));
}

bool isReservedDeviceName(QStringView stem)
{
    static constexpr std::array<QStringView, 22> names = {
        u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
        u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
        u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};
    for (QStringView reserved : names) {
        // Only ASCII letters fold here: the names are ASCII, and a Unicode fold could turn a
        // foreign letter into one of them.
        if (stem.size() != reserved.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < stem.size() && same; ++i) {
            char16_t c = stem[i].unicode();
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
            same = c == reserved[i].unicode();
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace

QString sanitizeFileName(const QString &name)
{
    const QString trimmed = name.trimmed();
    QString cleaned;
    cleaned.reserve(trimmed.size());
    for (QChar ch : trimmed) {
        const char16_t c = ch.unicode();
        if (isControl(c))
            continue;
        cleaned.append(isForbidden(c) ? QChar(u'_') : ch);
    }

    // Works on the cleaned text, since dropping a control character can uncover a space at the
    // edge. For "..-a?b.txt." the cleaned text is "..-a_b.txt."; begin moves to 3 and the last dot
    // goes, which leaves "a_b.txt".
    qsizetype begin = 0;
    qsizetype end = cleaned.size();
    while (begin < end &&
           (cleaned[begin].isSpace() || cleaned[begin] == u'-' || cleaned[begin] == u'.'))
        ++begin;
    while (end > begin && (cleaned[end - 1].isSpace() || cleaned[end - 1] == u'.'))
        --end;
    if (begin == end)
        return QStringLiteral("corvane-ek");

    const QString result = cleaned.sliced(begin, end - begin);
    // The extension stays out of the test, so "con.txt" has the stem "con" and becomes "_con.txt".
    // A leading dot was stripped above, so the stem is never empty.
    const qsizetype lastDot = result.lastIndexOf(u'.');
    const QStringView stem = lastDot < 0 ? QStringView(result) : QStringView(result).first(lastDot);
    if (isReservedDeviceName(stem))
        return u'_' + result;
    return result;
}

QString targetPathToString(const QByteArray &nativePath)
{
    return QString::fromUtf8(nativePath);
}

} // namespace corvane::host
