#pragma once

#include "Manager.h"
#include "Position.h"

#include <cstdio>
#include <string>

class Frame;
typedef struct _win_st WINDOW;

enum Justification {
    LEFT_JUSTIFIED = 0,
    CENTER_JUSTIFIED = 1,
    RIGHT_JUSTIFIED = 2,
};

// What each swap does on a screen no terminal shows: refresh it, so that curses sends the frame
// as it would to a terminal of that type, or only erase what was drawn, sending nothing.
enum HeadlessSwap {
    SWAP_REFRESHES,
    SWAP_ERASES_ONLY,
};

// Owns the terminal: starts curses, keeps the back buffer everything is drawn into, and shows
// it once per pass.
class GraphicsManager : public Manager {
public:
    static GraphicsManager& getInstance();

    // The streams of the terminal to take over, standard output and input unless a host (a
    // test's pseudo-terminal) names others before the first getInstance().
    static void useTerminal(std::FILE* p_out, std::FILE* p_in);
    // In place of the terminal, a screen of its own of the size and terminal type given, which
    // no terminal shows and nothing reads from: what curses sends goes to a file of its own,
    // for takeSentBytes(). Before the first getInstance(). A size or type curses cannot draw
    // is refused at start-up with the cause alone, and nothing on standard output.
    static void useHeadlessScreen(int columns, int rows, const std::string& term,
                                  HeadlessSwap swap);

    // Takes the terminal over; where it cannot, ends curses again, so the terminal is left as
    // it was found, and says why.
    int startUp() override;
    // Hands the terminal back. Where the terminal has no alternate screen the last frame stays
    // on it, and what is printed after the game goes on a fresh row below it. A screen of its
    // own is let go without sending anything.
    void shutDown() override;
    // Whether the terminal curses reads from is gone (its other end closed), as far as can be
    // told without reading from it and so taking a key from curses.
    bool terminalGone() const;
    // Whether the screen is one of its own rather than the terminal.
    bool isHeadless() const;
    // On a screen of its own: appends to `bytes` what curses has sent since start-up or the
    // last take or discard, and forgets it. Right after swapBuffers(), that is exactly what
    // its refresh sent. -1 where the bytes could not be read back, or there is no such screen.
    int takeSentBytes(std::string& bytes);
    // On a screen of its own: forgets what curses has sent so far and what it still holds
    // back, such as what start-up sent, so that the next take begins with the next refresh.
    int discardSentBytes();
    // Why start-up refused the terminal, in words for the player; empty once started.
    const std::string& getStartUpFailure() const { return startUpFailure; }
    // Hands the terminal back as curses found it, with calls a signal handler may make only;
    // does nothing while curses is not running.
    static void restoreTerminalFromSignal();
    // For tests: the curses call of start-up with this number (1 newwin, 2 clearok, 3 leaveok)
    // fails, as a terminal could make it.
    static void failStartUpStep(int step);

    int drawCh(Position world_pos, char ch, int color) const;
    int drawString(Position world_pos, const std::string& str, Justification just, int color) const;
    int drawFrame(Position world_pos, const Frame& frame, bool centered, int color) const;
    // Takes the size as the one read at start-up, as if the terminal had had it then and had
    // been resized to its own since: what lies beyond the real terminal is not drawn.
    void startAtSize(int columns, int rows);
    int getHorizontal() const { return horizontal; }
    int getVertical() const { return vertical; }
    int swapBuffers();
    WINDOW* getBuffer() const { return p_buffer; }

private:
    GraphicsManager();

    // Curses on the terminal, or on a screen of its own; the buffer is set up after either.
    int startOnTerminal();
    int startHeadless();
    int refuse(const char* p_message, const std::string& cause);
    // The world's size, and the rows and cells drawing keeps for it.
    void sizeBuffers(int columns, int rows);

    // Draws len characters of a row from column x on, clipped to the window.
    void drawRow(long long x, long long y, const char* p_chars, long long len, int color) const;
    void shadeBlanks() const;

    WINDOW* p_buffer;
    int horizontal;
    int vertical;
    std::string startUpFailure;
};
