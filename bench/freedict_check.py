#!/usr/bin/env python3
"""Builds each installed FreeDict database with `lxdict build --from dictd` and checks the
result against the database itself, read here independently of lxdict:

- every headword of the dictionary is one that a definition's headline writes (or the index's
  key where the headline's spelling cannot be held), exactly, case and punctuation included;
- no translation holds markup (<...>, [...], {...}, a /pronunciation/), a sense number, a
  label (see:, Synonyms:, Note:) or the text of a headline.

Prints one line of figures per package and exits 1 when a check fails.
Usage: bench/freedict_check.py LXDICT [PACKAGE...]   (PACKAGE as deu-eng; default: all)
"""
import os, re, subprocess, sys, tempfile

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
PRON = re.compile(r" /[^/]*/( \(.*\))?( <[^>]*>)?$")
MARKUP = re.compile(r"[<>\[\]{}]|(^|\s)/[^/]+/(\s|$)|^(see|synonyms?|note):", re.I)


def number(digits):
    v = 0
    for c in digits:
        v = v * 64 + B64.index(c)
    return v


def headline_word(line):
    i = line.find(" /")
    while i >= 0:
        if PRON.match(line[i:]):
            return line[:i].strip(), line[i:]
        i = line.find(" /", i + 1)
    return None, None


def forms(tail):
    text = re.sub(r"<[^>]*>|(^|(?<=\s))/[^/]*/", "", tail)
    return [f.strip() for f in re.split(r"[(),]", text) if f.strip()]


def check(lxdict, package, scratch):
    stem = "/usr/share/dictd/freedict-" + package
    out = os.path.join(scratch, package + ".dic")
    build = subprocess.run([lxdict, "build", "--from", "dictd", "-o", out, stem + ".index"],
                           capture_output=True, text=True)
    if build.returncode != 0:
        return False, "build failed: " + build.stderr.strip()
    dump = subprocess.run([lxdict, "dump", out], capture_output=True, text=True, check=True)
    data = subprocess.run(["zcat", stem + ".dict.dz"], capture_output=True, check=True).stdout
    spellings, headlines = set(), set()
    for line in open(stem + ".index", encoding="utf-8"):
        key, offset, length = line.rstrip("\n").split("\t")[:3]
        text = data[number(offset):number(offset) + number(length)].decode("utf-8")
        first = text.split("\n", 1)[0]
        word, tail = headline_word(first)
        spellings.add(key.strip())
        if word:
            headlines.add(first.strip())
            for w in [word] + forms(tail):
                spellings.add(w.replace("\u2010", "-").replace("\u2011", "-"))
        elif first.strip():
            spellings.add(first.strip().replace("\u2010", "-").replace("\u2011", "-"))
    entries = [l.split("\t", 1) for l in dump.stdout.splitlines()]
    bad_heads = [h for h, _ in entries if h not in spellings]
    items = [t for _, ts in entries for t in ts.split(",") if t]
    bad_items = [t for t in items if MARKUP.search(t) or t in headlines]
    figures = (f"{package}: {len(entries)} entries, {len(items)} translations; "
               f"headwords not written so in the database: {len(bad_heads)}; "
               f"translations with markup or headline text: {len(bad_items)}")
    sample = (bad_heads + bad_items)[:5]
    return not bad_heads and not bad_items, figures + (f"  e.g. {sample}" if sample else "")


def main():
    lxdict = sys.argv[1]
    packages = sys.argv[2:] or sorted(
        f[len("freedict-"):-len(".index")] for f in os.listdir("/usr/share/dictd")
        if f.startswith("freedict-") and f.endswith(".index"))
    ok = True
    with tempfile.TemporaryDirectory() as scratch:
        for package in packages:
            good, line = check(lxdict, package, scratch)
            print(line)
            ok = ok and good
    sys.exit(0 if ok else 1)


main()
