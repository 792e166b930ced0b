#include "stores/StoresLog.h"

namespace corvane {
Q_LOGGING_CATEGORY(lcStores, "corvane.stores")
}
