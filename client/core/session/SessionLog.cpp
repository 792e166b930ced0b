/*
 * Defines the logging category of the session code, named "corvane.session".
 */
#include "session/SessionLog.h"

namespace corvane {
Q_LOGGING_CATEGORY(lcSession, "corvane.session")
}
