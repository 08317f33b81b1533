/*
 * Checks drawing, swapping and start-up of the graphics manager against a headless terminal whose
 * cells can be read back. Two layers are compared: the buffer the engine draws into, and what a
 * swap has sent to the terminal. Most tests swap first to get a blank buffer, draw, take a
 * snapshot and compare it cell by cell with an expected screen. Frames are also compared with a
 * plain drawing made one character at a time. Start-up failures are arranged before the manager's
 * first getInstance, because that call is what sets curses up.
 */
#include "engine/Frame.h"
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using inspect::inWorld;
using inspect::logged;

namespace {

// The size of the default terminal, and so of the world read from it at start-up. Expected screens
// are built to this size unless another is given.
const int COLUMNS = 80;
const int ROWS = 24;

struct Cell {
    char ch;
    int color;
    bool bold;
    // All three parts count, so a right character in a wrong colour or without bold is a
    // difference.
    bool operator==(const Cell& other) const {
        return ch == other.ch && color == other.color && bold == other.bold;
    }
};

// Lets a failed comparison print a cell readably, such as 'x' colour 3 bold.
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "'" << c.ch << "' colour " << c.color << (c.bold ? " bold" : " plain");
}

using Screen = std::vector<std::vector<Cell>>;

// Every cell of a layer at its present size.
Screen snapshot(headless::Layer layer = headless::DRAWN) {
    // Rows come first, so a cell is screen[y][x], the reverse of the (x, y) order the layer
    // functions take.
    Screen screen(headless::rowsOf(layer), std::vector<Cell>(headless::columnsOf(layer)));
    for (size_t y = 0; y < screen.size(); y++)
        for (size_t x = 0; x < screen[y].size(); x++)
            screen[y][x] = {headless::charAt(x, y, layer), headless::colorAt(x, y, layer),
                            headless::boldAt(x, y, layer)};
    return screen;
}

// Blanks are bold too, so the terminal is never told to turn bold off and on between sprites.
const Cell BLANK = {' ', 0, true};

// A cell the engine never draws, beyond the world on a grown terminal: any blank curses gives it.
const Cell UNDRAWN = {' ', -1, false};

Screen blankScreen(int columns, int rows) {
    return Screen(rows, std::vector<Cell>(columns, BLANK));
}

// The screen as drawn: `rows` from column x, row y on, in bold and `color`; blank elsewhere.
Screen expected(int x, int y, const std::vector<std::string>& rows, int color) {
    // The text given must lie inside the screen, as the indexing below is unchecked. Empty rows
    // touch no cell, so a row number off the screen is harmless with them.
    Screen screen = blankScreen(COLUMNS, ROWS);
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++)
            screen[y + r][x + c] = {rows[r][c], color, true};
    return screen;
}

// Reports the first few cells that differ, with their place; `same` compares a cell with the
// one wanted.
template <typename Same> void expectCells(const Screen& actual, const Screen& want, Same same) {
    // The sizes have to agree before any cell is looked at, because the loops below run to the
    // wanted size and index both screens with it.
    ASSERT_EQ(actual.size(), want.size()) << "rows";
    ASSERT_EQ(actual.empty() ? 0 : actual[0].size(), want.empty() ? 0 : want[0].size())
        << "columns";
    // Counts every differing cell although only the first five are printed. With 12 differences
    // there are five messages, and the closing check reports 12.
    int reported = 0;
    // A wanted colour of -1 marks a cell as undrawn. There only a space is required, whatever its
    // colour or weight, and `same` is not consulted.
    for (size_t y = 0; y < want.size(); y++)
        for (size_t x = 0; x < want[y].size(); x++)
            if (!(want[y][x].color == UNDRAWN.color ? actual[y][x].ch == ' '
                                                    : same(actual[y][x], want[y][x])) &&
                reported++ < 5)
                ADD_FAILURE() << "cell (" << x << ", " << y << "): " << actual[y][x] << ", want "
                              << want[y][x];
    EXPECT_EQ(reported, 0) << "cells that differ";
}

void expectScreen(const Screen& actual, const Screen& want) {
    expectCells(actual, want, [](const Cell& got, const Cell& cell) { return got == cell; });
}

