#!/usr/bin/env python3
"""Weights that order a dictionary's translations as translators choose them.

Runs Apertium's own pipeline (analyser, tagger, pre-transfer, and the bilingual transducer)
over the source language's text of the training catalogs (Basque for eu-en and eu-es; the
English originals and the Spanish translations for eng-spa and spa-eng, the legs of the
translations through a pivot language) and counts, for each source lemma, the target lemma the
pipeline chooses (the first the bilingual transducer gives), the parts of speech the tagger
gives, and how often each word of the target language's text occurs. For Basque, a second
signal from the same catalogs: which of those translations the human translators wrote, in the
English original of the message (eu-en) or in the Spanish translation of the same original
(eu-es). `lxdict build --from apertium --order FILE` reads the result:

    pair    SOURCE  TARGET  N   the pipeline chose TARGET for SOURCE (a lemma, or a word as
                                written) N times
    pos     SOURCE  POS     N   the tagger read SOURCE as POS N times
    anypos  POS     N       the tagger gave POS N times in all
    source  LEMMA   N       the source lemma's frequency
    target  WORD    N       the target word's frequency in the target language's text
    attested SOURCE TARGET N  of the messages whose text has SOURCE, the human translation of
                                N holds TARGET (a translation the pipeline chose for SOURCE
                                somewhere; all the words of one of several)

With --units and --forms it also writes, for `lxdict build --extra` and `--extra-existing`,
the translations that the pipeline gives units of several words, as translations of their
first word, and words as written.

Without the pair's Apertium data, or without the catalogs, only the counts of what there is.

Usage: order.py --pair eu-en --apertium /usr/share/apertium -o eu-en.order
           [--units eu-en.units] [--forms eu-en.forms] [--packages packages.txt]
"""

import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pipeline  # noqa: E402
import sources  # noqa: E402


def training_messages(packages, language):
    """The cleaned messages of the training catalogs in `language` with their cleaned English
    originals, each message once; iso-codes' name lists are vocabulary, not prose."""
    found = []
    seen = set()
    for (_, domain), by_lang in sorted(sources.catalogs(packages, {language}).items()):
        if domain.startswith("iso_"):
            continue
        for (_, msgid), strs in sorted(by_lang.get(language, {}).items()):
            text = sources.clean_message(strs[0]) if strs and strs[0] else ""
            if text and text not in seen:
                seen.add(text)
                found.append((text, sources.clean_message(msgid)))
    return found


def training_triples(packages):
    """Each Basque message of the training catalogs with its English original and the Spanish
    translation of that original (None where no Spanish catalog translates it)."""
    es_by_en = {}
    for text, english in training_messages(packages, "es"):
        es_by_en.setdefault(english, text)
    return [(eu, en, es_by_en.get(en)) for eu, en in training_messages(packages, "eu")]


def pair_texts(packages, pair):
    """The training text of the pair's source language, that of its target language, and for
    Basque the human translation of each source message (None where there is none)."""
    if pair in ("eu-en", "eu-es"):
        triples = training_triples(packages)
        references = [t[1] if pair == "eu-en" else t[2] for t in triples]
        targets = ([t[1] for t in triples] if pair == "eu-en"
                   else [m[0] for m in training_messages(packages, "es")])
        return [t[0] for t in triples], targets, references
    # English-Spanish: the Spanish catalogs with their English originals
    messages = training_messages(packages, "es")
    english, spanish = [m[1] for m in messages], [m[0] for m in messages]
    return (english, spanish, []) if pair == "eng-spa" else (spanish, english, [])


def headword_keys(surface, lemma):
    """The headwords a unit counts for: its lemma; the word as written, where that is one
    word and may be a headword of its own (guztiak beside guzti); and the first word of a unit
    of several (behar dut: behar izan, "need", counts for behar, the word a reader points at).
    Each as (kind, headword), kind "lemma", "form" or "first"."""
    keys = [("lemma", lemma)]
    written = surface.lower()
    if written != lemma and " " not in written:
        keys.append(("form", written))
    first = lemma.split(" ")[0]
    if first != lemma and " " in surface and surface.split(" ")[0].lower() == first:
        keys.append(("first", first))
    return keys


def text_keys(units):
    """The headwords of each of one text's units that has a reading, with its part of speech
    and its reading."""
    for surface, reading in units:
        if reading is None:
            continue
        lemma, tag = pipeline.split_reading(reading)
        if lemma and tag and tag not in pipeline.PUNCTUATION:
            yield headword_keys(surface, lemma), tag, reading


def count_choices(units, chosen, counts):
    """Counts one text's units, for each headword a unit counts for."""
    pairs, pos, anypos, source, first_words, forms = counts
    by_kind = {"form": forms, "first": first_words}
    for keys, tag, reading in text_keys(units):
        lemma = keys[0][1]
        pos[(lemma, tag)] += 1
        anypos[tag] += 1
        source[lemma] += 1
        targets = chosen.get(reading) or []
        if not targets:
            continue
        for kind, key in keys:
            pairs[(key, targets[0])] += 1
            if kind in by_kind:
                by_kind[kind][(key, targets[0])] += 1


