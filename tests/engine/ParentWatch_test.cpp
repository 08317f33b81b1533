#include "engine/ParentWatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a session of its own, with a controlling terminal or none: a starter starts a game, which
// notes it; the starter then goes. Returns whether the game saw its parent gone, before and
// after, as 0 for "not before, only after", 1 for "never", 2 for anything else.
int watchTheStarterGo(bool with_terminal) {
    if (setsid() < 0)
        return 2;
    if (with_terminal) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return 2;
        // Opened by a session leader that has none, it becomes the controlling terminal.
        if (open(ptsname(master), O_RDWR) < 0)
            return 2;
    }
    int noted[2];
    int verdict[2];
    if (pipe(noted) != 0 || pipe(verdict) != 0)
        return 2;
    const pid_t starter = fork();
    if (starter == 0) {
        const pid_t game = fork();
        if (game == 0) {
            ParentWatch::start();
            const bool before = ParentWatch::parentGone();
            const pid_t parent = getppid();
            write(noted[1], "n", 1);
            for (int waited = 0; waited < 400 && getppid() == parent; waited++)
                usleep(5000);
            const char answer = before ? '2' : ParentWatch::parentGone() ? '0' : '1';
            write(verdict[1], &answer, 1);
            std::_Exit(0);
        }
        char byte = 0;
        read(noted[0], &byte, 1);
        std::_Exit(0);
    }
    waitpid(starter, nullptr, 0);
    char answer = '2';
    close(verdict[1]);
    read(verdict[0], &answer, 1);
    return answer - '0';
}

} // namespace

TEST(ParentWatch, WatchesTheStarterOnlyWithoutAControllingTerminal) {
    struct Case {
        const char* name;
        bool terminal;
        int seen;
    };
    const Case cases[] = {
        {"no controlling terminal: the starter's end is seen", false, 0},
        {"a controlling terminal: nothing is watched", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(watchTheStarterGo(c.terminal)), testing::ExitedWithCode(c.seen), "");
    }
}
