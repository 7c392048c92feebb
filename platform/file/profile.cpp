// The profile (INI) functions.
//
// A profile is kept as its lines, byte for byte, so that a write changes only the line it is
// about: every other line, comment, blank line and line ending stays as it was. A write replaces
// the file whole (platform/file/replace_file.h), so a crash, a full disk or a kill leaves the old
// file or the new one; a batch (BeginProfileBatch) makes many changes one replace.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exchange/cp1252.h"
#include "platform/file/replace_file.h"
#include "platform/resource/instance.h"
#include "platform/winapi.h"

namespace lx {
namespace {

struct Profile {
    std::vector<std::string> lines;  // without their LF; a CR before it is kept
    bool finalNewline = true;        // whether the last line ends with LF
};

// The lines of one section: its header and the lines up to the next header.
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view text = Trim(line);
    const std::size_t close = text.find(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(text.substr(1, close - 1));
}

// A "key=value" line; comments (';') and headers are not.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::string_view text = Trim(line);
    const std::size_t equals = text.find('=');
    if (text.empty() || text[0] == ';' || text[0] == '[' || equals == std::string_view::npos) {
        return false;
    }
    key = Trim(text.substr(0, equals));
    value = Trim(text.substr(equals + 1));
    return true;
}

std::optional<SectionSpan> FindSection(const Profile& profile, std::string_view name) {
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        const auto header = SectionName(profile.lines[i]);
        if (header && Cp1252EqualNoCase(*header, name)) {
            std::size_t end = i + 1;
            while (end < profile.lines.size() && !SectionName(profile.lines[end])) {
                ++end;
            }
            return SectionSpan{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const Profile& profile, const SectionSpan& span,
                                   std::string_view name) {
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view key;
        std::string_view value;
        if (KeyValue(profile.lines[i], key, value) && Cp1252EqualNoCase(key, name)) {
            return i;
        }
    }
    return std::nullopt;
}

// A bare name lives in the Windows directory; a name with a folder is used as it is.
std::string ProfilePath(LPCSTR lpFileName, bool& bare) {
    const std::string name = Cp1252ToUtf8(lpFileName);
    bare = name.find('/') == std::string::npos;
    return bare ? WindowsDirectory() + "/" + name : name;
}

// False when the file exists but cannot be read: such a file must not be replaced.
bool ReadProfile(const std::string& path, Profile& profile) {
    profile = Profile{};
    // Only a regular file is a profile; O_NONBLOCK keeps a pipe in its place from stopping the
    // program at the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat info {};
    // A file far larger than any settings is refused rather than read in full by every call;
    // refused, it is never replaced either, so nothing in it is lost.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxProfileBytes) {
        close(fd);
        return false;
    }
    std::string bytes;
    char buffer[8192];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t newline = bytes.find('\n', start);
        if (newline == std::string::npos) {
            profile.lines.push_back(bytes.substr(start));
            profile.finalNewline = false;
            break;
        }
        profile.lines.push_back(bytes.substr(start, newline - start));
        start = newline + 1;
    }
    return true;
}

std::string Serialize(const Profile& profile) {
    std::string out;
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        out += profile.lines[i];
        if (i + 1 < profile.lines.size() || profile.finalNewline) {
            out += '\n';
        }
    }
    return out;
}

bool MakeDirectories(const std::string& path) {
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        const std::string prefix = path.substr(0, pos);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The signals that end a program at a user's or a session's request wait until a save is done,
// so that such an end never cuts a save short.
sigset_t BlockEndingSignals() {
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&ending, sig);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    return previous;
}

// Copies `text` into the caller's buffer of nSize bytes, cut to nSize - 1 bytes.
int CopyOut(std::string_view text, LPSTR lpBuffer, int nSize) {
    if (lpBuffer == nullptr || nSize <= 0) {
        return 0;
    }
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(nSize) - 1);
    std::memcpy(lpBuffer, text.data(), length);
    lpBuffer[length] = '\0';
    return static_cast<int>(length);
}