// The terminal may be sent blanks in any of the engine's colours, all on the same black, but
// every character in the colour it was drawn in.
void expectSent(const Screen& drawn) {
    // A wanted blank accepts any bold space in colours 0 to 7; any other character must match
    // exactly. The wanted screen has to be a snapshot taken before the swap, since the swap erases
    // the buffer.
    expectCells(snapshot(headless::SENT), drawn, [](const Cell& got, const Cell& want) {
        return want.ch == ' ' ? got.ch == ' ' && got.bold && got.color < 8 : got == want;
    });
}

// Draws a frame one character at a time, as drawFrame is meant to, skipping cells the
// frame's string does not reach.
void drawFrameByCells(Position pos, const Frame& f, bool centered, int color) {
    const GraphicsManager& g = GraphicsManager::getInstance();
    const std::string str = f.getString();
    // Integer division shifts a width of 5 and a width of 4 both by 2, so an even frame has one
    // cell more to the left of its position than to the right.
    const int x_shift = centered ? f.getWidth() / 2 : 0;
    const int y_shift = centered ? f.getHeight() / 2 : 0;
    for (int r = 0; r < f.getHeight(); r++)
        for (int c = 0; c < f.getWidth(); c++) {
            // Computed in long long, because a frame of 100000 by 100000 has ten thousand million
            // cells, more than an int can count.
            const long long index = static_cast<long long>(r) * f.getWidth() + c;
            // The index only grows, so the first one past the end finishes the whole frame. A huge
            // frame with the string "###" thus stops after three cells.
            if (index >= static_cast<long long>(str.size()))
                return;
            // Cells off the screen are passed on too, leaving drawCh to drop them.
            g.drawCh(Position(pos.getX() - x_shift + c, pos.getY() - y_shift + r), str[index],
                     color);
        }
}

// Every byte 0 to 255 in turn, so a frame shows printable and unprintable alike.
std::string allBytes(size_t length) {
    std::string s(length, ' ');
    // A length of 2700 goes through the 256 values ten times and starts an eleventh round.
    for (size_t i = 0; i < length; i++)
        s[i] = static_cast<char>(i % 256);
    return s;
}

} // namespace

TEST(GraphicsManager, StartsOnTheTerminalAndLogsItsSize) {
    GraphicsManager& g = GraphicsManager::getInstance();
    EXPECT_TRUE(g.isStarted());
    EXPECT_NE(g.getBuffer(), nullptr);
    EXPECT_EQ(g.getHorizontal(), 80);
    EXPECT_EQ(g.getVertical(), 24);
    EXPECT_TRUE(logged("getmaxyx: (X: 80, Y: 24)"));
    // Nothing has been drawn yet.
    expectScreen(snapshot(), expected(0, 0, {}, 0));
}

TEST(GraphicsManager, ReadsTheSizeOfAnotherTerminal) {
    // The other terminal must be in place before the manager's first getInstance, which reads the
    // size.
    headless::open(100, 30);
    GraphicsManager& g = GraphicsManager::getInstance();
    EXPECT_EQ(g.getHorizontal(), 100);
    EXPECT_EQ(g.getVertical(), 30);
    EXPECT_TRUE(logged("getmaxyx: (X: 100, Y: 30)"));
}

