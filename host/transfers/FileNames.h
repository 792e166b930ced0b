#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::host {

// Turns a name suggested by the interface into one that every desktop file system accepts:
// no control characters, no path or wildcard characters, no leading dots or hyphens (hidden files,
// option look-alikes), no trailing dots, and no bare device name such as CON or LPT1. Never empty.
QString sanitizeFileName(const QString &name);

// A chosen path as text for the interface: the path's bytes decoded as UTF-8, with every invalid
// sequence replaced by U+FFFD.
QString targetPathToString(const QByteArray &nativePath);

} // namespace corvane::host
