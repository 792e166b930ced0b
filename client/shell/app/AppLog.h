#pragma once

#include <QLoggingCategory>

// The interface shell's one category ("corvane.app"): composition, root, sign-in, reload.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
