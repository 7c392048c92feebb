#!/usr/bin/env python3
"""Headwords that a dictionary lacks, translated through a pivot language: Apertium's
English-Spanish pair joins its Basque-English and Basque-Spanish pairs.

    English -> Basque   English -> Spanish (eng-spa), then Spanish -> Basque (eu-es inverted)
    Spanish -> Basque   Spanish -> English (spa-eng), then English -> Basque (eu-en inverted)
    Basque -> English   Basque -> Spanish (eu-es), then Spanish -> English (spa-eng)
    Basque -> Spanish   Basque -> English (eu-en), then English -> Spanish (eng-spa)

Each leg is a dictionary as `lxdict build --from apertium` first makes it from Apertium's data
(in the build's order), whole and cut to one part of speech each (`--part-of-speech`), read
back through `lxdict dump`. Only first translations count, in one part of speech: the legs'
later translations are mostly other senses, and a word of one part of speech taken through
another's translation is mostly wrong (update, a verb, through actualización, a noun), as the
held-out figures showed. A headword's translation is the second leg's first translation, in
the same part of speech, of the first of the first leg's FIRST_LEG_SENSES translations that
the second leg knows; its second translation that of the next one, if any. A headword that the
direct dictionary has is never given one (`lxdict build --extra-new`); for those headwords the
program compares what the pivot would have given with the direct dictionary's first
translation, a fair estimate of its precision on the headwords it adds, and prints it.

Usage: pivot.py --lxdict LXDICT --leg eu-en=FILE --leg eu-en:n=FILE ... -o DIR
writes DIR/eu-en.pivot, en-eu.pivot, eu-es.pivot and es-eu.pivot (headword TAB translations).
A leg that is not given or cannot be read leaves the directions that need it empty, named.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vocab  # noqa: E402

LEGS = ("eu-en", "en-eu", "eu-es", "es-eu", "en-es", "es-en")
ROUTES = {  # direction: (first leg, second leg); the direction's own dictionary is its leg
    "en-eu": ("en-es", "es-eu"),
    "es-eu": ("es-en", "en-eu"),
    "eu-en": ("eu-es", "es-en"),
    "eu-es": ("eu-en", "en-es"),
}
FIRST_LEG_SENSES = 3  # of the first leg's translations, those tried in turn
MAX_ITEMS = 2
# Apertium's lemma for the personal pronouns of English and Spanish, a category's name: its
# translations are every person's pronoun, and no reader writes it
CATEGORY_LEMMAS = {"prpers"}


def read_dump(lines):
    """{headword: [translation, ...]} of `lxdict dump` lines, each headword's first entry."""
    entries = {}
    for line in lines:
        head, tab, items = line.rstrip("\n").partition("\t")
        if tab and head:
            entries.setdefault(head, [i for i in items.split(",") if i])
    return entries


class Leg:
    """One leg's entries, found as written or, failing that, in lower case."""

    def __init__(self, entries):
        self.entries = entries
        self.lower = {}
        for head in entries:
            self.lower.setdefault(head.lower(), head)

    def __contains__(self, word):
        return word in self.entries or word.lower() in self.lower

    def get(self, word):
        if word in self.entries:
            return self.entries[word]
        head = self.lower.get(word.lower())
        return self.entries[head] if head is not None else []


def through(head, items, first, second):
    """The second leg's first translation of each of the first translations it knows in the
    same part of speech: first and second are {part of speech: Leg}, in the order tried."""
    found = []
    for item in items[:FIRST_LEG_SENSES]:
        for pos, leg in first.items():
            further = second[pos].get(item) if pos in second and item in leg.get(head) else []
            if further:
                if further[0] not in found:
                    found.append(further[0])
                break
    return found[:MAX_ITEMS]


FIGURES = ("candidates", "composed", "category", "compared", "same_first", "among",
           "compared_second", "second_among")


