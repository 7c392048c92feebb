// The table of `lxdict build`'s source formats.
#include "tools/lxdict/formats.h"

#include <cstdio>

#include "tools/lxdict/apertium.h"

namespace lxdict {
namespace {

// Holds the table that lets a build treat a source format by its row: the files one INPUT stands
// for, the reader, the accepted options and the help text. The rows hold plain function pointers,
// so the small functions before the table give readers with different arguments one common
// signature. Entries leave through the EntrySink passed in as add, and a ReadResult carries
// success or the error back. The table is constant once built, and the search by name, the lists
// of names and the help text all walk it in row order, so a new row shows up in each of them.
std::vector<std::string> JustTheInput(const std::string& input) {
    return {input};
}

// The index name comes from the spelling alone: de-en.dict.dz is cut at its last ".dict" and gives
// de-en.index, while a bare de-en just gets ".index" appended. Nothing is looked up on disk for
// it, so a listed name need not exist. The INPUT stays first, as the files column requires.
std::vector<std::string> DictdFiles(const std::string& input) {
    const std::size_t dot = input.rfind(".dict");
    return {input, DictdDataPath(input),
            (dot == std::string::npos ? input : input.substr(0, dot)) + ".index"};
}

// Takes only the warnings from how; add goes straight to the reader, so no entries are held here
// that a merge could work on.
ReadResult ReadTsvSource(const std::string& input, const SourceRead& how, const EntrySink& add) {
    return ReadTsvEach(input, add, how.warnings);
}

ReadResult ReadDictdSource(const std::string& input, const SourceRead& how, const EntrySink& add) {
    DictdStats stats;
    ReadResult r = ReadDictdEach(input, add, &stats, how.expect);
    // The counts are printed only after a complete read; after a failure they would describe just
    // a part of the source, and r already carries the error.
    if (r.ok) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), stats.Summary().c_str());
    }
    return r;
}

// Reports through the same DictdStats as the dictd reader, so both formats give their summary in
// one form. The expect hint is passed down because the caller can size its buffer only before the
// text arrives.
ReadResult ReadStardictSource(const std::string& input, const SourceRead& how,
                              const EntrySink& add) {
    DictdStats stats;
    ReadResult r = ReadStardictEach(input, add, &stats, how.expect);
    if (r.ok) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), stats.Summary().c_str());
    }
    return r;
}

// Unlike the other readers here, this one collects every entry before add sees the first: merge
// needs the whole list to tell which headwords are already there.
ReadResult ReadApertiumSource(const std::string& input, const SourceRead& how,
                              const EntrySink& add) {
    std::vector<SourceEntry> entries;
    ReadResult r = ReadApertiumAtt(input, how.apertium, entries);
    // An empty merge must not be called, as an empty std::function throws. Its result replaces r
    // entirely, so a failed merge also keeps the loop below from starting.
    if (r.ok && how.merge) {
        r = how.merge(entries);
    }
    // r.ok is tested before each entry: a failed read or merge hands on nothing, and the first
    // entry that add refuses ends the loop with its message in r.error. Entries are passed by
    // non-const reference, so add may change them; the vector is not used afterwards.
    for (std::size_t i = 0; r.ok && i < entries.size(); ++i) {
        r.ok = add(entries[i], r.error);
    }
    return r;
}

