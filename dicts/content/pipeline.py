"""Apertium's own reading of Basque text: its analyser and tagger, then its bilingual
transducer, run as the pair's mode runs them (without the structural transfer after it).
Every stage is spawned with an argument vector; the text goes through a file."""

import os
import re
import subprocess
import tempfile

# characters the Apertium stream reserves: dropped from the text rather than escaped
RESERVED_RE = re.compile(r"[\^$/<>@\\\[\]{}*#+|]")
UNIT_RE = re.compile(r"\^((?:\\.|[^$\\])*)\$")
PUNCTUATION = {"sent", "cm", "lpar", "rpar", "lquest", "guio", "apos", "quot", "rquest", "lpunt"}


# the data folders that hold a pair under another name: both directions of English-Spanish
PAIR_FOLDERS = {"eng-spa": "apertium-eng-spa", "spa-eng": "apertium-eng-spa"}


def pair_file(apertium_dir, pair, suffix):
    folder = PAIR_FOLDERS.get(pair, "apertium-" + pair)
    return os.path.join(apertium_dir, folder, pair + suffix)


def _run(stages, text):
    """The output of a pipeline of argument vectors fed `text`."""
    with tempfile.TemporaryFile() as data:
        data.write(text.encode("utf-8"))
        data.seek(0)
        stdin = data
        procs = []
        for argv in stages:
            p = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE)
            if stdin is not data:
                stdin.close()
            stdin = p.stdout
            procs.append(p)
        out = stdin.read().decode("utf-8", errors="replace")
        stdin.close()
        for p in procs:
            if p.wait() != 0:
                raise RuntimeError("%s failed with status %d" % (p.args[0], p.returncode))
    return out


def unescape(s):
    return re.sub(r"\\(.)", r"\1", s)


def tidy(lemma):
    lemma = lemma.split("__", 1)[0].replace("_", " ")
    return re.sub(r"\s+", " ", lemma).strip().lower()


def split_reading(reading):
    """(lemma, first tag) of one reading, lower case: "take<vblex><inf># part" is
    ("take part", "vblex"); of units joined by '+', the first."""
    m = re.match(r"^([^<]*)((?:<[^>]*>)*)(.*)$", reading)
    lemma, tags, tail = m.group(1), m.group(2), m.group(3)
    if tail.startswith("#"):
        lemma += tail[1:].split("+", 1)[0]
    lemma = lemma.replace("#", "")
    pos = tags[1:tags.index(">")] if tags else ""
    return tidy(lemma), pos


def tag(texts, apertium_dir, pair):
    """Each text as the tagger reads it: a list of (surface, reading) units, the reading None
    for a word the analyser does not know. Texts are given and returned one a line."""
    def data(suffix):
        return pair_file(apertium_dir, pair, suffix)

    body = "".join(RESERVED_RE.sub(" ", t).replace("\n", " ") + " .\n" for t in texts)
    out = _run([["lt-proc", data(".automorf.bin")],
                ["apertium-tagger", "-g", "-p", data(".prob")]], body)
    result = []
    for line in out.split("\n")[:len(texts)]:
        units = []
        for m in UNIT_RE.finditer(line):
            surface, _, reading = m.group(1).partition("/")
            surface, reading = unescape(surface), unescape(reading)
            units.append((surface, None if reading.startswith("*") else reading))
        result.append(units)
    while len(result) < len(texts):
        result.append([])
    return result


def translations(readings, apertium_dir, pair):
    """{reading: [target lemma, ...]} from the bilingual transducer, first the one the
    translator uses; a reading the transducer does not know gets []."""
    readings = sorted(set(readings))
    body = "".join("^%s$\n" % r for r in readings)
    out = _run([["apertium-pretransfer"],
                ["lt-proc", "-b", pair_file(apertium_dir, pair, ".autobil.bin")]], body)
    lines = out.split("\n")
    result = {}
    for i, reading in enumerate(readings):
        m = UNIT_RE.search(lines[i]) if i < len(lines) else None
        targets = []
        if m:
            for t in re.split(r"(?<!\\)/", m.group(1))[1:]:
                t = unescape(t)
                if t and not t.startswith(("@", "*", "#")):
                    lemma, _ = split_reading(t)
                    if lemma and lemma not in targets:
                        targets.append(lemma)
        result[reading] = targets
    return result


TAGGERS = {"eu": "eu-en", "en": "eng-spa", "es": "spa-eng"}
# parts of speech whose words are looked up as written
CLOSED = {"prn", "det", "predet", "pr", "cnjcoo", "cnjsub", "cnjadv", "rel", "vbmod"}


def message_lemmas(texts, language, apertium):
    """The set of lemmas of each text, as the language's tagger reads it; a closed class's
    words (se, su, lo) as written, their lemma being a category's name. Without the language's
    Apertium data (apertium-eng-spa is not needed for the dictionaries), every set is empty."""
    pair = TAGGERS[language]
    if not all(os.path.exists(pair_file(apertium, pair, suffix))
               for suffix in (".automorf.bin", ".prob")):
        return [set() for _ in texts]
    result = []
    for units in tag(texts, apertium, pair):
        seen = set()
        for surface, reading in units:
            if reading is None:
                continue
            lemma, pos = split_reading(reading)
            if pos in CLOSED and " " not in surface:
                lemma = surface.lower()  # se, su, lo: their lemma is a category's name
            if lemma and pos and pos not in PUNCTUATION and lemma.isalpha():
                seen.add(lemma)
        result.append(seen)
    return result
