#include "Suites.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runCatalogueAndChecksTests(argc, argv);
    failures += runRankingTests(argc, argv);
    failures += runHierarchyTests(argc, argv);
    return failures;
}