// Rows are filled by position: after name and options come bStandardInput, bRepeatWarnings and
// bWithinInput, so a swapped pair of flags would still compile. Row order is what users see in the
// name lists and the help.
const std::vector<SourceFormat> kFormats = {
    {"tsv", "--strict", true, true, true, JustTheInput, ReadTsvSource,
     "        --from tsv (the default): UTF-8 lines \"headword<TAB>translation,translation,...\";\n"
     "          blank lines are skipped, a UTF-8 byte-order mark too. Refused, naming file and\n"
     "          line: text that is not UTF-8 (or is UTF-16), a character outside Windows-1252\n"
     "          (named, as \"ř (U+0159)\"), a control character, an empty headword, a headword\n"
     "          over 78 bytes (79 with --coded), a translation of 80 or more characters, more\n"
     "          than 100 translations. Warned of, naming file and line: a tab in the\n"
     "          translations, an empty translation, a space after a comma, a headword seen\n"
     "          before; --strict refuses them.\n"},
    {"dictd", "", false, false, false, DictdFiles, ReadDictdSource,
     "        --from dictd: a dict-server database, INPUT being NAME.index (or NAME) with\n"
     "          NAME.dict.dz or NAME.dict beside it. A headword is spelt as its definition's\n"
     "          headline writes it (\"Haus /hˈaʊs/ <neut, n, sg>\" gives Haus); kept of each\n"
     "          definition: its translation lines, each without a leading \"1.\" number,\n"
     "          pronunciations (/.../), parts of speech (<n>) and fields ([jur.]), split at\n"
     "          ',' and ';', trimmed, Unicode hyphens as '-', without repetitions; examples,\n"
     "          notes, synonym lists and cross-references (see:) are no translations. Left\n"
     "          out and counted on standard error: the database's own 00database entries,\n"
     "          headwords and translations with letters outside Windows-1252 (the letters\n"
     "          named) or over the limits above, translations after the 100th. A key listed\n"
     "          on consecutive index lines gets all their definitions, in order.\n"},
    {"stardict", "", false, false, false, StardictFiles, ReadStardictSource,
     "        --from stardict: a StarDict dictionary, INPUT being NAME.ifo with NAME.idx (or\n"
     "          .idx.gz; 32- or 64-bit offsets), NAME.dict.dz or NAME.dict and, when there is\n"
     "          one, NAME.syn beside it: each synonym is a headword with its entry's\n"
     "          translations. Types m (text), g (Pango), h (HTML) and x (XDXF) give\n"
     "          translations, their markup stripped and then read as dictd definitions are;\n"
     "          t (phonetics) gives none; any other type is refused by name. Left out and\n"
     "          counted as for dictd.\n"},
    {"apertium",
     "--invert --generator --postgenerator --order --part-of-speech --extra --extra-new "
     "--extra-existing",
     true, false, false, JustTheInput, ReadApertiumSource,
     "        --from apertium: lt-print output of an Apertium bilingual transducer; --invert\n"
     "          makes its right side the headwords. --generator names the right side's\n"
     "          language's *.autogen.bin (--postgenerator its *.autopgen.bin): that side is\n"
     "          then its citation form with the tags the data fixes (chico<n><f> is chica);\n"
     "          forms the generator refuses stay plain lemmas and are counted. A section\n"
     "          with loops keeps its paths that take none; the loops are counted. --order\n"
     "          FILE puts each headword's translations in the order of the weights FILE holds\n"
     "          (made by dicts/content/order.py); --extra FILE adds the entries of a TSV\n"
     "          file (given again, another): a headword there gets the translations it\n"
     "          lacks after its own; --extra-new FILE adds only the headwords that are\n"
     "          not there yet, --extra-existing FILE only translations of those there.\n"
     "          --part-of-speech TAG,... keeps only the pairs whose right side's first tag\n"
     "          is one of the TAGs (n, vblex, adj...), with --invert too.\n"},
};

}  // namespace

const std::vector<SourceFormat>& SourceFormats() {
    return kFormats;
}

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// while the program runs and must not be freed.
const SourceFormat* FindSourceFormat(std::string_view name) {
    for (const SourceFormat& f : kFormats) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

std::string SourceFormatNames(const char* sep) {
    std::string s;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        if (i != 0) {
            // A given sep goes between all names. Without one, the last gap reads " or ": with
            // four rows, i = 1 and 2 add ", " and i = 3 adds " or " because i + 1 equals the size.
            s += sep != nullptr ? sep : i + 1 == kFormats.size() ? " or " : ", ";
        }
        s += kFormats[i].name;
    }
    return s;
}

// Here sep has no default wording and must not be null. It is added only once s holds a name, so
// rows skipped at the front leave no stray separator.
std::string SourceFormatNamesWhere(const std::function<bool(const SourceFormat&)>& which,
                                   const char* sep) {
    std::string s;
    for (const SourceFormat& f : kFormats) {
        if (which(f)) {
            s += (s.empty() ? "" : sep) + std::string(f.name);
        }
    }
    return s;
}

std::string SourceFormatsHelp() {
    std::string s;
    for (const SourceFormat& f : kFormats) {
        // No separator is added, so each row's help must end with its own newline.
        s += f.help;
    }
    return s;
}

}  // namespace lxdict
