#!/usr/bin/env python3
"""How much of real running text the dictionaries find, and how often their first translation
is the one Apertium's own pipeline gives the word in context.

The text comes from the [measure] packages of dicts/content/packages.txt, which share no
package with the [train] ones that order the translations and give the extra vocabulary:
Basque, the longer messages (six words or more) of their catalogs; English and Spanish, their
section 7 man pages without their tables, examples and what they set in a code font. Only
words that stand between blanks count (not IPv4, /usr/lib or the suffix of a placeholder). Each word is looked up as the program's main dialog does, by
`lxdict lookup --json --analyser`.

    measure.py PROGRAM_DIR [--lxdict FILE] [--max-words N] [--without-hunspell]

Each dictionary is given the hunspell dictionary the build names for it (/usr/share/hunspell)
as the program's configuration gives it, unless --without-hunspell (the figures before the
hunspell fall-back).

prints one line per direction: words, the share found, and for Basque -> English and
Basque -> Spanish the share of the words Apertium translates whose first translation is
Apertium's choice (a unit of several words counts once, by its first word).
"""

import argparse
import collections
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "dicts", "content"))
import pipeline  # noqa: E402
import sources  # noqa: E402

DICTIONARIES = {  # direction: (file, analyser, Apertium pair of the Basque text or None)
    "eu-en": ("LEXARO.EUI", "eu-en.lxa", "eu-en"),
    "en-eu": ("LEXARO.IEU", "eng-spa.lxa", None),
    "eu-es": ("LEXARO.EUG", "eu-es.lxa", "eu-es"),
    "es-eu": ("LEXARO.GEU", "es-eu.lxa", None),
}


def basque_sentences(packages):
    texts = []
    seen = set()
    for _, by_lang in sorted(sources.catalogs(packages, {"eu"}).items()):
        for _, strs in sorted(by_lang.get("eu", {}).items()):
            text = sources.clean_message(strs[0]) if strs and strs[0] else ""
            if len(sources.running_words(text)) >= 6 and text not in seen:
                seen.add(text)
                texts.append(text)
    return texts


STOPWORDS = {
    "en": {"the", "and", "is", "of", "to", "in", "that", "it", "with", "for", "are", "this"},
    "es": {"el", "la", "los", "las", "de", "del", "que", "y", "en", "un", "una", "es", "por"},
}


OPENING = "\"'\u201c\u201d\u2018\u2019\u00ab\u00bb([{\u00bf\u00a1"
CLOSING = "\"'\u201c\u201d\u2018\u2019\u00ab\u00bb)]}.,;:!?\u2026"


def prose_words(text):
    """The running words of prose. Between blanks, a word stands with at most quotes, brackets
    and punctuation around it: what has a digit, a slash or a dot inside it, or a hyphen before
    it, is a version, a path, a reference or a suffix of something left out (IPv4, /usr/lib,
    socket(7), .po, -ren). A single letter or a word in capitals is a name of code, an option or
    an acronym rather than a word."""
    words = []
    for chunk in text.split():
        chunk = chunk.lstrip(OPENING).rstrip(CLOSING)
        if sources.WORD_RE.fullmatch(chunk) and len(chunk) > 1 and not chunk.isupper():
            words.append(chunk)
    return words


WORDS_PER_PAGE = 1500


def man_text(packages, language):
    """The words of the section 7 man pages in `language`, at most WORDS_PER_PAGE of each page
    so that no single long page weighs for the rest; of a translated page, only the lines in
    that language (some pages are translated in part)."""
    prefix = "/usr/share/man/man7/" if language == "en" else "/usr/share/man/%s/man7/" % language
    other = "es" if language == "en" else "en"
    words = []
    for package in packages:
        for path in sorted(sources.package_files(package)):
            if not path.startswith(prefix):
                continue
            page = []
            for line in sources.man_page_text(path).split("\n"):
                lower = [w.lower() for w in sources.running_words(line)]
                ours = sum(1 for w in lower if w in STOPWORDS[language])
                if ours >= sum(1 for w in lower if w in STOPWORDS[other]):
                    page.extend(prose_words(line))
            words.extend(page[:WORDS_PER_PAGE])
    return words


HUNSPELL = {"eu-en": "eu", "eu-es": "eu", "en-eu": "en_US", "es-eu": "es_ES"}
HUNSPELL_DIR = "/usr/share/hunspell"
USE_HUNSPELL = True  # the dictionaries' hunspell fall-back, as the build configures it


def fallback_words(direction, words, hunspell_dir=HUNSPELL_DIR):
    """What the stem fall-backs would look up for words not found: hunspell's stems, and the
    last part of a hyphenated word, {word: [candidates]}."""
    words = sorted(set(words))
    result = {w: ([w.rsplit("-", 1)[1]] if "-" in w else []) for w in words}
    dic = os.path.join(hunspell_dir, HUNSPELL[direction])
    if words and os.path.exists(dic + ".dic"):
        out = subprocess.run(["hunspell", "-d", dic, "-s"], input="\n".join(words) + "\n",
                             capture_output=True, text=True, check=False).stdout
        for line in out.split("\n"):
            parts = line.split()
            if len(parts) == 2 and parts[0] in result and parts[1] != parts[0]:
                result[parts[0]].append(parts[1])
    return result


