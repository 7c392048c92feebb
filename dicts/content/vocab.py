#!/usr/bin/env python3
"""Extra vocabulary from real translations: the short strings of Debian's message catalogs
(Basque and Spanish, with their English originals) and iso-codes' names of countries,
languages and currencies, as lemma pairs for the four dictionaries.

A string of one to three words is kept when its Basque (or Spanish) side reduces to a lemma:
its last word (the words before a preposition, for Spanish) through Apertium's analyser, or,
for a word the analyser does not know, through hunspell's stem where the word is that stem
with a case ending (Fitxategia -> fitxategi). A catalog pair is kept when it recurs in two
packages' catalogs, or when the sources agree on the message: the Basque and the Spanish
translators of one English string chose words that Apertium's bilingual data also pairs
(English-Spanish, Basque-English or Basque-Spanish). iso-codes' names are kept as the
standards give them, each name being given there once.

Writes eu-en, en-eu, eu-es and es-eu tab-separated files (headword TAB translations, most
attested first) that `lxdict build --extra` merges after Apertium's translations, and prints
how many pairs each source gave and how many survived.

Usage: vocab.py --apertium /usr/share/apertium -o DIR
"""

import argparse
import collections
import hashlib
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pipeline  # noqa: E402
import sources  # noqa: E402

ISO_NAMES = {"iso_3166-1", "iso_639-2", "iso_639-3", "iso_4217"}
PHRASE_RE = re.compile(r"^[^\W\d_]+(?:[ -][^\W\d_]+){0,2}$")
# Basque endings after which hunspell's stem is the word's lemma: the absolutive, ergative,
# genitive, inessive and a few more, singular and plural
BASQUE_ENDINGS = ("", "a", "ak", "ek", "aren", "en", "ean", "an", "etan", "ra", "ara", "tik",
                  "etik", "ko", "eko", "k", "ren", "rekin", "arekin", "ekin", "entzat", "rentzat",
                  "arentzat", "z", "az", "ez", "ari", "ei", "ri")


def phrase(text):
    text = sources.clean_message(text).rstrip(":.…").strip()
    return text if PHRASE_RE.match(text) and len(text) <= 60 else None


def cp1252(text):
    try:
        text.encode("cp1252")
        return "," not in text
    except UnicodeEncodeError:
        return False


class Reducer:
    """Each word's lemma in one language: Apertium's analyser first, hunspell's stem after."""

    def __init__(self, analyser, hunspell_dict, endings, citation_endings=()):
        self.analyser, self.hunspell_dict, self.endings = analyser, hunspell_dict, endings
        self.citation_endings = citation_endings
        self.lemmas = {}

    def prepare(self, words):
        todo = sorted({w.lower() for w in words} - set(self.lemmas))
        # a compound's last part carries its endings; the analyser would read its first
        words = sorted({w.rpartition("-")[2] for w in todo} - {""})
        if not words:
            return
        analysed = {}
        if os.path.exists(self.analyser):
            out = subprocess.run(["lt-proc", self.analyser], input="\n".join(words) + "\n",
                                 capture_output=True, text=True, check=False).stdout
            for word, line in zip(words, out.split("\n")):
                m = pipeline.UNIT_RE.search(line)
                if not m or "/*" in m.group(1):
                    continue
                readings = [pipeline.unescape(r) for r in re.split(r"(?<!\\)/", m.group(1))[1:]]
                # the word itself, then nouns and adjectives: a short string names a thing or a
                # quality; an auxiliary's form (zain: izan) is no vocabulary
                readings = [r for r in readings if not re.search(r"<(vbsint|vbaux|vbper)>", r)]
                readings.sort(key=lambda r: 0 if pipeline.split_reading(r)[0] == word
                              else 1 if re.search(r"<(n|adj|np)>", r) else 2)
                lemma = pipeline.split_reading(readings[0])[0] if readings else ""
                if lemma:
                    analysed[word] = lemma
        stems = self._stems([w for w in words if w not in analysed])
        for w in todo:
            self.lemmas[w] = compound_lemma(w, lambda last: analysed.get(last) or stems.get(last))

    def _stems(self, words):
        if not words or not os.path.exists(self.hunspell_dict + ".dic"):
            return {}
        try:
            out = subprocess.run(["hunspell", "-d", self.hunspell_dict, "-s"],
                                 input="\n".join(words) + "\n", capture_output=True, text=True,
                                 check=False).stdout
        except OSError:
            return {}
        # of the stems given, the one that leaves the shortest case ending
        stems = {}
        for line in out.split("\n"):
            parts = line.split()
            if len(parts) != 2:
                continue
            word, stem = parts[0].lower(), parts[1].lower()
            ending = word[len(stem):] if word.startswith(stem) else None
            if ending in self.citation_endings:
                stems[word] = word  # a verb's participle is its citation form
            elif ending in self.endings and (word not in stems or len(stem) > len(stems[word])):
                stems[word] = stem
        return stems

    def lemma(self, word):
        return self.lemmas.get(word.lower())


