#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace corvane::host {

// What a later launch sends the running instance: its links as one JSON array of texts on one
// line. Kept apart from the socket handling so the reading side can be fuzzed.
QByteArray encodeHandOff(const QStringList &links);

// Reads one received line (without its line break); nothing when it is not such an array.
std::optional<QStringList> decodeHandOff(const QByteArray &line);

} // namespace corvane::host
