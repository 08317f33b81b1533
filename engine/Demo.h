#pragma once

#include "Folder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One code the input manager read, at the pass (counted from 0) in which it read it. A mouse
// report keeps the cell and button state curses gave with it.
struct DemoInput {
    std::int64_t pass;
    int code;
    bool hasReport;
    int x;
    int y;
    std::uint32_t buttons;
};

// Everything a game follows from: the generator's seed, the terminal's size at start-up, the
// sprites it loaded and the code read at each pass; with the pass the loop ended after and the
// score the game reached, so that a playback can tell whether it played the same game.
struct Demo {
    // The version written; the one before it, without the generator's fingerprint and with
    // curses' standard keys only, is read as well.
    static constexpr int FORMAT_VERSION = 2;
    // What a reader takes; the writer keeps to it too.
    static constexpr std::size_t MAX_BYTES = 1024 * 1024;
    // Curses keeps cell coordinates in shorts.
    static constexpr int MAX_SIDE = 32767;
    static constexpr std::size_t MAX_NAME = 64;
    // Years of passes; a larger count is damage.
    static constexpr std::int64_t MAX_PASSES = std::int64_t{1} << 40;
    // Curses numbers the keys a terminal's description adds (Ctrl or Alt with a cursor or an
    // editing key) from its KEY_MAX (511) up; every code it can give fits below this.
    static constexpr int MAX_CODE = 65535;
    // Curses' KEY_MOUSE, the one code followed by a report.
    static constexpr int MOUSE_CODE = 0631;

    std::uint32_t seed = 0;
    int columns = 0;
    int rows = 0;
    std::uint64_t spriteDigest = 0;
    // A digest of the generator's first numbers from the seed: another C library's random()
    // gives another. 0 when unknown, as in a demo of format version 1, and then not compared.
    std::uint64_t randomFingerprint = 0;
    std::string gameName;
    std::string gameVersion;
    // The number of passes the loop ran.
    std::int64_t lastPass = 0;
    int score = 0;
    std::vector<DemoInput> inputs;

    // The file's bytes, whatever the fields hold; see check().
    std::string encode() const;
    // Fills the demo from a file's bytes; -1 with one line in why when they are no demo.
    static int decode(const std::string& bytes, Demo& demo, std::string& why);
    // Whether the fields are ones a reader takes; -1 with one line in why when not.
    int check(std::string& why) const;
    // Why a reader would refuse the input whatever its pass (its code, or its mouse report),
    // null when it takes it: a recorder checks each input with it as the input comes.
    static const char* refusalOf(const DemoInput& input);

    // Writes the demo under the name in the folder, through a temporary file beside it, synced,
    // then renamed over it; -1 with one line in why, leaving no file, when it cannot or the
    // demo would not be read.
    int write(const std::string& name, std::string& why,
              const Folder& folder = Folder::working()) const;
    // Reads a demo from the regular file of the name in the folder, never waiting on it; -1
    // with one line in why when it is no demo this build can play.
    static int read(const std::string& name, Demo& demo, std::string& why,
                    const Folder& folder = Folder::working());
};
