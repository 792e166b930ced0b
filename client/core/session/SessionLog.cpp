#include "SessionLog.h"

namespace corvane {
Q_LOGGING_CATEGORY(lcSession, "corvane.session")
}