// A list of names, each ended by a NUL, and one more NUL at the end. When it does not fit,
// it is cut and still ends with two NULs, and the result is nSize - 2.
int CopyList(const std::vector<std::string_view>& names, LPSTR lpBuffer, int nSize) {
    if (lpBuffer == nullptr || nSize <= 0) {
        return 0;
    }
    std::string joined;
    for (std::string_view name : names) {
        joined.append(name.data(), name.size());
        joined += '\0';
    }
    const auto room = static_cast<std::size_t>(nSize);
    if (joined.size() + 1 <= room) {
        std::memcpy(lpBuffer, joined.data(), joined.size());
        lpBuffer[joined.size()] = '\0';
        return static_cast<int>(joined.size());
    }
    if (room < 2) {
        lpBuffer[0] = '\0';
        return 0;
    }
    std::memcpy(lpBuffer, joined.data(), room - 2);
    lpBuffer[room - 2] = '\0';
    lpBuffer[room - 1] = '\0';
    return static_cast<int>(room - 2);
}

// Names and values that would break the file's lines apart are refused, so that a write can
// never make a section or key that nobody asked for.
bool Writable(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
    auto has = [](LPCSTR text, const char* bad) {
        return text != nullptr && std::strpbrk(text, bad) != nullptr;
    };
    if (has(lpAppName, "]\r\n") || has(lpKeyName, "=\r\n") || has(lpString, "\r\n")) {
        return false;
    }
    if (lpKeyName != nullptr) {
        const std::string_view key = Trim(lpKeyName);
        if (key.empty() || key[0] == ';' || key[0] == '[') {
            return false;
        }
    }
    return Trim(lpAppName != nullptr ? lpAppName : "").size() > 0;
}

