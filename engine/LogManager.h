#pragma once

#include "Manager.h"

#include <cstdio>

// The program's one log file, "kestrin.log" in the working directory, of time-stamped lines.
class LogManager : public Manager {
public:
    static LogManager& getInstance();

    ~LogManager() override;
    using Manager::startUp;
    int startUp(bool flush);
    void shutDown() override;

    int writeLog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    char* getTimeString() const;

private:
    LogManager();

    bool doFlush;
    std::FILE* p_f;
};
