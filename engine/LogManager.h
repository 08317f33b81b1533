#pragma once

#include "Manager.h"

#include <cstdio>

// The program's one log file, "kestrin.log" in the working directory, of time-stamped lines.
class LogManager : public Manager {
public:
    static LogManager& getInstance();

    // Another name for the log in the working directory, for a run that is to leave the
    // player's own log as it was; before the first getInstance().
    static void useFileName(const char* p_name);

    ~LogManager() override;
    using Manager::startUp;
    int startUp(bool flush);
    void shutDown() override;

    int writeLog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    char* getTimeString() const;

    // Whether one of the log's own failure messages, which end without a newline, is the last
    // thing on its row of standard output.
    bool hasOpenOutputLine() const { return outputLineOpen; }
    // Ends that row, so that what is printed next starts on a row of its own.
    void endOutputLine();

private:
    LogManager();

    // Writes a failure message of the log's own to standard output.
    void complain(const char* p_message);

    bool doFlush;
    std::FILE* p_f;
    bool outputLineOpen;
};
