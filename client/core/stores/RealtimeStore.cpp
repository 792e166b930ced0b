/*
 * Writes the hub status, latency and typing entries through update(), whose callback answers
 * whether the state changed.
 */
#include "stores/RealtimeStore.h"

namespace corvane {

void RealtimeStore::setStatus(const QString &status)
{
    update([&](RealtimeState &s) { return assign(s.status, status); });
}

void RealtimeStore::setLatency(const std::optional<int> &latencyMs)
{
    update([&](RealtimeState &s) { return assign(s.latencyMs, latencyMs); });
}

void RealtimeStore::setTyping(const QString &id, const TypingEntry &entry)
{
    update([&](RealtimeState &s) {
        // Edits a copy: the user's old entry goes and the new one is appended, so a user has one
        // entry per id at most. Order counts: [a, b] with a sent again becomes [b, a], which is a
        // change.
        QList<TypingEntry> entries = s.typing.value(id);
        entries.removeIf([&](const TypingEntry &e) { return e.userId == entry.userId; });
        entries.append(entry);
        if (s.typing.contains(id) && s.typing.value(id) == entries)
            return false;
        s.typing.insert(id, entries);
        return true;
    });
}

void RealtimeStore::clearTyping(const QString &id, const QString &userId)
{
    update([&](RealtimeState &s) {
        const auto found = s.typing.constFind(id);
        if (found == s.typing.cend())
            return false;
        QList<TypingEntry> entries = *found;
        if (entries.removeIf([&](const TypingEntry &e) { return e.userId == userId; }) == 0)
            return false;
        // A list emptied here stays in the map under its id.
        s.typing.insert(id, entries);
        return true;
    });
}

void RealtimeStore::reset()
{
    update([](RealtimeState &s) { return assign(s, RealtimeState{}); });
}

} // namespace corvane
