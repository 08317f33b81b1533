/*
 * Checks the log by its written text: each test makes calls on the LogManager singleton, then
 * compares return values, console output and headless::logText() or kestrin.log itself with what
 * is expected. The singleton and the relative file name are shared state, so the tests depend on
 * starting with no manager created yet: one must lay a folder at kestrin.log before the first
 * getInstance(), and others shut the log down. What happens as the process ends is checked in a
 * child process, whose exit code carries the verdict.
 */
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/Utility.h"
#include "support/HeadlessTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds may be 60, for a leap second. regex_match has to cover the whole string, so a match also
// means exactly eight characters.
const std::regex STAMP("([01][0-9]|2[0-3]):[0-5][0-9]:([0-5][0-9]|60)");

// The log's text after the start-up line, which every test's log begins with.
std::string afterStartUp() {
    const std::string text = headless::logText();
    const std::string::size_type end = text.find('\n');
    // Position 8 is just past the stamp, whose digits are not checked here.
    EXPECT_EQ(text.substr(8, end - 8), " start up");
    return text.substr(end + 1);
}

// One written line: the stamp of the time of the call, one blank, the message and a newline.
void expectLine(const std::string& written_text, const std::string& before,
                const std::string& after, const std::string& message) {
    // Keeps substr(8) below from throwing on a short text. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_GE(written_text.size(), 9u);
    const std::string stamp = written_text.substr(0, 8);
    EXPECT_TRUE(std::regex_match(stamp, STAMP)) << stamp;
    // The clock may tick during the call: with 12:00:01 before and 12:00:02 after, either stamp is
    // right.
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
    EXPECT_EQ(written_text.substr(8), " " + message + "\n");
}

// The temporary stream is closed at the end of the statement, so the text is in the file when this
// returns.
void writeFile(const char* p_name, const std::string& text) { std::ofstream(p_name) << text; }

// A file that cannot be opened reads as an empty string.
std::string fileText(const char* p_name) {
    std::ifstream file(p_name);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Ends the game in the first pass.
struct Ender : Object {
    // Interest is registered on construction, so an Ender has to exist before run() is called.
    Ender() { registerInterest(std::string(STEP_EVENT)); }
    int eventHandler(Event*) override {
        GameManager::getInstance().setGameOver(true);
        return 1;
    }
    void draw() override {}
};

// Runs at exit after every manager is gone, since it is registered before any of them exists.
// It leaves with _Exit so that the child does not remove the folder the parent test still uses.
void checkLogAtExit() {
    const std::string text = headless::logText();
    const std::string last = "LogManager::shutdown\n";
    // Equal positions mean one occurrence or none at all; the check of the ending rules out none.
    const bool once = text.find("LogManager::shutdown") == text.rfind("LogManager::shutdown");
    const bool ends = text.size() >= last.size() &&
                      text.compare(text.size() - last.size(), last.size(), last) == 0;
    if (!once || !ends)
        std::fputs(text.c_str(), stderr);
    // Replaces the status given to std::exit, so the parent sees 1 when the log is wrong.
    std::_Exit(once && ends ? 0 : 1);
}

} // namespace

