/*
 * Declares the logging category that the object storage sources share.
 */
#pragma once

#include <QLoggingCategory>

namespace corvane::service::objects {
Q_DECLARE_LOGGING_CATEGORY(lcObjects)
} // namespace corvane::service::objects
