/*
 * Checks the screen that curses draws with no terminal behind it, where the bytes meant for one
 * are collected and can be taken. The size, terminal type and swap mode are set with
 * useHeadlessScreen, which has to come before the first getInstance, as that starts the manager
 * with them. A test then throws away the start-up bytes, draws, swaps, and compares the bytes
 * taken and the cells curses holds as sent. Settings that cannot work leave a manager that is not
 * started but whose calls still return, with the reason kept for the caller.
 */
#include "engine/GraphicsManager.h"
#include "engine/InputManager.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using inspect::logged;

namespace {

// What an xterm is sent to go back from the alternate screen to the normal one, as happens when
// curses ends on a real terminal.
const std::string LEAVE_ALTERNATE_SCREEN = "\033[?1049l";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Everything start-up sent is gone: the next take holds the next refresh alone.
void discardStartUp(GraphicsManager& g) {
    ASSERT_EQ(g.discardSentBytes(), 0);
    std::string sent;
    // A second take must find nothing, which proves that the discard emptied the store.
    ASSERT_EQ(g.takeSentBytes(sent), 0);
    ASSERT_EQ(sent, "");
}

// A row of what curses holds as sent, from column x on.
std::string sentText(int x, int y, size_t length) {
    // Goes by what was sent and not by the drawing buffer, because a swap has erased the buffer by
    // the time this is called.
    std::string text;
    for (int c = x; c < x + static_cast<int>(length); c++)
        text += headless::charAt(c, y, headless::SENT);
    return text;
}

// One row of the size tests. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must be unique.
struct Screen {
    const char* name;
    int columns;
    int rows;
    const char* term;
};

// GoogleTest finds this through the namespace of Screen, so the two must stay together. Without it
// a failure would show the struct as raw bytes.
void PrintTo(const Screen& screen, std::ostream* p_out) { *p_out << screen.name; }

class GraphicsManagerHeadlessScreen : public testing::TestWithParam<Screen> {};

} // namespace

TEST_P(GraphicsManagerHeadlessScreen, SendsWhatIsDrawnAtItsOwnSizeWhateverTheEnvironmentSays) {
    const Screen& screen = GetParam();
    // Curses lets LINES and COLUMNS override a screen's size. 50 rows and 20 columns match none of
    // the screens below, so a value taken from here would show.
    setenv("LINES", "50", 1);
    setenv("COLUMNS", "20", 1);
    GraphicsManager::useHeadlessScreen(screen.columns, screen.rows, screen.term, SWAP_REFRESHES);
    GraphicsManager& g = GraphicsManager::getInstance();
    ASSERT_TRUE(g.isStarted()) << g.getStartUpFailure();
    EXPECT_TRUE(g.isHeadless());
    EXPECT_EQ(g.getHorizontal(), screen.columns);
    EXPECT_EQ(g.getVertical(), screen.rows);
    EXPECT_TRUE(logged("getmaxyx: (X: " + std::to_string(screen.columns) +
                       ", Y: " + std::to_string(screen.rows) + ")"));
    discardStartUp(g);

    const std::string top = "top left";
    const std::string bottom = "bottom right";
    // Kept as a lambda because the very same frame is drawn again later. Right justified at x =
    // columns, the text ends in the last column.
    const auto draw = [&] {
        g.drawString(Position(0, 0), top, LEFT_JUSTIFIED, 1);
        g.drawString(Position(screen.columns, screen.rows - 1), bottom, RIGHT_JUSTIFIED, 2);
    };
    draw();
    ASSERT_EQ(g.swapBuffers(), 0);
    std::string sent;
    ASSERT_EQ(g.takeSentBytes(sent), 0);
    EXPECT_TRUE(contains(sent, top)) << sent;
    // The last cell of the screen is written with the terminal's wrapping turned off.
    EXPECT_TRUE(contains(sent, bottom.substr(0, bottom.size() - 1))) << sent;
    EXPECT_EQ(sentText(0, 0, top.size()), top);
    // With 80 columns the 12 letters start at 80 - 12 = 68. Read from the cells, the text is
    // whole, including the last letter that the check of the bytes leaves out.
    EXPECT_EQ(
        sentText(screen.columns - static_cast<int>(bottom.size()), screen.rows - 1, bottom.size()),
        bottom);

    // The caller's terminal changing its size is nothing to this screen; the same frame again
    // changes nothing, and so sends nothing.
    raise(SIGWINCH);
    draw();
    // The first swap erased the drawing, hence the second draw. Curses compares the frame with
    // what it holds as sent and finds no cell to change.
    ASSERT_EQ(g.swapBuffers(), 0);
    sent.clear();
    ASSERT_EQ(g.takeSentBytes(sent), 0);
    EXPECT_EQ(sent, "");
    EXPECT_EQ(headless::columnsOf(headless::SENT), screen.columns);
    EXPECT_EQ(headless::rowsOf(headless::SENT), screen.rows);
}

