/*
 * Defines lcHost, the category through which the host's log messages are filtered.
 */
#include "host/HostLogging.h"

namespace corvane::host {
Q_LOGGING_CATEGORY(lcHost, "corvane.host")
}