namespace {

// Each way start-up can refuse a terminal, set up before any manager exists so that curses
// first meets it at start-up.
struct Refusal {
    // Also becomes the ending of the test's name, so it is kept to letters.
    const char* name;
    // Puts the fault in place; it runs inside the test, just before the manager is created.
    void (*arrange)();
    // The short text printed on standard output, as opposed to the cause, which the manager keeps
    // and hands out on request.
    const char* message;
    const char* cause;
};

const char* const NO_SCREEN = "curses could not set up the screen; try another terminal emulator";

// The first four are refused before a screen exists, each with a cause of its own that says what
// to do. The last three make one numbered start-up step fail once curses is on, so they also check
// that it is switched off again.
const Refusal REFUSALS[] = {
    {"NotATerminal", [] { GraphicsManager::useTerminal(std::tmpfile(), stdin); },
     "Error starting Curses\n",
     "standard input or output is not a terminal; run the game in a terminal emulator, with "
     "neither redirected"},
    {"TermUnset", [] { unsetenv("TERM"); }, "Error starting Curses\n",
     "TERM is not set; run the game in a terminal emulator"},
    {"TermUnknown", [] { setenv("TERM", "no-such-terminal", 1); }, "Error starting Curses\n",
     "TERM=no-such-terminal is a terminal type this system does not know; set TERM to the type "
     "of your terminal emulator, such as xterm-256color"},
    {"NoCursorAddressing", [] { setenv("TERM", "dumb", 1); }, "Error starting Curses\n",
     "TERM=dumb cannot move the cursor; run the game in a terminal emulator"},
    {"NewwinFails", [] { GraphicsManager::failStartUpStep(1); }, "Error calling newwin()\n",
     NO_SCREEN},
    {"ClearokFails", [] { GraphicsManager::failStartUpStep(2); }, "Error calling clearok\n",
     NO_SCREEN},
    {"LeaveokFails", [] { GraphicsManager::failStartUpStep(3); }, "Error calling leaveok\n",
     NO_SCREEN},
};

// The hook googletest looks for to print a parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const Refusal& refusal, std::ostream* p_out) { *p_out << refusal.name; }

class GraphicsManagerRefusal : public testing::TestWithParam<Refusal> {};

// Compares the four flag words, where settings such as echo and line buffering live. Control
// characters and speeds are left out.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag;
}

} // namespace

TEST_P(GraphicsManagerRefusal, SaysWhyAndLeavesTheTerminalAsFound) {
    const Refusal& refusal = GetParam();
    // Read before the fault is arranged, so that it describes the terminal as start-up finds it.
    const termios found = headless::modes();
    refusal.arrange();
    testing::internal::CaptureStdout();
    // Called on the spot, so that leaks are ignored for the creation of the manager only. Leaks
    // from the rest of the test are still reported.
    GraphicsManager& g = []() -> GraphicsManager& {
        // Curses keeps what it allocated for a terminal it then could not set up; that is its
        // own leak, not the engine's.
        [[maybe_unused]] const sanitizers::LeaksIgnored ignored;
        return GraphicsManager::getInstance();
    }();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal.message);
    EXPECT_EQ(g.getStartUpFailure(), refusal.cause);
    EXPECT_TRUE(sameModes(headless::modes(), found)) << "curses was left on";
    EXPECT_FALSE(g.isStarted());
    EXPECT_EQ(g.getBuffer(), nullptr);
    EXPECT_EQ(g.getHorizontal(), 0);
    EXPECT_EQ(g.getVertical(), 0);

    // The program goes on without a screen: nothing it does may crash.
    EXPECT_EQ(g.drawCh(Position(1, 1), 'x', 1), 0);
    EXPECT_EQ(g.drawString(Position(1, 1), "abc", CENTER_JUSTIFIED, 1), 0);
    EXPECT_EQ(g.drawFrame(Position(1, 1), Frame(3, 2, "abcdef"), true, 1), 0);
    // The input manager depends on the graphics manager: it refuses to start without it and logs
    // why. Asking it for input must then simply return.
    InputManager& input = InputManager::getInstance();
    EXPECT_FALSE(input.isStarted());
    EXPECT_TRUE(logged("Graphics Manager not started"));
    input.getInput();
    // One capture spans the swap and the shut-down, so their two messages are expected joined and
    // in this order.
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.swapBuffers(), -1);
    g.shutDown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error calling wrefresh(buffer)\nerror shuting down\n");
}

// The prefix is left empty, and the lambda names each test after its case in place of a number.
INSTANTIATE_TEST_SUITE_P(, GraphicsManagerRefusal, testing::ValuesIn(REFUSALS),
                         [](const testing::TestParamInfo<Refusal>& param) {
                             return std::string(param.param.name);
                         });

