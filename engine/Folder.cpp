/*
 * Does file work relative to one open directory descriptor, so the folder is looked up by name
 * once and later calls go through what was opened. Reads open a file, check its kind on that
 * descriptor and take a bounded number of bytes. Replacements go through a freshly created
 * temporary file that is filled, synced and renamed into place. Failures come back as -1 with
 * errno kept across the clean-up calls, while the sweep of stale files reports nothing.
 */
#include "Folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char NAME_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::size_t NAME_LETTER_COUNT = sizeof(NAME_LETTERS) - 1;
const std::size_t TEMPORARY_LETTERS = 6;
// Far more than ever taken: only a game holding a table's lock writes beside it.
const int TEMPORARY_TRIES = 100;

// strchr also finds the terminating null of the string it searches, so without the first test a
// null character would pass as a letter.
bool isNameLetter(char c) { return c != '\0' && std::strchr(NAME_LETTERS, c) != nullptr; }

// Six letters and digits, different at each call; they need not be hard to guess, since a
// name already taken is refused by the open and another is tried. Never random(), whose
// sequence belongs to the game.
std::string temporaryLetters() {
    // Zero means not seeded yet: the clock and the process id are mixed in on the first call, and
    // later calls only step the state on.
    static std::uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        state = static_cast<std::uint64_t>(now.tv_sec) * 1000000007ULL ^
                static_cast<std::uint64_t>(now.tv_nsec) ^
                static_cast<std::uint64_t>(getpid()) << 40;
    }
    // splitmix64: every state gives well-mixed bits.
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
    bits ^= bits >> 31;
    std::string letters;
    // Takes the lowest base-62 digit, then divides it away: bits of 130 give index 6, 'G', then 2,
    // 'C', then 'A' four times.
    for (std::size_t i = 0; i < TEMPORARY_LETTERS; i++, bits /= NAME_LETTER_COUNT)
        letters += NAME_LETTERS[bits % NAME_LETTER_COUNT];
    return letters;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // A write that takes nothing sets no errno of its own to report.
        if (count == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// A file longer than limit gives its first limit bytes and still returns 0, so a full buffer does
// not show that the end was reached. A shorter one has the buffer cut back to what was read.
int readUpTo(int fd, std::size_t limit, std::string& bytes) {
    bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t count = read(fd, &bytes[got], limit - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            bytes.resize(got);
            return count < 0 ? -1 : 0;
        }
        got += static_cast<std::size_t>(count);
    }
    return 0;
}

} // namespace

Folder::~Folder() {
    // AT_FDCWD is negative, so the working folder, like one never opened, has nothing to close.
    if (fd >= 0)
        close(fd);
}

const Folder& Folder::working() {
    static const Folder working_folder(AT_FDCWD);
    return working_folder;
}

bool Folder::isTemporaryName(const std::string& name) {
    const std::size_t prefix = std::strlen(TEMPORARY_PREFIX);
    return name.size() == prefix + TEMPORARY_LETTERS &&
           name.compare(0, prefix, TEMPORARY_PREFIX) == 0 &&
           std::all_of(name.begin() + static_cast<long>(prefix), name.end(), isNameLetter);
}

int Folder::open(const std::string& name, std::string& why) {
    if (fd >= 0)
        close(fd);
    // Set before the attempt, so pathOf() names the new folder even when opening it fails.
    path = name;
    fd = openat(AT_FDCWD, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return 0;
    // The fstatat below may overwrite errno, so the reason openat failed is kept first.
    const int error = errno;
    // The system refuses a link with the same ENOTDIR as a file (or ELOOP, elsewhere).
    struct stat found;
    if (fstatat(AT_FDCWD, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(found.st_mode))
        why = "a symbolic link, not a folder";
    else
        why = error == ENOTDIR ? "not a folder" : std::strerror(error);
    errno = error;
    return -1;
}

std::string Folder::pathOf(const std::string& name) const {
    return path.empty() ? name : path + "/" + name;
}

int Folder::status(struct stat& status) const { return fstat(fd, &status); }

int Folder::openFile(const std::string& name, int flags, mode_t mode) const {
    return openat(fd, name.c_str(), flags, mode);
}

int Folder::access(const std::string& name, int mode) const {
    return faccessat(fd, name.c_str(), mode, 0);
}

int Folder::makeFolder(const std::string& name, mode_t mode) const {
    return mkdirat(fd, name.c_str(), mode);
}

int Folder::readRegularFile(const std::string& name, std::size_t limit, std::string& bytes,
                            std::string& why, mode_t* p_mode) const {
    const int file = openat(fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat status;
    int result = -1;
    // The kind is asked of the open descriptor, not of the name, so it is that of the very file
    // read even if the name changes hands meanwhile.
    if (fstat(file, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
        errno = EINVAL;
    } else if (readUpTo(file, limit, bytes) != 0) {
        why = std::strerror(errno);
    } else {
        result = 0;
        if (p_mode != nullptr)
            *p_mode = status.st_mode & 07777;
    }
    const int error = errno;
    close(file);
    errno = error;
    return result;
}

// The stem keeps the name's own folder: "a/b" gives "a/" and the prefix. With no slash, rfind's
// npos plus 1 wraps to 0, leaving the prefix alone.
int Folder::replaceFile(const std::string& name, const std::string& bytes, mode_t mode) const {
    // Beside the name, in whatever folder of the path it lies.
    const std::string stem = name.substr(0, name.rfind('/') + 1) + TEMPORARY_PREFIX;
    std::string temporary;
    int file = -1;
    for (int i = 0; i < TEMPORARY_TRIES && file < 0; i++) {
        temporary = stem + temporaryLetters();
        file = openat(fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        // Only a name already taken is worth another try; other errors end the attempt before
        // there is a file to remove.
        if (file < 0 && errno != EEXIST)
            return -1;
    }
    if (file < 0)
        return -1;
    // fchmod gives the exact mode, which the umask would trim at creation. The chain stops at its
    // first failure, so errno is that step's, and the sync comes before the rename so that the
    // name never points to contents not yet synced.
    bool written = fchmod(file, mode) == 0 && writeAll(file, bytes) && fsync(file) == 0;
    int error = errno;
    // A failed close counts as a failed write, but its errno is taken only when no earlier step
    // failed.
    if (close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && renameat(fd, temporary.c_str(), fd, name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlinkat(fd, temporary.c_str(), 0);
        errno = error;
        return -1;
    }
    return 0;
}

int Folder::removeFile(const std::string& name) const { return unlinkat(fd, name.c_str(), 0); }

void Folder::removeRegularFiles(const std::function<bool(const std::string&)>& stale) const {
    // A descriptor of its own for the listing, which moves the position of the one it reads.
    const int listing = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* const p_listing = fdopendir(listing);
    if (p_listing == nullptr) {
        // fdopendir takes the descriptor over only when it succeeds; after that closedir closes
        // it.
        close(listing);
        return;
    }
    while (const dirent* const p_entry = readdir(p_listing)) {
        const std::string name = p_entry->d_name;
        struct stat status;
        // The predicate is asked first, about every entry, "." and ".." included; only names it
        // accepts cost a status call, which looks at a link itself rather than its target.
        if (stale(name) && fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            unlinkat(fd, name.c_str(), 0);
    }
    closedir(p_listing);
}
