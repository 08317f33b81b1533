/*
 * Checks how a Folder opens a directory and then reads, replaces and removes files in it by name,
 * against real files, links and pipes on disk. Each test sets its scene in a Scratch directory by
 * full path, opens that directory or one inside it, makes the calls, and then looks at the disk
 * again by path, so that what the class reports and what it did are judged apart. Failures come
 * back as -1 with the cause in errno, and opening and reading also put it into words in a string.
 */
#include "engine/Folder.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder of its own, removed with everything in it.
struct Scratch {
    fs::path path;
    Scratch() {
        // mkdtemp writes the name it chose over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/kestrin-folder-XXXXXX";
        // ASSERT macros cannot be used in a constructor, and going on with an empty path would
        // turn the tests' paths into others outside the scratch folder.
        if (mkdtemp(name) == nullptr)
            std::abort();
        path = name;
    }
    ~Scratch() {
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the whole test program. Links are removed as links, so their
        // targets are not followed.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no set order, so they are sorted to compare with a
        // fixed list. Names with a leading dot are included, which is how a leftover temporary
        // file would show.
        std::sort(found.begin(), found.end());
        return found;
    }
};

} // namespace

TEST(Folder, OpensOnlyAFolderAndSaysWhatElseIsThere) {
    Scratch scratch;
    fs::create_directory(scratch.path / "folder");
    fs::create_directory_symlink(scratch.path / "folder", scratch.path / "link");
    // This link leads nowhere while the other leads to a real folder, yet both must give the same
    // answer: the link itself is refused, whatever it points to.
    fs::create_symlink(scratch.path / "nothing", scratch.path / "dangling");
    writeFile(scratch.path / "file", "");
    // A plain open for reading of a pipe that has no writer blocks, so an open that waited would
    // hang the test here.
    ASSERT_EQ(mkfifo((scratch.path / "pipe").c_str(), 0644), 0);
    const struct {
        const char* name;
        const char* why;
        int error;
    } cases[] = {
        {"folder", "", 0},
        {"link", "a symbolic link, not a folder", ENOTDIR},
        {"dangling", "a symbolic link, not a folder", ENOTDIR},
        {"file", "not a folder", ENOTDIR},
        // Refused at once, never waited on.
        {"pipe", "not a folder", ENOTDIR},
        {"missing", "No such file or directory", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        std::string why;
        const int result = folder.open((scratch.path / c.name).string(), why);
        if (c.error == 0) {
            EXPECT_EQ(result, 0);
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(why, c.why);
    }
}

TEST(Folder, ReadsOnlyARegularFileAndNeverWaits) {
    Scratch scratch;
    writeFile(scratch.path / "file", "0123456789");
    // Set outright, since the mode a new file gets depends on the umask of whoever runs the tests.
    fs::permissions(scratch.path / "file", fs::perms(0640));
    fs::create_directory(scratch.path / "folder");
    ASSERT_EQ(mkfifo((scratch.path / "pipe").c_str(), 0644), 0);
    // The absolute name shows that a name is not simply joined to the folder's path: below the
    // scratch folder there is no dev/null, and the answer would be ENOENT.
    const struct {
        std::string name;
        // Running into the limit is no error: ten bytes read with a limit of 4 give 0 and "0123".
        std::size_t limit;
        int result;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"file", 100, 0, "0123456789", ""},
        {"file", 4, 0, "0123", ""},
        {"folder", 100, -1, "", "not a regular file"},
        {"pipe", 100, -1, "", "not a regular file"},
        {"/dev/null", 100, -1, "", "not a regular file"},
        {"missing", 100, -1, "", "No such file or directory"},
    };
    Folder folder;
    std::string why;
    ASSERT_EQ(folder.open(scratch.path.string(), why), 0) << why;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " up to " + std::to_string(c.limit));
        std::string bytes;
        mode_t mode = 0;
        // Emptied so that a row that succeeds, which expects no message, cannot see one left by an
        // earlier row.
        why.clear();
        EXPECT_EQ(folder.readRegularFile(c.name, c.limit, bytes, why, &mode), c.result);
        EXPECT_EQ(why, c.why);
        if (c.result == 0) {
            EXPECT_EQ(bytes, c.bytes);
            // Only permission bits come back. With the file type left in, a regular file would
            // give 0100640.
            EXPECT_EQ(mode, 0640u);
        } else {
            EXPECT_EQ(errno == ENOENT, c.name == "missing");
        }
    }
}

TEST(Folder, WritesThroughItsDescriptorNeverThroughALink) {
    Scratch scratch;
    fs::create_directory(scratch.path / "kept");
    fs::create_directory(scratch.path / "elsewhere");
    writeFile(scratch.path / "elsewhere" / "target", "theirs");
    Folder folder;
    std::string why;
    ASSERT_EQ(folder.open((scratch.path / "kept").string(), why), 0) << why;
    // The folder moved away after it was opened, and a link laid in its place.
    fs::rename(scratch.path / "kept", scratch.path / "moved");
    // From here on the old path leads to elsewhere, so a Folder that went by the path it was given
    // would write there, while one holding a descriptor still reaches moved.
    fs::create_directory_symlink(scratch.path / "elsewhere", scratch.path / "kept");
    // A link under the name is replaced, not written through.
    fs::create_symlink(scratch.path / "elsewhere" / "target", scratch.path / "moved" / "file");

    ASSERT_EQ(folder.replaceFile("file", "mine", 0604), 0);
    EXPECT_EQ(readFile(scratch.path / "moved" / "file"), "mine");
    EXPECT_FALSE(fs::is_symlink(scratch.path / "moved" / "file"));
    EXPECT_EQ(fs::status(scratch.path / "moved" / "file").permissions(), fs::perms(0604));
    EXPECT_EQ(readFile(scratch.path / "elsewhere" / "target"), "theirs");
    // Both listings are complete, so they also show that no temporary file was left in either
    // folder.
    EXPECT_EQ(scratch.names(scratch.path / "elsewhere"), std::vector<std::string>{"target"});
    EXPECT_EQ(scratch.names(scratch.path / "moved"), std::vector<std::string>{"file"});

    EXPECT_EQ(folder.removeFile("file"), 0);
    EXPECT_TRUE(scratch.names(scratch.path / "moved").empty());
    EXPECT_EQ(readFile(scratch.path / "elsewhere" / "target"), "theirs");
}

