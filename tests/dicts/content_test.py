"""The text readers and filters of the content programs (dicts/content)."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "dicts", "content"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench", "content"))
import measure  # noqa: E402
import order  # noqa: E402
import pipeline  # noqa: E402
import pivot  # noqa: E402
import sources  # noqa: E402
import vocab  # noqa: E402


def mo_bytes(messages, big_endian=False):
    """A compiled catalog of (msgid, msgstr) pairs, the header first as msgfmt writes it."""
    order = ">" if big_endian else "<"
    entries = sorted([("", "Content-Type: text/plain; charset=UTF-8\n")] + messages)
    ids = [k.encode() for k, _ in entries]
    strs = [v.encode() for _, v in entries]
    n = len(entries)
    start = 28 + 16 * n
    blob, offsets = b"", []
    for s in ids + strs:
        offsets.append((len(s), start + len(blob)))
        blob += s + b"\0"
    head = struct.pack(order + "7I", 0x950412DE, 0, n, 28, 28 + 8 * n, 0, 0)
    table = b"".join(struct.pack(order + "2I", *o) for o in offsets)
    return head + table + blob


class CatalogTest(unittest.TestCase):
    def test_reads_contexts_plurals_and_both_byte_orders(self):
        messages = [("File", "Fitxategia"), ("menu\x04Open", "Ireki"),
                    ("%d file\x00%d files", "fitxategi %d\x00%d fitxategi")]
        for big in (False, True):
            with self.subTest(big_endian=big), tempfile.NamedTemporaryFile(suffix=".mo") as f:
                f.write(mo_bytes(messages, big))
                f.flush()
                got = sources.read_mo(f.name)
                self.assertEqual(got[("", "File")], ["Fitxategia"])
                self.assertEqual(got[("menu", "Open")], ["Ireki"])
                self.assertEqual(got[("", "%d file")], ["fitxategi %d", "%d fitxategi"])
                self.assertNotIn(("", ""), got)

    def test_what_is_no_catalog_gives_nothing(self):
        for data in (b"", b"not a catalog at all, just text", struct.pack("<7I", 0x950412DE,
                                                                          0, 5, 999, 999, 0, 0)):
            with self.subTest(data=data[:8]), tempfile.NamedTemporaryFile() as f:
                f.write(data)
                f.flush()
                self.assertEqual(sources.read_mo(f.name), {})


class TextTest(unittest.TestCase):
    def test_messages_lose_accelerators_markup_and_placeholders(self):
        cases = [("_Open File", "Open File"), ("&Save as…", "Save as…"), ("Fi_txategia", "Fitxategia"),
                 ("<b>Bold</b> %s text", "Bold text"), ("Delete {name}?", "Delete ?"),
                 ("Line\\none", "Line one")]
        for raw, want in cases:
            with self.subTest(raw=raw):
                self.assertEqual(sources.clean_message(raw), want)

    def test_running_words_keep_inner_hyphens(self):
        self.assertEqual(sources.running_words("fitxategi-izena, don't 42 x2 ñu"),
                         ["fitxategi-izena", "don't", "x", "ñu"])

    def test_prose_words_leave_out_what_is_no_word_between_blanks(self):
        cases = [("(see «etxea», don't)", ["see", "etxea", "don't"]),
                 ("fitxategi-izena: ezin -ren", ["fitxategi-izena", "ezin"]),
                 ("IPv4 over /usr/lib and socket(7)", ["over", "and"]),
                 ("the .po file, e.g. GNU", ["the", "file"]),
                 ("¿Qué? «sí…»", ["Qué", "sí"])]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(measure.prose_words(text), want)

    def test_man_pages_lose_tables_examples_and_code_fonts(self):
        page = "\n".join([
            ".TH X 7", ".SH DESCRIPTION", "A \\fBsocket\\fP is an endpoint,",
            ".BR bind (2)", "see", ".IR addr \" and so\"", ".B SOCK_STREAM",
            ".TS", "l l.", "Oct\tDec", ".TE", ".EX", "int fd;", ".EE", "the end",
            '.SH "SEE ALSO"', ".BR socket (7)", "and others", ".SH TRADUCCIÓN",
            "La traducción es de Juan", ".SH NOTES", "Notes too."])
        with tempfile.NamedTemporaryFile("w", suffix=".7") as f:
            f.write(page)
            f.flush()
            words = sources.running_words(sources.man_page_text(f.name))
        self.assertEqual(words, ["DESCRIPTION", "A", "is", "an", "endpoint", "see", "and", "so",
                                 "the", "end",
                                 "NOTES", "Notes", "too"])

    def test_readings_give_lemma_and_part_of_speech(self):
        cases = [("izan<vbsint><pri><NR_HU>", ("izan", "vbsint")),
                 ("take<vblex><inf># part", ("take part", "vblex")),
                 ("Etxe<n>+ko<post>", ("etxe", "n")),
                 ("herri__village<n>", ("herri", "n")),
                 ("behar_izan<vbper>", ("behar izan", "vbper"))]
        for reading, want in cases:
            with self.subTest(reading=reading):
                self.assertEqual(pipeline.split_reading(reading), want)


class AttestedTest(unittest.TestCase):
    """Which of the translations the pipeline chose somewhere the human translation of each
    message holds, counted once a message for each headword of it."""

    def test_translators_words_are_counted_against_the_pipelines_choices(self):
        pairs = {("behar", "necessary"): 5, ("behar", "need"): 3, ("behar izan", "need"): 3,
                 ("ezin", "be unable to"): 2, ("guztiak", "all"): 1, ("ireki", "open"): 4}
        tagged = [
            # behar dut: a unit of several words counts for its first word too
            [("Fitxategia", None), ("behar dut", "behar izan<vbper><pri>"),
             ("behar", "behar<n><sg>")],
            [("Beharrezkoa", "behar<adj>"), ("ezin", "ezin<adv>")],
            [("guztiak", "guzti<prn><pl>"), ("ireki", "ireki<vblex><inf>")],
            [("ireki", "ireki<vblex><inf>")],
        ]
        references = ["I need the file, needs", "It is not necessary: be unable to",
                      "Open all", None]
        lemmas = [{"need", "file"}, {"be", "unable", "to", "necessary"}, {"open", "all"},
                  set()]
        got = order.count_attested(tagged, references, lemmas, pairs)
        self.assertEqual(got, {("behar", "need"): 1, ("behar izan", "need"): 1,
                               ("behar", "necessary"): 1, ("ezin", "be unable to"): 1,
                               ("guztiak", "all"): 1, ("ireki", "open"): 1})

    def test_a_target_of_several_words_needs_them_all(self):
        pairs = {("ezin", "be unable to"): 2}
        tagged = [[("ezin", "ezin<adv>")]]
        for reference, want in [("Unable to open", {}),
                                ("It was unable to be opened", {("ezin", "be unable to"): 1})]:
            with self.subTest(reference=reference):
                self.assertEqual(order.count_attested(tagged, [reference], [set()], pairs),
                                 want)

    def test_a_unit_counts_for_its_lemma_its_form_and_its_first_word(self):
        self.assertEqual(order.headword_keys("guztiak", "guzti"),
                         [("lemma", "guzti"), ("form", "guztiak")])
        self.assertEqual(order.headword_keys("behar dut", "behar izan"),
                         [("lemma", "behar izan"), ("first", "behar")])
        self.assertEqual(order.headword_keys("Etxe", "etxe"), [("lemma", "etxe")])


class FakeReducer:
    def __init__(self, lemmas):
        self.lemmas = lemmas

    def lemma(self, word):
        return self.lemmas.get(word.lower())


class FilterTest(unittest.TestCase):
    def test_short_strings_only(self):
        for text, want in [("Open File", "Open File"), ("Save:", "Save"), ("a b c d", None),
                           ("Page 2", None), ("", None), ("Open…", "Open")]:
            with self.subTest(text=text):
                self.assertEqual(vocab.phrase(text), want)

    def test_phrases_reduce_to_lemmas_or_are_left_out(self):
        eu = FakeReducer({"fitxategia": "fitxategi", "berria": "berri"})
        self.assertEqual(vocab.reduce_phrase("Fitxategia", eu, False), "fitxategi")
        self.assertEqual(vocab.reduce_phrase("Fitxategi berria", eu, False), "fitxategi berri")
        self.assertIsNone(vocab.reduce_phrase("Zerbait ezezaguna", eu, False))
        es = FakeReducer({"archivos": "archivo", "recientes": "reciente", "barra": "barra"})
        self.assertEqual(vocab.reduce_spanish("Archivos recientes", es), "archivo reciente")
        self.assertEqual(vocab.reduce_spanish("Barra de herramientas", es),
                         "barra de herramientas")
        self.assertIsNone(vocab.reduce_spanish("Cosas raras", es))

    def test_a_compound_reduces_by_its_last_part(self):
        lemmas = {"kudeatzailea": "kudeatzaile", "fitxategia": "fitxategi"}.get
        for word, want in [("leiho-kudeatzailea", "leiho-kudeatzaile"),
                           ("fitxategia", "fitxategi"),
                           ("datu-base-fitxategia", "datu-base-fitxategi"),
                           ("leiho-ezezaguna", None), ("leiho-", None)]:
            with self.subTest(word=word):
                self.assertEqual(vocab.compound_lemma(word, lemmas), want)

    def test_a_sentence_for_a_single_word_is_left_out(self):
        self.assertTrue(vocab.alike("fitxategi", "file"))
        self.assertTrue(vocab.alike("klik egin", "click"))
        self.assertFalse(vocab.alike("hau eduki", "contains"))

    def test_sources_agree_through_apertiums_pairs(self):
        bidix = {"en-es": {"run": {"ejecutar"}}, "eu-es": {"ireki": {"abrir"}},
                 "eu-en": {"etxe": {"house"}}}
        self.assertTrue(vocab.agreeing("run", "exekutatu", "ejecutar", bidix))
        self.assertTrue(vocab.agreeing("open", "ireki", "abrir", bidix))
        self.assertTrue(vocab.agreeing("house", "etxe", "casa", bidix))
        self.assertFalse(vocab.agreeing("home", "hasiera", "inicio", bidix))

    def test_text_the_code_page_cannot_hold_is_left_out(self):
        self.assertTrue(vocab.cp1252("árbol"))
        self.assertFalse(vocab.cp1252("Ελλάδα"))
        self.assertFalse(vocab.cp1252("a, b"))


def leg(text):
    """A leg from `lxdict dump` lines, written as "headword: translation, translation" rows."""
    rows = []
    for line in text.strip().split("\n"):
        head, _, items = line.partition(":")
        rows.append("%s\t%s" % (head.strip(), ",".join(i.strip() for i in items.split(","))))
    return pivot.Leg(pivot.read_dump(rows))


class PivotTest(unittest.TestCase):
    """English -> Spanish -> Basque on a few words: the first leg whole and by part of speech,
    the second by part of speech, the direct dictionary whole."""

    first = leg("""
        make: marca, hacer
        watch: reloj, mirar
        update: actualización, actualizar
        house: casa
        prpers: nosotros, yo
        Linux: Linux
        within: dentro de, dentro
    """)
    first_pos = {"n": leg("""
        make: marca
        watch: reloj
        update: actualización
        house: casa
    """), "vblex": leg("""
        make: hacer
        watch: mirar
        update: actualizar
    """), "pr": leg("""
        prpers: nosotros, yo
        within: dentro de, dentro
    """)}
    second_pos = {"n": leg("""
        marca: marka
        reloj: erloju
        casa: etxe
    """), "vblex": leg("""
        hacer: egin
        mirar: begiratu
        actualización: eguneratu
    """), "pr": leg("""
        nosotros: gu
        dentro: barruan
    """)}
    direct = leg("""
        house: etxe, etxebizitza
        watch: erloju
    """)

    def compose(self):
        return pivot.compose(self.first, self.first_pos, self.second_pos, self.direct)

    def test_new_headwords_take_the_first_translations_of_one_part_of_speech(self):
        new, _ = self.compose()
        cases = [("make", ["marka", "egin"]),   # each sense's first, in the first leg's order
                 ("within", ["barruan"]),        # dentro de has no second leg: dentro does
                 ("update", None),               # a noun the second leg has only as a verb
                 ("Linux", None),                # no second leg at all
                 ("prpers", None),               # a category's name, no word
                 ("house", None), ("watch", None)]  # the direct dictionary has them
        for head, want in cases:
            with self.subTest(head=head):
                self.assertEqual(new.get(head), want)

    def test_headwords_the_direct_dictionary_has_measure_the_precision(self):
        _, figures = self.compose()
        # house: etxe is the direct first; watch: erloju too, and begiratu is not one of its
        self.assertEqual((figures["compared"], figures["same_first"], figures["among"]), (2, 2, 2))
        self.assertEqual((figures["compared_second"], figures["second_among"]), (1, 0))
        self.assertEqual((figures["candidates"], figures["composed"], figures["category"]),
                         (5, 3, 1))

    def test_a_leg_is_found_as_written_then_in_lower_case(self):
        legs = leg("""
            Mark: Marcos
            mark: marca
            Linux: Linux
        """)
        self.assertEqual(legs.get("mark"), ["marca"])
        self.assertEqual(legs.get("Mark"), ["Marcos"])
        self.assertEqual(legs.get("LINUX"), ["Linux"])
        self.assertEqual(legs.get("unix"), [])
        self.assertEqual(pivot.read_dump(["a\tb,c", "a\td", "no tab", "\tx", ""]),
                         {"a": ["b", "c"]})

    def test_a_missing_leg_leaves_its_directions_empty_and_named(self):
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([sys.executable, pivot.__file__, "--lxdict", "/nonexistent",
                                  "--leg", "eu-en=/nonexistent/eu-en.dic", "-o", out],
                                 capture_output=True, text=True, check=False)
            self.assertEqual(run.returncode, 0, run.stderr)
            for direction in pivot.ROUTES:
                with open(os.path.join(out, direction + ".pivot"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), "", direction)
            self.assertIn("en-eu: not made (no en-es, en-eu, es-eu dictionary to read)", run.stderr)
            bad = subprocess.run([sys.executable, pivot.__file__, "--lxdict", "x", "--leg",
                                  "fr-eu=x.dic", "-o", out], capture_output=True, text=True,
                                 check=False)
            self.assertEqual(bad.returncode, 2)
            self.assertIn("--leg takes NAME=FILE or NAME:POS=FILE", bad.stderr)

    @unittest.skipUnless(os.environ.get("LXDICT"), "LXDICT names the lxdict program")
    def test_the_legs_are_read_through_lxdict(self):
        lxdict = os.environ["LXDICT"]
        with tempfile.TemporaryDirectory() as work:
            legs = {"en-es": "house\tcasa\nmake\thacer\n", "es-eu": "casa\tetxe\nhacer\tegin\n",
                    "en-eu": "house\tetxe\n"}
            args = []
            for name, text in legs.items():
                tsv = os.path.join(work, name + ".tsv")
                with open(tsv, "w", encoding="utf-8") as f:
                    f.write(text)
                dic = os.path.join(work, name + ".dic")
                subprocess.run([lxdict, "build", "-o", dic, tsv], check=True,
                               capture_output=True)
                args += ["--leg", "%s=%s" % (name, dic), "--leg", "%s:n=%s" % (name, dic)]
            subprocess.run([sys.executable, pivot.__file__, "--lxdict", lxdict] + args +
                           ["-o", work], check=True, capture_output=True)
            with open(os.path.join(work, "en-eu.pivot"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "make\tegin\n")


if __name__ == "__main__":
    unittest.main()
