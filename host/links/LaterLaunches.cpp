/*
 * Connects the signals of a later launch to the window and the links. The window is captured by
 * reference, so it must outlive the connection, which ends when either the instance or the links
 * object is destroyed.
 */
#include "host/links/LaterLaunches.h"

#include "host/links/DeepLinks.h"
#include "host/links/SingleInstance.h"
#include "host/platform/ForegroundWindow.h"

namespace corvane::host {

void followLaterLaunches(SingleInstance &instance, DeepLinks &links, ForegroundWindow &window)
{
    QObject::connect(&instance, &SingleInstance::laterLaunch, &links,
                     [&window] { window.bringToFront(); });
    QObject::connect(&instance, &SingleInstance::linksReceived, &links, &DeepLinks::deliver);
}

} // namespace corvane::host
