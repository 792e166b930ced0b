#include "HostApp.h"

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Corvane_HostPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShellPlugin)

int main(int argc, char *argv[])
{
    return corvane::host::run(argc, argv);
}
