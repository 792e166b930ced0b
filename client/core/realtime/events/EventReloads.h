#pragma once

#include <QString>

namespace corvane::realtime {

class EventScope;

// The small reloads several domains ask for, through the catalogue. A failed reload changes
// nothing: the next event or the next visit loads again. Skipped without a catalogue.
void reloadFriends(const EventScope &scope);
void reloadConversation(const EventScope &scope, const QString &conversationId);

} // namespace corvane::realtime
