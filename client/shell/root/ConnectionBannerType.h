#pragma once

#include "realtime/ConnectionBanner.h"

#include <QtQml/qqml.h>

namespace corvane::shell {

// Names the hub's connection banner for the views, so the banner view takes it typed.
struct ConnectionBannerType
{
    Q_GADGET
    QML_FOREIGN(corvane::realtime::ConnectionBanner)
    QML_NAMED_ELEMENT(ConnectionBanner)
    QML_UNCREATABLE("The interface instance has one")
};

} // namespace corvane::shell
