/*
 * Checks a best-scores table from its text form up to the files it leaves on disk. The first tests
 * work in memory, turning text into entries and back. The later ones call ScoreTable::record or
 * ScoreTable::show on a temporary folder made for each case, then compare the return value, the
 * captured output and the files left there. Where a case needs other rights, a rival game or a
 * held lock, it forks a child and hears back through files, pipes or the exit status. Folders must
 * be filled before their write bits are taken away, and the folder's destructor gives the owner
 * those bits back before deleting.
 */
#include "engine/Demo.h"
#include "game/ScoreTable.h"
#include "game/game.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Runs text through parse and back through format, so one string comparison shows which lines
// survived and in what order.
std::string tableOf(const std::string& text) {
    ScoreTable table;
    table.parse(text);
    return table.format();
}

// A folder of its own under /tmp, which every user may pass through, so a child that gave up
// root can still reach it.
struct TableFolder {
    fs::path path;
    fs::path table;
    TableFolder() {
        // mkdtemp writes the name it picked over the six X's, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/kestrin-scores-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        path = name;
        table = path / "kestrin.scores";
    }
    // Tests may have left the folder without write permission, and nothing inside could then be
    // unlinked by an ordinary user, so the owner's rights are added back first. Both calls take an
    // error_code, which keeps a failed cleanup from throwing out of a destructor.
    ~TableFolder() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path))
            found.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }
};

// What a recording in a child process left: its result, best score and standard error.
struct Outcome {
    // Starts as neither 0 nor -1, the two results the tests expect from record, so that an empty
    // report cannot pass for either of them.
    int result = -2;
    int best = 0;
    std::string errors;
};

// Records in a child process, as an ordinary user when the tests run as root (root may write
// where a player may not); the child's results come back through a file.
Outcome recordAsPlayer(const TableFolder& folder, const ScoreEntry& entry) {
    // Both files lie next to the folder, for example /tmp/kestrin-scores-ab12cd.report, not in it:
    // they can then be written while the folder is read-only, and names() doesn't list them.
    const fs::path report = folder.path.string() + ".report";
    const fs::path errors = folder.path.string() + ".errors";
    // Giving up root cannot be taken back, so it happens in a child and the test process keeps its
    // rights for the next cases and the cleanup.
    const pid_t child = fork();
    if (child == 0) {
        // Sends what record prints on standard error to a file that the parent reads after the
        // child has ended. Exit status 3 stands for a failed setup, while a refusal by record is
        // reported as a result with status 0.
        if (freopen(errors.c_str(), "w", stderr) == nullptr)
            _exit(3);
        if (geteuid() == 0) {
            const uid_t nobody = 65534;
            // The files change owner while the child is still root, since an ordinary user may not
            // give files away. lchown changes a link itself and leaves its target alone.
            for (const auto& file : fs::recursive_directory_iterator(folder.path))
                if (lchown(file.path().c_str(), nobody, nobody) != 0)
                    _exit(3);
            // The group goes before the user: once setuid has dropped root, setgid would no longer
            // be permitted.
            if (chown(folder.path.c_str(), nobody, nobody) != 0 || setgid(nobody) != 0 ||
                setuid(nobody) != 0)
                _exit(3);
        }
        int best = 0;
        const int result = ScoreTable::record(folder.table.string(), entry, best);
        // _exit flushes no stdio buffers, so this stream and the report are closed by hand. _exit
        // is still the right way out, as a normal exit would also run the handlers and flush the
        // buffers copied from the test process.
        std::fclose(stderr);
        std::FILE* const out = std::fopen(report.c_str(), "w");
        if (out == nullptr)
            _exit(3);
        std::fprintf(out, "%d %d\n", result, best);
        std::fclose(out);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed to set up";
    // The report is one line such as "-1 57": the result of record, then the best score it handed
    // back.
    std::istringstream(readFile(report)) >> outcome.result >> outcome.best;
    outcome.errors = readFile(errors);
    // These two lie outside the folder, so its destructor would not remove them.
    fs::remove(report);
    fs::remove(errors);
    return outcome;
}

// Ten entries, as many as the table keeps, so that one more has to push something out. The last
// line, "5 2026-01-10" with its newline, is 13 bytes long, a length the parse test uses to cut it
// off.
const std::string FULL_TABLE = "90 2026-01-01\n80 2026-01-02\n70 2026-01-03\n60 2026-01-04\n"
                               "50 2026-01-05\n40 2026-01-06\n30 2026-01-07\n20 2026-01-08\n"
                               "10 2026-01-09\n5 2026-01-10\n";

} // namespace

