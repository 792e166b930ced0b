#pragma once

#include "host/bridge/CommandDescriptor.h"

#include <QString>

// The bridge's own refusals, written as the host's other messages are: one Turkish sentence
// that names what was refused.
namespace corvane::host::refusals {

QString unknownCommand(const QString &command);
QString notPermitted(const QString &command);
QString missingArgument(const QString &command, const QString &key);
QString wrongArgumentType(const QString &command, const QString &key, ArgumentType expected);

} // namespace corvane::host::refusals
