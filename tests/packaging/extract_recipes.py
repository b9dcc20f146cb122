#!/usr/bin/env python3
"""Writes out the recipes of the README and the manual pages' examples.

    extract_recipes.py SOURCE_DIR OUT_DIR

README.md: every fenced block of shell (```sh) or of a crontab (```crontab)
must follow a line `<!-- recipe: NAME -->`, which names it; a block of
either kind without one is an error, so no recipe goes untested by
omission. man/*.1: every example (.EX to .EE) of the EXAMPLES section, its
groff escapes turned back into the characters a reader pastes, named by the
page and the example's first line; an example whose lines are crontab
entries (five time fields, then the command) or variable settings is a
crontab.

OUT_DIR gets one file per recipe, NN.sh or NN.crontab, and the list
`recipes` with one line per recipe: the file, a tab, the name.
"""

import os
import re
import sys

CRON_ENTRY = re.compile(r"^([0-9*,/-]+\s+){5}\S")
CRON_SETTING = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*\s*=")


def readme_recipes(path):
    recipes = []
    lines = open(path, encoding="utf-8").read().split("\n")
    name = None
    i = 0
    while i < len(lines):
        line = lines[i]
        marker = re.fullmatch(r"<!-- recipe: ([a-z0-9-]+) -->", line.strip())
        if marker:
            name = marker.group(1)
            i += 1
            continue
        fence = re.fullmatch(r"```(\S*)", line)
        if fence:
            kind = fence.group(1)
            end = lines.index("```", i + 1)
            body = "\n".join(lines[i + 1:end]) + "\n"
            if kind in ("sh", "crontab"):
                if name is None:
                    sys.exit(f"README.md:{i + 1}: a ```{kind} block without a "
                             "<!-- recipe: NAME --> line before it")
                recipes.append((f"README.md {name}", kind, body))
            name = None
            i = end + 1
            continue
        if line.strip():
            name = None
        i += 1
    return recipes


def unescape(text):
    for escape, character in (("\\(aq", "'"), ("\\(dq", '"'), ("\\-", "-"),
                              ("\\&", ""), ("\\e", "\\")):
        text = text.replace(escape, character)
    return text


def man_recipes(path):
    recipes = []
    page = os.path.basename(path)
    in_examples = False
    block = None
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith(".SH"):
            in_examples = re.fullmatch(r'\.SH +"?EXAMPLES"?', line) is not None
            continue
        if not in_examples:
            continue
        if line == ".EX":
            block = []
        elif line == ".EE":
            body = [unescape(text) for text in block]
            kind = "sh"
            if any(CRON_ENTRY.match(text) for text in body) and all(
                    CRON_ENTRY.match(text) or CRON_SETTING.match(text) for text in body):
                kind = "crontab"
            recipes.append((f"{page}: {body[0]}", kind, "\n".join(body) + "\n"))
            block = None
        elif block is not None:
            block.append(line)
    if not recipes:
        sys.exit(f"{page}: no example in EXAMPLES")
    return recipes


def main():
    source, out = sys.argv[1], sys.argv[2]
    recipes = readme_recipes(os.path.join(source, "README.md"))
    man = os.path.join(source, "man")
    for page in sorted(os.listdir(man)):
        if page.endswith(".1"):
            recipes += man_recipes(os.path.join(man, page))
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "recipes"), "w", encoding="utf-8") as listing:
        for number, (name, kind, body) in enumerate(recipes, 1):
            file = f"{number:02d}.{kind}"
            with open(os.path.join(out, file), "w", encoding="utf-8") as recipe:
                recipe.write(body)
            listing.write(f"{file}\t{name}\n")


main()
