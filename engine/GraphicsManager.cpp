#include "GraphicsManager.h"

#include "Frame.h"
#include "LogManager.h"
#include "PrintableText.h"
#include "Utility.h"

#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// Declared here rather than through term.h, whose capability macros (lines, columns) would
// rewrite names of the engine's own.
extern "C" int tputs(const char* p_str, int affected_lines, int (*p_putc)(int));
extern "C" int putp_sp(SCREEN* p_sp, const char* p_str);

namespace {

std::FILE* p_terminalOut = stdout;
std::FILE* p_terminalIn = stdin;
SCREEN* p_screen = nullptr;

// A screen of its own, when one is asked for instead of the terminal: its size and type, the
// file curses writes it to, and the empty input curses is given in place of a terminal's.
bool headless = false;
int headlessColumns = 0;
int headlessRows = 0;
std::string headlessTerm;
std::FILE* p_sentFile = nullptr;
std::FILE* p_noInput = nullptr;
// Whether a swap shows the frame; only a screen of its own may go without.
bool refreshing = true;

// A screen of its own is at most this large: curses keeps several copies of every cell.
const long long HEADLESS_MAX_CELLS = 1000000;

// Curses' handlers of these hand a terminal back or follow its size; a screen of its own has
// neither, so the process keeps its own.
const int CURSES_SIGNALS[] = {SIGINT, SIGTERM, SIGTSTP, SIGWINCH};

// The checked start-up step a test has made fail, 0 for none.
int failingStep = 0;

bool stepFails(int step, bool failed) { return failed || step == failingStep; }

// What a signal handler needs to hand the terminal back, since it cannot call curses: the
// terminal's modes as curses found them, and the bytes that undo what curses turned on.
int terminalFd = -1;
termios foundModes;
std::string resetBytes;
volatile sig_atomic_t cursesRunning = 0;

// A string capability of the terminal, or null where it has none.
const char* capability(const char* p_name) {
    const char* const p_value = tigetstr(p_name);
    return p_value == reinterpret_cast<char*>(-1) ? nullptr : p_value;
}

int keepResetByte(int byte) {
    resetBytes.push_back(static_cast<char>(byte));
    return byte;
}

void keepResetCapability(const char* p_value) {
    if (p_value != nullptr)
        tputs(p_value, 1, keepResetByte);
}

// Mouse reports and keypad mode off, plain attributes, the cursor shown, the normal screen.
void workOutResetBytes() {
    resetBytes.clear();
    const char* const p_mouse = capability("XM");
    if (p_mouse != nullptr)
        keepResetCapability(tiparm(p_mouse, 0));
    else if (capability("kmous") != nullptr)
        keepResetCapability("\033[?1000l");
    for (const char* p_name : {"rmkx", "sgr0", "cnorm", "rmcup"})
        keepResetCapability(capability(p_name));
}

// Until a screen has once been left and resumed, curses sends every cursor motion to the
// terminal by itself, dozens of writes a frame; leaving and resuming at once lets it send each
// frame in one piece.
void sendFramesWhole() {
    endwin();
    doupdate();
}

// A swap's failure: on standard output, as the terminal's start-up failures; in the log for a
// screen of its own, whose caller may be writing standard output.
int swapFailed(const char* p_message) {
    if (headless) {
        LogManager::getInstance().writeLog("%s", p_message);
    } else {
        std::fputs(p_message, stdout);
        std::fputc('\n', stdout);
    }
    return -1;
}

void closeFile(std::FILE*& p_file) {
    if (p_file != nullptr)
        std::fclose(p_file);
    p_file = nullptr;
}

// The file a screen of its own is written to: appended to, so that once emptied it starts
// again at its beginning.
std::FILE* openSentFile() {
    std::FILE* p_file = std::tmpfile();
    if (p_file != nullptr && fcntl(fileno(p_file), F_SETFL, O_APPEND) != 0)
        closeFile(p_file);
    return p_file;
}

// One row of cells, sized to the window at start-up, so drawing allocates nothing.
std::vector<chtype> rowCells;

// A row of the buffer's own blank, which erasing writes over what was drawn.
std::vector<chtype> blankCells;

// The first and last column drawn in each row since the buffer was last erased.
struct Span {
    int first;
    int last;
};
const Span NOTHING_DRAWN = {std::numeric_limits<int>::max(), -1};
std::vector<Span> drawnSpans;

// The buffer's size when it was last erased.
int erasedRows = 0;
int erasedColumns = 0;

void noteDrawn(int y, int first, int last) {
    Span& span = drawnSpans[static_cast<size_t>(y)];
    span.first = std::min(span.first, first);
    span.last = std::max(span.last, last);
}

// Bytes that are not printable ASCII would be shown by curses as several cells, or move its
// cursor; one cell stays one cell.
chtype shownChar(char ch) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    return (byte >= ' ' && byte < 127) ? byte : '?';
}

} // namespace