// The first argument is empty, so the tests carry no prefix before the suite's name.
INSTANTIATE_TEST_SUITE_P(, GraphicsManagerHeadlessScreen,
                         testing::Values(Screen{"Xterm80x24", 80, 24, "xterm-256color"},
                                         Screen{"Xterm300x80", 300, 80, "xterm-256color"},
                                         // No size of its own in its description.
                                         Screen{"Linux100x30", 100, 30, "linux"}),
                         [](const testing::TestParamInfo<Screen>& param) {
                             return std::string(param.param.name);
                         });

namespace {

// Settings that must be refused, with the whole sentence expected as the reason.
struct HeadlessRefusal {
    const char* name;
    int columns;
    int rows;
    const char* term;
    const char* cause;
};

void PrintTo(const HeadlessRefusal& refusal, std::ostream* p_out) { *p_out << refusal.name; }

class GraphicsManagerHeadlessRefusal : public testing::TestWithParam<HeadlessRefusal> {};

} // namespace

TEST_P(GraphicsManagerHeadlessRefusal, SaysWhyWithoutAWordOnStandardOutput) {
    const HeadlessRefusal& refusal = GetParam();
    // With TERM naming a type that is known, an empty type must not fall back to it.
    setenv("TERM", "xterm-256color", 1);
    GraphicsManager::useHeadlessScreen(refusal.columns, refusal.rows, refusal.term, SWAP_REFRESHES);
    // Started before getInstance, since setting up the terminal type is what could print.
    testing::internal::CaptureStdout();
    // The lambda limits the ignoring of leaks to this one call. Its return type is spelled out
    // because a deduced one would be a copy and not a reference.
    GraphicsManager& g = []() -> GraphicsManager& {
        // Curses keeps what it allocated for a type it then could not set up.
        [[maybe_unused]] const sanitizers::LeaksIgnored ignored;
        return GraphicsManager::getInstance();
    }();
    EXPECT_FALSE(g.isStarted());
    EXPECT_EQ(g.getStartUpFailure(), refusal.cause);
    EXPECT_EQ(g.getBuffer(), nullptr);
    std::string sent;
    // -1 tells a screen that never started from one that had nothing to send, which gives 0 and an
    // empty string.
    EXPECT_EQ(g.takeSentBytes(sent), -1);
    // The program may go on without a screen: nothing it does may crash or print.
    EXPECT_EQ(g.drawString(Position(1, 1), "abc", LEFT_JUSTIFIED, 1), 0);
    EXPECT_FALSE(InputManager::getInstance().isStarted());
    // A swap reports that there is no screen, whereas drawing above is dropped without complaint.
    EXPECT_EQ(g.swapBuffers(), -1);
    g.shutDown();
    // The capture ends only here, so it covers the drawing, the swap and the shut-down as well as
    // the failed start.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Control characters in a type are shown as question marks: ESC and BEL in the third row give
// '?]0;x?', so the message cannot itself act on a terminal that prints it.
INSTANTIATE_TEST_SUITE_P(
    , GraphicsManagerHeadlessRefusal,
    testing::Values(
        HeadlessRefusal{"UnknownType", 80, 24, "no-such-terminal",
                        "'no-such-terminal' is a terminal type this system does not know"},
        HeadlessRefusal{"PathForAType", 80, 24, "../x/xterm",
                        "'../x/xterm' is a terminal type this system does not know"},
        HeadlessRefusal{"UnprintableType", 80, 24, "\033]0;x\a",
                        "'?]0;x?' is a terminal type this system does not know"},
        HeadlessRefusal{"NoType", 80, 24, "", "no terminal type was given for the screen"},
        HeadlessRefusal{"NoCursorAddressing", 80, 24, "dumb", "'dumb' cannot move the cursor"},
        HeadlessRefusal{"NoColumns", 0, 24, "xterm-256color",
                        "a screen of 0 x 24 cells is not one curses can draw"},
        HeadlessRefusal{"NegativeRows", 80, -1, "xterm-256color",
                        "a screen of 80 x -1 cells is not one curses can draw"},
        HeadlessRefusal{"TooLarge", 32767, 32767, "xterm-256color",
                        "a screen of 32767 x 32767 cells is not one curses can draw"}),
    [](const testing::TestParamInfo<HeadlessRefusal>& param) {
        return std::string(param.param.name);
    });

TEST(GraphicsManagerHeadless, DrawsWithoutRefreshingAndErasesAsARefreshWould) {
    GraphicsManager::useHeadlessScreen(80, 24, "xterm-256color", SWAP_ERASES_ONLY);
    GraphicsManager& g = GraphicsManager::getInstance();
    ASSERT_TRUE(g.isStarted()) << g.getStartUpFailure();
    discardStartUp(g);
    // The text moves one column to the right each time, so a cell left over from the pass before
    // would stand out.
    for (int pass = 0; pass < 3; pass++) {
        SCOPED_TRACE(pass);
        // Colours apart, with blanks between, which a refresh would have recoloured.
        g.drawString(Position(pass, 2), "a  b", LEFT_JUSTIFIED, 1);
        // Lands on the b, three cells after the a. At pass 0 the row holds a in colour 1 at column
        // 0, two blanks, and c in colour 3 at column 3.
        g.drawString(Position(pass + 3, 2), "c", LEFT_JUSTIFIED, 3);
        EXPECT_EQ(headless::charAt(pass, 2), 'a');
        ASSERT_EQ(g.swapBuffers(), 0);
        // Looks at all 80 x 24 = 1920 cells, not just those drawn on. An erased cell is a bold
        // blank in colour 0.
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 80; x++)
                ASSERT_TRUE(headless::charAt(x, y) == ' ' && headless::colorAt(x, y) == 0 &&
                            headless::boldAt(x, y))
                    << "cell (" << x << ", " << y << ") not erased";
        std::string sent;
        ASSERT_EQ(g.takeSentBytes(sent), 0);
        EXPECT_EQ(sent, "");
    }
}