// Invalid lines are dropped one by one without spoiling their neighbours. Accepted lines have
// exactly one form: a plain decimal score, one space, a ten-character day that exists, and a
// newline.
TEST(ScoreTable, ParseKeepsEveryValidLineInTableOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::string table;
    };
    // Some reasons behind the cases: 1900 is no leap year but 2000 is, as a century must divide by
    // 400; 99999999999 is too large for a 32-bit int; the binary text needs its s suffix, since a
    // plain literal would end at its first zero byte. In the last case twelve entries compete, the
    // 5 and the 1 drop out, and the expected text is the 100 followed by the full table less its
    // 13-byte last line.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"in order", "57 2026-12-22\n42 2026-12-21\n", "57 2026-12-22\n42 2026-12-21\n"},
        {"out of order, an older day first on a tie",
         "5 2026-03-01\n9 2026-03-02\n9 2026-01-15\n0 2025-12-31\n",
         "9 2026-01-15\n9 2026-03-02\n5 2026-03-01\n0 2025-12-31\n"},
        {"a leap day", "7 2024-02-29\n7 2026-02-29\n7 1900-02-29\n7 2000-02-29\n",
         "7 2000-02-29\n7 2024-02-29\n"},
        {"damaged lines among valid ones",
         "abc\n\n42\n42 \n 42 2026-01-01\n42  2026-01-01\n42 2026-01-01 \n42 2026-01-01\r\n"
         "+5 2026-01-01\n05 2026-01-01\n-0 2026-01-01\n4x 2026-01-01\n99999999999 2026-01-01\n"
         "8 2026-13-01\n8 2026-00-10\n8 2026-04-31\n8 2026-1-01\n8 26-01-01\n8 2026/01/01\n"
         "3 2026-05-05\n",
         "3 2026-05-05\n"},
        {"binary bytes", "\x00\xff\x01 2026\n12 2026-06-01\n\x7f\x00\n"s, "12 2026-06-01\n"},
        {"a half-written last line", "12 2026-06-01\n99 2026-06-0", "12 2026-06-01\n"},
        {"a negative score, as the table writes it", "-3 2026-06-01\n", "-3 2026-06-01\n"},
        {"more than ten", FULL_TABLE + "100 2026-02-01\n1 2026-02-01\n",
         "100 2026-02-01\n" + FULL_TABLE.substr(0, FULL_TABLE.size() - 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tableOf(c.text), c.table);
    }
}

