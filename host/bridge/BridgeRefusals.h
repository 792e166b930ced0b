#pragma once

#include "host/bridge/CommandDescriptor.h"

#include <QString>

// The bridge's own refusals: one sentence that names what was refused, in `language` ("en" or
// "tr"), the interface's language, since the interface may show it as it is.
namespace corvane::host::refusals {

QString unknownCommand(const QString &language, const QString &command);
QString notPermitted(const QString &language, const QString &command);
QString missingArgument(const QString &language, const QString &command, const QString &key);
QString wrongArgumentType(const QString &language, const QString &command, const QString &key,
                          ArgumentType expected);

} // namespace corvane::host::refusals
