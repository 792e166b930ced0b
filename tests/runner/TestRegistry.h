#pragma once

// The tests of one program, each under the name of its source file, for the program's main
// function to run the one its first argument names.

namespace corvane::test {

using TestEntry = int (*)(int &argc, char **argv);

// Registers the test whose main function QtTest's macros would have made; answers true so that
// the registration can initialise a static.
bool registerTest(const char *sourceFile, TestEntry entry);

} // namespace corvane::test
