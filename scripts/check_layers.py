#!/usr/bin/env python3
"""Fails when an #include under src/ goes against the layer table of docs/architecture.md.

The table's rows are modules (paths under src/ of folders, of single headers, or of a header and
its source named without the extension; a longer path being a module of its own inside a shorter
one) in layer order; the "depends on" column names, in backquotes, the modules a row may include,
and in plain words the outside libraries it uses. A module may include itself and everything its
dependencies may include. Rows without Qt among their dependencies (directly or through others)
may not include a Qt header, and rows without Qt Widgets no header of Qt's widgets (the headers
of the QtWidgets include folder, given as the first argument or looked for where Debian puts it).
Every quoted include must name its module from src/.
"""
import glob
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DOC = ROOT / "docs" / "architecture.md"
SRC = ROOT / "src"

ROW = re.compile(r"^\|\s*`([a-z0-9_/.]+)`\s*\|.*\|([^|]*)\|\s*$")
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
QT_HEADER = re.compile(r"^Qt|^Q[A-Z]")
WIDGETS_FOLDERS = ["/usr/include/*/qt6/QtWidgets", "/usr/include/qt6/QtWidgets"]


def read_table():
    """Returns [(module, direct module deps, outside words)] in table order."""
    rows = []
    in_table = False
    for line in DOC.read_text(encoding="utf-8").splitlines():
        if line.startswith("| module |"):
            in_table = True
            continue
        if in_table:
            if not line.startswith("|"):
                break
            m = ROW.match(line)
            if m:
                deps = m.group(2)
                modules = re.findall(r"`([a-z0-9_/.]+)`", deps)
                words = re.sub(r"`[^`]*`", "", deps)
                rows.append((m.group(1), modules, words))
    return rows


def widget_headers(folder):
    """The names of Qt's widget headers, from `folder` or the first of WIDGETS_FOLDERS found."""
    folders = [folder] if folder else [f for pattern in WIDGETS_FOLDERS for f in glob.glob(pattern)]
    for found in folders:
        names = {p.name for p in pathlib.Path(found).iterdir()}
        if names:
            return names
    print("layer check: no QtWidgets headers found; only <QtWidgets/...> is checked",
          file=sys.stderr)
    return set()


def module_of(path, modules):
    """The longest module that is path, the path without its extension or a folder holding it."""
    stem = path.rsplit(".", 1)[0]
    best = None
    for module in modules:
        if path == module or stem == module or path.startswith(module + "/"):
            if best is None or len(module) > len(best):
                best = module
    return best


def main():
    rows = read_table()
    if not rows:
        print(f"{DOC}: no layer table found", file=sys.stderr)
        return 1
    errors = []
    allowed = {}
    uses_qt = {}
    uses_widgets = {}
    for module, deps, words in rows:
        closure = {module}
        qt = "Qt" in words
        widgets = "Qt Widgets" in words
        for dep in deps:
            if dep not in allowed:
                errors.append(f"{DOC.name}: `{module}` depends on `{dep}`, which is not above it")
                continue
            closure |= allowed[dep]
            qt = qt or uses_qt[dep]
            widgets = widgets or uses_widgets[dep]
        allowed[module] = closure
        uses_qt[module] = qt
        uses_widgets[module] = widgets
    names = list(allowed)
    widget_names = widget_headers(sys.argv[1] if len(sys.argv) > 1 else None)

    for file in sorted(SRC.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        rel = file.relative_to(SRC).as_posix()
        own = module_of(rel, names)
        if own is None:
            errors.append(f"src/{rel}: its folder is no module of the layer table")
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            where = f"src/{rel}:{number}"
            m = QUOTED.match(line)
            if m:
                target = module_of(m.group(1), names)
                if target is None:
                    errors.append(f'{where}: "{m.group(1)}" does not name a module from src/')
                elif target not in allowed[own]:
                    errors.append(
                        f'{where}: `{own}` includes "{m.group(1)}" of `{target}`, not among its layers')
                continue
            m = ANGLED.match(line)
            if not m or not QT_HEADER.match(m.group(1)):
                continue
            header = m.group(1)
            if not uses_qt[own]:
                errors.append(f"{where}: `{own}` has no Qt but includes <{header}>")
            elif not uses_widgets[own] and (header.startswith("QtWidgets/") or
                                            header in widget_names):
                errors.append(f"{where}: `{own}` has no Qt Widgets but includes <{header}>")
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"layer check: {len(errors)} include(s) against {DOC.relative_to(ROOT)}",
              file=sys.stderr)
        return 1
    print(f"layer check: {len(names)} modules, includes as the table allows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
