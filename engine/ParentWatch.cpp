#include "ParentWatch.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Kept apart from the pid, which is 0 for a parent outside the process's pid namespace.
bool watching = false;
pid_t watchedParent = 0;

} // namespace

void ParentWatch::start() {
    // Opening the controlling terminal fails exactly when there is none; it must not wait for
    // a line's carrier nor become one.
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    watching = tty < 0;
    if (tty >= 0)
        close(tty);
    watchedParent = getppid();
}

bool ParentWatch::parentGone() { return watching && getppid() != watchedParent; }
