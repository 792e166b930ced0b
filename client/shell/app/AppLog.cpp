/*
 * Defines the category object that the header only declares, so it must be compiled exactly once.
 */
#include "shell/app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "corvane.app")