def compound_lemma(word, lemma_of):
    """A hyphenated word's lemma: its last part's, after the parts before it as written
    (leiho-kudeatzailea -> leiho-kudeatzaile); None when the last part has none."""
    head, hyphen, last = word.rpartition("-")
    lemma = lemma_of(last) if last else None
    return head + hyphen + lemma if lemma else None


BIDIX_TAGS = ("n", "vblex", "adj", "adv", "np", "pr", "prn", "cnjadv", "cnjsub", "cnjcoo")


def bilingual_pairs(bidix, lemmas):
    """{lemma: {translation lemmas}} of Apertium's bilingual data for the lemmas given, each
    tried in the main parts of speech; {} when the data is not installed."""
    lemmas = sorted({x for x in lemmas if x and not pipeline.RESERVED_RE.search(x)})
    if not lemmas or not os.path.exists(bidix):
        return {}
    queries = [(x, t) for x in lemmas for t in BIDIX_TAGS]
    out = subprocess.run(["lt-proc", "-b", bidix],
                         input="".join("^%s<%s>$\n" % q for q in queries),
                         capture_output=True, text=True, check=False).stdout.split("\n")
    found = collections.defaultdict(set)
    for (lemma, _), line in zip(queries, out):
        m = pipeline.UNIT_RE.search(line)
        if not m:
            continue
        for t in re.split(r"(?<!\\)/", m.group(1))[1:]:
            if t and not t.startswith(("@", "*", "#")):
                target, _ = pipeline.split_reading(pipeline.unescape(t))
                if target:
                    found[lemma].add(target)
    return found


def agreeing(en, eu, es, bidix):
    """Whether Apertium's bilingual data pairs two sides of one message's translations."""
    return (es in bidix["en-es"].get(en, ()) or es in bidix["eu-es"].get(eu, ())
            or en in bidix["eu-en"].get(eu, ()))


def alike(basque, other):
    """Whether the two sides of a catalog's message can name the same thing: Basque of no
    more words than the other side (a light verb aside: klik egin, click), so that a sentence-like translation of a
    single word (contains: hau dauka) is left out."""
    n_eu, n_other = len(basque.split(" ")), len(other.split(" "))
    if basque.endswith(" egin"):
        n_eu -= 1
    return n_eu <= n_other


def reduce_phrase(text, reducer, every_word):
    """The phrase in lemma form, or None: the last word reduced (every word with
    every_word), the others as written, in lower case."""
    words = text.lower().split(" ")
    chosen = range(len(words)) if every_word else [len(words) - 1]
    for i in chosen:
        lemma = reducer.lemma(words[i])
        if lemma is None:
            return None
        words[i] = lemma
    return " ".join(words)


def catalog_pairs(packages):
    """[(source, package, catalog, english, basque, spanish)] of the short strings; catalogs
    that repeat another's content (iso-codes' old names) once."""
    found = []
    seen_content = set()
    for (package, domain), by_lang in sorted(sources.catalogs(packages, {"eu", "es"}).items()):
        digest = hashlib.sha1(repr(sorted(by_lang.get("eu", {}).items())).encode()).hexdigest()
        if digest in seen_content:
            continue
        seen_content.add(digest)
        iso = domain.startswith("iso_")
        if iso and domain not in ISO_NAMES:
            continue
        keys = set(by_lang.get("eu", {})) | set(by_lang.get("es", {}))
        for key in sorted(keys):
            english = phrase(key[1])
            if not english:
                continue
            sides = []
            for lang in ("eu", "es"):
                strs = by_lang.get(lang, {}).get(key)
                sides.append(phrase(strs[0]) if strs and strs[0] else None)
            if sides[0] or sides[1]:
                found.append(("iso-codes" if iso else "gettext", package, domain, english,
                              sides[0], sides[1]))
    return found


SPANISH_JOINS = {"de", "del", "a", "al", "en", "con", "para", "por", "sin", "y", "o"}


def reduce_spanish(text, reducer):
    """Words before the first preposition reduced (Archivos recientes -> archivo reciente),
    the rest as written (barra de herramientas)."""
    words = text.lower().split(" ")
    for i, w in enumerate(words):
        if w in SPANISH_JOINS:
            break
        lemma = reducer.lemma(w)
        if lemma is None:
            return None
        words[i] = lemma
    return " ".join(words)


MAX_EXTRA_ITEMS = 5