TEST(GraphicsManager, DrawsJustifiedStrings) {
    struct Case {
        const char* name;
        Position pos;
        std::string str;
        Justification just;
        int color;
        // Where the visible part begins and what it reads after clipping, with unprintable bytes
        // already turned into question marks.
        int first_column;
        std::string shown;
    };
    // Centring at 10 starts "abcde" at 10 - 5 / 2 = 8; right justification starts "abc" at 10 - 3
    // = 7, so it ends in column 9. Centred at 0, "abcdef" starts at -3 and only "def" shows. The
    // far-off positions lie at the limits of int, where subtracting or adding the length would
    // overflow. The escaped question mark in the unprintable case keeps the compiler from reading
    // a trigraph.
    const Case cases[] = {
        {"left starts at x", Position(10, 5), "hello", LEFT_JUSTIFIED, 3, 10, "hello"},
        {"centre, odd length", Position(10, 5), "abcde", CENTER_JUSTIFIED, 1, 8, "abcde"},
        {"centre, even length", Position(10, 5), "abcd", CENTER_JUSTIFIED, 2, 8, "abcd"},
        {"right ends left of x", Position(10, 5), "abc", RIGHT_JUSTIFIED, 4, 7, "abc"},
        {"centre at x 0 drops the left half", Position(0, 3), "abcdef", CENTER_JUSTIFIED, 5, 0,
         "def"},
        {"unknown justification is left", Position(10, 5), "xyz", static_cast<Justification>(3), 6,
         10, "xyz"},
        {"empty string", Position(10, 5), "", CENTER_JUSTIFIED, 7, 10, ""},
        {"spaces are drawn", Position(0, 0), "a  b", LEFT_JUSTIFIED, 7, 0, "a  b"},
        {"right at the right edge", Position(80, 23), "end", RIGHT_JUSTIFIED, 1, 77, "end"},
        {"beyond the right edge", Position(76, 2), "overflow", LEFT_JUSTIFIED, 2, 76, "over"},
        {"beyond the left edge", Position(-2, 2), "abcd", LEFT_JUSTIFIED, 2, 0, "cd"},
        {"above the screen", Position(10, -1), "abc", LEFT_JUSTIFIED, 2, 10, ""},
        {"below the screen", Position(10, 24), "abc", LEFT_JUSTIFIED, 2, 10, ""},
        {"far off to the left", Position(-2147483647, 4), "abc", RIGHT_JUSTIFIED, 2, 0, ""},
        {"far off to the right", Position(2147483647, 4), "abc", LEFT_JUSTIFIED, 2, 0, ""},
        {"unprintable bytes are one cell each", Position(0, 1), "a\tb\nc\x01\x7f\x80\xff!",
         LEFT_JUSTIFIED, 3, 0, "a?b?c???\?!"},
        {"colour 0", Position(3, 3), "zero", LEFT_JUSTIFIED, 0, 3, "zero"},
    };
    GraphicsManager& g = GraphicsManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Blanks the buffer for the next case. It is fatal because leftovers from one case would
        // fail the ones after it.
        ASSERT_EQ(g.swapBuffers(), 0);
        EXPECT_EQ(g.drawString(c.pos, c.str, c.just, c.color), 0);
        expectScreen(snapshot(), expected(c.first_column, c.pos.getY(), {c.shown}, c.color));
    }
}

