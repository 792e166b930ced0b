#pragma once

#include "l10n/LocaleController.h"

#include <QtQml/qqml.h>

namespace corvane::ui {

// Makes the locale controller a type the views can name, so `Tr.locale` and the properties
// that hand it around are checked when the QML is compiled.
struct LocaleControllerType
{
    Q_GADGET
    QML_FOREIGN(corvane::l10n::LocaleController)
    QML_NAMED_ELEMENT(LocaleController)
    QML_UNCREATABLE("Each interface instance has its own")
};

} // namespace corvane::ui
