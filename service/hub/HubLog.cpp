/*
 * Defines the logging category that the hub's sources write to.
 */
#include "service/hub/HubLog.h"

namespace corvane::service::hub {
Q_LOGGING_CATEGORY(lcServiceHub, "corvane.service.hub")
} // namespace corvane::service::hub
