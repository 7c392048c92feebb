#!/usr/bin/env python3
"""Checks `lxdict build --from stardict` against sdcv on real data: a FreeDict database built
with lxdict and dumped is written as StarDict dictionaries (32- and 64-bit offsets, .dict and
dictzip'd .dict.dz, with a .syn of synonyms, as text and as HTML), each is built again with
lxdict, and every headword's translations are compared, in order, with what sdcv prints for it.
Usage: bench/stardict_check.py LXDICT FREEDICT.index
"""
import html, json, os, shutil, struct, subprocess, sys, tempfile


def write_stardict(folder, name, entries, bits, compress, kind):
    words = sorted(entries, key=lambda w: (w.encode().lower(), w.encode()))
    data, idx = b"", b""
    for w in words:
        items = entries[w]
        text = ("\n".join(items) if kind == "m"
                else "<br>".join("<b>%s</b>" % html.escape(t) if i == 0 else html.escape(t)
                                 for i, t in enumerate(items)))
        body = text.encode()
        idx += w.encode() + b"\0" + struct.pack(">Q" if bits == 64 else ">I", len(data)) + \
            struct.pack(">I", len(body))
        data += body
    # synonyms: each headword in capitals, where that is another spelling
    syn = sorted((w.upper(), words.index(w)) for w in words if w.upper() != w)
    stem = os.path.join(folder, name)
    with open(stem + ".idx", "wb") as f:
        f.write(idx)
    with open(stem + ".syn", "wb") as f:
        for s, n in syn:
            f.write(s.encode() + b"\0" + struct.pack(">I", n))
    with open(stem + ".dict", "wb") as f:
        f.write(data)
    if compress:
        subprocess.run(["dictzip", stem + ".dict"], check=True)
    with open(stem + ".ifo", "w") as f:
        f.write("StarDict's dict ifo file\nversion=%s\nbookname=%s\nwordcount=%d\n"
                "synwordcount=%d\nidxfilesize=%d\nsametypesequence=%s\n%s" %
                ("3.0.0" if bits == 64 else "2.4.2", name, len(words), len(syn), len(idx), kind,
                 "idxoffsetbits=64\n" if bits == 64 else ""))
    return stem + ".ifo", {**{w: w for w in words}, **{s: words[n] for s, n in syn}}


def sdcv_translations(folder, name, words, target, kind):
    out = {}
    for start in range(0, len(words), 500):
        batch = words[start:start + 500]
        # sdcv's status is 1 when a word is not found: the comparison shows that
        query = batch
        run = subprocess.run(["sdcv", "-n", "-e", "-j", "-x", "-2", folder, "-u", name, "--"] +
                             query, capture_output=True, text=True)
        lines = run.stdout.splitlines()
        # glib keeps a "--" before a word that starts with '-': sdcv looks it up too
        lines = lines[1:] if len(lines) == len(batch) + 1 else lines
        for word, line in zip(batch, lines):
            found = json.loads(line, strict=False)
            text = "\n".join(r["definition"] for r in found if r["word"] in (word, target[word]))
            if kind == "h":
                text = html.unescape(text.replace("<br>", "\n").replace("<b>", "")
                                     .replace("</b>", ""))
            out[word] = [t for t in text.split("\n") if t]
    return out


def main():
    lxdict, source = sys.argv[1], sys.argv[2]
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        dic = os.path.join(tmp, "source.dic")
        subprocess.run([lxdict, "build", "--from", "dictd", "-o", dic, source], check=True,
                       capture_output=True)
        dump = subprocess.run([lxdict, "dump", dic], capture_output=True, text=True,
                              check=True).stdout
        entries = {}
        for line in dump.splitlines():
            head, items = line.split("\t", 1)
            if items and head not in entries:
                entries[head] = items.split(",")
        # sdcv 0.5 reads no 64-bit offsets: those are compared with the 32-bit build instead
        first = None
        for bits, compress, kind in [(32, False, "m"), (32, True, "h"), (64, True, "m")]:
            folder = os.path.join(tmp, "%d%s%s" % (bits, "z" if compress else "", kind))
            os.mkdir(folder)
            ifo, expected = write_stardict(folder, "check", entries, bits, compress, kind)
            out = os.path.join(folder, "out.dic")
            b = subprocess.run([lxdict, "build", "--from", "stardict", "-o", out, ifo],
                               capture_output=True, text=True)
            got = {}
            for line in subprocess.run([lxdict, "dump", out], capture_output=True, text=True,
                                       check=True).stdout.splitlines():
                head, items = line.split("\t", 1)
                got.setdefault(head, []).extend(items.split(","))
            sdcv = (sdcv_translations(folder, "check", sorted(expected), expected, kind)
                    if bits == 32 else first)
            first = first or got
            # '?' and '*' are sdcv's wildcards: it finds no word that holds one
            unsearchable = [w for w in expected if "?" in w or "*" in w]
            differ = [w for w in expected if got.get(w) != sdcv.get(w) and
                      (bits == 64 or w not in unsearchable)]
            print("%d-bit offsets, %s, type %s: %d headwords (%d of them synonyms), "
                  "%d translations; differing from %s: %d (%d with wildcards left out)%s" %
                  (bits, ".dict.dz" if compress else ".dict", kind, len(expected),
                   len(expected) - len(entries), sum(len(v) for v in got.values()),
                   "sdcv" if bits == 32 else "the 32-bit build", len(differ),
                   len(unsearchable) if bits == 32 else 0,
                   "  e.g. %r" % [(w, got.get(w), sdcv.get(w)) for w in differ[:3]]
                   if differ else ""))
            ok = ok and not differ and b.returncode == 0
    sys.exit(0 if ok else 1)


main()
