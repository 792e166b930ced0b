#include "realtime/events/EventsLog.h"

namespace corvane::realtime {
// Shares the hub client's category name so one rule shows all realtime traffic.
Q_LOGGING_CATEGORY(lcEvents, "corvane.signalr.events")
} // namespace corvane::realtime
