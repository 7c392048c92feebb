// The resource statements, read from the preprocessed tokens.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/exchange/cp1252.h"
#include "platform/winapi.h"
#include "resources/rc/lexer.h"
#include "resources/rc/rc.h"

namespace lxrc {
namespace {

using Kind = Token::Kind;

// Style names come from several enumerations; combining them needs one plain type.
constexpr std::uint32_t Bits(std::uint32_t bits) {
    return bits;
}

// Control statements: the class they make, whether a text comes first, and the style bits
// they carry besides WS_CHILD | WS_VISIBLE.
struct ControlStatement {
    std::string_view keyword;
    std::string_view className;
    bool hasText;
    std::uint32_t style;
};

constexpr ControlStatement kControlStatements[] = {
    {"LTEXT", "STATIC", true, Bits(SS_LEFT) | WS_GROUP},
    {"CTEXT", "STATIC", true, Bits(SS_CENTER) | WS_GROUP},
    {"RTEXT", "STATIC", true, Bits(SS_RIGHT) | WS_GROUP},
    {"ICON", "STATIC", true, SS_ICON},
    {"PUSHBUTTON", "BUTTON", true, Bits(BS_PUSHBUTTON) | WS_TABSTOP},
    {"DEFPUSHBUTTON", "BUTTON", true, Bits(BS_DEFPUSHBUTTON) | WS_TABSTOP},
    {"CHECKBOX", "BUTTON", true, Bits(BS_CHECKBOX) | WS_TABSTOP},
    {"AUTOCHECKBOX", "BUTTON", true, Bits(BS_AUTOCHECKBOX) | WS_TABSTOP},
    {"GROUPBOX", "BUTTON", true, BS_GROUPBOX},
    {"EDITTEXT", "EDIT", false, Bits(ES_LEFT) | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", "LISTBOX", false, Bits(LBS_NOTIFY) | WS_BORDER},
    {"COMBOBOX", "COMBOBOX", false, Bits(CBS_SIMPLE) | WS_TABSTOP},
};

constexpr std::string_view kClassNames[] = {"BUTTON",   "EDIT",   "LISTBOX",
                                            "COMBOBOX", "STATIC", "SCROLLBAR"};

constexpr std::string_view kMemoryOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED",     "PURE",
                                               "IMPURE",      "PRELOAD",  "LOADONCALL"};

constexpr std::uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr std::uint32_t kChildStyle = WS_CHILD | WS_VISIBLE;

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

class Parser {
  public:
    Parser(const std::vector<Token>& tokens, const std::string& fileName, const Options& options,
           Script& script, std::string& error)
        : tokens_(tokens), fileName_(fileName), options_(options), script_(script), error_(error) {}