TEST(Folder, AReplacementThatFailsLeavesTheOldFileAndNoOther) {
    Scratch scratch;
    fs::create_directory(scratch.path / "taken");
    writeFile(scratch.path / "taken" / "inside", "");
    Folder folder;
    std::string why;
    ASSERT_EQ(folder.open(scratch.path.string(), why), 0) << why;
    // No file can be renamed over a folder that holds something.
    EXPECT_EQ(folder.replaceFile("taken", "new", 0644), -1);
    EXPECT_TRUE(fs::is_directory(scratch.path / "taken"));
    // The failed replacement must have cleaned up after itself: a temporary file would be a second
    // name here.
    EXPECT_EQ(scratch.names(scratch.path), std::vector<std::string>{"taken"});
    // A folder not opened reaches nothing.
    const Folder unopened;
    EXPECT_EQ(unopened.replaceFile("file", "new", 0644), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(Folder, AKillDuringAWriteLeavesOnlyATemporaryNameItKnows) {
    Scratch scratch;
    writeFile(scratch.path / "file", "old");
    // The write has to die by a signal, and the limits set below bind the process that sets them,
    // so both happen in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The system kills the writer once its file passes 4 KiB, half-way through its write.
        const rlimit size{4096, 4096};
        // The default action of SIGXFSZ also dumps core; a limit of 0 keeps a core file from being
        // written.
        const rlimit no_core{0, 0};
        // A child inherits ignored signals. Were this one ignored, the write would fail with EFBIG
        // and the child would live on to clean up.
        std::signal(SIGXFSZ, SIG_DFL);
        Folder folder;
        std::string why;
        if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size) != 0 ||
            folder.open(scratch.path.string(), why) != 0)
            _exit(3);
        // 1 << 20 is 1,048,576 bytes, 256 times the limit, so the signal comes long before the
        // contents are complete.
        folder.replaceFile("file", std::string(1 << 20, 'x'), 0644);
        // Reached only if the write outlived the limit, which the parent sees as a normal exit and
        // fails on. _exit skips the exit handlers and buffered output copied from the parent by
        // fork.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(readFile(scratch.path / "file"), "old");
    const std::vector<std::string> names = scratch.names(scratch.path);
    ASSERT_EQ(names.size(), 2u);
    // The names are sorted and a dot comes before letters, so the temporary file is the first of
    // the two.
    EXPECT_TRUE(Folder::isTemporaryName(names[0])) << names[0];
    EXPECT_EQ(names[1], "file");
}

// The prefix is 13 characters, so a matching name has exactly 19. The refused rows are one
// character short, one too long, hold a sign among the six, or lack the prefix.
TEST(Folder, TemporaryNamesAreThePrefixAndSixLettersAndDigits) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".kestrin-tmp-aZ09xY", true},
        {".kestrin-tmp-000000", true},
        {".kestrin-tmp-aZ09x", false},
        {".kestrin-tmp-aZ09xYz", false},
        {".kestrin-tmp-aZ-9xY", false},
        {".kestrin-tmp-aZ.9xY", false},
        {"kestrin-tmp-aZ09xY", false},
        {"kestrin.scores.aZ09xY", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Folder::isTemporaryName(c.name), c.temporary);
    }
}

TEST(Folder, RemovesOnlyRegularFilesOfTheNamesGiven) {
    Scratch scratch;
    const fs::path& here = scratch.path;
    fs::create_directory(here / "elsewhere");
    writeFile(here / "elsewhere" / "stale.target", "theirs");
    writeFile(here / "stale.file", "");
    writeFile(here / "kept.file", "");
    fs::create_symlink(here / "elsewhere" / "stale.target", here / "stale.link");
    fs::create_directory(here / "stale.folder");
    ASSERT_EQ(mkfifo((here / "stale.pipe").c_str(), 0644), 0);
    Folder folder;
    std::string why;
    ASSERT_EQ(folder.open(here.string(), why), 0) << why;
    // Six entries stand here before the call and five after it. The name picks out stale.file,
    // stale.link, stale.folder and stale.pipe, but only the first is a regular file. A name
    // shorter than six characters just compares unequal.
    folder.removeRegularFiles(
        [](const std::string& name) { return name.compare(0, 6, "stale.") == 0; });
    EXPECT_EQ(scratch.names(here),
              (std::vector<std::string>{"elsewhere", "kept.file", "stale.folder", "stale.link",
                                        "stale.pipe"}));
    // This name matches too, but it lies a level down and behind a link, and neither way may lead
    // to it.
    EXPECT_EQ(readFile(here / "elsewhere" / "stale.target"), "theirs");
}
