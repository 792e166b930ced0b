#pragma once

#include "records/ViewRecords.h"
#include "stores/Store.h"

#include <QHash>
#include <QList>

#include <optional>

namespace corvane {

struct RealtimeState
{
    QString status = QStringLiteral("disconnected"); // "connecting", "connected", "error"
    std::optional<int> latencyMs;
    QHash<QString, QList<TypingEntry>> typing; // channel or conversation id to who types

    friend bool operator==(const RealtimeState &, const RealtimeState &) = default;
};

// The hub connection's state and the typing indicators it carries.
class RealtimeStore : public Store<RealtimeState>
{
public:
    RealtimeStore() = default;

    void setStatus(const QString &status);
    void setLatency(const std::optional<int> &latencyMs);
    void setTyping(const QString &id, const TypingEntry &entry);
    void clearTyping(const QString &id, const QString &userId);
    void reset();
};

} // namespace corvane
