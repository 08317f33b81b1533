#pragma once

#include <cstdint>
#include <string>

// A game's screen as a terminal recording anyone can play, in the asciicast v2 format: a
// header line, then one line for each pass whose refresh sent anything, holding those bytes at
// the pass's time in the game. The same passes always give the same text.
class Asciicast {
public:
    // How long one pass of the loop lasts in the recording.
    static const std::int64_t PASS_MS = 33;
    // What stands in for whatever curses sent before the first pass: it clears a fresh
    // terminal, and leaves it as curses assumes the first refresh finds it.
    static const char* const PROLOGUE;

    // Starts the text with the header, for a terminal of `width` × `height` cells of type
    // `term`. The header has no time stamp, so that a recording depends on its passes alone.
    Asciicast(int width, int height, const std::string& title, const std::string& term);

    // Adds pass `pass` (the loop's first is 1), whose refresh sent `sent`: nothing when it sent
    // nothing. The first pass added begins with the prologue. Passes come in order.
    void addPass(std::int64_t pass, const std::string& sent);

    // The text so far, line after line, each ended by a newline; the caller may write it out
    // and clear it at any time, and the lines that follow go on from there.
    std::string& getText() { return lines; }

    // `bytes` as a JSON string: quote, backslash and control bytes escaped, well-formed UTF-8
    // kept as it is, and every other byte as U+FFFD.
    static void appendString(std::string& out, const std::string& bytes);
    // The time of a pass in seconds, with exactly three decimals.
    static void appendTime(std::string& out, std::int64_t pass);

private:
    std::string lines;
    bool prologueSent;
};
