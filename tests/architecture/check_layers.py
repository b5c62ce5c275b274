"""Fails when a layer includes a header of a layer it does not build on.

The layers and what each may use come from the build itself: every
sheetforge_layer(<target> <folder> ... DEPENDS ...) call of engine/CMakeLists.txt,
the public header folder (sf_public), and the targets of automation/,
grouping/ and converter/ with their target_link_libraries. A layer may include
the headers of its own folder and of every layer it depends on, directly or
through them. Every #include "..." line of engine/, automation/, grouping/
and converter/ is checked; a header name is looked up in the layer folders
(each layer offers only its own folder as include directory).

    check_layers.py [SOURCE_ROOT]      (default: the project this script is in)

Exit status 0 when every include is allowed, 1 with one line per violation.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# The targets outside engine/: their folders (their dependencies are read
# from their CMakeLists.txt).
OTHER_TARGETS = {
    "automation": ["automation"],
    "quillon_core": ["grouping", "grouping/include"],
    "gridmint": ["converter"],
}


def calls(text, command):
    """The argument lists of every `command(...)` call in a CMake text."""
    text = re.sub(r"#[^\n]*", "", text)
    return [m.group(1).split() for m in re.finditer(r"\b%s\s*\(([^)]*)\)" % command, text)]


def engine_layers(root):
    """target -> (folders, dependencies) of the engine's layers."""
    text = (root / "engine" / "CMakeLists.txt").read_text()
    layers = {}
    for args in calls(text, "sheetforge_layer"):
        if args[:2] == ["target", "folder"]:
            continue  # the function's own definition
        target, folder, rest = args[0], args[1], args[2:]
        depends = rest[rest.index("DEPENDS") + 1:] if "DEPENDS" in rest else []
        layers[target] = (["engine/" + folder], depends)
    for args in calls(text, "target_include_directories"):
        if args[0] == "sf_public":
            layers["sf_public"] = (["engine/include"], [])
    return layers


def other_layers(root):
    layers = {}
    for target, folders in OTHER_TARGETS.items():
        text = (root / folders[0] / "CMakeLists.txt").read_text()
        depends = []
        for args in calls(text, "target_link_libraries"):
            if args[0] == target:
                depends += [a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE")]
        layers[target] = (folders, depends)
    return layers


def read_layers(root):
    layers = engine_layers(root)
    layers.update(other_layers(root))
    # Only our own targets count; libraries of the system are not layers.
    return {t: (folders, [d for d in deps if d in layers or d in OTHER_TARGETS]) for t, (folders, deps) in layers.items()}


def closure(layers, target, seen=None):
    """Every layer `target` builds on, directly or through others."""
    seen = set() if seen is None else seen
    for dep in layers[target][1]:
        if dep not in seen:
            seen.add(dep)
            closure(layers, dep, seen)
    return seen


def cycles(layers):
    return sorted(t for t in layers if t in closure(layers, t))


def check(root):
    """The violations, one readable line each."""
    root = Path(root)
    layers = read_layers(root)
    problems = ["%s depends on itself through its dependencies" % t for t in cycles(layers)]
    folder_of = {}  # folder -> target
    for target, (folders, _) in layers.items():
        for folder in folders:
            folder_of[folder] = target
    headers = {}  # header name -> targets offering it
    for folder, target in folder_of.items():
        for header in (root / folder).glob("*"):
            if header.suffix in SOURCE_SUFFIXES:
                headers.setdefault(header.name, set()).add(target)
    for name, targets in sorted(headers.items()):
        if len(targets) > 1 and name.endswith((".hpp", ".h")):
            problems.append("header %s is offered by several layers: %s" % (name, ", ".join(sorted(targets))))

    for folder, target in sorted(folder_of.items()):
        allowed = closure(layers, target) | {target}
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in SOURCE_SUFFIXES:
                continue
            for line_no, name in includes(source):
                owners = headers.get(Path(name).name)
                if not owners or owners & allowed:
                    continue  # a system header, or one the layer may use
                owner = sorted(owners)[0]
                relation = "above it" if target in closure(layers, owner) else "not among its dependencies"
                problems.append("%s:%d: layer %s includes %s of layer %s, %s"
                                % (source.relative_to(root), line_no, target, name, owner, relation))
    return problems


def includes(source):
    text = source.read_text(errors="replace")
    for m in INCLUDE.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1)


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2]
    problems = check(root)
    for problem in problems:
        print(problem)
    if not problems:
        print("layers: every include stays within its layer's dependencies")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
