#pragma once

#include "l10n/LocaleController.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace corvane::test {

// Hands the views of `engine` the language of an instance, as the interface's root does for the
// views under it; for tests that load one view without that root.
inline bool useLocale(QQmlEngine &engine, l10n::LocaleController &locale)
{
    QQmlComponent probe(&engine);
    probe.setData("import QtQml\nimport Corvane.Ui\nQtObject { readonly property QtObject tr: Tr }",
                  QUrl(QStringLiteral("qrc:/tests/TrProbe.qml")));
    const std::unique_ptr<QObject> object(probe.create());
    QObject *tr = object ? object->property("tr").value<QObject *>() : nullptr;
    return tr && tr->setProperty("locale", QVariant::fromValue(&locale));
}

} // namespace corvane::test