GraphicsManager::GraphicsManager() : p_buffer(nullptr), horizontal(0), vertical(0) { startUp(); }

GraphicsManager& GraphicsManager::getInstance() {
    static GraphicsManager ghm;
    return ghm;
}

void GraphicsManager::useTerminal(std::FILE* p_out, std::FILE* p_in) {
    p_terminalOut = p_out;
    p_terminalIn = p_in;
}

void GraphicsManager::useHeadlessScreen(int columns, int rows, const std::string& term,
                                        HeadlessSwap swap) {
    headless = true;
    headlessColumns = columns;
    headlessRows = rows;
    headlessTerm = term;
    refreshing = swap == SWAP_REFRESHES;
}

bool GraphicsManager::isHeadless() const { return headless; }

int GraphicsManager::startOnTerminal() {
    // Unlike initscr(), newterm() reports a missing or unknown terminal instead of ending the
    // process. Without a terminal on both sides the game could be neither seen nor ended.
    if (!isatty(fileno(p_terminalOut)) || !isatty(fileno(p_terminalIn)))
        return refuse("Error starting Curses\n",
                      "standard input or output is not a terminal; run the game in a terminal "
                      "emulator, with neither redirected");
    const char* const p_term = std::getenv("TERM");
    if (p_term == nullptr || *p_term == '\0')
        return refuse("Error starting Curses\n",
                      "TERM is not set; run the game in a terminal emulator");
    // The value reaches the player's terminal in the refusals below.
    const std::string term = printableText(p_term);
    terminalFd = fileno(p_terminalOut);
    tcgetattr(terminalFd, &foundModes);
    p_screen = newterm(nullptr, p_terminalOut, p_terminalIn);
    if (p_screen == nullptr)
        return refuse("Error starting Curses\n",
                      "TERM=" + term +
                          " is a terminal type this system does not know; set TERM to the "
                          "type of your terminal emulator, such as xterm-256color");
    // A terminal that cannot place the cursor would show one line of the game and run blind.
    if (capability("cup") == nullptr)
        return refuse("Error starting Curses\n",
                      "TERM=" + term +
                          " cannot move the cursor; run the game in a terminal emulator");
    workOutResetBytes();
    cursesRunning = 1;
    sendFramesWhole();
    // The game reads its input once a pass; curses need not look for typed-ahead keys while
    // it draws, nor leave a frame half drawn when it finds some.
    typeahead(-1);
    return 0;
}

// No terminal is asked for its size: curses writes to a file and reads from an empty one.
int GraphicsManager::startHeadless() {
    // The type reaches the player's terminal in the refusals below.
    const std::string term = "'" + printableText(headlessTerm) + "'";
    const std::string size = intToString(headlessColumns) + " x " + intToString(headlessRows);
    if (headlessColumns < 1 || headlessRows < 1 ||
        static_cast<long long>(headlessColumns) * headlessRows > HEADLESS_MAX_CELLS)
        return refuse("", "a screen of " + size + " cells is not one curses can draw");
    // An empty name would have curses take the type from TERM.
    if (headlessTerm.empty())
        return refuse("", "no terminal type was given for the screen");
    p_sentFile = openSentFile();
    p_noInput = std::fopen("/dev/null", "re");
    if (p_sentFile == nullptr || p_noInput == nullptr)
        return refuse("", "no file could be made for the screen to be drawn into");
    // The size goes where curses reads it first, so that all start-up sends is for it, and
    // stays there, so that curses reading it again finds the same whatever the caller's was.
    setenv("LINES", intToString(headlessRows).c_str(), 1);
    setenv("COLUMNS", intToString(headlessColumns).c_str(), 1);
    use_env(TRUE);
    struct sigaction found[std::size(CURSES_SIGNALS)];
    for (size_t i = 0; i < std::size(CURSES_SIGNALS); i++)
        sigaction(CURSES_SIGNALS[i], nullptr, &found[i]);
    p_screen = newterm(headlessTerm.c_str(), p_sentFile, p_noInput);
    // What leaving the screen sends comes before any frame, with the rest of start-up's bytes.
    if (p_screen != nullptr)
        sendFramesWhole();
    for (size_t i = 0; i < std::size(CURSES_SIGNALS); i++)
        sigaction(CURSES_SIGNALS[i], &found[i], nullptr);
    if (p_screen == nullptr)
        return refuse("", term + " is a terminal type this system does not know");
    if (capability("cup") == nullptr)
        return refuse("", term + " cannot move the cursor");
    if (getmaxx(stdscr) != headlessColumns || getmaxy(stdscr) != headlessRows)
        return refuse("", "curses could not set up a screen of " + size + " cells");
    typeahead(-1);
    return 0;
}