TEST(GraphicsManagerHeadless, ShutsDownWithoutSendingAByte) {
    GraphicsManager::useHeadlessScreen(80, 24, "xterm-256color", SWAP_REFRESHES);
    GraphicsManager& g = GraphicsManager::getInstance();
    ASSERT_TRUE(g.isStarted()) << g.getStartUpFailure();
    discardStartUp(g);
    g.drawString(Position(10, 10), "last frame", LEFT_JUSTIFIED, 4);
    ASSERT_EQ(g.swapBuffers(), 0);
    std::string sent;
    ASSERT_EQ(g.takeSentBytes(sent), 0);
    ASSERT_TRUE(contains(sent, "last frame"));
    // The bytes of a frame do not leave the alternate screen, so its absence after shut-down is a
    // matter of the shut-down alone.
    EXPECT_FALSE(contains(sent, LEAVE_ALTERNATE_SCREEN));
    g.shutDown();
    sent.clear();
    // Still answers 0 after shut-down, unlike a screen that never started. Nothing was added, not
    // even the bytes for leaving the alternate screen.
    EXPECT_EQ(g.takeSentBytes(sent), 0);
    EXPECT_EQ(sent, "");
    // Nothing is drawn after the screen has gone.
    EXPECT_EQ(g.drawString(Position(10, 10), "gone", LEFT_JUSTIFIED, 4), 0);
}

TEST(GraphicsManagerHeadless, ReadsNothingAndTouchesNoTerminalNorTheProcessSignals) {
    // Keys waiting on standard input, as when the caller's terminal or a pipe holds some.
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    // Five bytes: q, the three of an up arrow, and a space. They fit in the pipe's buffer, so the
    // write does not wait for a reader.
    const std::string typed = "q\033[A ";
    ASSERT_EQ(write(keys[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    const int saved_stdin = dup(STDIN_FILENO);
    // Done before the manager starts, so that start-up too would be caught taking bytes from
    // standard input.
    ASSERT_EQ(dup2(keys[0], STDIN_FILENO), STDIN_FILENO);
    // Taken before start-up, to compare with the modes after it.
    const termios found = headless::modes();

    GraphicsManager::useHeadlessScreen(80, 24, "xterm-256color", SWAP_REFRESHES);
    GraphicsManager& g = GraphicsManager::getInstance();
    ASSERT_TRUE(g.isStarted()) << g.getStartUpFailure();
    InputManager& input = InputManager::getInstance();
    EXPECT_TRUE(input.isStarted());
    for (int pass = 0; pass < 5; pass++) {
        input.getInput();
        g.swapBuffers();
    }
    // Keys left unread do not count as input having ended.
    EXPECT_FALSE(input.isInputOver());

    // The write end is still open, so reading an empty pipe would block. Without waiting, read
    // returns -1 if the bytes were taken, and the comparison fails with an empty string.
    fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    char left[16];
    const ssize_t got = read(STDIN_FILENO, left, sizeof(left));
    EXPECT_EQ(std::string(left, got > 0 ? static_cast<size_t>(got) : 0), typed);
    // Gives the process its own standard input back, before the checks that follow.
    dup2(saved_stdin, STDIN_FILENO);

    const termios now = headless::modes();
    EXPECT_EQ(now.c_lflag, found.c_lflag);
    EXPECT_EQ(now.c_iflag, found.c_iflag);
    EXPECT_EQ(now.c_oflag, found.c_oflag);
    // A stop stops the process, and a resize reaches nobody, as before curses started.
    for (const int signal_number : {SIGTSTP, SIGWINCH}) {
        // Passing no new action only asks for the one in force. The word struct is needed because
        // a function has the same name.
        struct sigaction action {};
        sigaction(signal_number, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal_number;
    }
}
