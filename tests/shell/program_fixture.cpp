#include "tests/shell/program_fixture.h"

#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/resource.h"
#include "tests/support/dictionaries.h"

namespace shelltest {
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

const char kTwoLanguages[] =
    "[Lexaro]\n"
    "Hizkuntzak=Ingelesa,Gaztelania\n"
    "[Ingelesa]\n"
    "1=&Euskaratik,EIN\n"
    "2=&Ingelesetik,INE\n"
    "[Gaztelania]\n"
    "1=&Euskaratik,EGA\n";

std::string PlainDictionary(const std::vector<Entry>& entries, std::uint16_t collation) {
    std::vector<lxdict::Entry> items;
    for (const Entry& e : entries) {
        lxdict::Entry entry{e.headword, {}};
        std::size_t from = 0;
        for (std::size_t comma; (comma = e.translations.find(',', from)) != std::string::npos;
             from = comma + 1) {
            entry.items.push_back(e.translations.substr(from, comma - from));
        }
        entry.items.push_back(e.translations.substr(from));
        items.push_back(std::move(entry));
    }
    return PlainDictionary(items, collation);
}

std::string PlainDictionary(const std::vector<lxdict::Entry>& entries, std::uint16_t collation) {
    return lxtest::MakeDictionary(entries, false, collation != 0, false);
}

ProgramFolder::ProgramFolder() {
    fs::create_directories(ProgramDir());
    fs::create_directories(WindowsDir());
}

ProgramFolder::~ProgramFolder() = default;

std::string ProgramFolder::ProgramDir() const {
    return root_ + "/prog";
}
std::string ProgramFolder::WindowsDir() const {
    return root_ + "/win";
}
std::string ProgramFolder::UserDataDir() const {
    return root_ + "/data";
}
std::string ProgramFolder::UserFolder() const {
    return UserDataDir() + "/lexaro";
}

void ProgramFolder::WriteUserFile(const std::string& name, const std::string& bytes) const {
    fs::create_directories(UserFolder());
    WriteBytes(fs::path(UserFolder()) / name, bytes);
}

std::string ProgramFolder::ModulePath() const {
    return ProgramDir() + "/LEXARO.EXE";
}

void ProgramFolder::WriteProgramFile(const std::string& name, const std::string& bytes) const {
    // A new file each time, so that a stream still open on the old one would show it.
    fs::path target = fs::path(ProgramDir()) / name;
    fs::path temp = fs::path(ProgramDir()) / (name + ".new");
    WriteBytes(temp, bytes);
    fs::rename(temp, target);
}

void ProgramFolder::RemoveProgramFile(const std::string& name) const {
    std::error_code ec;
    fs::remove(fs::path(ProgramDir()) / name, ec);
}

void ProgramFolder::WriteSettings(const std::string& text) const {
    WriteBytes(fs::path(WindowsDir()) / "LEXARO.INI", text);
}

bool ProgramFolder::HasSettings() const {
    return fs::exists(fs::path(WindowsDir()) / "LEXARO.INI");
}

std::string ProgramFolder::Setting(const std::string& key) const {
    std::ifstream in(fs::path(WindowsDir()) / "LEXARO.INI", std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] == '[') {
            inSection = Lower(line) == "[lexaro]";
        } else if (inSection) {
            std::size_t eq = line.find('=');
            if (eq != std::string::npos && Lower(Trim(line.substr(0, eq))) == Lower(key)) {
                return Trim(line.substr(eq + 1));
            }
        }
    }
    return "<none>";
}

ProgramTest::ProgramTest() = default;

ProgramTest::~ProgramTest() {
    driver.reset();
}

void ProgramTest::Start() {
    driver.reset();
    driver = std::make_unique<lx::test::Driver>(folder.ModulePath(), folder.WindowsDir(),
                                                folder.UserDataDir());
    driver->Start();
    hDlg = driver->FindTopLevel("Lexaro");
    ASSERT_NE(hDlg, nullptr) << "the main dialog is not shown";
}

void ProgramTest::Close() {
    Press(IDCANCEL);
    ASSERT_FALSE(driver->Running());
}

void ProgramTest::Restart() {
    Close();
    Start();
}

HWND ProgramTest::Item(int id) const {
    return GetDlgItem(hDlg, id);
}

std::vector<std::string> ProgramTest::Rows() const {
    return driver->Items(Item(IDC_HEADWORDS));
}

std::vector<std::string> ProgramTest::Translations() const {
    return driver->Items(Item(IDC_TRANSLATIONS));
}

std::string ProgramTest::Result() const {
    return driver->Text(Item(IDC_RESULTTEXT));
}

int ProgramTest::Selected() const {
    return driver->CurSel(Item(IDC_HEADWORDS));
}

void ProgramTest::LookUp(const std::string& word, int button) {
    HWND hSearch = Item(IDC_SEARCHTEXT);
    driver->Click(hSearch);
    driver->Key(VK_END);
    for (std::size_t n = driver->Text(hSearch).size(); n > 0; --n) {
        driver->Key(VK_BACK);
    }
    driver->Type(word);
    Press(IDC_DICTBUTTON1 + button);
}

void ProgramTest::Press(int id) {
    driver->Click(Item(id));
}

}  // namespace shelltest

namespace shelltest {

std::vector<Entry> BasqueWords() {
    return {{"aita", "father"},
            {"ama", "mother"},
            {"anaia", "brother"},
            {"arreba", "sister"},
            {"baso", "forest,glass"},
            {"bide", "way,road,path"},
            {"etxe", "house,home,building"},
            {"gizon", "man"},
            {"haur", "child"},
            {"herri", "town,village"},
            {"hiri", "city"},
            {"ibai", "river"},
            {"itsaso", "sea"},
            {"kale", "street"},
            {"lagun", "friend"},
            {"lore", "flower"},
            {"mendi", "mountain"},
            {"mutil", "boy"},
            {"neska", "girl"},
            {"ur", "water"}};
}

void ClickRow(lx::test::Driver& driver, HWND hList, int row) {
    int height = static_cast<int>(SendMessage(hList, LB_GETITEMHEIGHT, 0, 0));
    driver.ClickAt(hList, 5, row * height + height / 2);
}

void ChooseLanguage(lx::test::Driver& driver, HWND hDlg, int index) {
    driver.Click(GetDlgItem(hDlg, IDC_SEARCHTEXT));
    driver.Key(VK_TAB, lx::kModShift);  // the language box comes first in the tab order
    driver.Key(VK_HOME);
    for (int i = 0; i < index; ++i) {
        driver.Key(VK_DOWN);
    }
}

}  // namespace shelltest
