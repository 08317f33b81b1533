#include "ScoreTable.h"

#include "engine/Demo.h"
#include "engine/Folder.h"
#include "engine/PrintableText.h"
#include "game/game.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The higher score first, then the older day; ISO dates compare as text.
bool ranksBefore(const ScoreEntry& a, const ScoreEntry& b) {
    return a.score > b.score || (a.score == b.score && a.date < b.date);
}

int digitsAt(const std::string& text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; i++)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool validDate(const std::string& date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9')
            return false;
    static const int DAYS_IN_MONTH[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = digitsAt(date, 0, 4);
    const int month = digitsAt(date, 5, 2);
    const int day = digitsAt(date, 8, 2);
    if (month < 1 || month > 12)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day >= 1 && day <= DAYS_IN_MONTH[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool parseEntry(const std::string& line, ScoreEntry& entry) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return false;
    const char* const last = line.data() + blank;
    const auto [end, error] = std::from_chars(line.data(), last, entry.score);
    // Only what the table itself writes counts: "+5", "05" or "-0" is damage.
    if (error != std::errc() || end != last || std::to_string(entry.score) != line.substr(0, blank))
        return false;
    entry.date = line.substr(blank + 1);
    return validDate(entry.date);
}

// "<score>_<YYYY-MM-DD>_<place>.demo", as demoName makes them.
bool isDemoName(const std::string& name) {
    const std::string suffix = ".demo";
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const std::size_t first = stem.find('_');
    const std::size_t last = stem.rfind('_');
    ScoreEntry entry;
    if (first == std::string::npos || last == first || last + 1 == stem.size() ||
        !parseEntry(stem.substr(0, first) + " " + stem.substr(first + 1, last - first - 1), entry))
        return false;
    return std::all_of(stem.begin() + static_cast<long>(last) + 1, stem.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// What a write cut short left in the demo folder: a temporary file of today's, or an older
// build's demo name with the six letters and digits mkstemp(3) added.
bool isDemoLeftover(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return Folder::isTemporaryName(name) ||
           (dot != std::string::npos && name.size() - dot == 7 && isDemoName(name.substr(0, dot)) &&
            std::all_of(name.begin() + static_cast<long>(dot) + 1, name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
}

// The first file that kept the table from being written, and why.
struct Failure {
    std::string path;
    std::string reason;

    // For the system's reason, from errno.
    int set(const std::string& failed_path) { return setReason(failed_path, std::strerror(errno)); }
    int setReason(const std::string& failed_path, const std::string& why) {
        if (path.empty()) {
            path = failed_path;
            reason = why;
        }
        return -1;
    }
};

// Long enough for another game to write its table, short enough that an ending game does not
// seem to hang once the terminal is back.
const long LOCK_WAIT_MS = 2000;
const useconds_t LOCK_RETRY_US = 20 * 1000;

long long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// No write bit for anyone: the owner's wish, which root's right to write anyway must not undo.
bool hasWriteBit(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The lock file beside the table, a plain file of its own, locked within the wait; -1 when it
// could not be had.
int takeLock(const Folder& folder, const std::string& path, Failure& failure) {
    const std::string lock_path = path + ".lock";
    // Never through a link, which could make the game create or lock a file elsewhere; never
    // held open by a program the game starts.
    const int fd = folder.openFile(
        nameOf(lock_path), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ELOOP ? failure.setReason(lock_path, "a symbolic link, not a file")
                              : failure.set(lock_path);
    struct stat status;
    const int refused = fstat(fd, &status) != 0 ? failure.set(lock_path)
                        : !S_ISREG(status.st_mode)
                            ? failure.setReason(lock_path, "not a regular file")
                            : 0;
    if (refused != 0) {
        close(fd);
        return -1;
    }
    const long long deadline = monotonicMs() + LOCK_WAIT_MS;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK && monotonicMs() < deadline) {
            usleep(LOCK_RETRY_US);
            continue;
        }
        if (errno == EWOULDBLOCK)
            failure.setReason(path, "another game holds the table");
        else if (errno != EINTR)
            failure.set(lock_path);
        else
            continue;
        close(fd);
        return -1;
    }
    return fd;
}

// The table's text, and its mode for the table that replaces it, when it may be replaced; a
// missing table is an empty one.
int readTable(const Folder& folder, const std::string& path, std::string& text, mode_t& mode,
              Failure& failure) {
    const std::string name = nameOf(path);
    std::string why;
    if (folder.readRegularFile(name, ScoreTable::MAX_READ, text, why, &mode) != 0)
        return errno == ENOENT ? 0 : failure.setReason(path, why);
    if (!hasWriteBit(mode))
        return failure.setReason(path, "read-only");
    // A table the player may not write stays as it is, although the folder would let a new
    // file take its name.
    if (folder.access(name, W_OK) != 0)
        return failure.set(path);
    return 0;
}

} // namespace

void ScoreTable::keepDemo(const std::string& path, std::size_t index, const Demo* p_demo,
                          Folder& demos) const {
    const std::string folder = demoFolder(path);
    const bool wanted = p_demo != nullptr && index < entries.size();
    std::string why;
    // A game with no demo to keep makes no folder and has nothing to say of one.
    if (wanted && Folder::working().makeFolder(folder, 0755) != 0 && errno != EEXIST) {
        why = "cannot create " + folder + ": " + std::strerror(errno);
    } else if (demos.open(folder, why) != 0) {
        why = wanted ? folder + ": " + why : std::string();
    } else {
        demos.removeRegularFiles(isDemoLeftover);
        // A file left under the entry's name, by a game killed before its table was written or
        // one whose demo cannot be written now, is not the entry's demo.
        if (index < entries.size() &&
            (p_demo == nullptr || p_demo->write(demoName(index), why, demos) != 0))
            demos.removeFile(demoName(index));
    }
    if (!why.empty())
        std::fprintf(stderr, "kestrin: demo not kept: %s\n", printableText(why).c_str());
}

void ScoreTable::removeDemosOfNoEntry(const Folder& demos) const {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < entries.size(); i++)
        kept.push_back(demoName(i));
    demos.removeRegularFiles([&kept](const std::string& name) {
        return isDemoName(name) && std::find(kept.begin(), kept.end(), name) == kept.end();
    });
}

KeptDemo ScoreTable::readDemo(const std::string& path, std::size_t index, Demo& demo,
                              std::string& why) const {
    Folder demos;
    std::string bytes;
    // One byte past the cap is enough to know a file too large.
    if (demos.open(demoFolder(path), why) != 0 ||
        demos.readRegularFile(demoName(index), Demo::MAX_BYTES + 1, bytes, why) != 0)
        return errno == ENOENT ? DEMO_MISSING : DEMO_REFUSED;
    if (Demo::decode(bytes, demo, why) != 0)
        return DEMO_REFUSED;
    why = otherGame(demo);
    return why.empty() ? DEMO_PLAYABLE : DEMO_REFUSED;
}

int ScoreTable::load(const std::string& path) {
    std::string text;
    std::string why;
    const int result = Folder::working().readRegularFile(path, MAX_READ, text, why);
    parse(result == 0 ? text : std::string());
    return result;
}

void ScoreTable::parse(const std::string& text) {
    entries.clear();
    // A last line without its newline was cut off while being written, so only lines that
    // end in one are read.
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        ScoreEntry entry;
        if (parseEntry(text.substr(start, end - start), entry))
            entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), ranksBefore);
    if (entries.size() > MAX_ENTRIES)
        entries.resize(MAX_ENTRIES);
}

std::size_t ScoreTable::insert(const ScoreEntry& entry) {
    const auto place = std::upper_bound(entries.begin(), entries.end(), entry, ranksBefore);
    const std::size_t index = static_cast<std::size_t>(place - entries.begin());
    entries.insert(place, entry);
    if (entries.size() > MAX_ENTRIES)
        entries.pop_back();
    return std::min(index, MAX_ENTRIES);
}

std::string ScoreTable::demoFolder(const std::string& path) {
    const std::string suffix = ".scores";
    const bool named = path.size() > suffix.size() &&
                       path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    return (named ? path.substr(0, path.size() - suffix.size()) : path) + ".demos";
}

std::string ScoreTable::demoName(std::size_t index) const {
    const ScoreEntry& entry = entries[index];
    int place = 0;
    for (std::size_t i = 0; i <= index; i++)
        place += entries[i].score == entry.score && entries[i].date == entry.date;
    return std::to_string(entry.score) + "_" + entry.date + "_" + std::to_string(place) + ".demo";
}

std::string ScoreTable::format() const {
    std::string text;
    for (const ScoreEntry& entry : entries)
        text += std::to_string(entry.score) + " " + entry.date + "\n";
    return text;
}

int ScoreTable::record(const std::string& path, const ScoreEntry& entry, int& best,
                       const Demo* p_demo) {
    Failure failure;
    // Every file beside the table is made, renamed and removed through the one folder opened.
    Folder folder;
    std::string why;
    struct stat status;
    int lock = -1;
    if (folder.open(folderOf(path), why) != 0)
        failure.setReason(folderOf(path), why);
    // A folder without a write bit is read-only however the game is run; not even the lock
    // file is made in it.
    else if (folder.status(status) == 0 && !hasWriteBit(status.st_mode))
        failure.setReason(path, "read-only");
    else
        // The lock lies on a file that is never renamed, so every game waits on the same one;
        // closing it lets the next game in.
        lock = takeLock(folder, path, failure);

    // The best score is worked out whether or not the table can be written.
    std::string text;
    mode_t mode = 0644;
    readTable(folder, path, text, mode, failure);
    ScoreTable table;
    table.parse(text);
    const std::size_t index = table.insert(entry);
    best = table.entries.front().score;
    if (failure.path.empty()) {
        // Only a game holding the lock makes temporary files, so every one found now is stale.
        folder.removeRegularFiles(Folder::isTemporaryName);
        // The demo is whole on disk before the table names it: a kill between the two leaves
        // only a demo that no entry names, which the next game removes.
        Folder demos;
        table.keepDemo(path, index, p_demo, demos);
        // The table is always the old or the new one, whatever becomes of the game.
        if (folder.replaceFile(nameOf(path), table.format(), mode) == 0)
            table.removeDemosOfNoEntry(demos);
        else
            failure.set(path);
    }
    if (lock >= 0)
        close(lock);

    if (failure.path.empty())
        return 0;
    std::fprintf(stderr, "kestrin: score not kept: %s: %s\n", printableText(failure.path).c_str(),
                 failure.reason.c_str());
    return -1;
}

void ScoreTable::show(const std::string& path) {
    // Whatever cannot be read is no table; its entries are read as the game reads them.
    ScoreTable table;
    table.load(path);
    if (table.entries.empty()) {
        std::puts("No scores yet: finish a game and it will be kept here.");
        return;
    }
    std::printf("Best scores, kept in %s:\n", printableText(path).c_str());
    bool demos = false;
    for (std::size_t i = 0; i < table.entries.size(); i++) {
        // A demo is marked only where a replay would play it.
        Demo demo;
        std::string why;
        const bool demo_kept = table.readDemo(path, i, demo, why) == DEMO_PLAYABLE;
        demos = demos || demo_kept;
        std::printf("%2zu. %7d  %s%s\n", i + 1, table.entries[i].score,
                    table.entries[i].date.c_str(), demo_kept ? "  demo" : "");
    }
    if (demos)
        std::puts("A game marked demo plays again with: kestrin --replay N");
}
