#include "tests/runner/TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

std::map<std::string, TestEntry> &registry()
{
    // Built on first use: the registrations run during static initialisation, in any order.
    static std::map<std::string, TestEntry> entries;
    return entries;
}

std::string testName(const char *sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

int listTests(std::FILE *out)
{
    for (const auto &[name, entry] : registry())
        std::fprintf(out, "%s\n", name.c_str());
    return out == stdout ? 0 : 2;
}

} // namespace

bool registerTest(const char *sourceFile, TestEntry entry)
{
    const auto [where, added] = registry().emplace(testName(sourceFile), entry);
    if (!added) {
        // The second could never be run by its name.
        std::fprintf(stderr, "two tests named %s in one program\n", where->first.c_str());
        std::abort();
    }
    return added;
}

} // namespace corvane::test

// `program TEST [QtTest options]` runs one test; `program --list` names them all.
int main(int argc, char **argv)
{
    using namespace corvane::test;
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0)
        return listTests(stdout);
    const auto found = argc >= 2 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]; the tests of this program:\n",
                     argv[0]);
        return listTests(stderr);
    }
    // The test sees the program's name and its own options, as if it were a program of its own.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    return found->second(count, arguments.data());
}
