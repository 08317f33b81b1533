#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Folder;
struct Demo;

// What a replay finds for an entry of the table: its demo, read; no file by its name; or a
// file by its name that is no demo this build plays.
enum KeptDemo { DEMO_PLAYABLE, DEMO_MISSING, DEMO_REFUSED };

// One game kept in the table: its score and the local day it ended, as YYYY-MM-DD.
struct ScoreEntry {
    int score;
    std::string date;
};

// The best scores, kept between games in a small text file of one "<score> <YYYY-MM-DD>" line
// an entry, highest first, written whole so that no ending game can lose another's entry.
class ScoreTable {
public:
    static constexpr std::size_t MAX_ENTRIES = 10;
    // More than a table ever holds; the rest of a larger file is damage.
    static constexpr std::size_t MAX_READ = 64 * 1024;

    // Parses the table file at the path, only reading it; -1, with an empty table, when it
    // cannot be read.
    int load(const std::string& path);
    // Keeps every valid line of the text, in table order; a damaged line is left out.
    void parse(const std::string& text);
    // Puts the entry in its place, after older entries of the same score and day; its index,
    // or MAX_ENTRIES when it ranks below the ten.
    std::size_t insert(const ScoreEntry& entry);
    std::string format() const;
    const std::vector<ScoreEntry>& getEntries() const { return entries; }

    // Adds the entry to the table file at the path, under the lock file beside it; best is
    // the best score of the table with the entry. Returns 0, or -1 after one line on standard
    // error when the file had to be left as it was: read-only (no write bit on it or on its
    // folder, whoever runs the game), its lock held by another game for longer than a wait of
    // about two seconds, the lock file a link or no regular file, or the table no regular
    // file. The entry's demo, when there is one and the entry is among the ten, is kept in the
    // demo folder beside the table before the table names it, and the demos of entries that
    // left it are removed; a demo that cannot be kept, a demo folder that is a link or no
    // folder among them, costs one line on standard error, never the table. What writes cut
    // short by a kill left, beside the table and among the demos, is removed first.
    static int record(const std::string& path, const ScoreEntry& entry, int& best,
                      const Demo* p_demo = nullptr);
    // Prints the table file at the path on standard output, for a player to read: its entries
    // as record() reads them, ranked and marked where readDemo() finds a demo to play, or a
    // line that there are none yet.
    static void show(const std::string& path);
    // The demo of the entry at the index, read as a replay reads it from the demo folder beside
    // the table at the path, which is never taken through a link, and refused when it is
    // another game's; one line in why unless DEMO_PLAYABLE.
    KeptDemo readDemo(const std::string& path, std::size_t index, Demo& demo,
                      std::string& why) const;

    // The folder of demos beside the table at the path.
    static std::string demoFolder(const std::string& path);
    // The demo file of the entry at the index, in the demo folder: named after its score, its
    // day and its place among the entries of that score and day, which no later entry moves.
    std::string demoName(std::size_t index) const;

private:
    // Opens the demo folder beside the table at the path, sweeps it and keeps the demo of the
    // entry at the index there; whatever cannot be kept is said on standard error.
    void keepDemo(const std::string& path, std::size_t index, const Demo* p_demo,
                  Folder& demos) const;
    // Removes every demo in the folder that names no entry of the table.
    void removeDemosOfNoEntry(const Folder& demos) const;

    std::vector<ScoreEntry> entries;
};
