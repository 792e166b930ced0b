#pragma once

#include "records/MessageRecords.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace corvane::messaging {

// One entry of the pins or the search panel: messageId, channelId, author, time, excerpt.
// `time` is the message's pin time or creation time (whichever `at` names); `excerpt` the
// service's when it sent one, else one cut from the text at `limit` characters.
QVariantMap panelEntry(const Message &message, const std::optional<QString> &at,
                       const std::optional<QString> &excerpt, qsizetype limit,
                       const QString &language);

} // namespace corvane::messaging
