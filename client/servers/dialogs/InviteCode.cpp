/*
 * Finds the invite code in pasted text by trying each "invite/" in turn until one is followed by
 * something.
 */
#include "servers/dialogs/InviteCode.h"

namespace corvane::servers {

QString extractInviteCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QLatin1StringView marker("invite/");
    // "host/invite/AbC?x=1" gives "AbC". In "invite//invite/xy" the first marker has nothing after
    // it, so the search moves on and gives "xy".
    for (qsizetype at = trimmed.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0;
         at = trimmed.indexOf(marker, at + 1, Qt::CaseInsensitive)) {
        const qsizetype start = at + marker.size();
        qsizetype end = start;
        while (end < trimmed.size() && trimmed.at(end) != u'/' && trimmed.at(end) != u'?' &&
               trimmed.at(end) != u'#')
            ++end;
        if (end > start)
            return trimmed.mid(start, end - start);
    }
    return trimmed;
}

} // namespace corvane::servers
