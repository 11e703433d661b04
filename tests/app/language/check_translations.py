#!/usr/bin/env python3
"""Every text the program shows goes through the translation sources with an English text.

Reads the .ts files with Python's XML parser and the QML and C++ sources as text:
  - each key the sources translate (qsTranslate/qsTr/tr in QML; vntr, translate, trKey and
    the key tables in C++) has a finished, non-empty English translation;
  - an English text is not the raw key (a CamelCase key) and holds no CJK character, unless
    it is a language's own name, the same in every language;
  - no QML text, title, tool tip or placeholder is a bare literal word outside the translations;
  - each language's own name has every character in some
    installed font, as fontconfig's fc-list reports it (no empty boxes).
Prints per language how many of the keys still show English (no translation of their own).
Exit status 1 on the first kind of fault, with each fault listed.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

CONTEXT = "VANTRELSTUDIO"
ENGLISH = "en_US"

QML_CALLS = [
    re.compile(r'qsTranslate\(\s*"' + CONTEXT + r'"\s*,\s*"((?:[^"\\]|\\.)+)"'),
    re.compile(r'\bqsTr\(\s*"((?:[^"\\]|\\.)+)"'),
    re.compile(r'(?<![\w.])(?:\w+\.)?tr\(\s*"((?:[^"\\]|\\.)+)"'),
    # Keys handed to tr() later: fields of row objects and the settings menu.
    re.compile(r'\b(?:k|labelKey|titleKey|tipKey|textKey)\s*:\s*"([A-Za-z][A-Za-z0-9]*)"'),
    re.compile(r'\{[^{}"]*(?:"[^"]*"[^{}"]*)*?\btitle\s*:\s*"([A-Za-z][A-Za-z0-9]*)"\s*,'),
]
# A row object's title field, translated where the row is shown.
ROW_TITLE = re.compile(r'\{[^{}]*\btitle\s*:\s*"[^"]*"\s*,')
QML_MENU = re.compile(r'\bmenus\s*:\s*\[([^\]]*)\]', re.S)
QML_LITERAL = re.compile(r'\b(?:text|title|placeholderText|tooltip)\s*:\s*"([^"]*)"')

CPP_CALLS = [
    re.compile(r'\bvntr(?:V2)?\(\s*"([^"]+)"'),
    re.compile(r'\btranslate\(\s*(?:kContext|"' + CONTEXT + r'")\s*,\s*"([^"]+)"'),
    re.compile(r'\btrKey\(\s*"([^"]+)"'),
    re.compile(r'\badd(?:Row|Ptz)\(\s*"([^"]+)"'),
    re.compile(r'\baddHotkey\([^,]+,\s*"([^"]+)"'),
    # Value/key tables of option lists: {900, "Min15"}.
    re.compile(r'\{\s*-?\d+\s*,\s*(?:trKey\()?"([A-Za-z][A-Za-z0-9_]*)"\)?\s*\}'),
]

CAMEL = re.compile(r'^[A-Z][a-z0-9]+(?:[A-Z0-9][a-z0-9]*)+$')
CJK = re.compile(r'[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff66-\uff9f]')
WORD = re.compile(r'[A-Za-z]{2,}')
# Shown as they are in every language.
LITERAL_OK = {"VANTREL STUDIO"}
# The languages' own names: each shown in its own language whatever the UI language is.
LANGUAGE_NAMES = {"EngLish", "SimplifiedChinese", "TraditionalChinese", "Japanese", "German", "French", "Spanish",
                  "Italian", "Portuguese", "Thai", "Vietnamese", "Indonesian", "Malay", "Filipino"}
# Developer overlays: measurements for the developers, never translated.
DEVELOPER_ONLY = {"LatencyStatus.qml", "NetworkStatus.qml"}


def load_ts(path):
    messages = {}
    for context in ET.parse(path).getroot().iter("context"):
        if context.findtext("name") != CONTEXT:
            continue
        for m in context.iter("message"):
            source = m.findtext("source") or ""
            tr = m.find("translation")
            text = (tr.text or "") if tr is not None else ""
            finished = tr is not None and tr.get("type") not in ("unfinished", "vanished", "obsolete")
            messages[source] = text if finished else ""
    return messages


def used_keys(src):
    keys = {}

    def add(key, where):
        keys.setdefault(key, set()).add(where)

    for f in sorted(src.rglob("*.qml")):
        text = f.read_text(encoding="utf-8")
        for pattern in QML_CALLS:
            for m in pattern.finditer(text):
                add(m.group(1), f.name)
        for m in QML_MENU.finditer(text):
            for key in re.findall(r'"([^"]+)"', m.group(1)):
                add(key, f.name)
    for f in sorted(list(src.rglob("*.cpp")) + list(src.rglob("*.h"))):
        text = f.read_text(encoding="utf-8", errors="replace")
        for pattern in CPP_CALLS:
            for m in pattern.finditer(text):
                add(m.group(1), f.name)
    return keys


def bare_literals(src):
    found = []
    for f in sorted(src.rglob("*.qml")):
        if f.name in DEVELOPER_ONLY:
            continue
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            if ROW_TITLE.search(line):
                continue
            for m in QML_LITERAL.finditer(line):
                value = m.group(1).strip()
                if value in LITERAL_OK or value.startswith("#") or not WORD.search(value):
                    continue
                found.append(f"{f.name}:{n}: {value!r}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qml", required=True, type=pathlib.Path)
    parser.add_argument("--cpp", required=True, type=pathlib.Path)
    parser.add_argument("--ts", required=True, type=pathlib.Path)
    args = parser.parse_args()

    languages = {}
    for ts in sorted(args.ts.glob(CONTEXT + "_*.ts")):
        languages[ts.stem[len(CONTEXT) + 1:]] = load_ts(ts)
    if ENGLISH not in languages or len(languages) < 2:
        print(f"translation files not found in {args.ts}")
        return 1
    english = languages[ENGLISH]

    keys = used_keys(args.qml)
    for key, where in used_keys(args.cpp).items():
        keys.setdefault(key, set()).update(where)

    def own_name(key):
        return key in LANGUAGE_NAMES and all(lang.get(key, "") == english.get(key) for lang in languages.values())

    faults = []
    for key in sorted(keys):
        text = english.get(key, "")
        places = ", ".join(sorted(keys[key]))
        if not text.strip():
            faults.append(f"no English text: {key!r} ({places})")
        elif CAMEL.match(key) and text == key:
            faults.append(f"English text is the raw key: {key!r} ({places})")
        elif CJK.search(text) and not own_name(key):
            faults.append(f"English text not English: {key!r} -> {text!r} ({places})")
    if not shutil.which("fc-list"):
        faults.append("missing: fc-list (fontconfig)")
    else:
        for key in sorted(LANGUAGE_NAMES):
            for ch in sorted({c for c in english.get(key, "") if ord(c) > 0x7F}):
                fonts = subprocess.run(["fc-list", f":charset={ord(ch):x}", "family"], capture_output=True, text=True)
                if not fonts.stdout.strip():
                    faults.append(f"no installed font draws {ch!r} of {english[key]!r} ({key})")
    for literal in bare_literals(args.qml):
        faults.append(f"text outside the translations: {literal}")

    texts = [k for k in keys if not own_name(k)]
    print(f"{len(keys)} texts in the sources, {len(texts)} of them to translate")
    for code, messages in languages.items():
        if code == ENGLISH:
            continue
        still = [k for k in texts if english.get(k) and messages.get(k, "") in ("", english[k])]
        print(f"{code}: {len(still)} of {len(texts)} texts still English")

    for fault in faults:
        print("FAULT " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