int GraphicsManager::startUp() {
    if ((headless ? startHeadless() : startOnTerminal()) != 0)
        return -1;
    const std::string no_screen =
        "curses could not set up the screen; try another terminal emulator";
    p_buffer = newwin(0, 0, 0, 0);
    if (stepFails(1, p_buffer == nullptr))
        return refuse("Error calling newwin()\n", no_screen);
    sizeBuffers(getmaxx(stdscr), getmaxy(stdscr));
    LogManager::getInstance().writeLog("getmaxyx: (X: %d, Y: %d)", horizontal, vertical);

    if (stepFails(2, clearok(p_buffer, TRUE) == ERR))
        return refuse("Error calling clearok\n", no_screen);
    if (stepFails(3, leaveok(p_buffer, TRUE) == ERR))
        return refuse("Error calling leaveok\n", no_screen);
    if (has_colors()) {
        start_color();
        const short colors[] = {COLOR_RED,     COLOR_GREEN, COLOR_YELLOW, COLOR_BLUE,
                                COLOR_MAGENTA, COLOR_CYAN,  COLOR_WHITE};
        for (short pair = 1; pair <= 7; pair++)
            init_pair(pair, colors[pair - 1], COLOR_BLACK);
    }
    wattr_on(p_buffer, A_BOLD, nullptr);
    // A bold blank looks like any other; with it, the terminal is told only of colour changes
    // at the edges of sprites, not also to turn bold off and on again.
    wbkgd(p_buffer, blankCells[0]);
    setStarted(true);
    return 0;
}

// Every refusal ends here: curses, if it started, is ended first, so that the terminal is as
// it was found and the player can read why. A screen of its own has no terminal to give back,
// and leaves standard output, which may carry what the caller makes of the screen, to it.
int GraphicsManager::refuse(const char* p_message, const std::string& cause) {
    if (p_screen != nullptr) {
        if (!headless)
            endwin();
        // The buffer goes with the screen.
        delscreen(p_screen);
        cursesRunning = 0;
        p_screen = nullptr;
        p_buffer = nullptr;
        horizontal = 0;
        vertical = 0;
    }
    if (headless) {
        closeFile(p_sentFile);
        closeFile(p_noInput);
    } else {
        std::fputs(p_message, stdout);
        std::fflush(stdout);
    }
    startUpFailure = cause;
    return -1;
}

void GraphicsManager::shutDown() {
    // Ending curses would leave the alternate screen and clear the last frame from a recording
    // of what was sent: a screen of its own is let go without a byte more. Its file stays, for
    // a last take.
    if (headless) {
        if (p_screen != nullptr)
            delscreen(p_screen);
        p_screen = nullptr;
        p_buffer = nullptr;
        return;
    }
    // Curses leaves the cursor at the start of the bottom row, on the last frame where the
    // terminal has no alternate screen (or ignores it): a newline there scrolls the frame up
    // whole and leaves a blank row for what follows. With an alternate screen it goes with the
    // screen the terminal drops. A row left open by the log before curses started is ended
    // once the terminal is back, and starts a fresh row below the frame all the same.
    if (cursesRunning != 0 && !LogManager::getInstance().hasOpenOutputLine()) {
        // Through the screen's own output, which also carries what endwin() sends after.
        mvcur_sp(p_screen, getcury(curscr), getcurx(curscr), getmaxy(curscr) - 1, 0);
        putp_sp(p_screen, "\n");
    }
    if (endwin() == ERR)
        std::fputs("error shuting down\n", stdout);
    // A signal during endwin() still finds the terminal to hand back.
    cursesRunning = 0;
}