    bool Run() {
        while (Peek().kind != Kind::End) {
            if (IsWord(Peek(), "STRINGTABLE")) {
                Next();
                if (!StringTable()) {
                    return false;
                }
                continue;
            }
            std::string name;
            if (!ResourceName(name)) {
                return false;
            }
            const Token& type = Next();
            bool ok = false;
            if (IsWord(type, "DIALOG")) {
                ok = Dialog(name);
            } else if (IsWord(type, "ICON")) {
                ok = Icon(name, type);
            } else if (IsWord(type, "VERSIONINFO")) {
                ok = Version(type);
            } else {
                ok = Fail(type, "unknown resource type '" + Spelling(type) + "'");
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

  private:
    // ---- tokens --------------------------------------------------------------------------
    const Token& Peek() const { return tokens_[pos_]; }
    const Token& Next() {
        const Token& token = tokens_[pos_];
        if (token.kind != Kind::End) {
            ++pos_;
        }
        return token;
    }
    static bool IsWord(const Token& token, std::string_view word) {
        return token.kind == Kind::Identifier && token.text == word;
    }
    static bool IsPunct(const Token& token, std::string_view punct) {
        return token.kind == Kind::Punct && token.text == punct;
    }
    static std::string Spelling(const Token& token) {
        switch (token.kind) {
            case Kind::Number:
                return std::to_string(token.number);
            case Kind::String:
                return "\"" + token.text + "\"";
            case Kind::End:
                return "end of file";
            default:
                return token.text;
        }
    }
    bool Fail(const Token& token, const std::string& what) {
        error_ = Where(token) + ": " + what;
        return false;
    }
    bool Expect(std::string_view punct) {
        if (!IsPunct(Peek(), punct)) {
            return Fail(Peek(),
                        "expected '" + std::string(punct) + "' but found " + Spelling(Peek()));
        }
        Next();
        return true;
    }
    bool Begin() {
        if (IsWord(Peek(), "BEGIN") || IsPunct(Peek(), "{")) {
            Next();
            return true;
        }
        return Fail(Peek(), "expected BEGIN but found " + Spelling(Peek()));
    }
    bool AtEndOfBlock() {
        if (IsWord(Peek(), "END") || IsPunct(Peek(), "}")) {
            Next();
            return true;
        }
        return false;
    }
    bool NotAtEnd(std::string_view what) {
        if (Peek().kind == Kind::End) {
            return Fail(Peek(), "missing END of " + std::string(what));
        }
        return true;
    }
    void SkipMemoryOptions() {
        while (Peek().kind == Kind::Identifier &&
               std::find(std::begin(kMemoryOptions), std::end(kMemoryOptions), Peek().text) !=
                   std::end(kMemoryOptions)) {
            Next();
        }
    }
    bool Text(std::string& text) {
        if (Peek().kind != Kind::String) {
            return Fail(Peek(), "expected a text in quotes but found " + Spelling(Peek()));
        }
        text = Next().text;
        return true;
    }
    bool ResourceName(std::string& name) {
        const Token& token = Next();
        switch (token.kind) {
            case Kind::Identifier:
            case Kind::String:
                name = token.text;
                return true;
            case Kind::Number:
                name = "#" + std::to_string(token.number);
                return true;
            default:
                return Fail(token, "expected a resource name but found " + Spelling(token));
        }
    }

    // ---- expressions ---------------------------------------------------------------------
    // A term: a number, a constant name, a parenthesised expression, or -, ~ before a term.
    bool Term(std::int64_t& value, bool style) {
        const Token& token = Next();
        if (IsPunct(token, "-") || IsPunct(token, "~")) {
            if (!Term(value, style)) {
                return false;
            }
            value = token.text == "-"
                        ? -value
                        : static_cast<std::int64_t>(~static_cast<std::uint32_t>(value));
            return true;
        }
        if (IsPunct(token, "(")) {
            return Expression(value, style) && Expect(")");
        }
        if (token.kind == Kind::Number) {
            value = token.number;
            return true;
        }
        if (token.kind == Kind::Identifier) {
            if (const auto constant = NamedConstant(token.text)) {
                value = *constant;
                return true;
            }
            return Fail(token, std::string(style ? "unknown style name '" : "undefined name '") +
                                   token.text + "'");
        }
        return Fail(token, "expected a number but found " + Spelling(token));
    }
    bool Expression(std::int64_t& value, bool style = false) {
        if (!Term(value, style)) {
            return false;
        }
        while (IsPunct(Peek(), "|") || IsPunct(Peek(), "+") || IsPunct(Peek(), "-")) {
            const std::string op = Next().text;
            std::int64_t right = 0;
            if (!Term(right, style)) {
                return false;
            }
            value = op == "|" ? (value | right) : op == "+" ? value + right : value - right;
        }
        return true;
    }
    // A style: terms joined by '|', each of which may be NOT, which clears its bits from what
    // the statement would otherwise give.
    bool Style(std::uint32_t& style) {
        while (true) {
            const bool clear = IsWord(Peek(), "NOT");
            if (clear) {
                Next();
            }
            std::int64_t bits = 0;
            if (!Term(bits, true)) {
                return false;
            }
            const auto mask = static_cast<std::uint32_t>(bits);
            style = clear ? (style & ~mask) : (style | mask);
            if (!IsPunct(Peek(), "|")) {
                return true;
            }
            Next();
        }
    }
    bool Number(int& out, std::int64_t min, std::int64_t max, std::string_view what) {
        const Token& start = Peek();
        std::int64_t value = 0;
        if (!Expression(value)) {
            return false;
        }
        if (value < min || value > max) {
            return Fail(start, std::string(what) + " " + std::to_string(value) + " out of range");
        }
        out = static_cast<int>(value);
        return true;
    }
    bool Place(int& x, int& y, int& cx, int& cy) {
        return Number(x, -32768, 32767, "x") && Expect(",") && Number(y, -32768, 32767, "y") &&
               Expect(",") && Number(cx, 0, 32767, "width") && Expect(",") &&
               Number(cy, 0, 32767, "height");
    }

    // ---- STRINGTABLE ---------------------------------------------------------------------
    bool StringTable() {
        SkipMemoryOptions();
        if (!Begin()) {
            return false;
        }
        while (!AtEndOfBlock()) {
            if (!NotAtEnd("STRINGTABLE")) {
                return false;
            }
            const Token& start = Peek();
            int id = 0;
            StringDef entry;
            if (!Number(id, 0, 65535, "string id")) {
                return false;
            }
            if (IsPunct(Peek(), ",")) {
                Next();
            }
            if (!Text(entry.text)) {
                return false;
            }
            entry.id = static_cast<unsigned>(id);
            for (const StringDef& other : script_.strings) {
                if (other.id == entry.id) {
                    return Fail(start, "string " + std::to_string(id) + " defined twice");
                }
            }
            script_.strings.push_back(entry);
        }
        return true;
    }

    // ---- DIALOG --------------------------------------------------------------------------
    bool Dialog(const std::string& name) {
        DialogDef dialog{};
        dialog.name = name;
        const Token& start = Peek();
        SkipMemoryOptions();
        if (!Place(dialog.x, dialog.y, dialog.cx, dialog.cy)) {
            return false;
        }
        bool styled = false;
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{")) {
            const Token& option = Next();
            bool ok = true;
            if (IsWord(option, "STYLE")) {
                styled = true;
                dialog.style = 0;
                ok = Style(dialog.style);
            } else if (IsWord(option, "CAPTION")) {
                ok = Text(dialog.caption);
            } else if (IsWord(option, "FONT")) {
                ok = Number(dialog.pointSize, 1, 127, "point size") && Expect(",") &&
                     Text(dialog.faceName);
            } else {
                ok = Fail(option, "unknown dialog statement '" + Spelling(option) + "'");
            }
            if (!ok) {
                return false;
            }
        }
        if (!styled) {
            dialog.style = kDefaultDialogStyle;
        }
        if (!dialog.caption.empty()) {
            dialog.style |= WS_CAPTION;
        }
        if (dialog.pointSize != 0) {
            dialog.style |= DS_SETFONT;
        }
        Next();  // BEGIN
        while (!AtEndOfBlock()) {
            if (!NotAtEnd("DIALOG") || !Control(dialog)) {
                return false;
            }
        }
        for (const DialogDef& other : script_.dialogs) {
            if (Upper(other.name) == Upper(name)) {
                return Fail(start, "dialog " + name + " defined twice");
            }
        }
        script_.dialogs.push_back(std::move(dialog));
        return true;
    }

    bool ControlText(bool iconName, std::string& text) {
        if (iconName && Peek().kind == Kind::Identifier) {
            text = Next().text;
            return true;
        }
        if (iconName && Peek().kind == Kind::Number) {
            text = "#" + std::to_string(Next().number);
            return true;
        }
        return Text(text);
    }

    bool ControlClass(std::string& className) {
        const Token& token = Next();
        if (token.kind == Kind::String || token.kind == Kind::Identifier) {
            const std::string upper = Upper(token.text);
            for (std::string_view known : kClassNames) {
                if (upper == known) {
                    className = upper;
                    return true;
                }
            }
        }
        return Fail(token, "unknown control class " + Spelling(token));
    }

    bool Control(DialogDef& dialog) {
        const Token& keyword = Next();
        ItemDef item{};
        item.line = keyword.line;
        item.style = kChildStyle;
        bool ok = false;
        if (IsWord(keyword, "CONTROL")) {
            ok = ControlText(true, item.text) && Expect(",") &&
                 Number(item.id, -32768, 65535, "id") && Expect(",") &&
                 ControlClass(item.className) && Expect(",") && Style(item.style) && Expect(",") &&
                 Place(item.x, item.y, item.cx, item.cy);
        } else {
            const ControlStatement* statement = nullptr;
            for (const ControlStatement& candidate : kControlStatements) {
                if (IsWord(keyword, candidate.keyword)) {
                    statement = &candidate;
                }
            }
            if (statement == nullptr) {
                return Fail(keyword, "unknown control statement '" + Spelling(keyword) + "'");
            }
            ok = ShortControl(*statement, item);
        }
        if (!ok) {
            return false;
        }
        if (item.id != -1) {
            for (const ItemDef& other : dialog.items) {
                if (other.id == item.id) {
                    return Fail(keyword, "control id " + std::to_string(item.id) + " used twice");
                }
            }
        }
        dialog.items.push_back(std::move(item));
        return true;
    }

    // KEYWORD ["text",] id, x, y, cx, cy [, style]; ICON may leave out cx and cy.
    bool ShortControl(const ControlStatement& statement, ItemDef& item) {
        const bool icon = statement.keyword == "ICON";
        item.className = statement.className;
        item.style |= statement.style;
        if (statement.hasText && !(ControlText(icon, item.text) && Expect(","))) {
            return false;
        }
        if (!Number(item.id, -32768, 65535, "id") || !Expect(",")) {
            return false;
        }
        if (icon) {
            if (!Number(item.x, -32768, 32767, "x") || !Expect(",") ||
                !Number(item.y, -32768, 32767, "y")) {
                return false;
            }
            if (IsPunct(Peek(), ",")) {
                Next();
                if (!Number(item.cx, 0, 32767, "width") || !Expect(",") ||
                    !Number(item.cy, 0, 32767, "height")) {
                    return false;
                }
            }
        } else if (!Place(item.x, item.y, item.cx, item.cy)) {
            return false;
        }
        if (IsPunct(Peek(), ",")) {
            Next();
            return Style(item.style);
        }
        return true;
    }

    // ---- ICON ----------------------------------------------------------------------------
    bool Icon(const std::string& name, const Token& type) {
        IconDef icon;
        icon.name = name;
        SkipMemoryOptions();
        const Token& fileToken = Peek();
        std::string file;
        if (!Text(file)) {
            return false;
        }
        for (const IconDef& other : script_.icons) {
            if (Upper(other.name) == Upper(name)) {
                return Fail(type, "icon " + name + " defined twice");
            }
        }
        // The name in the script is Windows-1252 text and is spelt in UTF-8 on disk; the
        // script's own folder is already a file name, whatever its bytes.
        const std::string onDisk = lx::Cp1252ToUtf8(file);
        const std::size_t slash = fileName_.rfind('/');
        icon.path = (file.empty() || file[0] == '/' || slash == std::string::npos)
                        ? onDisk
                        : fileName_.substr(0, slash + 1) + onDisk;
        if (options_.readIcons) {
            std::ifstream in(icon.path, std::ios::binary);
            if (!in) {
                return Fail(fileToken, "cannot read icon file '" + file + "'");
            }
            icon.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!LooksLikeIcon(icon.bytes)) {
                return Fail(fileToken, "'" + file + "' is not an icon file");
            }
            script_.dependencies.push_back(icon.path);
        }
        script_.icons.push_back(std::move(icon));
        return true;
    }

    // The directory of an .ico file: its header and every image inside the file.
    static bool LooksLikeIcon(const std::vector<unsigned char>& bytes) {
        auto read16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
        auto read32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(read16(at)) |
                   (static_cast<std::uint32_t>(read16(at + 2)) << 16);
        };
        if (bytes.size() < 6 || read16(0) != 0 || read16(2) != 1 || read16(4) == 0) {
            return false;
        }
        const std::size_t count = static_cast<std::size_t>(read16(4));
        if (bytes.size() < 6 + 16 * count) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t size = read32(6 + 16 * i + 8);
            const std::uint64_t offset = read32(6 + 16 * i + 12);
            if (offset + size > bytes.size() || size == 0) {
                return false;
            }
        }
        return true;
    }

