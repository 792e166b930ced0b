#pragma once

// Each suite runs its own QTest object; tst_permissions.cpp runs them in turn.
int runCatalogueAndChecksTests(int argc, char **argv);
int runRankingTests(int argc, char **argv);
int runHierarchyTests(int argc, char **argv);
