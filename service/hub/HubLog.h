#pragma once

#include <QLoggingCategory>

namespace corvane::service::hub {
Q_DECLARE_LOGGING_CATEGORY(lcHub)
} // namespace corvane::service::hub