TEST(GraphicsManager, DrawsFramesInPlace) {
    struct Case {
        const char* name;
        Position pos;
        Frame frame;
        bool centered;
        // An empty string in a frame of real size gives -1. A frame without area gives 0, as does
        // one that is clipped away entirely.
        int result;
        // Where the first row shown begins, and the rows shown.
        Position corner;
        std::vector<std::string> shown;
    };
    const Position at(10, 5);
    const Position origin(0, 0);
    const Position corner(78, 23);
    const Frame abc(3, 2, "abcdef");
    // Centring the 3 by 2 frame at (10, 5) moves it by 1 each way to (9, 4). At (-1, -1) its first
    // row and column are lost and "ef" is left; centring it on (0, 0) comes to the same. At (78,
    // 23) two columns and one row remain.
    const Case cases[] = {
        {"plain", at, abc, false, 0, at, {"abc", "def"}},
        {"centred", at, abc, true, 0, Position(9, 4), {"abc", "def"}},
        {"even centred", at, Frame(4, 2, "abcdefgh"), true, 0, Position(8, 4), {"abcd", "efgh"}},
        {"odd centred",
         at,
         Frame(3, 3, "abcdefghi"),
         true,
         0,
         Position(9, 4),
         {"abc", "def", "ghi"}},
        {"width 0", at, Frame(0, 2, "abcdef"), false, 0, origin, {}},
        {"height 0", at, Frame(3, 0, "abcdef"), false, 0, origin, {}},
        {"negative width", at, Frame(-3, 2, "abcdef"), true, 0, origin, {}},
        {"negative height", at, Frame(3, -2, "abcdef"), false, 0, origin, {}},
        {"empty frame", at, Frame(3, 2, ""), false, -1, origin, {}},
        {"default frame", at, Frame(), true, -1, origin, {}},
        {"spaces are drawn", origin, Frame(3, 2, "a c  f"), false, 0, origin, {"a c", "  f"}},
        {"partly beyond the right and bottom", corner, abc, false, 0, corner, {"ab"}},
        {"partly beyond the left and top", Position(-1, -1), abc, false, 0, origin, {"ef"}},
        {"centred on the corner", origin, abc, true, 0, origin, {"ef"}},
        {"wholly off the screen", Position(200, 200), abc, false, 0, origin, {}},
        {"string shorter than the frame", at, Frame(3, 2, "abcd"), false, 0, at, {"abc", "d"}},
        {"string of one row for three", at, Frame(2, 3, "ab"), false, 0, at, {"ab"}},
        {"string longer than the frame", at, Frame(2, 1, "abcdef"), false, 0, at, {"ab"}},
        {"unprintable bytes", origin, Frame(4, 1, "\x1b\x80\t!"), false, 0, origin, {"?\?\?!"}},
    };
    GraphicsManager& g = GraphicsManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(g.swapBuffers(), 0);
        // The loop variable refers into the array, so the subtraction gives the case's index. The
        // colours run from 1 to 7 and skip 0, the colour of a blank, so that drawn spaces can be
        // told from untouched cells.
        const int color = 1 + static_cast<int>(&c - cases) % 7;
        EXPECT_EQ(g.drawFrame(c.pos, c.frame, c.centered, color), c.result);
        expectScreen(snapshot(), expected(c.corner.getX(), c.corner.getY(), c.shown, color));
    }
}

TEST(GraphicsManager, DrawsHugeFramesOnlyWhereTheWindowIs) {
    struct Case {
        const char* name;
        Frame frame;
        bool centered;
        int x;
        int y;
    };
    // The centred tall frame is placed so that half its size, (1, 50000), brings its corner to (0,
    // 0). The last case starts far up and to the left, so its three characters fall off the screen
    // and nothing shows.
    const Case cases[] = {
        {"very wide", Frame(100000, 3, std::string(300000, '#')), false, 0, 0},
        {"very tall", Frame(3, 100000, std::string(300000, '#')), false, 0, 0},
        {"very tall, centred", Frame(3, 100000, std::string(300000, '#')), true, 1, 50000},
        {"both, with a short string", Frame(100000, 100000, "###"), false, 0, 0},
        {"both, centred, with a short string", Frame(100000, 100000, "###"), true, 40, 12},
    };
    GraphicsManager& g = GraphicsManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(g.swapBuffers(), 0);
        EXPECT_EQ(g.drawFrame(Position(c.x, c.y), c.frame, c.centered, 2), 0);
        const Screen drawn = snapshot();
        ASSERT_EQ(g.swapBuffers(), 0);
        // The expected picture is drawn by the slow way into the same buffer, after the swap has
        // cleared it.
        drawFrameByCells(Position(c.x, c.y), c.frame, c.centered, 2);
        expectScreen(drawn, snapshot());
    }
    // A spot check that the first of them really drew something.
    ASSERT_EQ(g.swapBuffers(), 0);
    // Comparing two drawings would also pass if both were blank, so this one is checked against
    // literal text.
    g.drawFrame(Position(0, 0), cases[0].frame, false, 2);
    expectScreen(
        snapshot(),
        expected(0, 0, {std::string(80, '#'), std::string(80, '#'), std::string(80, '#')}, 2));
}

