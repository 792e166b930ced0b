/*
 * Asks Qt's meta-object system whether anything is connected to clicked().
 */
#include "notifications/DesktopNotifications.h"

#include <QMetaMethod>

namespace corvane::notifications {

bool DesktopNotifications::hasClickListener() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&DesktopNotifications::clicked));
}

} // namespace corvane::notifications
