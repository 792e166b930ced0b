/*
 * Declares the logging category shared by the hub's source files.
 */
#pragma once

#include <QLoggingCategory>

namespace corvane::service::hub {
Q_DECLARE_LOGGING_CATEGORY(lcServiceHub)
} // namespace corvane::service::hub