def write_tsv(path, table):
    """table: {headword: Counter(item -> evidence)}; most attested first."""
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        for head in sorted(table):
            items = [i for i, _ in sorted(table[head].items(), key=lambda kv: (-kv[1], kv[0]))]
            f.write("%s\t%s\n" % (head, ",".join(items[:MAX_EXTRA_ITEMS])))
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--apertium", default="/usr/share/apertium")
    ap.add_argument("--hunspell", default="/usr/share/hunspell")
    ap.add_argument("--packages", default=None, help="the package lists (packages.txt)")
    ap.add_argument("-o", "--output", required=True, help="the folder of the four files")
    ap.add_argument("--by-package", action="store_true",
                    help="also print how many lemma pairs each package gave and kept")
    args = ap.parse_args()
    lists = sources.read_package_list(*([args.packages] if args.packages else []))
    raw = catalog_pairs(lists.get("train", []))
    a = args.apertium
    reducers = {
        "eu": Reducer(pipeline.pair_file(a, "eu-en", ".automorf.bin"),
                      os.path.join(args.hunspell, "eu"), BASQUE_ENDINGS, ("tu", "du", "i")),
        "es": Reducer(os.path.join(a, "apertium-eu-es", "es-eu.automorf.bin"),
                      os.path.join(args.hunspell, "es_ES"), ("", "s", "es")),
        "en": Reducer(os.path.join(a, "apertium-eng-spa", "eng-spa.automorf.bin"),
                      os.path.join(args.hunspell, "en_US"), ("", "s", "es")),
    }
    words = collections.defaultdict(set)
    for source, _, _, en, eu, es in raw:
        if source != "gettext":
            continue
        for lang, text in (("en", en), ("eu", eu), ("es", es)):
            if text:
                words[lang].update(text.lower().split(" "))
    for lang, r in reducers.items():
        r.prepare(words[lang])
    reduced = []
    for source, package, domain, en, eu, es in raw:
        if source == "gettext":
            en_l = reduce_phrase(en, reducers["en"], False) or en.lower()
            eu_l = eu and reduce_phrase(eu, reducers["eu"], False)
            es_l = es and reduce_spanish(es, reducers["es"])
        else:
            en_l, eu_l, es_l = en, eu, es
        reduced.append((source, package, en, eu, es, en_l, eu_l, es_l))
    bidix = {
        "en-es": bilingual_pairs(os.path.join(a, "apertium-eng-spa", "eng-spa.autobil.bin"),
                                 [r[5] for r in reduced if r[7]]),
        "eu-es": bilingual_pairs(pipeline.pair_file(a, "eu-es", ".autobil.bin"),
                                 [r[6] for r in reduced if r[6] and r[7]]),
        "eu-en": bilingual_pairs(pipeline.pair_file(a, "eu-en", ".autobil.bin"),
                                 [r[6] for r in reduced if r[6]]),
    }
    evidence = {d: collections.defaultdict(set) for d in ("eu-en", "eu-es")}
    given, candidates, agreed = collections.Counter(), collections.Counter(), set()
    by_package = collections.Counter()
    for source, package, en, eu, es, en_l, eu_l, es_l in reduced:
        agree = bool(eu_l and en_l and es_l) and agreeing(en_l, eu_l, es_l, bidix)
        for d, left, right in (("eu-en", eu_l, en_l), ("eu-es", eu_l, es_l)):
            if (eu if d == "eu-en" else eu and es):
                given[(source, d)] += 1
            if left and right and cp1252(left) and cp1252(right) and (source == "iso-codes" or alike(left, right)):
                evidence[d][(left, right)].add((source, package))
                if agree:
                    agreed.add((d, left, right))
    tables = {k: collections.defaultdict(collections.Counter)
              for k in ("eu-en", "en-eu", "eu-es", "es-eu")}
    kept = collections.Counter()
    for d, pairs in evidence.items():
        inverse = d.split("-")[1] + "-eu"
        for (left, right), where in pairs.items():
            sources_of = {s for s, _ in where}
            packages = {p for _, p in where}
            for s in sources_of:
                candidates[(s, d)] += 1
            for p in packages:
                by_package[(p, d, "given")] += 1
            if ("iso-codes" not in sources_of and len(packages) < 2
                    and (d, left, right) not in agreed):
                continue
            for s in sources_of:
                kept[(s, d)] += 1
            for p in packages:
                by_package[(p, d, "kept")] += 1
            tables[d][left][right] += len(where)
            tables[inverse][right][left] += len(where)
    os.makedirs(args.output, exist_ok=True)
    for name, table in tables.items():
        write_tsv(os.path.join(args.output, name + ".extra"), table)
    for (source, d) in sorted(given):
        print("%s %s: %d short strings, %d distinct lemma pairs, %d kept" %
              (source, d, given[(source, d)], candidates[(source, d)], kept[(source, d)]),
              file=sys.stderr)
    if args.by_package:
        for p in sorted({p for p, _, _ in by_package}):
            print("%s: %s" % (p, ", ".join(
                "%s %d lemma pairs, %d kept" % (d, by_package[(p, d, "given")],
                                                by_package[(p, d, "kept")])
                for d in ("eu-en", "eu-es"))), file=sys.stderr)


if __name__ == "__main__":
    main()