bool GraphicsManager::terminalGone() const {
    pollfd terminal{fileno(p_terminalIn), POLLIN, 0};
    return poll(&terminal, 1, 0) > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void GraphicsManager::restoreTerminalFromSignal() {
    if (cursesRunning == 0)
        return;
    const char* p_next = resetBytes.data();
    size_t left = resetBytes.size();
    while (left > 0) {
        const ssize_t written = write(terminalFd, p_next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        p_next += written;
        left -= static_cast<size_t>(written);
    }
    tcsetattr(terminalFd, TCSANOW, &foundModes);
}

void GraphicsManager::failStartUpStep(int step) { failingStep = step; }

void GraphicsManager::sizeBuffers(int columns, int rows) {
    horizontal = columns;
    vertical = rows;
    // One more than a row, for the end mark that reading a row back writes.
    rowCells.assign(static_cast<size_t>(std::max(horizontal, 1)) + 1, 0);
    blankCells.assign(static_cast<size_t>(std::max(horizontal, 1)), ' ' | A_BOLD);
    drawnSpans.assign(static_cast<size_t>(std::max(vertical, 0)), NOTHING_DRAWN);
}

void GraphicsManager::startAtSize(int columns, int rows) {
    if (p_buffer == nullptr)
        return;
    // What was drawn at the old size goes, as a resize would take it.
    werase(p_buffer);
    sizeBuffers(columns, rows);
}

int GraphicsManager::drawCh(Position world_pos, char ch, int color) const {
    if (p_buffer == nullptr)
        return 0;
    // A terminal grown since start-up has cells beyond the world, and nothing is drawn there.
    if (world_pos.getX() >= horizontal || world_pos.getY() >= vertical)
        return 0;
    wattr_on(p_buffer, COLOR_PAIR(color), nullptr);
    if (wmove(p_buffer, world_pos.getY(), world_pos.getX()) != ERR) {
        waddch(p_buffer, shownChar(ch));
        noteDrawn(world_pos.getY(), world_pos.getX(), world_pos.getX());
    }
    wattr_off(p_buffer, COLOR_PAIR(color), nullptr);
    return 0;
}

void GraphicsManager::drawRow(long long x, long long y, const char* p_chars, long long len,
                              int color) const {
    if (p_buffer == nullptr || y < 0 || y >= vertical)
        return;
    const long long first = std::max(0LL, -x);
    const long long last = std::min(len, horizontal - x);
    const chtype attributes = A_BOLD | COLOR_PAIR(color);
    for (long long c = first; c < last; c++)
        rowCells[static_cast<size_t>(c - first)] = shownChar(p_chars[c]) | attributes;
    if (last > first) {
        mvwaddchnstr(p_buffer, static_cast<int>(y), static_cast<int>(x + first), rowCells.data(),
                     static_cast<int>(last - first));
        noteDrawn(static_cast<int>(y), static_cast<int>(x + first), static_cast<int>(x + last - 1));
    }
}

int GraphicsManager::drawString(Position world_pos, const std::string& str, Justification just,
                                int color) const {
    const long long length = static_cast<long long>(str.size());
    long long first = world_pos.getX();
    if (just == CENTER_JUSTIFIED)
        first -= length / 2;
    else if (just == RIGHT_JUSTIFIED)
        first -= length;
    drawRow(first, world_pos.getY(), str.data(), length, color);
    return 0;
}

int GraphicsManager::drawFrame(Position world_pos, const Frame& frame, bool centered,
                               int color) const {
    const std::string& str = frame.getString();
    if (str.empty())
        return -1;
    const long long width = frame.getWidth();
    const long long height = frame.getHeight();
    // No cells to draw; a negative width would also point rows before the string.
    if (width <= 0 || height <= 0)
        return 0;
    const long long left = world_pos.getX() - (centered ? width / 2 : 0);
    const long long top = world_pos.getY() - (centered ? height / 2 : 0);
    const long long length = static_cast<long long>(str.size());
    // Only the rows inside the window, and of each only what the string really holds.
    const long long first_row = std::max(0LL, -top);
    const long long last_row = std::min(height, vertical - top);
    for (long long r = first_row; r < last_row; r++) {
        const long long start = r * width;
        if (start >= length)
            break;
        drawRow(left, top + r, str.data() + start, std::min(width, length - start), color);
    }
    return 0;
}

// Every colour pair has the black background, so a blank looks alike in any of them. A run of
// blanks between two characters of a row takes the colour of the character before it: the
// terminal is then told of a colour change only where the characters' colours change, not on
// both sides of every gap between sprites, which is half of what a crowded frame sends. Only
// cells the engine draws are recoloured (bold, in one of its pairs), and only their colour.
void GraphicsManager::shadeBlanks() const {
    if (!has_colors())
        return;
    // The colour bits of a cell the engine drew, or none.
    const chtype none = ~chtype{0};
    const chtype own_colours = COLOR_PAIR(8);
    const auto ownColour = [&](chtype cell) {
        const chtype colour = cell & A_COLOR;
        return (cell & A_ATTRIBUTES & ~A_COLOR) == A_BOLD && colour < own_colours ? colour : none;
    };
    chtype* const p_cells = rowCells.data();
    for (int y = 0; y < vertical; y++) {
        const Span span = drawnSpans[static_cast<size_t>(y)];
        if (span.first > span.last)
            continue;
        const int count = mvwinchnstr(p_buffer, y, span.first, p_cells, span.last - span.first + 1);
        chtype carried = none;
        int gap = -1;
        bool recolour = false;
        for (int i = 0; i < count; i++) {
            const chtype cell = p_cells[i];
            const chtype colour = ownColour(cell);
            if ((cell & A_CHARTEXT) == ' ' && colour != none) {
                gap = gap < 0 ? i : gap;
                recolour = recolour || colour != carried;
                continue;
            }
            if (gap >= 0 && carried != none && recolour)
                mvwchgat(p_buffer, y, span.first + gap, i - gap, A_BOLD,
                         static_cast<short>(PAIR_NUMBER(static_cast<int>(carried))), nullptr);
            gap = -1;
            recolour = false;
            carried = colour;
        }
    }
}

int GraphicsManager::swapBuffers() {
    // Without a refresh the cells drawn are erased all the same: the buffer holds after the
    // swap what it would have held after one.
    if (!refreshing) {
        if (p_buffer == nullptr)
            return -1;
    } else {
        shadeBlanks();
        if (wrefresh(p_buffer) == ERR)
            return swapFailed("Error calling wrefresh(buffer)");
    }
    // A resize, which curses carries out in a read or in the refresh just made, fits the
    // buffer to the terminal with cells of its own that no span records: erased whole, once.
    const int rows = getmaxy(p_buffer);
    const int columns = getmaxx(p_buffer);
    int result = 0;
    if (rows != erasedRows || columns != erasedColumns) {
        erasedRows = rows;
        erasedColumns = columns;
        result = werase(p_buffer);
    }
    // Only what was drawn since the last swap is erased: the rows left alone are then not
    // handed to curses again, and an idle frame on a large terminal costs what it drew. On a
    // terminal smaller than the world, what was drawn beyond its edges never reached it.
    const int last_row = std::min(vertical, rows) - 1;
    const int last_column = std::min(horizontal, columns) - 1;
    for (int y = 0; y < vertical; y++) {
        Span& span = drawnSpans[static_cast<size_t>(y)];
        const int last = std::min(span.last, last_column);
        if (y <= last_row && span.first <= last &&
            mvwaddchnstr(p_buffer, y, span.first, blankCells.data(), last - span.first + 1) == ERR)
            result = ERR;
        // Reset after a failure too, or the same cells would fail again on every pass.
        span = NOTHING_DRAWN;
    }
    return result == ERR ? swapFailed("Error calling werase(buffer)") : 0;
}

int GraphicsManager::takeSentBytes(std::string& bytes) {
    if (p_sentFile == nullptr)
        return -1;
    const int fd = fileno(p_sentFile);
    const off_t sent = lseek(fd, 0, SEEK_END);
    if (sent < 0)
        return -1;
    const size_t had = bytes.size();
    bytes.resize(had + static_cast<size_t>(sent));
    off_t read_so_far = 0;
    while (read_so_far < sent) {
        const ssize_t got = pread(fd, &bytes[had + static_cast<size_t>(read_so_far)],
                                  static_cast<size_t>(sent - read_so_far), read_so_far);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        read_so_far += got;
    }
    if (read_so_far != sent) {
        bytes.resize(had);
        return -1;
    }
    return ftruncate(fd, 0);
}

int GraphicsManager::discardSentBytes() {
    if (p_sentFile == nullptr)
        return -1;
    // Curses holds bytes back until its next refresh, which would then send them as its own.
    if (p_screen != nullptr)
        doupdate();
    return ftruncate(fileno(p_sentFile), 0);
}
