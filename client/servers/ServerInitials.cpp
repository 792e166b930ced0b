#include "servers/ServerInitials.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane::servers {

QString serverInitials(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    QString initials;
    for (const QString &word : words.mid(0, 2)) {
        // A letter outside the basic plane is two UTF-16 units; keep it whole.
        const qsizetype length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        initials += word.left(length);
    }
    return initials.toUpper();
}

} // namespace corvane::servers
