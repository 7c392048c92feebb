// What the shell's tests share: a program folder of their own (LEXARO.CFG, dictionaries and
// the path GetModuleFileName reports), a Windows directory of their own, small dictionary
// files written byte by byte, and the real WinMain started through the test driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/testdriver.h"
#include "platform/winapi.h"
#include "tests/support/dictionaries.h"
#include "tests/support/temp_dir.h"

namespace shelltest {

struct Entry {
    std::string headword;      // Windows-1252
    std::string translations;  // as stored: items separated by ','
};

// A plain dictionary file; the entries must already be in the file's order.
std::string PlainDictionary(const std::vector<Entry>& entries, std::uint16_t collation = 0);
std::string PlainDictionary(const std::vector<lxdict::Entry>& entries, std::uint16_t collation = 0);

using lxtest::NumberedEntries;
using lxtest::NumberedHeadword;

// A scratch folder holding the program folder and the Windows directory.
class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string ModulePath() const;  // .../prog/LEXARO.EXE
    std::string ProgramDir() const;
    std::string WindowsDir() const;
    std::string UserDataDir() const;  // the user's data folder ($XDG_DATA_HOME)
    std::string UserFolder() const;   // its lexaro/, where the user's own dictionaries are
    void WriteUserFile(const std::string& name, const std::string& bytes) const;

    void WriteProgramFile(const std::string& name, const std::string& bytes) const;
    void RemoveProgramFile(const std::string& name) const;
    void WriteConfig(const std::string& text) const { WriteProgramFile("LEXARO.CFG", text); }
    void WriteSettings(const std::string& text) const;
    bool HasSettings() const;
    // The value of key in section "Lexaro" of LEXARO.INI (names ignore case); "<none>" when
    // the file or key is missing.
    std::string Setting(const std::string& key) const;

  private:
    lxtest::TempDir scratch_{"lxshell"};
    std::string root_ = scratch_.path();
};

// Two languages with their buttons, for the tests that need an ordinary configuration.
extern const char kTwoLanguages[];

// Starts the real WinMain in its own program folder.
class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest();
    ~ProgramTest() override;

    void Start();                           // WinMain through the driver; finds the main dialog
    void Restart();                         // ends the program (Ez) and starts it again
    void Close();                           // "Ez"
    HWND Item(int id) const;                // a control of the main dialog
    std::vector<std::string> Rows() const;  // the headword list
    std::vector<std::string> Translations() const;  // the translations list
    std::string Result() const;
    int Selected() const;                                  // the headword list's selection
    void LookUp(const std::string& word, int button = 0);  // types the word, presses button
    void Press(int id);                                    // clicks a control

    ProgramFolder folder;
    std::unique_ptr<lx::test::Driver> driver;
    HWND hDlg = nullptr;
};

}  // namespace shelltest

namespace shelltest {

// Twenty Basque words in order; "etxe" (entry 6) has three translations.
std::vector<Entry> BasqueWords();

// Clicks row `row` of a list box whose top row is row 0.
void ClickRow(lx::test::Driver& driver, HWND hList, int row);

// Chooses item `index` of the language box with the keyboard, as a user would.
void ChooseLanguage(lx::test::Driver& driver, HWND hDlg, int index);

}  // namespace shelltest
