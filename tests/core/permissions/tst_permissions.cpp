#include "tests/core/permissions/Suites.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each suite answers its number of failures; a sum could wrap to 0 in an exit status, so
    // the run fails as soon as any suite does, whatever the count.
    const int results[] = {runCatalogueAndChecksTests(argc, argv), runRankingTests(argc, argv),
                           runHierarchyTests(argc, argv)};
    for (const int failures : results) {
        if (failures != 0)
            return 1;
    }
    return 0;
}
