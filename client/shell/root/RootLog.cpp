/*
 * Defines the lcRoot logging category, whose messages appear under "corvane.app".
 */
#include "RootLog.h"

Q_LOGGING_CATEGORY(lcRoot, "corvane.app")
