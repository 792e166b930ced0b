#pragma once

// Read before each test source of a test program: QtTest's main function macros
// (QTEST_MAIN, QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN) then register the test under its source
// file's name instead of defining main, and run it as they would have.

#include "tests/runner/TestRegistry.h"

#include <QTest>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    [[maybe_unused]] static const bool corvaneTestRegistered =                                     \
        ::corvane::test::registerTest(__FILE__, [](int &argc, char **argv) -> int {                \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
            __VA_ARGS__                                                                            \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            return QTest::qExec(&tc, argc, argv);                                                  \
        });
