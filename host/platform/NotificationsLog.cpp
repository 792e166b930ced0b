/*
 * Defines the notifications logging category with Qt's default message levels.
 */
#include "host/platform/NotificationsLog.h"

namespace corvane::host {
Q_LOGGING_CATEGORY(lcNotifications, "corvane.notifications")
}
