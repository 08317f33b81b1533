#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

// A folder that a game keeps files in, opened once without following a link: every file read,
// written, renamed or removed there goes through the folder's descriptor, so that no link laid
// in the folder's place, or swapped in for it later, can send a write elsewhere. The working
// folder is one too, in which a name may be any path, taken as the system takes it.
class Folder {
public:
    // The hidden names of the temporary files a Folder writes, each followed by six letters
    // and digits; nobody else chooses them, so whatever has one was left by a write cut short.
    static constexpr const char* TEMPORARY_PREFIX = ".kestrin-tmp-";

    // A folder not opened yet, through which nothing can be reached.
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    static const Folder& working();
    // The prefix and then exactly six letters and digits.
    static bool isTemporaryName(const std::string& name);

    // Opens the folder of the name in the working folder, never through a link: 0, or -1 with
    // errno set (ENOENT when nothing has the name) and one line in why: "a symbolic link, not a
    // folder", "not a folder", or the system's reason.
    int open(const std::string& name, std::string& why);
    // The name as a message shows it: after the folder's own, as it was opened.
    std::string pathOf(const std::string& name) const;
    // The folder's own status; 0, or -1 with errno set.
    int status(struct stat& status) const;
    // As openat(2) with the folder's descriptor; the caller gives O_NOFOLLOW where it matters.
    int openFile(const std::string& name, int flags, mode_t mode) const;
    // As faccessat(2): 0 when whoever runs the game may, or -1 with errno set.
    int access(const std::string& name, int mode) const;
    // Makes a folder of the name; -1 with errno set (EEXIST when something has the name).
    int makeFolder(const std::string& name, mode_t mode) const;

    // At most limit bytes of the regular file of the name, and its permission bits when p_mode
    // is given. Opened without blocking, so that a FIFO or a device put in a file's place is
    // refused at once rather than holding the game up. -1 with errno set (ENOENT when nothing
    // has the name) and one line in why: "not a regular file" or the system's reason.
    int readRegularFile(const std::string& name, std::size_t limit, std::string& bytes,
                        std::string& why, mode_t* p_mode = nullptr) const;
    // Puts the bytes under the name whole: written to a temporary file beside it, synced, then
    // renamed over it, so that the name always holds the old file or the new one. -1 with
    // errno set, and no temporary file left, when it cannot.
    int replaceFile(const std::string& name, const std::string& bytes, mode_t mode) const;
    // Removes the name itself, never what a link there points to; -1 with errno set.
    int removeFile(const std::string& name) const;
    // Removes every regular file whose name is stale; links, folders and anything else stay.
    void removeRegularFiles(const std::function<bool(const std::string&)>& stale) const;

private:
    explicit Folder(int descriptor) : fd(descriptor) {}

    int fd = -1;
    // Empty for the working folder.
    std::string path;
};
