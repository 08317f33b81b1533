#include "LogManager.h"

#include "Utility.h"

#include <cstdarg>

namespace {

const char* p_fileName = "kestrin.log";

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
    p_f = std::fopen(p_fileName, "w");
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