def reference_words(text, lemmas):
    """What a human translation holds: its words in lower case and the lemmas its language's
    tagger reads in it (needs, necesita: need, necesitar)."""
    return {w.lower() for w in sources.running_words(text or "")} | lemmas


def count_attested(tagged, references, reference_lemmas, pairs):
    """{(source, target): N}: in how many messages that have the headword SOURCE the human
    translation holds TARGET, for each TARGET the pipeline chose for SOURCE somewhere (the only
    ones the order weighs against its choice). A target of several words, by all its words."""
    candidates = collections.defaultdict(set)
    for (key, target) in pairs:
        candidates[key].add(target)
    attested = collections.Counter()
    for units, text, lemmas in zip(tagged, references, reference_lemmas):
        if not text:
            continue
        words = reference_words(text, lemmas)
        keys = {key for unit_keys, _, _ in text_keys(units) for _, key in unit_keys}
        for key in keys:
            for target in candidates.get(key, ()):
                if all(w in words for w in target.split(" ")):
                    attested[(key, target)] += 1
    return attested


def word_counts(texts):
    counts = collections.Counter()
    for t in texts:
        for w in sources.running_words(t):
            counts[w.lower()] += 1
    return counts


MIN_UNIT_CHOICES = 3
MIN_FORM_CHOICES = 5


def write_choices(path, choices, minimum):
    """Choices as entries for `lxdict build --extra`: the translations of units of several
    words as translations of their first word (ezin izan, "be unable to", at ezin), or of words
    as written (guztiak, "todo", a headword beside guzti). The order puts them where the counts
    say."""
    table = {}
    for (first, target), n in choices.items():
        if n >= minimum and "," not in target:
            table.setdefault(first, []).append((-n, target))
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        for first in sorted(table):
            f.write("%s\t%s\n" % (first, ",".join(t for _, t in sorted(table[first]))))
    os.replace(tmp, path)


def write_weights(path, comment, counts, target, attested):
    pairs, pos, anypos, source = counts[:4]
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("# " + comment + "\n")
        for kind, table in (("pair", pairs), ("pos", pos), ("attested", attested)):
            for (a, b), n in sorted(table.items()):
                f.write("%s\t%s\t%s\t%d\n" % (kind, a, b, n))
        for kind, table in (("anypos", anypos), ("source", source), ("target", target)):
            for a, n in sorted(table.items()):
                f.write("%s\t%s\t%d\n" % (kind, a, n))
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--pair", required=True, choices=["eu-en", "eu-es", "eng-spa", "spa-eng"])
    ap.add_argument("--apertium", default="/usr/share/apertium")
    ap.add_argument("--packages", default=None, help="the package lists (packages.txt)")
    ap.add_argument("-o", "--output", required=True)
    ap.add_argument("--units", help="where to write the first words' translations of units")
    ap.add_argument("--forms", help="where to write the translations of words as written")
    args = ap.parse_args()
    lists = sources.read_package_list(*([args.packages] if args.packages else []))
    packages = lists.get("train", [])
    source_text, target_text, references = pair_texts(packages, args.pair)
    if not all(os.path.exists(pipeline.pair_file(args.apertium, args.pair, suffix))
               for suffix in (".automorf.bin", ".prob", ".autobil.bin")):
        source_text = []  # the pair is not installed: no choices to count
    counts = tuple(collections.Counter() for _ in range(6))
    if source_text:
        tagged = pipeline.tag(source_text, args.apertium, args.pair)
        readings = [r for units in tagged for _, r in units if r]
        chosen = pipeline.translations(readings, args.apertium, args.pair)
        for units in tagged:
            count_choices(units, chosen, counts)
    attested = collections.Counter()
    if source_text and any(references):
        language = "en" if args.pair == "eu-en" else "es"
        present = [i for i, r in enumerate(references) if r]
        lemmas = [set() for _ in references]
        for i, found in zip(present, pipeline.message_lemmas([references[i] for i in present],
                                                               language, args.apertium)):
            lemmas[i] = found
        attested = count_attested(tagged, references, lemmas, counts[0])
    target = word_counts(target_text)
    comment = ("%s: %d messages, %d words tagged; made by dicts/content/order.py from the "
               "packages of dicts/content/packages.txt" % (args.pair, len(source_text),
                                                          sum(counts[3].values())))
    write_weights(args.output, comment, counts, target, attested)
    if args.units:
        write_choices(args.units, counts[4], MIN_UNIT_CHOICES)
    if args.forms:
        write_choices(args.forms, counts[5], MIN_FORM_CHOICES)
    print("%s: %d messages, %d lemma pairs, %d attested, %d target words"
          % (args.output, len(source_text), len(counts[0]), len(attested), len(target)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
