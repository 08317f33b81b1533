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

// Owns the terminal: starts curses, keeps the back buffer everything is drawn into, and shows
// it once per pass.
class GraphicsManager : public Manager {
public:
    static GraphicsManager& getInstance();

    // The streams of the terminal to take over, standard output and input unless a host (a
    // test's pseudo-terminal) names others before the first getInstance().
    static void useTerminal(std::FILE* p_out, std::FILE* p_in);

    // Takes the terminal over; where it cannot, ends curses again, so the terminal is left as
    // it was found, and says why.
    int startUp() override;
    // Hands the terminal back. Where the terminal has no alternate screen the last frame stays
    // on it, and what is printed after the game goes on a fresh row below it.
    void shutDown() override;
    // Whether the terminal curses reads from is gone (its other end closed), as far as can be
    // told without reading from it and so taking a key from curses.
    bool terminalGone() const;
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