    // ---- VERSIONINFO ---------------------------------------------------------------------
    bool Version(const Token& type) {
        if (script_.version) {
            return Fail(type, "a second VERSIONINFO");
        }
        VersionDef version{};
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{")) {
            const Token& statement = Next();
            std::int64_t value = 0;
            bool ok = true;
            if (IsWord(statement, "FILEVERSION")) {
                ok = VersionNumbers(version.fileVersion);
            } else if (IsWord(statement, "PRODUCTVERSION")) {
                ok = VersionNumbers(version.productVersion);
            } else if (IsWord(statement, "FILEFLAGSMASK") || IsWord(statement, "FILESUBTYPE")) {
                ok = Expression(value);
            } else if (IsWord(statement, "FILEFLAGS")) {
                ok = Expression(value);
                version.fileFlags = static_cast<std::uint32_t>(value);
            } else if (IsWord(statement, "FILEOS")) {
                ok = Expression(value);
                version.fileOS = static_cast<std::uint32_t>(value);
            } else if (IsWord(statement, "FILETYPE")) {
                ok = Expression(value);
                version.fileType = static_cast<std::uint32_t>(value);
            } else {
                ok = Fail(statement, "unknown version statement '" + Spelling(statement) + "'");
            }
            if (!ok) {
                return false;
            }
        }
        Next();  // BEGIN
        std::string translation;
        while (!AtEndOfBlock()) {
            if (!NotAtEnd("VERSIONINFO") || !VersionBlock(version, translation)) {
                return false;
            }
        }
        if (version.block.empty()) {
            return Fail(type, "VERSIONINFO without a StringFileInfo block");
        }
        if (!translation.empty() && translation != Upper(version.block)) {
            return Fail(type,
                        "the Translation value does not match block \"" + version.block + "\"");
        }
        script_.version = version;
        return true;
    }