TEST(GraphicsManager, DrawsFramesAsCellByCellWould) {
    struct Case {
        const char* name;
        Position pos;
        Frame frame;
        int color;
    };
    // Each frame is drawn plain and centred, which shifts the edges it crosses. The 90 by 30 frame
    // centred at (40, 12) runs from (-5, -3) to (84, 26) and so covers the entire screen. The
    // short string ends after three cells of its second row. For colour 9 the only demand is that
    // both ways of drawing agree.
    const Case cases[] = {
        {"small, mid screen", Position(10, 5), Frame(3, 2, "abcdef"), 1},
        {"even size", Position(40, 12), Frame(4, 4, "abcdefghijklmnop"), 2},
        {"top left corner", Position(0, 0), Frame(5, 3, "abcdefghijklmno"), 3},
        {"bottom right corner", Position(79, 23), Frame(5, 3, "abcdefghijklmno"), 4},
        {"over the left edge", Position(-2, 10), Frame(5, 3, "abcdefghijklmno"), 5},
        {"over the top edge", Position(30, -1), Frame(5, 3, "abcdefghijklmno"), 6},
        {"over the right edge", Position(77, 10), Frame(6, 2, "abcdefghijkl"), 7},
        {"over the bottom edge", Position(30, 22), Frame(2, 6, "abcdefghijkl"), 0},
        {"over every edge", Position(40, 12), Frame(90, 30, allBytes(2700)), 1},
        {"every byte", Position(3, 3), Frame(64, 4, allBytes(256)), 2},
        {"short string", Position(20, 20), Frame(7, 3, "abcdefghij"), 3},
        {"spaces", Position(1, 1), Frame(3, 3, " a b c d "), 4},
        {"colour outside 0 to 7", Position(10, 10), Frame(2, 2, "wxyz"), 9},
        {"single cell", Position(79, 0), Frame(1, 1, "@"), 5},
    };
    GraphicsManager& g = GraphicsManager::getInstance();
    for (const auto& c : cases)
        for (bool centered : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (centered ? ", centred" : ", plain"));
            ASSERT_EQ(g.swapBuffers(), 0);
            g.drawFrame(c.pos, c.frame, centered, c.color);
            // Kept before the swap wipes the buffer for the second drawing.
            const Screen drawn = snapshot();
            ASSERT_EQ(g.swapBuffers(), 0);
            drawFrameByCells(c.pos, c.frame, centered, c.color);
            expectScreen(drawn, snapshot());
        }
}

TEST(GraphicsManager, DrawsEveryCellBoldInItsColour) {
    GraphicsManager& g = GraphicsManager::getInstance();
    // Each colour has its own column, and the three drawing calls take rows 0 to 2 there, so a
    // call that handles a colour differently shows by its row.
    for (int color = 0; color <= 7; color++) {
        SCOPED_TRACE(color);
        ASSERT_EQ(g.swapBuffers(), 0);
        EXPECT_EQ(g.drawCh(Position(color, 0), 'c', color), 0);
        g.drawString(Position(color, 1), "s", LEFT_JUSTIFIED, color);
        g.drawFrame(Position(color, 2), Frame(1, 1, "f"), false, color);
        for (int y = 0; y < 3; y++) {
            EXPECT_EQ(headless::colorAt(color, y), color) << "row " << y;
            EXPECT_TRUE(headless::boldAt(color, y)) << "row " << y;
        }
    }
    // A later drawing in another colour overwrites, and leaves its neighbours as they were.
    ASSERT_EQ(g.swapBuffers(), 0);
    g.drawString(Position(0, 0), "aaaa", LEFT_JUSTIFIED, 1);
    // A frame's spaces are not transparent: they replace columns 1 and 2 in the frame's own
    // colour, while the letters on either side keep theirs.
    g.drawFrame(Position(1, 0), Frame(2, 1, "  "), false, 4);
    expectScreen(snapshot(), [] {
        Screen s = expected(0, 0, {"aaaa"}, 1);
        s[0][1] = s[0][2] = {' ', 4, true};
        return s;
    }());
    // Positions just past the left, right and bottom edges are ignored without an error, and row 0
    // must read as it did before.
    EXPECT_EQ(g.drawCh(Position(-1, 0), 'x', 1), 0);
    EXPECT_EQ(g.drawCh(Position(80, 0), 'x', 1), 0);
    EXPECT_EQ(g.drawCh(Position(0, 24), 'x', 1), 0);
    EXPECT_EQ(headless::rowText(0).substr(0, 5), "a  a ");
}

