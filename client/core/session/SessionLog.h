/*
 * Declares the session logging category so that several source files can use it.
 */
#pragma once

#include <QLoggingCategory>

namespace corvane {
Q_DECLARE_LOGGING_CATEGORY(lcSession)
}
