// The analysis file: a morphological analyser compiled at build time from Apertium's
// transducer, read in place. Encoded by the compiler (EncodeAnalysis) and decoded here alone
// (AnalysisView), so both sides agree on one layout.
//
// File layout (numbers little-endian and unsigned unless said; offsets absolute, 32 bits):
//
//   OFFSET  SIZE  MEANING
//   0       16    signature "Lexaro analysis" 1A
//   16      4     version: 1
//   20      4     the file's size in bytes
//   24      8     letters:  count, offset  (4 bytes each: a code point, ascending)
//   32      8     sections: count, offset  (8 bytes each: start state, kind)
//   40      8     states:   count, offset  (16 bytes each, below)
//   48      8     arcs:     count, offset  (16 bytes each, below)
//   56      8     weights:  count, offset  (8 bytes each: an IEEE 754 double)
//   64      8     tags:     count, offset  (4 bytes each, count + 1 of them: where each tag's
//                                           text starts in the tag text, and where it ends)
//   72      8     tag text: size, offset   (UTF-8: "<n>", "<det>" ...)
//   80            end of the header
//
//   state:  first arc, number of arcs, final weight (an index into the weights; FFFFFFFF when
//           the state is not final), section (an index into the sections)
//   arc:    input (signed: 0 epsilon, else a code point), output (signed: 0 nothing, above 0 a
//           code point, below 0 the tag -1 - output), target state, weight (an index)
//   kind:   how a section's final states end a word: 0 standard (before a character that is
//           not a letter), 1 inconditional (anywhere), 2 postblank, 3 preblank
//
// A state's arcs lie together, ordered by input; arcs with the same input keep the order of
// the transducer, which is the order of the analyses. The sections are in their order in the
// transducer, each with its own states.
//
// Every number read from the file is checked before use: the header's regions against the
// file's size when the view is made; each state, arc, weight and tag index against its count
// when it is read. A view never reads outside the bytes it was given. Its bytes come from
// memory or from a file read in blocks on demand (AnalysisBytes): a look-up reads a few dozen
// blocks of a file of a megabyte or two, and a process keeps no more of it than those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::morph {

inline constexpr char kAnalysisSignature[16] = {'L', 'e', 'x', 'a', 'r', 'o', ' ', 'a',
                                                'n', 'a', 'l', 'y', 's', 'i', 's', '\x1A'};
inline constexpr std::uint32_t kAnalysisVersion = 1;
inline constexpr std::size_t kAnalysisHeaderSize = 80;
inline constexpr std::uint32_t kNotFinal = 0xFFFFFFFFu;
// More sections than Apertium's compilers make (they make two or three) is no analyser.
inline constexpr std::uint32_t kMaxSections = 64;
// A longer tag is no tag.
inline constexpr std::uint32_t kMaxTagBytes = 256;

enum class SectionKind : std::uint32_t {
    Standard = 0,
    Inconditional = 1,
    Postblank = 2,
    Preblank = 3
};

// The analyser as the compiler builds it, before it is encoded.
struct AnalysisModel {
    struct Arc {
        std::int32_t input;   // 0 epsilon, else a code point
        std::int32_t output;  // 0 nothing, > 0 a code point, < 0 the tag -1 - output
        std::uint32_t target;
        double weight;
    };
    struct State {
        std::vector<Arc> arcs;  // in the transducer's order
        std::optional<double> finalWeight;
        std::uint32_t section = 0;
    };
    struct Section {
        std::uint32_t start;
        SectionKind kind;
    };
    std::vector<char32_t> letters;
    std::vector<Section> sections;
    std::vector<State> states;
    std::vector<std::string> tags;  // UTF-8
};

// The file's bytes for `model`; arcs are ordered by input here, stably.
std::string EncodeAnalysis(const AnalysisModel& model);

// Why bytes are not an analysis file.
enum class AnalysisFault {
    None,
    TooShort,   // shorter than the header
    Signature,  // not our signature
    Version,    // a version this reader does not know
    Size,       // the header's size is not the file's
    Region,     // a table lies outside the file
    Sections,   // no section, or more than kMaxSections
};
const char* DescribeAnalysisFault(AnalysisFault fault);

// Where a view's bytes come from.
class AnalysisBytes {
  public:
    virtual ~AnalysisBytes() = default;
    // Copies n bytes from `offset`; false when they cannot all be read (the file has shrunk).
    virtual bool Read(std::size_t offset, void* out, std::size_t n) = 0;
};

// Bytes in memory.
class MemoryBytes : public AnalysisBytes {
  public:
    MemoryBytes(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    bool Read(std::size_t offset, void* out, std::size_t n) override;

  private:
    const unsigned char* bytes_;
    std::size_t size_;
};

struct AnalysisArc {
    std::int32_t input;
    std::int32_t output;
    std::uint32_t target;
    double weight;
};

// An analysis file in memory, read in place. Accessors return false (or nothing) where the
// file's numbers do not hold; a view is never built from bytes that fail Open.
class AnalysisView {
  public:
    // The view keeps `bytes` (not its own) and reads it as it goes; `size` is the file's.
    AnalysisFault Open(AnalysisBytes& bytes, std::size_t size);

    std::uint32_t SectionCount() const { return nSections_; }
    bool Section(std::uint32_t i, std::uint32_t& start, SectionKind& kind) const;
    std::uint32_t StateCount() const { return nStates_; }
    // The state's section, final weight and the range of its arcs with input `input`.
    bool StateSection(std::uint32_t state, std::uint32_t& section) const;
    bool FinalWeight(std::uint32_t state, double& weight) const;  // false when not final
    bool ArcsWithInput(std::uint32_t state, std::int32_t input, std::uint32_t& first,
                       std::uint32_t& end) const;
    bool Arc(std::uint32_t i, AnalysisArc& arc) const;
    // Appends the tag's text (UTF-8) for an output below 0; false when the file has none.
    bool Tag(std::int32_t output, std::string& out) const;
    bool IsLetter(char32_t ch) const;

  private:
    struct Region {
        std::uint32_t count = 0;
        std::uint32_t offset = 0;
    };
    bool StateField(std::uint32_t state, int field, std::uint32_t& value) const;
    std::uint32_t At(std::size_t offset) const;

    AnalysisBytes* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::uint32_t nSections_ = 0;
    std::uint32_t nStates_ = 0;
    Region letters_, sections_, states_, arcs_, weights_, tags_, tagText_;
};

}  // namespace lx::morph
