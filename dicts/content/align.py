#!/usr/bin/env python3
"""Words that no short string gives, from whole messages: the catalogs' messages and their
translations are read by Apertium's taggers (Basque, English, Spanish), and the words of each
message are linked to those of its translation by competitive linking (the pair that shares
the most messages, by the Dice coefficient, first; each word once). A word's translation is
the one it is linked to most, kept where the link is frequent (MIN_LINKS messages) and holds
for a good share of the word's messages (MIN_LINKED_SHARE); only for headwords that the
dictionaries lack (`lxdict build --extra-new`): function words and common verbs that
Apertium's bilingual data leaves to its transfer rules (not: ez, contain: eduki, several:
hainbat, requerir: behar).

Usage: align.py --apertium /usr/share/apertium -o DIR
writes DIR/eu-en.new, en-eu.new, eu-es.new and es-eu.new.
"""

import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import order  # noqa: E402
import pipeline  # noqa: E402
import sources  # noqa: E402
import vocab  # noqa: E402

MIN_DICE = 0.1          # a pair shares at least this much of its words' messages to be linked
MIN_LINKS = 5           # messages in which the two words are linked
MIN_LINKED_SHARE = 0.4  # of the messages holding the word
# Basque auxiliaries: in almost every message, they pair with no word of their own
AUXILIARIES = {"izan", "ukan", "edun"}


def align(left, right):
    """{left lemma: right lemma} of the strong pairs, by competitive linking: in each message
    the pairs of words that share the most messages are linked first, each word once, and a
    word's translation is the one it is linked to most."""
    n_left, n_right, together = collections.Counter(), collections.Counter(), collections.Counter()
    for a, b in zip(left, right):
        n_left.update(a)
        n_right.update(b)
        together.update((x, y) for x in a for y in b)

    def dice(x, y):
        return 2.0 * together[(x, y)] / (n_left[x] + n_right[y])

    links = collections.Counter()
    for a, b in zip(left, right):
        candidates = sorted(((dice(x, y), x, y) for x in a for y in b), reverse=True)
        used_left, used_right = set(), set()
        for score, x, y in candidates:
            if score < MIN_DICE:
                break
            if x not in used_left and y not in used_right:
                used_left.add(x)
                used_right.add(y)
                links[(x, y)] += 1
    best = {}
    for (x, y), n in links.items():
        if n >= MIN_LINKS and n >= MIN_LINKED_SHARE * n_left[x] and n > best.get(x, (0, ""))[0]:
            best[x] = (n, y)
    return {x: y for x, (_, y) in best.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--apertium", default="/usr/share/apertium")
    ap.add_argument("--packages", default=None, help="the package lists (packages.txt)")
    ap.add_argument("-o", "--output", required=True)
    args = ap.parse_args()
    lists = sources.read_package_list(*([args.packages] if args.packages else []))
    packages = lists.get("train", [])
    triples = order.training_triples(packages)
    eu_l = pipeline.message_lemmas([t[0] for t in triples], "eu", args.apertium)
    en_l = pipeline.message_lemmas([t[1] for t in triples], "en", args.apertium)
    with_es = [i for i, t in enumerate(triples) if t[2]]
    es_l = pipeline.message_lemmas([triples[i][2] for i in with_es], "es", args.apertium)
    eu_es = [eu_l[i] for i in with_es]
    eu_plain = [s - AUXILIARIES for s in eu_l]
    eu_es_plain = [s - AUXILIARIES for s in eu_es]
    tables = {
        "eu-en": align(eu_plain, en_l),
        "en-eu": align(en_l, eu_plain),
        "eu-es": align(eu_es_plain, es_l),
        "es-eu": align(es_l, eu_es_plain),
    }
    os.makedirs(args.output, exist_ok=True)
    for name, table in tables.items():
        rows = {h: collections.Counter({t: 1}) for h, t in table.items()
                if vocab.cp1252(h) and vocab.cp1252(t)}
        vocab.write_tsv(os.path.join(args.output, name + ".new"), rows)
        print("%s: %d messages, %d word pairs" % (name, len(triples) if "en" in name
                                                 else len(with_es), len(rows)), file=sys.stderr)


if __name__ == "__main__":
    main()