// Where the value of a "key=value" line stands: after '=' and its blanks, before the
// trailing blanks and a CR.
void ValueSpan(const std::string& line, std::size_t& start, std::size_t& end) {
    const std::size_t equals = line.find('=');
    end = line.size();
    if (end > equals + 1 && line[end - 1] == '\r') {
        --end;
    }
    while (end > equals + 1 && (line[end - 1] == ' ' || line[end - 1] == '\t')) {
        --end;
    }
    start = equals + 1;
    while (start < end && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
}

// Sets, adds or deletes; returns whether the profile changed.
bool Apply(Profile& profile, std::string_view app, LPCSTR lpKeyName, LPCSTR lpString) {
    const auto span = FindSection(profile, app);
    auto& lines = profile.lines;
    if (lpKeyName == nullptr) {
        if (!span) {
            return false;
        }
        lines.erase(lines.begin() + static_cast<long>(span->header),
                    lines.begin() + static_cast<long>(span->end));
        return true;
    }
    const auto keyLine = span ? FindKey(profile, *span, Trim(lpKeyName)) : std::nullopt;
    if (lpString == nullptr) {
        if (!keyLine) {
            return false;
        }
        lines.erase(lines.begin() + static_cast<long>(*keyLine));
        return true;
    }
    if (keyLine) {
        // Only the value changes: the key's spelling, the blanks around the value and the
        // line's ending stay.
        std::string& line = lines[*keyLine];
        std::size_t start = 0;
        std::size_t end = 0;
        ValueSpan(line, start, end);
        const std::string replaced = line.substr(0, start) + lpString + line.substr(end);
        const bool changed = replaced != line;
        line = replaced;
        return changed;
    }
    const std::string entry = std::string(Trim(lpKeyName)) + "=" + lpString;
    if (span) {
        // After the section's last line that holds anything, so a blank line before the next
        // section stays where it is.
        std::size_t at = span->end;
        while (at > span->header + 1 && Trim(lines[at - 1]).empty()) {
            --at;
        }
        lines.insert(lines.begin() + static_cast<long>(at), entry);
        if (at == lines.size() - 1) {
            profile.finalNewline = true;
        }
        return true;
    }
    if (!lines.empty() && !Trim(lines.back()).empty()) {
        lines.emplace_back();
    }
    std::string header = "[";
    header.append(Trim(app));
    header += ']';
    lines.push_back(std::move(header));
    lines.push_back(entry);
    profile.finalNewline = true;
    return true;
}

// One change asked for: a key set (value) or deleted (no value), or a section deleted (no key).
struct ProfileChange {
    std::string app;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// ---------------------------------------------------------------------------------------------
// The open batch (BeginProfileBatch .. EndProfileBatch).
// ---------------------------------------------------------------------------------------------
struct Batch {
    bool bOpen = false;
    std::string path;                    // the profile's path, as ProfilePath gives it
    bool bBare = false;                  // named without a folder: the Windows directory's
    bool bReadable = false;              // it could be read when the batch began
    Profile profile;                     // read then, with the batch's changes: what reads see
    std::vector<ProfileChange> changes;  // applied to the file as it is when the batch ends
};
Batch g_batch;

bool Apply(Profile& profile, const ProfileChange& change) {
    return Apply(profile, change.app, change.key ? change.key->c_str() : nullptr,
                 change.value ? change.value->c_str() : nullptr);
}

// Applies the changes to the file as it is now, in one replace, with the folder locked and the
// ending signals held back. True when the file holds them afterwards.
bool Commit(const std::string& path, bool bare, const std::vector<ProfileChange>& changes) {
    if (bare && !MakeDirectories(WindowsDirectory())) {
        return false;
    }
    FileReplacement replacement;
    if (!replacement.Begin(path)) {
        return false;
    }
    const sigset_t previous = BlockEndingSignals();
    Profile profile;
    bool ok = ReadProfile(path, profile);
    bool changed = false;
    for (const ProfileChange& change : changes) {
        changed = ok && Apply(profile, change) ? true : changed;
    }
    if (ok && changed) {
        const std::string bytes = Serialize(profile);
        ok = replacement.Commit(
            [&bytes](int fd) { return WriteAllTo(fd, bytes.data(), bytes.size()); });
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// The profile a read looks at: the batch's copy for the batch's file, else the file now.
const Profile& CurrentProfile(LPCSTR lpFileName, Profile& scratch) {
    bool bare = false;
    const std::string path = ProfilePath(lpFileName, bare);
    if (g_batch.bOpen && path == g_batch.path) {
        return g_batch.profile;
    }
    ReadProfile(path, scratch);
    return scratch;
}

std::optional<std::string> ReadValue(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpFileName) {
    if (lpAppName == nullptr || lpKeyName == nullptr || lpFileName == nullptr) {
        return std::nullopt;
    }
    Profile scratch;
    const Profile& profile = CurrentProfile(lpFileName, scratch);
    const auto span = FindSection(profile, Trim(lpAppName));
    const auto keyLine = span ? FindKey(profile, *span, Trim(lpKeyName)) : std::nullopt;
    if (!keyLine) {
        return std::nullopt;
    }
    std::string_view key;
    std::string_view value;
    KeyValue(profile.lines[*keyLine], key, value);
    return std::string(value);
}

}  // namespace
}  // namespace lx

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName) {
    const auto value = lx::ReadValue(lpAppName, lpKeyName, lpFileName);
    if (!value) {
        return static_cast<UINT>(nDefault);
    }
    // As atoi reads it: a sign and the digits after it; beyond an int's range the number
    // stops growing instead of wrapping.
    std::size_t pos = 0;
    const bool negative = pos < value->size() && (*value)[pos] == '-';
    if (pos < value->size() && ((*value)[pos] == '-' || (*value)[pos] == '+')) {
        ++pos;
    }
    long long number = 0;
    while (pos < value->size() && (*value)[pos] >= '0' && (*value)[pos] <= '9') {
        number = std::min<long long>(number * 10 + ((*value)[pos] - '0'), 1LL + INT_MAX);
        ++pos;
    }
    number = negative ? -number : std::min<long long>(number, INT_MAX);
    return static_cast<UINT>(static_cast<int>(number));
}

int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName) {
    if (lpFileName == nullptr) {
        return lx::CopyOut(lpDefault != nullptr ? lpDefault : "", lpReturnedString, nSize);
    }
    if (lpAppName == nullptr || lpKeyName == nullptr) {
        // The names of all sections, or of all keys in one section.
        lx::Profile scratch;
        const lx::Profile& profile = lx::CurrentProfile(lpFileName, scratch);
        std::vector<std::string_view> names;
        const auto span =
            lpAppName != nullptr ? lx::FindSection(profile, lx::Trim(lpAppName)) : std::nullopt;
        for (std::size_t i = 0; i < profile.lines.size(); ++i) {
            std::string_view key;
            std::string_view value;
            if (lpAppName == nullptr) {
                if (const auto name = lx::SectionName(profile.lines[i])) {
                    names.push_back(*name);
                }
            } else if (span && i > span->header && i < span->end &&
                       lx::KeyValue(profile.lines[i], key, value)) {
                names.push_back(key);
            }
        }
        return lx::CopyList(names, lpReturnedString, nSize);
    }
    const auto value = lx::ReadValue(lpAppName, lpKeyName, lpFileName);
    if (value) {
        return lx::CopyOut(*value, lpReturnedString, nSize);
    }
    return lx::CopyOut(lpDefault != nullptr ? lpDefault : "", lpReturnedString, nSize);
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName) {
    if (lpFileName == nullptr || lpFileName[0] == '\0' || lpAppName == nullptr ||
        !lx::Writable(lpAppName, lpKeyName, lpString)) {
        return FALSE;
    }
    bool bare = false;
    const std::string path = lx::ProfilePath(lpFileName, bare);
    lx::ProfileChange change{std::string(lx::Trim(lpAppName)), std::nullopt, std::nullopt};
    if (lpKeyName != nullptr) {
        change.key = lpKeyName;
    }
    if (lpString != nullptr) {
        change.value = lpString;
    }
    if (lx::g_batch.bOpen && path == lx::g_batch.path) {
        // Kept for the batch's end; a file that could not be read will not be replaced then.
        lx::Apply(lx::g_batch.profile, change);
        lx::g_batch.changes.push_back(std::move(change));
        return lx::g_batch.bReadable ? TRUE : FALSE;
    }
    return lx::Commit(path, bare, {change}) ? TRUE : FALSE;
}