    bool VersionNumbers(std::uint16_t (&numbers)[4]) {
        for (int i = 0; i < 4; ++i) {
            int value = 0;
            if ((i > 0 && !Expect(",")) || !Number(value, 0, 65535, "version number")) {
                return false;
            }
            numbers[i] = static_cast<std::uint16_t>(value);
        }
        return true;
    }

    bool VersionBlock(VersionDef& version, std::string& translation) {
        const Token& keyword = Next();
        std::string name;
        if (!IsWord(keyword, "BLOCK")) {
            return Fail(keyword, "expected BLOCK but found " + Spelling(keyword));
        }
        if (!Text(name) || !Begin()) {
            return false;
        }
        if (name == "StringFileInfo") {
            while (!AtEndOfBlock()) {
                if (!NotAtEnd("BLOCK") || !StringBlock(version)) {
                    return false;
                }
            }
            return true;
        }
        if (name == "VarFileInfo") {
            while (!AtEndOfBlock()) {
                if (!NotAtEnd("BLOCK") || !TranslationValue(translation)) {
                    return false;
                }
            }
            return true;
        }
        return Fail(keyword, "unknown version block \"" + name + "\"");
    }

    bool StringBlock(VersionDef& version) {
        const Token& keyword = Next();
        if (!IsWord(keyword, "BLOCK")) {
            return Fail(keyword, "expected BLOCK but found " + Spelling(keyword));
        }
        if (!version.block.empty()) {
            return Fail(keyword, "only one string block is supported");
        }
        if (!Text(version.block) || !Begin()) {
            return false;
        }
        while (!AtEndOfBlock()) {
            if (!NotAtEnd("BLOCK")) {
                return false;
            }
            const Token& value = Next();
            std::pair<std::string, std::string> entry;
            if (!IsWord(value, "VALUE")) {
                return Fail(value, "expected VALUE but found " + Spelling(value));
            }
            if (!Text(entry.first) || !Expect(",") || !Text(entry.second)) {
                return false;
            }
            // The customary "\0" at the end of a value is the terminator, not part of the text.
            while (!entry.second.empty() && entry.second.back() == '\0') {
                entry.second.pop_back();
            }
            if (entry.second.find('\0') != std::string::npos) {
                return Fail(value, "a NUL inside version value \"" + entry.first + "\"");
            }
            version.strings.push_back(std::move(entry));
        }
        return true;
    }