TEST(GraphicsManager, SwapShowsWhatWasDrawn) {
    GraphicsManager& g = GraphicsManager::getInstance();
    // Three rows of three joined together, with a space in the middle that is drawn like any other
    // character.
    const Frame crate(3, 3, "/-\\| |\\-/");
    g.drawFrame(Position(0, 0), crate, false, 2);
    g.drawFrame(Position(4, 0), crate, false, 4);
    // Touches the crate before it, one row lower, so colours change between neighbouring cells.
    g.drawFrame(Position(7, 1), crate, false, 3);
    g.drawFrame(Position(77, 21), crate, false, 1);
    g.drawString(Position(40, 12), "a b  c", CENTER_JUSTIFIED, 5);
    g.drawString(Position(40, 13), " d ", LEFT_JUSTIFIED, 0);
    // Overwrites the last cell of the crate in the bottom corner, the final cell of the screen.
    g.drawCh(Position(79, 23), 'e', 7);
    // Must come before the swap, which leaves the buffer blank.
    const Screen drawn = snapshot();
    ASSERT_EQ(g.swapBuffers(), 0);
    expectSent(drawn);
}

TEST(GraphicsManager, SwapLeavesABlankBuffer) {
    GraphicsManager& g = GraphicsManager::getInstance();
    for (int y = 0; y < 24; y++)
        g.drawString(Position(0, y), std::string(80, 'x'), LEFT_JUSTIFIED, 1 + y % 7);
    // Makes sure the last cell was really filled, so that the blank screen after the swap means
    // something.
    EXPECT_EQ(headless::charAt(79, 23), 'x');
    EXPECT_EQ(g.swapBuffers(), 0);
    expectScreen(snapshot(), expected(0, 0, {}, 0));
    // A pass in which nothing is drawn shows an empty screen and stays blank.
    EXPECT_EQ(g.swapBuffers(), 0);
    expectScreen(snapshot(), expected(0, 0, {}, 0));
    // Whatever way a cell was drawn, the swap erases it.
    g.drawCh(Position(79, 23), 'y', 2);
    g.drawCh(Position(0, 5), 'z', 0);
    // Starts one column off the left edge and runs one row past the bottom, so cells drawn by a
    // clipped frame have to be erased too.
    g.drawFrame(Position(-1, 22), Frame(3, 3, "abcdefghi"), false, 3);
    EXPECT_EQ(g.swapBuffers(), 0);
    expectScreen(snapshot(), expected(0, 0, {}, 0));
    // And the next swap takes it off the screen.
    EXPECT_EQ(g.swapBuffers(), 0);
    expectScreen(snapshot(headless::SENT), expected(0, 0, {}, 0));
}

namespace {

// Every row of the world in words of all seven colours with blanks between them, and what
// drawing beyond the world adds: nothing. Returns the world as drawn.
Screen drawCrowd() {
    const GraphicsManager& g = GraphicsManager::getInstance();
    const std::string word = "abcd ";
    Screen world = blankScreen(COLUMNS, ROWS);
    for (int y = 0; y < ROWS; y++)
        for (int x = 0; x < COLUMNS; x += static_cast<int>(word.size())) {
            // Neighbouring words differ in colour both along a row and between rows: the word at x
            // 10 in row 3 gets 1 + (2 + 3) % 7 = 6, the one after it 7 and the one below it 7.
            const int color = 1 + (x / 5 + y) % 7;
            g.drawString(Position(x, y), word, LEFT_JUSTIFIED, color);
            for (size_t i = 0; i < word.size(); i++)
                world[y][x + i] = {word[i], color, true};
        }
    g.drawCh(Position(COLUMNS + 5, 2), 'x', 1);
    g.drawString(Position(10, ROWS + 3), "beyond", LEFT_JUSTIFIED, 2);
    // Only the frame's first cell lies inside the world, so the bottom right corner becomes an 'a'
    // in colour 3 in place of a word's trailing blank.
    g.drawFrame(Position(COLUMNS - 1, ROWS - 1), Frame(3, 3, "abcdefghi"), false, 3);
    world[ROWS - 1][COLUMNS - 1] = {'a', 3, true};
    return world;
}

// What of the world a terminal of that size holds.
Screen cut(const Screen& world, int columns, int rows) {
    // Starts out undrawn and copies the part both sizes share. For 200 by 10 that is 80 columns of
    // 10 rows, and columns 80 to 199 stay undrawn.
    Screen screen(rows, std::vector<Cell>(columns, UNDRAWN));
    for (int y = 0; y < std::min(rows, ROWS); y++)
        for (int x = 0; x < std::min(columns, COLUMNS); x++)
            screen[y][x] = world[y][x];
    return screen;
}

} // namespace

