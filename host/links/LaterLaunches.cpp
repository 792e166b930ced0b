#include "links/LaterLaunches.h"

#include "ForegroundWindow.h"
#include "links/DeepLinks.h"
#include "links/SingleInstance.h"

namespace corvane::host {

void followLaterLaunches(SingleInstance &instance, DeepLinks &links, ForegroundWindow &window)
{
    QObject::connect(&instance, &SingleInstance::laterLaunch, &links,
                     [&window] { window.bringToFront(); });
    QObject::connect(&instance, &SingleInstance::linksReceived, &links, &DeepLinks::deliver);
}

} // namespace corvane::host
