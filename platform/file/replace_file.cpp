#include "platform/file/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace lx {
namespace {

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The one name new content has before its rename, beside the file it replaces.
std::string TemporaryFor(const std::string& target) {
    return target + ".new";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The kernel's rule for links in shared folders (protected_symlinks), which a link resolved
// here, rather than by an open, would escape: in a sticky folder anyone may write in, a link is
// followed only when it is ours, root's or the folder owner's. Another user's link there could
// otherwise aim a save at any file we may write.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    const uid_t owner = linkInfo.st_uid;
    return !shared || owner == geteuid() || owner == 0 || owner == folder.st_uid;
}

// Follows target's links one at a time, each only as MayFollow allows (EACCES otherwise, as the
// kernel refuses); info receives what the last one names.
bool FollowLinks(std::string& target, struct stat& info) {
    for (int hops = 0; hops < 40; ++hops) {
        if (lstat(target.c_str(), &info) != 0) {
            return false;
        }
        if (!S_ISLNK(info.st_mode)) {
            return true;
        }
        if (!MayFollow(target, info)) {
            errno = EACCES;
            return false;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), buffer, sizeof buffer);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) {
            errno = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string content(buffer, static_cast<std::size_t>(n));
        // A relative link is read from the link's own folder.
        target = content[0] == '/' ? content : target.substr(0, target.rfind('/') + 1) + content;
    }
    errno = ELOOP;
    return false;
}

// The file a write replaces: a link stays a link, and the file it points to is replaced. Its
// mode is kept; a new file gets the umask's. False when the path holds something else, or a
// link that may not be followed.
bool ReplaceTarget(const std::string& path, std::string& target, mode_t& mode) {
    target = path;
    mode = NewFileMode();
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (S_ISLNK(info.st_mode) && !FollowLinks(target, info)) {
        return false;
    }
    mode = info.st_mode & 07777;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Writers of one folder take turns. A writer that keeps the lock for seconds (one stopped in a
// debugger) is not waited for longer: the write then goes ahead, still whole. locked says
// whether the lock is ours; tries how often it is asked for, 10 ms apart.
int LockFolder(const std::string& folder, int tries, bool& locked) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    locked = false;
    for (int attempt = 0; fd >= 0 && attempt < tries; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return fd;  // closing it lets the lock go
}

std::string NameIn(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A writer killed between naming its new file and renaming it leaves that name behind. With the
// folder's lock held no live writer is using it, so it goes, whether or not this writer then
// writes anything. Only a regular file of ours under our own name is taken: the name itself is
// removed, never what a link there points to, and anything else (another user's file in a
// shared folder, a link, a folder) is left alone.
void RemoveStaleTemporary(int folderFd, const std::string& name) {
    struct stat info {};
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == geteuid()) {
        unlinkat(folderFd, name.c_str(), 0);
    }
}

// A name beside the usual temporary, for when something that is no leftover of ours holds that
// one (a link, a folder): the write still goes ahead rather than being lost.
std::string SpareName(const std::string& temporary, int attempt) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long n = static_cast<unsigned long>(getpid()) * 7919UL +
                      static_cast<unsigned long>(attempt) * 104729UL +
                      static_cast<unsigned long>(clock());
    std::string name = temporary + "-";
    for (int i = 0; i < 6; ++i, n /= 36) {
        name += kLetters[n % 36];
    }
    return name;
}

// Gives fd's nameless file (bNameless), or makes a new file, under temporary or, when that name
// is taken, under a spare one, which temporary then holds. The name is never taken from
// anything already there: that is either what a writer still at work is about to rename, or
// not ours.
int NameNewFile(int fd, bool bNameless, std::string& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const std::string usual = temporary;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const bool ok =
            bNameless
                ? linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
                      0
                : (fd = open(temporary.c_str(),
                             O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600)) >= 0;
        if (ok || errno != EEXIST) {
            return ok ? fd : -1;
        }
        temporary = SpareName(usual, attempt);
    }
    return -1;
}

// The new content, flushed, in a file without a name in the folder where possible: a process
// killed before the rename leaves nothing, or at most `temporary`, which the next writer holding
// the lock removes.
bool WriteNewFile(const std::string& folder, std::string& temporary,
                  const std::function<bool(int fd)>& write, mode_t mode) {
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool bNameless = fd >= 0;
    if (!bNameless && (fd = NameNewFile(-1, false, temporary)) < 0) {
        return false;
    }
    bool ok = write(fd) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (ok && bNameless) {
        ok = NameNewFile(fd, true, temporary) >= 0;
    }
    const int error = errno;
    if (close(fd) != 0 || !ok) {
        if (!bNameless || ok) {
            unlink(temporary.c_str());  // ours: made or named above
        }
        errno = ok ? errno : error;
        return false;
    }
    return true;
}

}  // namespace

std::string FileReplacement::TemporaryName() const {
    return TemporaryFor(target_);
}

FileReplacement::~FileReplacement() {
    if (folderFd_ >= 0) {
        close(folderFd_);
    }
}

bool FileReplacement::Begin(const std::string& path) {
    if (!ReplaceTarget(path, target_, mode_)) {
        return false;
    }
    bool locked = false;
    folderFd_ = LockFolder(FolderOf(target_), 300, locked);
    if (locked) {
        RemoveStaleTemporary(folderFd_, NameIn(TemporaryName()));
    }
    return true;
}

bool FileReplacement::Commit(const std::function<bool(int fd)>& write) {
    std::string temporary = TemporaryName();
    if (!WriteNewFile(FolderOf(target_), temporary, write, mode_)) {
        return false;
    }
    if (rename(temporary.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // The folder is flushed so that the rename itself survives a crash.
    if (folderFd_ >= 0) {
        fsync(folderFd_);
    }
    return true;
}

void RemoveLeftoverBeside(const std::string& path) {
    std::string target;
    mode_t mode = 0;
    if (!ReplaceTarget(path, target, mode)) {
        return;
    }
    // A writer holding the lock is alive and may be about to rename that name: it is left be.
    bool locked = false;
    const int folderFd = LockFolder(FolderOf(target), 1, locked);
    if (locked) {
        RemoveStaleTemporary(folderFd, NameIn(TemporaryFor(target)));
    }
    if (folderFd >= 0) {
        close(folderFd);
    }
}

bool WriteAllTo(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace lx
