#pragma once

// Imports the interface's QML modules, which are linked statically. Include it in exactly one
// file of a program that loads the interface (its main, or a test), and link
// corvane_interface_modules.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Corvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ServersPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SocialPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShellPlugin)
