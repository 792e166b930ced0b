/*
 * Declares the category so that several source files can log to it.
 */
#pragma once

#include <QLoggingCategory>

namespace corvane::notifications {
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)
}
