// Test support for the engine: temporary folders, dictionary files made in memory, and a
// harness that runs the engine against a small "LXMAIN" dialog on the headless layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/headless/testdriver.h"
#include "tools/lxdict/dictfile.h"

namespace lxtest {

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

// The three-entry plain dictionary of the format's worked example, byte for byte.
std::string ThreeEntryExample();
// The code tree of the coded worked example (0x0A = 0, 'a' = 10, 'b' = 11) and its entry.
std::string ExampleTreeBytes();   // 0x82 0xA6 0x13 0x10
std::string ExampleEntryBytes();  // "ab" 0x0A "ba" 0x0A coded: 0xB7 0x00

// A dictionary file from entries (Windows-1252), sorted by the collation unless told not to.
std::string MakeDictionary(std::vector<lxdict::Entry> entries, bool coded, bool digraph,
                           bool sort = true);
// count entries "hitz0000".. with the translations "tNNNN" and "uNNNN".
std::vector<lxdict::Entry> NumberedEntries(int count);
std::string NumberedHeadword(int n);

// A dictionary held in memory for corruption tests: change it, then write it out.
class DictionaryBytes {
  public:
    explicit DictionaryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    void SetByte(std::size_t at, unsigned char value) { bytes_.at(at) = static_cast<char>(value); }
    void SetLong(std::size_t at, std::int32_t value);
    void SetCount(std::int32_t count) { SetLong(60, count); }
    void Truncate(std::size_t size) { bytes_.resize(size); }
    std::int32_t Long(std::size_t at) const;
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// The engine with the main dialog: a fresh layer, the program's "LXMAIN" under a small test
// dialog procedure, and every slot reset. In-process: each call runs to its end.
class EngineHarness {
  public:
    EngineHarness();
    ~EngineHarness();

    lx::test::Driver& driver() { return *driver_; }
    const TempDir& dir() const { return dir_; }

    // Writes bytes as a file and puts it in a slot; returns the path.
    std::string UseBytes(int slot, const std::string& bytes, const std::string& name = "dict.dic");
    void UsePath(int slot, const std::string& path);

    // A dictionary button press with text in the search field.
    void Search(int slot, const std::string& text);

    std::vector<std::string> Rows() const;
    int Selected() const;
    std::vector<std::string> Translations() const;
    int TranslationSelected() const;
    std::string Result() const;
    bool OkEnabled() const;
    HWND Control(int id) const;
    HWND Focus() const;
    int TopIndex() const;
    std::vector<lx::test::MessageBoxRecord> Boxes() const;

  private:
    TempDir dir_;
    std::unique_ptr<lx::test::Driver> driver_;
};

}  // namespace lxtest
