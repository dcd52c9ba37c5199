#!/usr/bin/env python3
"""The window's catalogues are complete: every text the code marks for translation (src/app and
src/preview) has its translation in translations/frameweld_en.ts and frameweld_ru.ts, with every
plural form filled. lupdate reads the code into copies of the catalogues (the originals stay as
they are); a text it adds, or one left unfinished, fails the check.

    scripts/check_translations.py [LUPDATE]      (default: lupdate of Qt 6)
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent
lupdate = sys.argv[1] if len(sys.argv) > 1 else (
    "/usr/lib/qt6/bin/lupdate" if pathlib.Path("/usr/lib/qt6/bin/lupdate").exists() else "lupdate")
sources = sorted(str(p) for d in ("src/app", "src/preview") for p in (ROOT / d).glob("*.[ch]*"))
# A Russian plural has three forms, an English one two.
forms = {"en": 2, "ru": 3}

problems = []
with tempfile.TemporaryDirectory() as work:
    for lang, count in forms.items():
        original = ROOT / "translations" / f"frameweld_{lang}.ts"
        copy = pathlib.Path(work) / original.name
        shutil.copy(original, copy)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-I", str(ROOT / "src"),
                        *sources, "-ts", str(copy)], check=True)
        for context in ET.parse(copy).getroot().iter("context"):
            name = context.findtext("name")
            for message in context.iter("message"):
                translation = message.find("translation")
                kind = translation.get("type")
                if kind in ("vanished", "obsolete"):
                    continue  # kept by hand: texts of modules lupdate does not read
                text = f"{original.name}: {name}: {message.findtext('source')!r}"
                source = message.findtext("source") or ""
                # The English catalogue may leave an English text as it is (Qt then shows the
                # source); the modules' Russian texts and plurals it must translate.
                same_is_fine = lang == "en" and source.isascii() and message.get("numerus") != "yes"
                if kind == "unfinished" and not same_is_fine:
                    problems.append(f"{text} has no translation")
                elif kind != "unfinished" and message.get("numerus") == "yes":
                    filled = [f for f in translation.iter("numerusform") if (f.text or "").strip()]
                    if len(filled) != count:
                        problems.append(f"{text} has {len(filled)} of {count} plural forms")
                elif kind != "unfinished" and not message.get("numerus") and not (
                        translation.text or "").strip():
                    problems.append(f"{text} is translated as nothing")

if problems:
    print("\n".join(problems), file=sys.stderr)
    print(f"translation check: {len(problems)} texts without their translations", file=sys.stderr)
    sys.exit(1)
print(f"translation check: {len(sources)} sources, both catalogues complete")