BOOL BeginProfileBatch(LPCSTR lpFileName) {
    if (lx::g_batch.bOpen || lpFileName == nullptr || lpFileName[0] == '\0') {
        return FALSE;
    }
    lx::g_batch = lx::Batch{};
    lx::g_batch.path = lx::ProfilePath(lpFileName, lx::g_batch.bBare);
    // What a writer killed during the last exit left goes now, not only at the next save: a
    // program that starts and is never closed would otherwise keep it for good.
    lx::RemoveLeftoverBeside(lx::g_batch.path);
    lx::g_batch.bReadable = lx::ReadProfile(lx::g_batch.path, lx::g_batch.profile);
    lx::g_batch.bOpen = true;
    return TRUE;
}

BOOL EndProfileBatch() {
    if (!lx::g_batch.bOpen) {
        return FALSE;
    }
    const bool ok = lx::g_batch.changes.empty() ||
                    lx::Commit(lx::g_batch.path, lx::g_batch.bBare, lx::g_batch.changes);
    lx::g_batch = lx::Batch{};
    return ok ? TRUE : FALSE;
}

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize) {
    const std::string directory = lx::Utf8ToCp1252(lx::WindowsDirectory());
    if (lpBuffer == nullptr || uSize <= directory.size()) {
        // Too small: the size needed, with its NUL, as Windows reports it.
        return static_cast<UINT>(directory.size() + 1);
    }
    std::memcpy(lpBuffer, directory.data(), directory.size() + 1);
    return static_cast<UINT>(directory.size());
}
