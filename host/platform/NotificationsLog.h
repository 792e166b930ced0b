/*
 * Declares the logging category shared by the notification code.
 */
#pragma once

#include <QLoggingCategory>

namespace corvane::host {
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)
}
