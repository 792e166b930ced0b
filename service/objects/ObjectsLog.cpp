/*
 * Defines the category under which object storage messages are logged.
 */
#include "service/objects/ObjectsLog.h"

namespace corvane::service::objects {
Q_LOGGING_CATEGORY(lcObjects, "corvane.service.objects")
} // namespace corvane::service::objects
