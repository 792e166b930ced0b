/*
 * Defines the logging category that the matching header declares.
 */
#include "NotificationsLog.h"

namespace corvane::notifications {
Q_LOGGING_CATEGORY(lcNotifications, "corvane.notifications")
}
