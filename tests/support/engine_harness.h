// The engine with the main dialog, for the engine's tests, the look-up benchmark and the
// dictionary-reader fuzz target: the program's "LXMAIN" on the headless layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/headless/testdriver.h"
#include "tests/support/dictionaries.h"
#include "tests/support/temp_dir.h"

namespace lxtest {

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

// The next symbol of the current stream, as the reader takes one: 0x0A at the end of the file.
unsigned char DecodeSymbol();

}  // namespace lxtest
