"""The real text the dictionaries' order and extra vocabulary are made from, and the text they
are measured on: message catalogs, man pages and iso-codes' names, read from the Debian
packages named in packages.txt. Nothing here reads a file that no package installed."""

import gzip
import os
import re
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def read_package_list(path=os.path.join(HERE, "packages.txt")):
    """The fixed lists of packages, by purpose: {"train": [...], "measure": [...], ...}."""
    lists = {}
    section = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                lists.setdefault(section, [])
            elif section is not None:
                lists[section].extend(line.split())
    return lists


def package_files(package):
    """The files a package installed, or [] when it is not installed."""
    try:
        out = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True,
                             check=False).stdout
    except OSError:
        return []
    return [p for p in out.splitlines() if os.path.isfile(p)]


def read_mo(path):
    """The messages of a compiled gettext catalog: {(context, msgid): [msgstr, ...]}; plural
    forms give several strings. A file that is no catalog gives {}."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 28:
        return {}
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">" if magic == 0xDE120495 else None
    if order is None:
        return {}
    _, count, orig, trans = struct.unpack(order + "4I", data[4:20])
    messages = {}
    for i in range(count):
        try:
            olen, ooff = struct.unpack(order + "2I", data[orig + 8 * i:orig + 8 * i + 8])
            tlen, toff = struct.unpack(order + "2I", data[trans + 8 * i:trans + 8 * i + 8])
            key = data[ooff:ooff + olen].decode("utf-8")
            value = data[toff:toff + tlen].decode("utf-8")
        except (struct.error, UnicodeDecodeError):
            continue
        if not key:
            continue  # the catalog's header
        context, _, key = key.rpartition("\x04")
        msgid = key.split("\x00")[0]
        messages[(context, msgid)] = value.split("\x00")
    return messages


CATALOG_RE = re.compile(r"/usr/share/locale/([a-z]{2,3})/LC_MESSAGES/([^/]+)\.mo$")


def catalogs(packages, languages):
    """{(package, domain): {language: messages}} for the catalogs of `languages` that the
    packages installed."""
    found = {}
    for package in packages:
        for path in package_files(package):
            m = CATALOG_RE.search(path)
            if m and m.group(1) in languages:
                found.setdefault((package, m.group(2)), {})[m.group(1)] = read_mo(path)
    return found


ACCEL_RE = re.compile(r"(?<=\w)_(?=\w)|_(?=\w)|&(?=\w)|~(?=\w)|\(_?\w\)$|\(&\w\)$")
MARKUP_RE = re.compile(r"<[^>]*>|&[a-z]+;|%[-+ #0-9.*]*[a-zA-Z]|%\d\$[a-z]|\{[^}]*\}|\$\w+|\\[ntr]")


def clean_message(text):
    """A message as a reader sees it: no keyboard accelerator, markup or placeholder."""
    text = MARKUP_RE.sub(" ", text)
    text = ACCEL_RE.sub("", text)
    return re.sub(r"\s+", " ", text).strip()


# The man-pages convention sets what a page quotes from code in bold or italic: commands,
# functions, constants, file names and arguments. It is not running text.
CODE_FONT_RE = re.compile(r"\\f(?:[BI]|\(BI|\[(?:B|I|BI)\])(.*?)(?=\\f|$)")
ALTERNATING_FONTS = {"BR": (True, False), "RB": (False, True), "IR": (True, False),
                     "RI": (False, True), "BI": (True, True), "IB": (True, True)}


def macro_text(name, args):
    """The running text of a font macro's line: none for .B and .I; of .BR, .IR and the like,
    the words they set in roman."""
    if name in ("B", "I"):
        return ""
    if name in ALTERNATING_FONTS:
        words = re.findall(r'"[^"]*"|\S+', args)
        code = ALTERNATING_FONTS[name]
        return " ".join("" if code[i % 2] else w.strip('"') for i, w in enumerate(words))
    return args.replace('"', "")


# Sections that hold no running text: the synopsis is code, "see also" a list of pages, and
# the credits and licence of a page or its translation are the same words on every page.
NOT_PROSE_SECTIONS = {"SYNOPSIS", "SINOPSIS", "SEE ALSO", "VÉASE TAMBIÉN", "AUTHOR", "AUTHORS",
                      "AUTOR", "AUTORES", "COLOPHON", "COLOFÓN", "TRANSLATION", "TRADUCCIÓN"}


def man_page_text(path):
    """The running text of a roff man page: its requests, tables, examples, what it sets in a
    code font, and its sections of code, references and credits dropped."""
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rt", encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return ""
    kept = []
    in_example = False
    in_prose = True
    for line in lines:
        heading = re.match(r"^[.']SH\s+(.*)$", line)
        if heading:
            in_prose = heading.group(1).replace('"', "").strip().upper() not in NOT_PROSE_SECTIONS
        if not in_prose:
            continue
        # code examples, unfilled blocks and tables are not running text
        if re.match(r"^[.'](EX|nf|TS)\b", line):
            in_example = True
        elif re.match(r"^[.'](EE|fi|TE)\b", line):
            in_example = False
            continue
        if in_example:
            continue
        if line.startswith((".", "'")):
            # a macro with text (.SH NAME, .BR word (7)) keeps the text it sets in roman
            m = re.match(r"^[.'](B|I|BI|IB|BR|RB|IR|RI|SH|SS)\s+(.*)$", line)
            if not m:
                continue
            line = macro_text(m.group(1), m.group(2))
        line = CODE_FONT_RE.sub(" ", line)
        line = re.sub(r"\\f(?:\[[^]]*\]|\(..|.)", "", line)
        line = re.sub(r"\\\*(?:\[[^]]*\]|\(..|.)|\\\(..|\\\[[^]]*\]|\\.", " ", line)
        kept.append(line)
    return "\n".join(kept)


WORD_RE = re.compile(r"[^\W\d_]+(?:['\u2019-][^\W\d_]+)*")


def running_words(text):
    """The words of running text: letters, joined by an inner hyphen or apostrophe."""
    return WORD_RE.findall(text)
