/*
 * Runs curses on a pseudo-terminal whose master end plays keyboard and emulator, while curses
 * reads and writes the slave end. open() comes first: it makes the pair, hands the slave's streams
 * to GraphicsManager and starts a detached thread that discards curses' output. Cells are
 * therefore read from curses' own windows, not from that output.
 */
#include "HeadlessTerminal.h"

#include "engine/GraphicsManager.h"

#include <curses.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace headless {

namespace {

// The value -1 means not opened yet, which open() tests.
int masterFd = -1;
int slaveFd = -1;
std::FILE* p_slaveOut = nullptr;
std::FILE* p_slaveIn = nullptr;

// Set to hang the terminal up: the reader closes its end, as a terminal emulator that quits.
std::atomic<bool> hangingUp{false};
// Set only after the close, so hangUp() cannot return while the master end is still open.
std::atomic<bool> hungUp{false};

// Whatever curses writes must be read away, or the terminal's buffer fills and a refresh blocks.
// The reader looks up now and then, since closing the end it reads from under it would not
// release that end.
void drain(int fd) {
    char discard[4096];
    while (!hangingUp) {
        pollfd ready{fd, POLLIN, 0};
        // Waits at most 20 ms, which bounds how long a hang-up goes unnoticed.
        if (poll(&ready, 1, 20) <= 0)
            continue;
        const ssize_t got = read(fd, discard, sizeof(discard));
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    close(fd);
    hungUp = true;
}

WINDOW* window(Layer layer) {
    return layer == SENT ? curscr : GraphicsManager::getInstance().getBuffer();
}

// Curses takes the row before the column. The result packs character, colour pair and attributes
// together, and the callers mask out their part.
chtype cell(int x, int y, Layer layer) { return mvwinch(window(layer), y, x); }

winsize sizeOf(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return size;
}

} // namespace

void open(int columns, int rows) {
    winsize size = sizeOf(columns, rows);
    if (masterFd != -1) {
        ioctl(masterFd, TIOCSWINSZ, &size);
        return;
    }
    if (openpty(&masterFd, &slaveFd, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::abort();
    }
    setenv("TERM", "xterm-256color", 1);
    // Curses would take these variables over the size the terminal reports.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    p_slaveOut = fdopen(slaveFd, "w");
    // A duplicate descriptor lets each stream be closed without closing the other's.
    p_slaveIn = fdopen(dup(slaveFd), "r");
    GraphicsManager::useTerminal(p_slaveOut, p_slaveIn);
    std::thread(drain, masterFd).detach();
}

void resize(int columns, int rows) {
    winsize size = sizeOf(columns, rows);
    if (ioctl(masterFd, TIOCSWINSZ, &size) != 0)
        std::abort();
    // The size is set first, because curses asks for it in answer to the signal. The signal is
    // raised by hand since this is not the process's controlling terminal.
    raise(SIGWINCH);
}

void type(const std::string& bytes) {
    if (write(masterFd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    // Ends as soon as input is readable, or after two seconds. While the terminal edits by line,
    // bytes without a newline do not count as readable.
    pollfd ready{fileno(p_slaveIn), POLLIN, 0};
    poll(&ready, 1, 2000);
}

void pushCode(int code) {
    // Pushed codes come back last in, first out, ahead of typed input.
    if (ungetch(code) == ERR)
        std::abort();
}

void hangUp() {
    hangingUp = true;
    while (!hungUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int columnsOf(Layer layer) { return getmaxx(window(layer)); }

int rowsOf(Layer layer) { return getmaxy(window(layer)); }

bool repaintPending() { return is_cleared(curscr); }

char charAt(int x, int y, Layer layer) { return static_cast<char>(cell(x, y, layer) & A_CHARTEXT); }

int colorAt(int x, int y, Layer layer) { return PAIR_NUMBER(cell(x, y, layer) & A_COLOR); }

bool boldAt(int x, int y, Layer layer) { return (cell(x, y, layer) & A_BOLD) != 0; }

std::string rowText(int y) {
    const int width = getmaxx(GraphicsManager::getInstance().getBuffer());
    std::string text;
    for (int x = 0; x < width; x++)
        text += charAt(x, y);
    return text;
}

termios modes() {
    termios now{};
    tcgetattr(slaveFd, &now);
    return now;
}

// Read from the current folder; a log that does not exist gives an empty text.
std::string logText() {
    std::ifstream log("kestrin.log");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

} // namespace headless
