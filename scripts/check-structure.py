#!/usr/bin/env python3
"""Checks the rules of the code's structure that no compiler sees.

Usage: scripts/check-structure.py BUILD_DIR

- The library targets form no cycle (read from CMake's own graph of the configured tree).
- No QML file of the interface (client/) imports the host's module: the interface reaches the
  host only through the channel it is given.
- Every include of a project header names its folder from its area's include root
  (scripts/include-roots.py rewrites them so).
- No continuation is bound with Qt's `.then(context, ...)` in client/ or host/: it asserts when
  its context goes first; `async::continueWith` and `async::whenFinished` are the way.

Prints each violation and exits 1 when there is one.
"""

import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def library_graph(build_dir: pathlib.Path) -> dict[str, set[str]]:
    with tempfile.TemporaryDirectory() as folder:
        dot = pathlib.Path(folder) / "targets.dot"
        subprocess.run(["cmake", f"--graphviz={dot}", "."], cwd=build_dir, check=True,
                       stdout=subprocess.DEVNULL)
        text = dot.read_text()
    names: dict[str, str] = {}
    for node, label in re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text):
        names[node] = label
    graph: dict[str, set[str]] = {}
    for source, target in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        a, b = names.get(source, source), names.get(target, target)
        if a.startswith("corvane") and b.startswith("corvane"):
            graph.setdefault(a, set()).add(b)
    return graph


def cycles(graph: dict[str, set[str]]) -> list[list[str]]:
    found: list[list[str]] = []
    state: dict[str, int] = {}
    path: list[str] = []

    def visit(node: str) -> None:
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        path.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


def tracked(*patterns: str) -> list[pathlib.Path]:
    out = subprocess.run(["git", "ls-files", *patterns], cwd=ROOT, check=True,
                         capture_output=True, text=True).stdout
    return [ROOT / line for line in out.splitlines() if (ROOT / line).exists()]


def include_name(header: pathlib.Path) -> str:
    relative = header.relative_to(ROOT).as_posix()
    for root in ("client/core/", "client/"):
        if relative.startswith(root):
            return relative[len(root):]
    return relative


def unrooted_includes() -> list[str]:
    headers = tracked("client/**/*.h", "host/**/*.h", "service/**/*.h", "tests/**/*.h",
                      "bench/**/*.h")
    names = {include_name(h) for h in headers}
    basenames = {h.name for h in headers}
    include = re.compile(r'^\s*#\s*include\s+(["<])([^">]+\.h)[">]', re.MULTILINE)
    found = []
    for source in tracked("client/**/*.cpp", "client/**/*.h", "host/**/*.cpp", "host/**/*.h",
                          "service/**/*.cpp", "service/**/*.h", "tests/**/*.cpp",
                          "tests/**/*.h", "bench/**/*.cpp", "bench/**/*.h"):
        for quote, name in include.findall(source.read_text()):
            if pathlib.PurePosixPath(name).name in basenames and (
                    quote == "<" or name not in names):
                found.append(f"{source.relative_to(ROOT)}: include \"{name}\" does not name "
                             "its folder from its root")
    return found


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems: list[str] = []

    for cycle in cycles(library_graph(pathlib.Path(sys.argv[1]).resolve())):
        problems.append("library cycle: " + " -> ".join(cycle))

    host_import = re.compile(r"^\s*import\s+Corvane\.Host\b", re.MULTILINE)
    for qml in tracked("client/*.qml", "client/**/*.qml"):
        if host_import.search(qml.read_text()):
            problems.append(f"{qml.relative_to(ROOT)}: the interface imports the host module")

    bound_then = re.compile(r"\.then\(\s*(this|context|owner|m_\w+|[a-z]\w*\.get\(\))\s*,")
    for source in tracked("client/*.cpp", "client/*.h", "host/*.cpp", "host/*.h"):
        for number, line in enumerate(source.read_text().splitlines(), 1):
            code = line.split("//", 1)[0]
            if bound_then.search(code) and "m_pool" not in code:
                problems.append(f"{source.relative_to(ROOT)}:{number}: context-bound .then")

    problems += unrooted_includes()

    for problem in problems:
        print(problem)
    print(f"structure: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
