#pragma once

// The resident memory of this process, as the benches and the voice call measure it.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace corvane::test {

// In KiB, from the kernel's own account; -1 where there is none (not Linux).
inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace corvane::test
