#pragma once

#include "host/bridge/CommandDescriptor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace corvane::host {

// Checks every declared argument of `command` in `args`; returns the refusal sentence (in
// `language`) for the first missing key or wrongly typed value, or nothing when the call may
// run. Keys the command does not declare are ignored.
std::optional<QString> checkArguments(const CommandDescriptor &command, const QJsonObject &args,
                                      const QString &language);

// Readers for checked arguments (they assume checkArguments() passed).
QMap<QString, QString> stringMapArgument(const QJsonObject &args, const QString &key);
QByteArray bytesArgument(const QJsonObject &args, const QString &key);

} // namespace corvane::host