// Curses fits the buffer to a resized terminal in its next read, before the pass draws, or in
// the swap's own refresh, after it: either way the swap shows what fits, erases everything,
// and the world keeps the size read at start-up.
TEST(GraphicsManager, SwapsAtWhateverSizeTheTerminalTakes) {
    struct Case {
        const char* name;
        int columns;
        int rows;
    };
    // Sizes that shrink and grow each dimension, alone and together, down to a single cell.
    const Case cases[] = {
        {"smaller", 40, 12}, {"one cell", 1, 1},    {"narrower", 30, 24},      {"lower", 80, 5},
        {"larger", 120, 40}, {"largest", 300, 100}, {"wider, lower", 200, 10},
    };
    GraphicsManager& g = GraphicsManager::getInstance();
    // A read carries out a resize only once it has handed out the resize codes queued before.
    const auto resizeInARead = [](int columns, int rows) {
        InputManager& input = InputManager::getInstance();
        // Uses up resize codes left by earlier rounds, so that the last read below is the one that
        // meets the new size.
        for (int pass = 0; pass < 3; pass++)
            input.getInput();
        headless::resize(columns, rows);
        input.getInput();
    };
    for (const auto& c : cases)
        for (const bool in_the_refresh : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (in_the_refresh ? ", in the refresh" : ", in a read"));
            // Back at the size of the world, all of it shows again.
            resizeInARead(COLUMNS, ROWS);
            // A full picture is drawn and sent before the size changes, so the terminal has old
            // contents that must be replaced.
            const Screen world = drawCrowd();
            ASSERT_EQ(g.swapBuffers(), 0);
            expectSent(world);

            // Resizing the terminal alone leaves the buffer at its old size until the swap
            // refreshes. With a read in between, the buffer already has the new size when the
            // crowd is drawn.
            if (in_the_refresh)
                headless::resize(c.columns, c.rows);
            else
                resizeInARead(c.columns, c.rows);
            drawCrowd();
            // Before the swap the buffer still holds the whole world in the first situation, and
            // only the part that fits in the second.
            expectScreen(snapshot(), in_the_refresh ? world : cut(world, c.columns, c.rows));
            // Swap failures are printed on standard output, so an empty capture means that no
            // curses call was reported as failing.
            testing::internal::CaptureStdout();
            // The result is held back until the capture has ended, because a failed expectation
            // prints to standard output as well.
            const int swapped = g.swapBuffers();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(swapped, 0);
            expectSent(cut(world, c.columns, c.rows));
            // By now the buffer has the new size in both situations, and is blank over all of it,
            // including what lies beyond the world.
            expectScreen(snapshot(), blankScreen(c.columns, c.rows));
            // Nothing is left over to erase, or to fail, in the next pass.
            testing::internal::CaptureStdout();
            const int swapped_again = g.swapBuffers();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(swapped_again, 0);
            expectSent(blankScreen(c.columns, c.rows));
        }
    // Resizing changes the buffer only. The reported size stays that of start-up, so the world
    // built on it does not shift during a game.
    EXPECT_EQ(g.getHorizontal(), COLUMNS);
    EXPECT_EQ(g.getVertical(), ROWS);
}
