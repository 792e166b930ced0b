/*
 * Declares the logging category to which the realtime event code writes its warnings.
 */
#pragma once

#include <QLoggingCategory>

namespace corvane::realtime {
Q_DECLARE_LOGGING_CATEGORY(lcEvents)
}
