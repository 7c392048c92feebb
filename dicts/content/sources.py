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


def man_page_text(path):
    """The running text of a roff man page: its requests and font changes dropped."""
    opener = gzip.open if path.endswith(".gz") else open
    try:
        with opener(path, "rt", encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return ""
    kept = []
    in_example = False
    for line in lines:
        # code examples and unfilled blocks are not running text
        if re.match(r"^[.'](EX|nf)\b", line):
            in_example = True
        elif re.match(r"^[.'](EE|fi)\b", line):
            in_example = False
        if in_example:
            continue
        if line.startswith((".", "'")):
            # a macro with text (.B word, .I word, .SH NAME) keeps its text
            m = re.match(r"^[.'](?:B|I|BI|IB|BR|RB|IR|RI|SH|SS)\s+(.*)$", line)
            if not m:
                continue
            line = m.group(1).replace('"', "")
        line = re.sub(r"\\f(?:\[[^]]*\]|\(..|.)", "", line)
        line = re.sub(r"\\\*(?:\[[^]]*\]|\(..|.)|\\\(..|\\\[[^]]*\]|\\.", " ", line)
        kept.append(line)
    return "\n".join(kept)


WORD_RE = re.compile(r"[^\W\d_]+(?:['\u2019-][^\W\d_]+)*")


def running_words(text):
    """The words of running text: letters, joined by an inner hyphen or apostrophe."""
    return WORD_RE.findall(text)