    bool TranslationValue(std::string& translation) {
        const Token& value = Next();
        std::string key;
        int language = 0;
        int codePage = 0;
        if (!IsWord(value, "VALUE")) {
            return Fail(value, "expected VALUE but found " + Spelling(value));
        }
        if (!Text(key) || !Expect(",") || !Number(language, 0, 65535, "language") || !Expect(",") ||
            !Number(codePage, 0, 65535, "code page")) {
            return false;
        }
        if (key != "Translation") {
            return Fail(value, "unknown VarFileInfo value \"" + key + "\"");
        }
        char text[9];
        std::snprintf(text, sizeof text, "%04X%04X", language, codePage);
        translation = text;
        return true;
    }

    const std::vector<Token>& tokens_;
    const std::string& fileName_;
    const Options& options_;
    Script& script_;
    std::string& error_;
    std::size_t pos_ = 0;
};

}  // namespace

bool CompileScript(std::string_view text, const std::string& fileName, const Options& options,
                   Script& script, std::string& error) {
    script = Script{};
    std::vector<Token> tokens;
    if (!Tokenize(text, fileName, options, tokens, script.dependencies, error)) {
        return false;
    }
    return Parser(tokens, fileName, options, script, error).Run();
}

bool CompileFile(const std::string& path, const Options& options, Script& script,
                 std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CompileScript(text, path, options, script, error);
}

}  // namespace lxrc
