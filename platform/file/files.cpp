// OpenFile and the low-level file calls, and GetModuleFileName.
//
// Names arrive as Windows-1252 and become UTF-8 for the system. Windows' file system ignores
// letter case, and dictionaries and configuration files written for it name their
// companions in any case, so a missing name is retried against its folder ignoring case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exchange/cp1252.h"
#include "platform/file/mapped_files.h"
#include "platform/file/regular_file.h"
#include "platform/resource/instance.h"
#include "platform/winapi.h"

namespace lx {
namespace {

// The error codes OpenFile reports in nErrCode, as Windows numbers them.
constexpr WORD kErrFileNotFound = 2;
constexpr WORD kErrPathNotFound = 3;
constexpr WORD kErrAccessDenied = 5;
constexpr WORD kErrGeneral = 31;

WORD ErrorCode(int error) {
    switch (error) {
        case ENOENT:
            return kErrFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return kErrAccessDenied;
        default:
            return kErrGeneral;
    }
}

int AccessFlags(UINT uStyle) {
    switch (uStyle & 0x3) {
        case OF_WRITE:
            return O_WRONLY;
        case OF_READWRITE:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

// The entry of `folder` whose name equals `name` ignoring case; the first in byte order when
// several do, so that the choice does not depend on the order of the folder.
bool FindCaseBlind(const std::string& folder, const std::string& name, std::string& found) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    const std::string wanted = Utf8ToCp1252(name);
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(dir)) {
        if (Cp1252EqualNoCase(Utf8ToCp1252(entry->d_name), wanted)) {
            matches.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    if (matches.empty()) {
        return false;
    }
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    std::string cwd(PATH_MAX, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
        return path;
    }
    cwd.resize(std::strlen(cwd.c_str()));
    return cwd + "/" + path;
}

void CopyPathName(OFSTRUCT* of, const std::string& cp1252) {
    if (of == nullptr) {
        return;
    }
    const std::size_t length = std::min(cp1252.size(), sizeof(of->szPathName) - 1);
    std::memcpy(of->szPathName, cp1252.data(), length);
    of->szPathName[length] = '\0';
}

int OpenWithFallback(const std::string& path, int access, std::string& opened) {
    opened = path;
    int fd = OpenRegularFile(path, access);
    if (fd >= 0 || errno != ENOENT) {
        return fd;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string match;
    if (name.empty() || !FindCaseBlind(folder, name, match)) {
        errno = ENOENT;
        return -1;
    }
    opened = (slash == std::string::npos ? "" : folder) + match;
    fd = OpenRegularFile(opened, access);
    return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path, int access) {
    const int fd = open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

}  // namespace lx

HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpReOpenBuff, UINT uStyle) {
    if (lpReOpenBuff != nullptr) {
        std::memset(lpReOpenBuff, 0, sizeof(*lpReOpenBuff));
        lpReOpenBuff->cBytes = static_cast<BYTE>(sizeof(*lpReOpenBuff));
        lpReOpenBuff->fFixedDisk = 1;
    }
    if (lpFileName == nullptr || lpFileName[0] == '\0') {
        if (lpReOpenBuff != nullptr) {
            lpReOpenBuff->nErrCode = lx::kErrFileNotFound;
        }
        return HFILE_ERROR;
    }
    std::string opened;
    const int fd =
        lx::OpenWithFallback(lx::Cp1252ToUtf8(lpFileName), lx::AccessFlags(uStyle), opened);
    if (fd < 0) {
        if (lpReOpenBuff != nullptr) {
            lpReOpenBuff->nErrCode = lx::ErrorCode(errno);
            lx::CopyPathName(lpReOpenBuff, lpFileName);
        }
        return HFILE_ERROR;
    }
    lx::CopyPathName(lpReOpenBuff, lx::Utf8ToCp1252(lx::AbsolutePath(opened)));
    if ((uStyle & OF_EXIST) != 0) {
        // Only asks whether the file is there: nothing stays open, and the answer is a
        // positive value that no caller can mistake for an error.
        close(fd);
        return 1;
    }
    if (lx::AccessFlags(uStyle) == O_RDONLY) {
        lx::MapOpenedFile(fd);
    }
    return fd;
}

LONG _lread(HFILE hFile, void* lpBuffer, UINT uBytes) {
    if (hFile < 0 || (lpBuffer == nullptr && uBytes != 0)) {
        return -1;
    }
    if (LONG lRead = 0; lx::MappedRead(hFile, lpBuffer, uBytes, lRead)) {
        return lRead;
    }
    // The result must fit a LONG; a larger request is served in part, as a short read.
    std::size_t wanted = std::min<std::size_t>(uBytes, INT32_MAX);
    auto* out = static_cast<char*>(lpBuffer);
    return lx::ReadWhole(wanted,
                         [&](std::size_t done) { return read(hFile, out + done, wanted - done); });
}

LONG _llseek(HFILE hFile, LONG lOffset, int nOrigin) {
    if (LONG lPosition = 0; lx::MappedSeek(hFile, lOffset, nOrigin, lPosition)) {
        return lPosition;
    }
    int whence = 0;
    switch (nOrigin) {
        case 0:
            whence = SEEK_SET;
            break;
        case 1:
            whence = SEEK_CUR;
            break;
        case 2:
            whence = SEEK_END;
            break;
        default:
            return -1;
    }
    const off_t position = lseek(hFile, lOffset, whence);
    // A position beyond what a LONG holds cannot be reported truthfully.
    if (position < 0 || position > INT32_MAX) {
        return -1;
    }
    return static_cast<LONG>(position);
}

const BYTE* _lview(HFILE hFile, LONG* lpSize) {
    LONG lSize = 0;
    const BYTE* lpView = lx::MappedView(hFile, lSize);
    if (lpSize != nullptr) {
        *lpSize = lpView != nullptr ? lSize : 0;
    }
    return lpView;
}

HFILE _lclose(HFILE hFile) {
    lx::UnmapFile(hFile);
    if (hFile < 0 || close(hFile) != 0) {
        return HFILE_ERROR;
    }
    return 0;
}

int GetModuleFileName(HINSTANCE /*hInstance*/, LPSTR lpFilename, int nSize) {
    if (lpFilename == nullptr || nSize <= 0) {
        return 0;
    }
    const std::string path = lx::ModulePathForBuffer(static_cast<std::size_t>(nSize));
    const std::size_t length = std::min(path.size(), static_cast<std::size_t>(nSize) - 1);
    std::memcpy(lpFilename, path.data(), length);
    lpFilename[length] = '\0';
    return static_cast<int>(length);
}
