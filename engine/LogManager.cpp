#include "LogManager.h"

#include "Utility.h"

#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* p_fileName = "kestrin.log";

// The log of this run, emptied only once it is known to be a file of its own: opened without
// following a link, and without waiting for a FIFO's reader or a device. A hard link is a link
// too; writing through one would fill whatever file it shares.
std::FILE* openLog() {
    const int fd =
        open(p_fileName, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    struct stat found {};
    const bool own_file = fstat(fd, &found) == 0 && S_ISREG(found.st_mode) && found.st_nlink == 1;
    std::FILE* const p_file = own_file && ftruncate(fd, 0) == 0 ? fdopen(fd, "w") : nullptr;
    if (p_file == nullptr)
        close(fd);
    return p_file;
}

} // namespace

LogManager::LogManager() : doFlush(true), p_f(nullptr), outputLineOpen(false) { startUp(true); }

LogManager::~LogManager() { shutDown(); }

LogManager& LogManager::getInstance() {
    static LogManager lm;
    return lm;
}

void LogManager::useFileName(const char* p_name) { p_fileName = p_name; }

int LogManager::startUp(bool flush) {
    doFlush = flush;
    p_f = openLog();
    if (p_f == nullptr) {
        complain("Error opening file");
        return -1;
    }
    writeLog("start up");
    return 0;
}

void LogManager::shutDown() {
    if (p_f == nullptr)
        return;
    writeLog("LogManager::shutdown");
    std::fclose(p_f);
    // Null marks the log as closed: a second shutDown(), such as the destructor's after an
    // explicit one, returns at once, and later writes give -1.
    p_f = nullptr;
}

int LogManager::writeLog(const char* fmt, ...) {
    // Without a file there is nowhere to write; every manager goes on logging regardless.
    if (p_f == nullptr)
        return -1;
    std::fprintf(p_f, "%s ", getTimeString());
    va_list args;
    va_start(args, fmt);
    const int written = std::vfprintf(p_f, fmt, args);
    va_end(args);
    if (written < 0) {
        complain("Error could not write to log file");
        return -1;
    }
    std::fputc('\n', p_f);
    if (doFlush)
        std::fflush(p_f);
    return 0;
}

void LogManager::complain(const char* p_message) {
    std::fputs(p_message, stdout);
    std::fflush(stdout);
    outputLineOpen = true;
}

void LogManager::endOutputLine() {
    if (!outputLineOpen)
        return;
    std::fputc('\n', stdout);
    std::fflush(stdout);
    outputLineOpen = false;
}

char* LogManager::getTimeString() const { return ugetTimeString(); }