TEST(LogManager, WritesStampBlankMessageNewline) {
    LogManager& log = LogManager::getInstance();
    struct Case {
        const char* name;
        // A callable for each row, since calls with differing variadic arguments cannot be held as
        // plain data.
        std::function<int()> write;
        std::string message;
    };
    const Case cases[] = {
        {"plain", [&] { return log.writeLog("plain words"); }, "plain words"},
        {"size line", [&] { return log.writeLog("getmaxyx: (X: %d, Y: %d)", 80, 24); },
         "getmaxyx: (X: 80, Y: 24)"},
        {"mixed arguments", [&] { return log.writeLog("%s has %d of %c", "box", -3, 'q'); },
         "box has -3 of q"},
        {"embedded newline", [&] { return log.writeLog("first\nsecond"); }, "first\nsecond"},
        {"percent", [&] { return log.writeLog("100%%"); }, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string earlier = headless::logText();
        // Copied into a string at once, so that the later call for the time cannot change it.
        const std::string before = ugetTimeString();
        EXPECT_EQ(c.write(), 0);
        const std::string after = ugetTimeString();
        const std::string text = headless::logText();
        // The old text must still be the start of the new one: a call only appends. What follows
        // it is then the one line just written.
        ASSERT_EQ(text.compare(0, earlier.size(), earlier), 0);
        expectLine(text.substr(earlier.size()), before, after, c.message);
    }
}

TEST(LogManager, FirstLineIsStartUpAndTimeStringIsTheSharedBuffer) {
    LogManager& log = LogManager::getInstance();
    const std::string text = headless::logText();
    ASSERT_GE(text.size(), 9u);
    EXPECT_TRUE(std::regex_match(text.substr(0, 8), STAMP));
    EXPECT_EQ(text.substr(8), " start up\n");
    EXPECT_EQ(log.getTimeString(), ugetTimeString());
    // The log already takes lines at this point, so isStarted() does not tell whether writing
    // works.
    EXPECT_FALSE(log.isStarted());
}

TEST(LogManager, ShutDownWritesTheLastLineOnce) {
    LogManager& log = LogManager::getInstance();
    log.shutDown();
    const std::string closed = headless::logText();
    // The search starts before the final newline and so finds the one that ends the line before.
    // In "A\nB\n", of size 4, it starts at 2 and finds 1. With a single line it finds npos, and
    // npos + 1 wraps to 0, the start of the text.
    const std::string::size_type last_line = closed.rfind('\n', closed.size() - 2);
    EXPECT_EQ(closed.substr(last_line + 1 + 8), " LogManager::shutdown\n");

    // A second shutdown must add nothing, and a later write must fail without touching the file.
    log.shutDown();
    EXPECT_EQ(log.writeLog("after the end"), -1);
    EXPECT_EQ(headless::logText(), closed);
}

TEST(LogManager, ClosesTheLogOnceWhetherOrNotTheGameShutItDown) {
    struct Case {
        const char* name;
        bool run;
    };
    const Case cases[] = {{"shut down by the game loop", true}, {"left to the destructor", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process, so its exit tears down the child's managers and
        // leaves the parent's alone.
        EXPECT_EXIT(
            {
                std::atexit(checkLogAtExit);
                GameManager& game = GameManager::getInstance();
                if (c.run) {
                    // Goes out of scope before std::exit, while the managers it registered with
                    // still exist.
                    Ender ender;
                    game.run(1);
                }
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(LogManager, UnopenableLogIsReportedAndLoggingGoesOn) {
    // A folder of that name cannot be opened for writing.
    std::filesystem::create_directory("kestrin.log");
    // Capturing starts before the first getInstance(), as the first of the two expected complaints
    // comes from the opening done there. The second comes from startUp(true); the failed writeLog
    // between them prints nothing.
    testing::internal::CaptureStdout();
    GameManager::getInstance();
    LogManager& log = LogManager::getInstance();
    const int written = log.writeLog("nowhere to go");
    const int reopened = log.startUp(true);
    log.shutDown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening file"
                                                      "Error opening file");
    EXPECT_EQ(written, -1);
    EXPECT_EQ(reopened, -1);
    EXPECT_TRUE(std::filesystem::is_directory("kestrin.log"));
}

TEST(LogManager, FailedWriteIsReportedAndTheNextCallTriesAgain) {
    LogManager& log = LogManager::getInstance();
    testing::internal::CaptureStdout();
    // No multibyte character set is in use, so a wide character beyond ASCII cannot be written.
    const int failed = log.writeLog("%ls", L"\u00e9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error could not write to log file");
    EXPECT_EQ(failed, -1);
    EXPECT_EQ(log.writeLog("next"), 0);

    // The failed call's stamp stays, with no newline after it.
    const std::string rest = afterStartUp();
    // Stamp and blank of the failed call, stamp and blank of the next one, then "next\n": 9 + 9 +
    // 5 = 23.
    ASSERT_EQ(rest.size(), 9u + 9u + 5u);
    EXPECT_TRUE(std::regex_match(rest.substr(0, 8), STAMP));
    EXPECT_EQ(rest[8], ' ');
    EXPECT_TRUE(std::regex_match(rest.substr(9, 8), STAMP));
    EXPECT_EQ(rest.substr(17), " next\n");
}

TEST(LogManager, KeepsOnlyAFileOfItsOwnAndWritesThroughNoLink) {
    namespace fs = std::filesystem;
    LogManager& log = LogManager::getInstance();
    // Closes the log opened by getInstance(), so that each row's startUp(true) opens anew in its
    // own folder.
    log.shutDown();
    // The read end of a FIFO, for the row in which someone waits at it.
    int reader = -1;
    struct Case {
        const char* name;
        // Puts something at kestrin.log, or nothing, before the log is opened; kept tells whether
        // the log must accept it.
        std::function<void()> lay;
        bool kept;
    };
    const Case cases[] = {
        {"nothing yet", [] {}, true},
        {"the log of an earlier run", [] { writeFile("kestrin.log", "earlier run\n"); }, true},
        {"a link to a file",
         [] {
             writeFile("notes", "my notes\n");
             fs::create_symlink("notes", "kestrin.log");
         },
         false},
        {"a link to nothing", [] { fs::create_symlink("notes", "kestrin.log"); }, false},
        {"a hard link",
         [] {
             // A hard link is a regular file by type, so only its link count gives it away.
             writeFile("notes", "my notes\n");
             fs::create_hard_link("notes", "kestrin.log");
         },
         false},
        {"a FIFO nobody reads", [] { mkfifo("kestrin.log", 0644); }, false},
        {"a FIFO someone reads",
         [&] {
             mkfifo("kestrin.log", 0644);
             // O_NONBLOCK lets this open return without a writer. With a reader waiting, opening
             // the FIFO for writing would succeed, so this row needs more than a failed open to be
             // refused.
             reader = open("kestrin.log", O_RDONLY | O_NONBLOCK);
         },
         false},
        {"a folder", [] { fs::create_directory("kestrin.log"); }, false},
    };
    const fs::path scratch = fs::current_path();
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each row keeps one row's kestrin.log and notes out of the next.
        const fs::path folder = scratch / ("row" + std::to_string(row++));
        fs::create_directory(folder);
        fs::current_path(folder);
        c.lay();
        // symlink_status looks at the link itself, so a link is seen as a link even when its
        // target is missing.
        const fs::file_type laid = fs::symlink_status("kestrin.log").type();
        const bool had_notes = fs::exists(fs::symlink_status("notes"));
        testing::internal::CaptureStdout();
        const int opened = log.startUp(true);
        const int written = log.writeLog("the game goes on");
        // Closes the file before it is read back, and has to be harmless where the opening failed.
        log.shutDown();
        const std::string complaint = testing::internal::GetCapturedStdout();
        if (c.kept) {
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(written, 0);
            EXPECT_EQ(complaint, "");
            const std::string text = fileText("kestrin.log");
            // The earlier run's text must be gone: opening starts the file afresh instead of
            // appending.
            EXPECT_EQ(text.find("earlier run"), std::string::npos) << text;
            ASSERT_GE(text.size(), 9u);
            EXPECT_EQ(text.substr(8, 10), " start up\n");
        } else {
            EXPECT_EQ(opened, -1);
            EXPECT_EQ(written, -1);
            EXPECT_EQ(complaint, "Error opening file");
            EXPECT_EQ(fs::symlink_status("kestrin.log").type(), laid);
            // The file a link names is neither made nor changed.
            EXPECT_EQ(fs::exists(fs::symlink_status("notes")), had_notes);
            if (had_notes) {
                EXPECT_EQ(fileText("notes"), "my notes\n");
            }
        }
        if (reader >= 0) {
            char byte = 0;
            // read gives 0 when no writer is left and -1 when one is connected but has sent
            // nothing; 1 would mean that a byte got through.
            EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO was written to";
            close(reader);
            // Marks the descriptor as closed, so the rows after this one skip the check.
            reader = -1;
        }
        fs::current_path(scratch);
    }
}
