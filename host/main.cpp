/*
 * Passes the arguments to the host's run function and returns its exit code.
 */
#include "host/HostApp.h"
#include "shell/app/InterfaceModules.h"

#include <QtQml/QQmlExtensionPlugin>

// Refers to the statically linked QML plugin, so that the linker keeps it.
Q_IMPORT_QML_PLUGIN(Corvane_HostPlugin)

int main(int argc, char *argv[])
{
    return corvane::host::run(argc, argv);
}