def compose(first, first_pos, second_pos, direct):
    """({new headword: [translations]}, figures) of one direction: the headwords of the first
    leg (first, whole; first_pos and second_pos, the legs by part of speech) that the direct
    dictionary lacks, with what the second leg gives; the figures count the candidates and,
    over the headwords the direct dictionary has, how often the pivot's first translation is
    the direct one's first, or one of its translations."""
    new = {}
    figures = dict.fromkeys(FIGURES, 0)
    for head, items in first.entries.items():
        found = through(head, items, first_pos, second_pos)
        if head in direct:
            if found:
                want = direct.get(head)
                figures["compared"] += 1
                figures["same_first"] += found[0] == want[0]
                figures["among"] += found[0] in want
                if len(found) > 1:
                    figures["compared_second"] += 1
                    figures["second_among"] += found[1] in want
            continue
        figures["candidates"] += 1
        if not found:
            continue
        figures["composed"] += 1
        if head.lower() in CATEGORY_LEMMAS:
            figures["category"] += 1
            continue
        new[head] = found
    return new, figures


def dump(lxdict, path):
    """The entries of a dictionary file through `lxdict dump`, or None when it cannot be read."""
    if not path or not os.path.exists(path):
        return None
    try:
        run = subprocess.run([lxdict, "dump", path], capture_output=True, text=True,
                             check=False)
    except OSError:
        return None
    return read_dump(run.stdout.split("\n")) if run.returncode == 0 else None


def write_entries(path, entries):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        for head in sorted(entries):
            f.write("%s\t%s\n" % (head, ",".join(entries[head])))
    os.replace(tmp, path)


def percent(part, whole):
    return 100.0 * part / whole if whole else 0.0


def report(direction, figures, n_kept):
    f = figures
    return ("%s: %d headwords the dictionary lacks, %d translated, %d kept; on the %d it has, "
            "the first translation is its first for %.1f%%, one of its for %.1f%%; "
            "the second one of its for %.1f%% of %d"
            % (direction, f["candidates"], f["composed"], n_kept, f["compared"],
               percent(f["same_first"], f["compared"]), percent(f["among"], f["compared"]),
               percent(f["second_among"], f["compared_second"]), f["compared_second"]))


def read_legs(lxdict, leg_args):
    """{leg: Leg} and {leg: {part of speech: Leg}} of the --leg NAME[:POS]=FILE given; a leg
    whose file cannot be read is None (by part of speech: left out)."""
    whole, by_pos = {}, {name: {} for name in LEGS}
    for arg in leg_args:
        name, _, path = arg.partition("=")
        name, _, pos = name.partition(":")
        if name not in LEGS or not path:
            raise ValueError("--leg takes NAME=FILE or NAME:POS=FILE, NAME one of "
                             + ", ".join(LEGS))
        entries = dump(lxdict, path)
        if pos:
            if entries is not None:
                by_pos[name][pos] = Leg(entries)
        else:
            whole[name] = Leg(entries) if entries is not None else None
    return whole, by_pos


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--lxdict", required=True, help="the lxdict program that reads the legs")
    ap.add_argument("--leg", action="append", default=[], metavar="NAME[:POS]=FILE",
                    help="a leg's dictionary, or with :POS its pairs of one part of speech "
                         "(lxdict build --part-of-speech); NAME is one of " + ", ".join(LEGS))
    ap.add_argument("-o", "--output", required=True, help="the folder of the four files")
    args = ap.parse_args()
    try:
        whole, by_pos = read_legs(args.lxdict, args.leg)
    except ValueError as e:
        ap.error(str(e))
    os.makedirs(args.output, exist_ok=True)
    for direction, (a, b) in sorted(ROUTES.items()):
        missing = [n for n in (a, direction) if whole.get(n) is None]
        missing += [n for n in (a, b) if not by_pos[n] and n not in missing]
        new = {}
        if missing:
            print("%s: not made (no %s dictionary to read)" % (direction, ", ".join(missing)),
                  file=sys.stderr)
        else:
            new, figures = compose(whole[a], by_pos[a], by_pos[b], whole[direction])
            new = {h: t for h, t in new.items() if vocab.cp1252(h)}
            print(report(direction, figures, len(new)), file=sys.stderr)
        write_entries(os.path.join(args.output, direction + ".pivot"), new)


if __name__ == "__main__":
    main()