def with_fallbacks(lxdict, program_dir, direction, words, found):
    """The words found, counting those the stem fall-backs would find."""
    missing = [w for w in set(words) if not found[w][0]]
    candidates = fallback_words(direction, missing)
    tried = look_up(lxdict, program_dir, direction,
                    [c for cs in candidates.values() for c in cs])
    rescued = {w for w, cs in candidates.items() if any(tried[c][0] for c in cs)}
    return sum(1 for w in words if found[w][0] or w in rescued)


def look_up(lxdict, program_dir, direction, words):
    """The dialog's look-up of each word: (found, first translation in lower case)."""
    dic, analyser, _ = DICTIONARIES[direction]
    args = [lxdict, "lookup", "--json"]
    if os.path.exists(os.path.join(program_dir, analyser)):
        args += ["--analyser", os.path.join(program_dir, analyser)]
    hunspell = os.path.join(HUNSPELL_DIR, HUNSPELL[direction] + ".dic")
    if USE_HUNSPELL and os.path.exists(hunspell):
        args += ["--hunspell", hunspell]
    args += [os.path.join(program_dir, dic), "-"]
    distinct = sorted(set(words))
    out = subprocess.run(args, input="\n".join(distinct) + "\n", capture_output=True,
                         text=True, check=False).stdout.split("\n")
    result = {}
    for word, line in zip(distinct, out):
        try:
            o = json.loads(line)
        except ValueError:
            o = {}
        found = o.get("selected") is not None
        result[word] = (found, (o.get("translations") or [""])[0].lower() if found else "")
    return result


def measure_basque(lxdict, program_dir, direction, texts, apertium, max_words):
    pair = DICTIONARIES[direction][2]
    tagged = pipeline.tag(texts, apertium, pair)
    chosen = pipeline.translations([r for u in tagged for _, r in u if r], apertium, pair)
    units = []  # (word, first word of its unit, Apertium's choice or None)
    for text, line in zip(texts, tagged):
        # the analyser splits what is no word between blanks (IPv4, -ren): its parts are not
        # words of the text either
        words_of_text = collections.Counter(prose_words(text))
        for surface, reading in line:
            targets = chosen.get(reading) if reading else None
            for i, w in enumerate(prose_words(surface)):
                if words_of_text[w] > 0:
                    words_of_text[w] -= 1
                    units.append((w, i == 0, targets[0] if targets else None))
    units = units[:max_words]
    found = look_up(lxdict, program_dir, direction, [u[0] for u in units])
    n_found = sum(1 for w, _, _ in units if found[w][0])
    n_fallback = with_fallbacks(lxdict, program_dir, direction, [u[0] for u in units], found)
    compared = [(w, c) for w, first, c in units if first and c and found[w][0]]
    agree = sum(1 for w, c in compared if found[w][1] == c)
    return len(units), n_found, n_fallback, len(compared), agree


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("program_dir")
    ap.add_argument("--lxdict", default=os.path.join(ROOT, "build", "default", "bin", "lxdict"))
    ap.add_argument("--apertium", default="/usr/share/apertium")
    ap.add_argument("--max-words", type=int, default=100000)
    ap.add_argument("--without-hunspell", action="store_true",
                    help="look up without the hunspell fall-back")
    args = ap.parse_args()
    global USE_HUNSPELL
    USE_HUNSPELL = not args.without_hunspell
    packages = sources.read_package_list()["measure"]
    texts = basque_sentences(packages)
    for direction in ("eu-en", "eu-es"):
        n, f, fb, c, a = measure_basque(args.lxdict, args.program_dir, direction, texts,
                                        args.apertium, args.max_words)
        print("%s  %6d words  found %5.1f%% (with stem fall-backs %5.1f%%)  "
              "first = Apertium's choice %5.1f%% of %d"
              % (direction, n, 100.0 * f / max(n, 1), 100.0 * fb / max(n, 1),
                 100.0 * a / max(c, 1), c))
    for direction, language in (("en-eu", "en"), ("es-eu", "es")):
        words = man_text(packages, language)[:args.max_words]
        found = look_up(args.lxdict, args.program_dir, direction, words)
        f = sum(1 for w in words if found[w][0])
        fb = with_fallbacks(args.lxdict, args.program_dir, direction, words, found)
        n = max(len(words), 1)
        print("%s  %6d words  found %5.1f%% (with stem fall-backs %5.1f%%)"
              % (direction, len(words), 100.0 * f / n, 100.0 * fb / n))


if __name__ == "__main__":
    main()