// Entries are ordered by falling score and, on a tie, by rising day, so a newer game never passes
// an older one of the same score.
TEST(ScoreTable, InsertPutsTheEntryInItsPlace) {
    struct Case {
        const char* name;
        std::string table;
        ScoreEntry entry;
        std::string after;
    };
    // In the full table 65 lands between 70 and 60 and the 5 drops out. In the last case the new 5
    // ties with the old one but has a later day, so it would be eleventh and the table stays as it
    // was.
    const std::vector<Case> cases = {
        {"into an empty table", "", {42, "2026-12-22"}, "42 2026-12-22\n"},
        {"between two",
         "57 2026-12-20\n10 2026-12-20\n",
         {42, "2026-12-22"},
         "57 2026-12-20\n42 2026-12-22\n10 2026-12-20\n"},
        {"after an older entry of the same score",
         "42 2026-12-20\n",
         {42, "2026-12-22"},
         "42 2026-12-20\n42 2026-12-22\n"},
        {"after an entry of the same score and day",
         "42 2026-12-22\n7 2026-12-22\n",
         {42, "2026-12-22"},
         "42 2026-12-22\n42 2026-12-22\n7 2026-12-22\n"},
        {"into a full table, pushing out the last",
         FULL_TABLE,
         {65, "2026-12-22"},
         "90 2026-01-01\n80 2026-01-02\n70 2026-01-03\n65 2026-12-22\n60 2026-01-04\n"
         "50 2026-01-05\n40 2026-01-06\n30 2026-01-07\n20 2026-01-08\n10 2026-01-09\n"},
        {"below a full table", FULL_TABLE, {5, "2026-12-22"}, FULL_TABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreTable table;
        table.parse(c.table);
        table.insert(c.entry);
        EXPECT_EQ(table.format(), c.after);
        EXPECT_LE(table.getEntries().size(), ScoreTable::MAX_ENTRIES);
    }
}

// Covers the whole cycle on disk: read what is there, add the entry, write the table back and
// report the best score. Damage in the old file costs the damaged lines and not the recording.
TEST(ScoreTable, RecordWritesTheTableAndKeepsItsValidEntries) {
    // This line alone is as long as the whole read, so the 99 behind it is never reached: it
    // counts neither for the best score, which stays 42, nor for the table written back.
    const std::string huge_line(ScoreTable::MAX_READ, '7');
    // The last valid line starts five bytes before the 64 KiB read ends, so it is read cut off.
    const std::string filler(ScoreTable::MAX_READ - 20, 'x');
    struct Case {
        const char* name;
        // Tells a missing file from an empty one, as both have an empty text in before.
        bool exists;
        std::string before;
        ScoreEntry entry;
        int best;
        std::string after;
    };
    // In the last case 14 bytes of entry, the filler and its newline come to MAX_READ - 5, so just
    // "98 20" of the last line is read. That is no valid line, and the best score is 42, not 98.
    const std::vector<Case> cases = {
        {"no table yet", false, "", {42, "2026-12-22"}, 42, "42 2026-12-22\n"},
        {"an empty table", true, "", {0, "2026-12-22"}, 0, "0 2026-12-22\n"},
        {"a better score kept",
         true,
         "57 2026-12-01\n",
         {42, "2026-12-22"},
         57,
         "57 2026-12-01\n42 2026-12-22\n"},
        {"a damaged table",
         true,
         "57 2026-12-01\n\x00\x01\xfe garbage\n30 2026-12-02\n99 2026-1"s,
         {42, "2026-12-22"},
         57,
         "57 2026-12-01\n42 2026-12-22\n30 2026-12-02\n"},
        {"a huge file",
         true,
         "20 2026-12-01\n" + huge_line + "\n99 2026-12-02\n",
         {42, "2026-12-22"},
         42,
         "42 2026-12-22\n20 2026-12-01\n"},
        {"an entry across the 64 KiB limit",
         true,
         "20 2026-12-01\n" + filler + "\n98 2026-12-03\n",
         {42, "2026-12-22"},
         42,
         "42 2026-12-22\n20 2026-12-01\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        if (c.exists)
            writeFile(folder.table, c.before);
        testing::internal::CaptureStderr();
        // No case expects -1, so a record that left best untouched would fail the comparison
        // below.
        int best = -1;
        EXPECT_EQ(ScoreTable::record(folder.table.string(), c.entry, best), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(best, c.best);
        EXPECT_EQ(readFile(folder.table), c.after);
        // The lock file stays after a recording; a temporary file left behind would show up here
        // as an extra name.
        const std::vector<std::string> names = {"kestrin.scores", "kestrin.scores.lock"};
        EXPECT_EQ(folder.names(), names);
    }
}

// A score that cannot be kept must cost nothing else: the old table stays byte for byte, one line
// explains the failure, and the best score is still worked out. The recording runs through
// recordAsPlayer because root would not be stopped by permission bits.
TEST(ScoreTable, RecordLeavesATableThatCannotBeWrittenAsItWas) {
    const std::string before = "57 2026-12-01\n30 2026-12-02\n";
    struct Case {
        const char* name;
        void (*prepare)(const TableFolder& folder);
        // Kept apart from prepare because the write bit can only go once the table and the files
        // prepare lays are in place.
        bool read_only_folder;
        const char* failed;
    };
    const std::vector<Case> cases = {
        {"a read-only folder",
         [](const TableFolder& folder) { writeFile(folder.path / "kestrin.scores.lock", ""); },
         true, "kestrin.scores: read-only"},
        {"a read-only folder without its lock file", [](const TableFolder&) {}, true,
         "kestrin.scores: read-only"},
        {"a read-only table",
         [](const TableFolder& folder) {
             // Replaces the whole mode, which leaves 0440 and no write bit for anyone.
             fs::permissions(folder.table, fs::perms::owner_read | fs::perms::group_read);
         },
         false, "kestrin.scores: read-only"},
        {"a folder in the lock file's place",
         [](const TableFolder& folder) {
             // A directory cannot be opened for writing, so no lock can be had here, although the
             // table itself could be written.
             fs::create_directory(folder.path / "kestrin.scores.lock");
         },
         false, "kestrin.scores.lock: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        writeFile(folder.table, before);
        c.prepare(folder);
        if (c.read_only_folder)
            fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);

        const Outcome outcome = recordAsPlayer(folder, {42, "2026-12-22"});
        EXPECT_EQ(outcome.result, -1);
        // The old table is still read when it can't be replaced, so the best is its 57 and not the
        // 42 just scored.
        EXPECT_EQ(outcome.best, 57);
        EXPECT_EQ(readFile(folder.table), before);
        // The lock file may have been made; nothing else may be left behind.
        for (const std::string& name : folder.names())
            EXPECT_TRUE(name == "kestrin.scores" || name == "kestrin.scores.lock") << name;
        // rfind with position 0 can only match at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(outcome.errors.rfind("kestrin: score not kept: ", 0), 0u) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.failed), std::string::npos) << outcome.errors;
        // One newline means one message: a failure is not reported a second time by a later step.
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
            << outcome.errors;
    }
}

// Recording is a read, a change and a write back. Two games that both read the old table before
// either wrote would lose one entry, so the steps have to run under the lock, one game after
// another.
TEST(ScoreTable, GamesEndingAtOnceAllKeepTheirEntries) {
    TableFolder folder;
    writeFile(folder.table, "1 2026-12-01\n");
    const int games = 8;
    // Used as a starting gate: nothing is written to it, and a read returns 0 only when the last
    // copy of its write end has been closed.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < games; i++) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherited a copy of the write end. If it kept it open, its own read and
            // those of the other children would never see the end of the pipe.
            close(gate[1]);
            char go = 0;
            // Every child waits until the last one is ready, so they record at the same moment.
            const bool started = read(gate[0], &go, 1) == 0;
            int best = 0;
            _exit(started && ScoreTable::record(folder.table.string(), {100 + i, "2026-12-22"},
                                                best) == 0
                      ? 0
                      : 1);
        }
        children.push_back(child);
    }
    close(gate[0]);
    // The parent holds its copy until the last fork is done, so this close is what lets the
    // children go.
    close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ScoreTable table;
    table.parse(readFile(folder.table));
    // Eight games and the entry already there make nine, which fits in the table, so a missing
    // entry means a lost write and not one pushed out.
    ASSERT_EQ(table.getEntries().size(), static_cast<std::size_t>(games + 1));
    // The scores run from 100 to 107 and the table is in falling order: index 0 holds 107 and
    // index 7 holds 100, whichever child finished first.
    for (int i = 0; i < games; i++)
        EXPECT_EQ(table.getEntries()[i].score, 100 + games - 1 - i);
    EXPECT_EQ(table.getEntries().back().score, 1);
}

// The system's own checks are not enough here. Renaming a file over another needs write permission
// on the folder only, and root passes both checks, so record has to look at the write bits itself.
TEST(ScoreTable, RecordNeverReplacesWhatHasNoWriteBitWhoeverRuns) {
    // Run as whoever runs the tests: root, whom the system lets write anywhere, too.
    const std::string before = "57 2026-12-01\n";
    const struct {
        const char* name;
        fs::perms table;
        fs::perms folder;
    } cases[] = {
        {"a table without write bits", fs::perms(0444), fs::perms(0755)},
        {"a folder without write bits", fs::perms(0644), fs::perms(0555)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        writeFile(folder.table, before);
        fs::permissions(folder.table, c.table);
        const std::vector<std::string> names = folder.names();
        fs::permissions(folder.path, c.folder);
        int best = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScoreTable::record(folder.table.string(), {99, "2026-12-22"}, best), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kestrin: score not kept: " + folder.table.string() + ": read-only\n");
        EXPECT_EQ(best, 99);
        EXPECT_EQ(readFile(folder.table), before);
        // A table replaced by a new file with the same text could still have lost its mode, so the
        // permission bits are compared as well.
        EXPECT_EQ(fs::status(folder.table).permissions(), c.table);
        // Beside a read-only table the lock file may be made; in a read-only folder nothing is.
        std::vector<std::string> after = folder.names();
        // Leaves the lock file out of the comparison, since it is allowed in the first case; the
        // stricter check below covers the second.
        after.erase(std::remove(after.begin(), after.end(), "kestrin.scores.lock"), after.end());
        EXPECT_EQ(after, names);
        if (c.folder == fs::perms(0555)) {
            EXPECT_EQ(folder.names(), names);
        }
    }
}

// Without a lock that is surely its own, record must write nothing: not when another process has
// it, and not when the lock's name leads to something other than a regular file.
TEST(ScoreTable, RecordRefusesALockItCannotHaveSafely) {
    const std::string before = "57 2026-12-01\n";
    const struct {
        const char* name;
        // Prepares the lock file; returns a process that holds it, or 0.
        pid_t (*prepare)(const TableFolder& folder);
        // Begins with a file name and goes on with the reason, so joining it to the folder's path
        // gives the rest of the message in one step.
        const char* failed;
    } cases[] = {
        {"a lock another game holds",
         [](const TableFolder& folder) {
             // Carries one byte from the child once it has the lock. Without that wait, record
             // could run first and find the lock free.
             int ready[2];
             if (pipe(ready) != 0)
                 std::abort();
             const pid_t holder = fork();
             if (holder == 0) {
                 const int fd =
                     open((folder.table.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
                 if (fd < 0 || flock(fd, LOCK_EX) != 0)
                     _exit(1);
                 if (write(ready[1], "x", 1) != 1)
                     _exit(1);
                 // The lock lasts as long as the process keeps the file open, so the child sleeps
                 // here until the test kills it.
                 pause();
                 _exit(0);
             }
             char got = 0;
             if (read(ready[0], &got, 1) != 1)
                 std::abort();
             close(ready[0]);
             close(ready[1]);
             return holder;
         },
         "kestrin.scores: another game holds the table"},
        {"a lock file that links to another file",
         [](const TableFolder& folder) {
             writeFile(folder.path / "elsewhere", "");
             fs::create_symlink(folder.path / "elsewhere", folder.path / "kestrin.scores.lock");
             return pid_t{0};
         },
         "kestrin.scores.lock: a symbolic link, not a file"},
        {"a lock file that links to nothing yet",
         [](const TableFolder& folder) {
             // Opening a link like this with O_CREAT would create the file it points to, so the
             // link has to be noticed and not followed.
             fs::create_symlink(folder.path / "elsewhere", folder.path / "kestrin.scores.lock");
             return pid_t{0};
         },
         "kestrin.scores.lock: a symbolic link, not a file"},
        {"a pipe in the lock file's place",
         [](const TableFolder& folder) {
             // Opening a pipe can block until another process opens its other end. No one does so
             // here, so the case also shows that record comes back.
             if (mkfifo((folder.table.string() + ".lock").c_str(), 0644) != 0)
                 std::abort();
             return pid_t{0};
         },
         "kestrin.scores.lock: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        writeFile(folder.table, before);
        const pid_t holder = c.prepare(folder);
        int best = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScoreTable::record(folder.table.string(), {99, "2026-12-22"}, best), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kestrin: score not kept: " + (folder.path / c.failed).string() + "\n");
        EXPECT_EQ(best, 99);
        EXPECT_EQ(readFile(folder.table), before);
        // Nothing was made or written through the link.
        EXPECT_FALSE(fs::exists(folder.path / "elsewhere") &&
                     fs::file_size(folder.path / "elsewhere") != 0);
        // The holder would sleep for good otherwise. Waiting for it also clears its entry from the
        // process table before the next case.
        if (holder != 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
    }
}

// What is shown follows the same rules as what is recorded: the same lines are dropped, the order
// is the same and ten entries are the limit. A score is set right in seven columns, so the ten
// digits of 2147483647 push the day to the right and are not cut.
TEST(ScoreTable, ShowPrintsTheTableAsRecordReadsIt) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"entries out of order, sorted as the game sorts them",
         "5 2026-01-02\n900 2020-01-01\n5 2026-01-01\n-15 2026-03-01\n",
         "Best scores, kept in TABLE:\n"
         " 1.     900  2020-01-01\n"
         " 2.       5  2026-01-01\n"
         " 3.       5  2026-01-02\n"
         " 4.     -15  2026-03-01\n"},
        {"damaged lines left out",
         "3 2020-01-02\n99999999999 2026-01-01\n+5 2026-01-01\n05 2026-01-01\n7 2026-02-30\n"
         "8 2026-13-01\n9 2026-1-01\n\x1b[31m 2026-01-01\n10 2024-02-29\n77 2026-0",
         "Best scores, kept in TABLE:\n"
         " 1.      10  2024-02-29\n"
         " 2.       3  2020-01-02\n"},
        {"the ten best of more", FULL_TABLE + "100 2026-02-01\n1 2026-02-02\n",
         "Best scores, kept in TABLE:\n"
         " 1.     100  2026-02-01\n 2.      90  2026-01-01\n 3.      80  2026-01-02\n"
         " 4.      70  2026-01-03\n 5.      60  2026-01-04\n 6.      50  2026-01-05\n"
         " 7.      40  2026-01-06\n 8.      30  2026-01-07\n 9.      20  2026-01-08\n"
         "10.      10  2026-01-09\n"},
        {"wide scores", "2147483647 2026-01-01\n",
         "Best scores, kept in TABLE:\n 1. 2147483647  2026-01-01\n"},
        {"only damage", "junk\n", "No scores yet: finish a game and it will be kept here.\n"},
        {"an empty table", "", "No scores yet: finish a game and it will be kept here.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        writeFile(folder.table, c.text);
        testing::internal::CaptureStdout();
        ScoreTable::show(folder.table.string());
        std::string want = c.shown;
        // The folder's name is random, so the expected text carries the word TABLE where the path
        // belongs. The message for a table without entries names no path and is left as it is.
        const std::size_t at = want.find("TABLE");
        if (at != std::string::npos)
            want.replace(at, 5, folder.table.string());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
    }
}

// Having no table is an ordinary state for show: whatever cannot be read as a file gives the same
// friendly line as an empty table.
TEST(ScoreTable, ShowTakesNoTableFromWhatIsNoReadableFile) {
    TableFolder folder;
    fs::create_directory(folder.path / "folder");
    // Nothing writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo((folder.path / "pipe").c_str(), 0644), 0);
    const std::vector<std::string> cases = {"missing", "folder", "pipe", ""};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        ScoreTable::show(name.empty() ? std::string() : (folder.path / name).string());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "No scores yet: finish a game and it will be kept here.\n");
    }
}

// Printed raw, the escape character followed by "]0;x" and a bell would make many terminals change
// their window title. Each of the two control bytes becomes a question mark, while the printable
// characters between them stay. The file is still found under its real name, as its entry is
// printed.
TEST(ScoreTable, ShowPrintsTheTablesNameWithoutControlCharacters) {
    TableFolder folder;
    const fs::path odd = folder.path / "a\x1b]0;x\x07.scores";
    writeFile(odd, "57 2026-12-01\n");
    testing::internal::CaptureStdout();
    ScoreTable::show(odd.string());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Best scores, kept in " + folder.path.string() +
                  "/a?]0;x?.scores:\n 1.      57  2026-12-01\n");
}

namespace {

// A small demo with the game's own name, so that it counts as this game's. Demos of one score come
// out alike; a test that must tell them apart gives them different seeds.
Demo demoScoring(int score) {
    Demo demo;
    demo.gameName = GAME_NAME;
    demo.columns = 80;
    demo.rows = 24;
    demo.lastPass = 100;
    demo.score = score;
    demo.inputs = {{10, 'p', false, 0, 0, 0}};
    return demo;
}

} // namespace

// A demo's name is made of score, day and a number that counts the entries sharing both, so
// 50_2026-01-05_3.demo belongs to the third 50 of that day. Demos come and go with their entries.
TEST(ScoreTable, KeepsTheDemosOfTheTenBestAndNoOthers) {
    TableFolder folder;
    const fs::path demos = folder.path / "kestrin.demos";
    writeFile(folder.table, FULL_TABLE);
    // Stale files of the table's own pattern go; a file of the player's own stays.
    fs::create_directories(demos);
    // The table has just one 5 of that day, so number 2 belongs to no entry and the file is
    // removed.
    writeFile(demos / "5_2026-01-10_2.demo", "stale");
    writeFile(demos / "notes.txt", "mine");
    int best = 0;
    // The first 50 pushes out the 5 and the second pushes out the 10. The 3 then finds ten better
    // entries, and record still returns 0, because a score too low for the table is no failure.
    for (const int score : {50, 50, 3}) {
        const Demo demo = demoScoring(score);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScoreTable::record(folder.table.string(), {score, "2026-01-05"}, best, &demo), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_EQ(readFile(folder.table), "90 2026-01-01\n80 2026-01-02\n70 2026-01-03\n"
                                      "60 2026-01-04\n50 2026-01-05\n50 2026-01-05\n"
                                      "50 2026-01-05\n40 2026-01-06\n30 2026-01-07\n"
                                      "20 2026-01-08\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(demos))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The table's own 50 has none; the two new ones follow it; the 3 never entered.
    EXPECT_EQ(names, (std::vector<std::string>{"50_2026-01-05_2.demo", "50_2026-01-05_3.demo",
                                               "notes.txt"}));
    Demo read;
    std::string why;
    ASSERT_EQ(Demo::read((demos / "50_2026-01-05_3.demo").string(), read, why), 0) << why;
    EXPECT_EQ(read.score, 50);

    // A better game pushes the last 20 out, and a 10 never had a demo to remove.
    const Demo demo = demoScoring(95);
    ScoreTable::record(folder.table.string(), {95, "2026-02-01"}, best, &demo);
    EXPECT_TRUE(fs::exists(demos / "95_2026-02-01_1.demo"));
    EXPECT_TRUE(fs::exists(demos / "50_2026-01-05_3.demo"));

    // The table shown marks the entries that have one.
    testing::internal::CaptureStdout();
    ScoreTable::show(folder.table.string());
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("\n 1.      95  2026-02-01  demo\n 2.      90  2026-01-01\n"),
              std::string::npos)
        << shown;
    // Places six to eight are the three 50s. The sixth is the one the table started with, which
    // has no demo and so no mark.
    EXPECT_NE(shown.find("\n 7.      50  2026-01-05  demo\n 8.      50  2026-01-05  demo\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("A game marked demo plays again with: kestrin --replay N\n"),
              std::string::npos);
}

// Score and demo fail separately: when the demo folder can't be used, the score is kept, record
// returns 0 and a single line tells of the lost demo.
TEST(ScoreTable, ADemoFolderThatIsALinkOrNoFolderCostsOnlyTheDemo) {
    const struct {
        const char* name;
        // Lays something named kestrin.demos in the folder, beside a folder "elsewhere".
        void (*prepare)(const TableFolder& folder);
        const char* why;
    } cases[] = {
        {"a link to a folder",
         [](const TableFolder& folder) {
             fs::create_directory_symlink(folder.path / "elsewhere", folder.path / "kestrin.demos");
         },
         "a symbolic link, not a folder"},
        {"a link to nothing",
         [](const TableFolder& folder) {
             fs::create_symlink(folder.path / "nothing", folder.path / "kestrin.demos");
         },
         "a symbolic link, not a folder"},
        {"a file", [](const TableFolder& folder) { writeFile(folder.path / "kestrin.demos", ""); },
         "not a folder"},
        {"a pipe",
         [](const TableFolder& folder) {
             if (mkfifo((folder.path / "kestrin.demos").c_str(), 0644) != 0)
                 std::abort();
         },
         "not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        // The link's target holds what a sweep of a demo folder would remove; it stays.
        const fs::path elsewhere = folder.path / "elsewhere";
        fs::create_directory(elsewhere);
        // The last name is also the one the new entry's demo would get, so following the link
        // would overwrite that file as well as sweep the others. The list is in sorted order,
        // ready for the comparison below.
        const std::vector<std::string> theirs = {".kestrin-tmp-aB3dE6", "5_2026-01-01_1.demo",
                                                 "7_2026-03-03_1.demo"};
        for (const std::string& name : theirs)
            writeFile(elsewhere / name, "theirs");
        c.prepare(folder);
        const Demo demo = demoScoring(7);
        int best = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScoreTable::record(folder.table.string(), {7, "2026-03-03"}, best, &demo), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kestrin: demo not kept: " + (folder.path / "kestrin.demos").string() + ": " +
                      c.why + "\n");
        EXPECT_EQ(readFile(folder.table), "7 2026-03-03\n");
        EXPECT_EQ(best, 7);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(elsewhere))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, theirs);
        for (const std::string& name : theirs)
            EXPECT_EQ(readFile(elsewhere / name), "theirs") << name;
    }
}

// The cleanup goes by exact shape: a known beginning followed by a dot or dash and six letters or
// digits, on a regular file. Anything that misses on one point may belong to the player.
TEST(ScoreTable, RecordRemovesWhatWritesCutShortLeftAndNothingElse) {
    TableFolder folder;
    const fs::path demos = folder.path / "kestrin.demos";
    fs::create_directories(demos);
    fs::create_directory(folder.path / "elsewhere");
    writeFile(folder.path / "elsewhere" / "target", "theirs");
    writeFile(folder.table, "7 2026-03-03\n");
    writeFile(demos / "7_2026-03-03_1.demo", demoScoring(7).encode());
    const std::vector<std::string> stale = {
        ".kestrin-tmp-aB3dE6", "kestrin.demos/.kestrin-tmp-Zz0099",
        "kestrin.demos/7_2026-03-03_1.demo.Ab12Cd", "kestrin.demos/9_2026-01-01_2.demo.000000"};
    // An older build's table leftovers have the shape of a player's backup: they stay, as do
    // names of another shape and whatever is no regular file.
    const std::vector<std::string> kept = {"kestrin.scores.Ab12Cd", "kestrin.scores.backup",
                                           ".kestrin-tmp-aB3dE", "kestrin.demos/notes.demo.backup",
                                           "kestrin.demos/7_2026-03-03_1.demo.Ab12C"};
    for (const std::string& name : stale)
        writeFile(folder.path / name, "stale");
    for (const std::string& name : kept)
        writeFile(folder.path / name, "mine");
    // This name and the next fit the pattern in full, so it is only their kind, a link and a
    // folder, that must save them.
    fs::create_symlink(folder.path / "elsewhere" / "target", folder.path / ".kestrin-tmp-Link00");
    fs::create_directory(demos / ".kestrin-tmp-Fold00");
    int best = 0;
    const Demo demo = demoScoring(5);
    EXPECT_EQ(ScoreTable::record(folder.table.string(), {5, "2026-03-04"}, best, &demo), 0);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(folder.path / name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(readFile(folder.path / name), "mine") << name;
    EXPECT_TRUE(fs::is_symlink(folder.path / ".kestrin-tmp-Link00"));
    EXPECT_EQ(readFile(folder.path / "elsewhere" / "target"), "theirs");
    EXPECT_TRUE(fs::is_directory(demos / ".kestrin-tmp-Fold00"));
    EXPECT_EQ(readFile(folder.table), "7 2026-03-03\n5 2026-03-04\n");
    EXPECT_TRUE(fs::exists(demos / "7_2026-03-03_1.demo"));
    EXPECT_TRUE(fs::exists(demos / "5_2026-03-04_1.demo"));
}

// A demo is written before the table that names it, so a game killed in between leaves a demo
// without an entry. A new demo may replace such an orphan but must not touch the files of entries
// already in the table.
TEST(ScoreTable, ADemoWrittenBeforeItsTableNeverReplacesTheDemoOfAnOlderEntry) {
    TableFolder folder;
    const fs::path demos = folder.path / "kestrin.demos";
    fs::create_directories(demos);
    // Two entries of one score and day, with their demos, and what games killed between their
    // demo and their table left: orphans under the names of entries that never came.
    writeFile(folder.table, "50 2026-01-05\n50 2026-01-05\n");
    const std::string first = demoScoring(50).encode();
    Demo other = demoScoring(50);
    // The seeds 2 and 3 give these demos of equal score different bytes, so a file that ended up
    // under the wrong name would show.
    other.seed = 2;
    const std::string second = other.encode();
    writeFile(demos / "50_2026-01-05_1.demo", first);
    writeFile(demos / "50_2026-01-05_2.demo", second);
    writeFile(demos / "50_2026-01-05_3.demo", "orphan");
    writeFile(demos / "60_2026-01-05_1.demo", "orphan");
    int best = 0;
    Demo newest = demoScoring(50);
    newest.seed = 3;
    // The new entry becomes the third 50 of its day, so its demo takes the name the first orphan
    // holds. The orphaned 60 matches no entry and is swept away.
    EXPECT_EQ(ScoreTable::record(folder.table.string(), {50, "2026-01-05"}, best, &newest), 0);
    EXPECT_EQ(readFile(demos / "50_2026-01-05_1.demo"), first);
    EXPECT_EQ(readFile(demos / "50_2026-01-05_2.demo"), second);
    EXPECT_EQ(readFile(demos / "50_2026-01-05_3.demo"), newest.encode());
    EXPECT_FALSE(fs::exists(demos / "60_2026-01-05_1.demo"));

    // An entry that comes without a demo finds an orphan under its name: not its demo.
    writeFile(demos / "50_2026-01-05_4.demo", "orphan");
    // Now a fourth 50 arrives with no demo. Were the orphan left under number 4, the table would
    // offer a recording of some other game as this entry's.
    EXPECT_EQ(ScoreTable::record(folder.table.string(), {50, "2026-01-05"}, best), 0);
    EXPECT_FALSE(fs::exists(demos / "50_2026-01-05_4.demo"));
    EXPECT_EQ(readFile(demos / "50_2026-01-05_3.demo"), newest.encode());
}

// A pipe or a folder under the table's name is refused with its own message. No old scores can be
// read from it, so the best score is the 99 of the game just played.
TEST(ScoreTable, RecordSaysATableInTheWayIsNoRegularFile) {
    const struct {
        const char* name;
        void (*prepare)(const fs::path& table);
    } cases[] = {
        {"a pipe",
         [](const fs::path& table) {
             if (mkfifo(table.c_str(), 0644) != 0)
                 std::abort();
         }},
        {"a folder", [](const fs::path& table) { fs::create_directory(table); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        c.prepare(folder.table);
        int best = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ScoreTable::record(folder.table.string(), {99, "2026-12-22"}, best), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "kestrin: score not kept: " + folder.table.string() + ": not a regular file\n");
        EXPECT_EQ(best, 99);
        EXPECT_EQ(folder.names(),
                  (std::vector<std::string>{"kestrin.scores", "kestrin.scores.lock"}));
    }
}

// For each state of the demo file, readDemo and show must agree: the mark appears exactly when
// readDemo calls the demo playable, so a player is not offered a replay that would then be
// refused.
TEST(ScoreTable, ShowMarksOnlyTheDemosAReplayPlays) {
    const std::string playable = demoScoring(7).encode();
    std::string damaged = playable;
    // Flipping bits with a nonzero mask is sure to change the byte, and the length stays the same,
    // so the damage cannot be noticed by size alone.
    damaged[damaged.size() / 2] ^= 0x55;
    Demo another = demoScoring(7);
    another.gameName = "letterfall";
    const std::string of_another_game = another.encode();
    const struct {
        const char* name;
        // Lays the entry's demo, or what stands in its place, in the demo folder.
        std::function<void(const fs::path& demos, const fs::path& demo)> prepare;
        KeptDemo kept;
        // A null pointer leaves the reason unchecked; otherwise the text has to match in full.
        const char* why;
    } cases[] = {
        {"a demo", [&](const fs::path&, const fs::path& demo) { writeFile(demo, playable); },
         DEMO_PLAYABLE, ""},
        {"no demo", [](const fs::path&, const fs::path&) {}, DEMO_MISSING, nullptr},
        {"no demo folder", [](const fs::path& demos, const fs::path&) { fs::remove(demos); },
         DEMO_MISSING, nullptr},
        {"a damaged demo", [&](const fs::path&, const fs::path& demo) { writeFile(demo, damaged); },
         DEMO_REFUSED, nullptr},
        {"another game's demo",
         [&](const fs::path&, const fs::path& demo) { writeFile(demo, of_another_game); },
         DEMO_REFUSED, "it is a demo of another game (letterfall)"},
        {"a pipe",
         [](const fs::path&, const fs::path& demo) {
             if (mkfifo(demo.c_str(), 0644) != 0)
                 std::abort();
         },
         DEMO_REFUSED, "not a regular file"},
        {"a folder", [](const fs::path&, const fs::path& demo) { fs::create_directory(demo); },
         DEMO_REFUSED, "not a regular file"},
        {"a demo folder that links to one with the demo",
         [&](const fs::path& demos, const fs::path& demo) {
             const fs::path elsewhere = demos.parent_path() / "elsewhere";
             // The folder is moved away and a link takes its name, so the demo's path still leads
             // to a playable file. The refusal is therefore due to the link and not to a missing
             // demo.
             fs::rename(demos, elsewhere);
             writeFile(elsewhere / demo.filename(), playable);
             fs::create_directory_symlink(elsewhere, demos);
         },
         DEMO_REFUSED, "a symbolic link, not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFolder folder;
        writeFile(folder.table, "7 2026-03-03\n");
        const fs::path demos = folder.path / "kestrin.demos";
        fs::create_directory(demos);
        c.prepare(demos, demos / "7_2026-03-03_1.demo");
        ScoreTable table;
        ASSERT_EQ(table.load(folder.table.string()), 0);
        Demo demo;
        std::string why;
        // The entry is given by an index from 0, while show numbers the same entry 1.
        EXPECT_EQ(table.readDemo(folder.table.string(), 0, demo, why), c.kept);
        if (c.why != nullptr) {
            EXPECT_EQ(why, c.why);
        }
        if (c.kept == DEMO_PLAYABLE) {
            // Encoding the demo again and getting the same bytes shows that reading it lost
            // nothing.
            EXPECT_EQ(demo.encode(), playable);
        }
        testing::internal::CaptureStdout();
        ScoreTable::show(folder.table.string());
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown.find(" 1.       7  2026-03-03  demo\n") != std::string::npos,
                  c.kept == DEMO_PLAYABLE)
            << shown;
    }
}
