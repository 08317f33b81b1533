#include "GameTest.h"

#include "engine/Demo.h"
#include "engine/GraphicsManager.h"
#include "game/ScoreTable.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace gametest;

namespace {

const char* const DEMO_FILE = "played.demo";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The managers start once a process, and the test's own run starts them on a screen of its
// own: a run before it goes to a child, ended with _exit so that nothing of the test runs twice.
template <typename Work> int inChild(Work work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
        _exit(work());
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A game as a player plays it, with the game's own sprites read from the working folder, in a
// process of its own: out of the title, firing to the right now and then, then giving up; kept
// as the demo file the game would keep.
void recordGame() {
    for (const auto& entry : std::filesystem::directory_iterator(KESTRIN_DATA_DIR))
        std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    const int status = inChild([] {
        GraphicsManager::useHeadlessScreen(80, 24, "xterm-256color", SWAP_ERASES_ONLY);
        GameManager& game = GameManager::getInstance();
        if (loadSprites() != 0)
            return 2;
        game.startUp(20);
        game.startRecording();
        startWorld();
        // Each key goes to the next pass's read, as if typed during the pass before it.
        game.setAfterPass([] {
            const std::int64_t pass = InputManager::getInstance().getPassesRead();
            if (pass == 5)
                ungetch('p');
            else if (pass == 300)
                ungetch('q');
            else if (pass > 10 && pass < 300 && pass % 7 == 0)
                ungetch(pass % 2 == 0 ? 'd' : 's');
        });
        game.run(0);
        Demo demo = game.takeRecording();
        demo.gameName = GAME_NAME;
        demo.gameVersion = GAME_VERSION;
        demo.score = findScoreCounter()->getValue();
        std::string why;
        return demo.write(DEMO_FILE, why) == 0 ? 0 : 3;
    });
    ASSERT_EQ(status, 0) << "the game could not be recorded";
}

Demo readDemo() {
    Demo demo;
    std::string why;
    EXPECT_EQ(Demo::read(DEMO_FILE, demo, why), 0) << why;
    return demo;
}

void rewrite(const Demo& demo) {
    std::string why;
    ASSERT_EQ(demo.write(DEMO_FILE, why), 0) << why;
}

// The check of the demo file, as the launcher asks for it, with its one line and its status.
struct Checked {
    int status;
    std::string line;
};

Checked checkFile() {
    setenv("KESTRIN_DEMO", DEMO_FILE, 1);
    testing::internal::CaptureStdout();
    const int status = checkDemo();
    return {status, testing::internal::GetCapturedStdout()};
}

class GameCheck : public testing::Test {
protected:
    void SetUp() override {
        recordGame();
        demo = readDemo();
        std::ofstream("kestrin.log") << "the player's own log\n";
    }

    void expectLogsKept() {
        EXPECT_EQ(fileText("kestrin.log"), "the player's own log\n");
        EXPECT_NE(fileText(CHECK_LOG).find("GameManager::shutDown: started shutting down"),
                  std::string::npos);
    }

    Demo demo;
};

} // namespace

TEST_F(GameCheck, AGoodDemoPlaysToItsScoreAndLeavesThePlayersLog) {
    ASSERT_GT(demo.lastPass, 300);
    ASSERT_GT(demo.score, 0);
    const Checked checked = checkFile();
    EXPECT_EQ(checked.line, std::string(DEMO_FILE) + " score " + std::to_string(demo.score) +
                                ": plays to its score\n");
    EXPECT_EQ(checked.status, 0);
    expectLogsKept();
}

TEST_F(GameCheck, ADemoWithAnotherScoreDiffers) {
    const int played = demo.score;
    demo.score += 5;
    rewrite(demo);
    const Checked checked = checkFile();
    EXPECT_EQ(checked.line, std::string(DEMO_FILE) + " score " + std::to_string(played + 5) +
                                ": differs (plays to " + std::to_string(played) + ")\n");
    EXPECT_EQ(checked.status, 1);
    expectLogsKept();
}

TEST_F(GameCheck, ADemoThatEndsAfterTheGameDiffers) {
    demo.lastPass += 100;
    rewrite(demo);
    const Checked checked = checkFile();
    EXPECT_EQ(checked.line, std::string(DEMO_FILE) + " score " + std::to_string(demo.score) +
                                ": differs: the game ended at pass " +
                                std::to_string(demo.lastPass - 100) + ", the demo at pass " +
                                std::to_string(demo.lastPass) + "\n");
    EXPECT_EQ(checked.status, 1);
}

TEST_F(GameCheck, ADemoOfOtherSpritesDiffersWithoutBeingPlayed) {
    // Another colour is another sprite.
    std::string text = fileText("zombie-up-spr.txt");
    const std::size_t colour = text.find("color ");
    ASSERT_NE(colour, std::string::npos);
    text.replace(colour, text.find('\n', colour) - colour, "color red");
    std::ofstream("zombie-up-spr.txt") << text;
    const Checked checked = checkFile();
    EXPECT_EQ(checked.line, std::string(DEMO_FILE) + " score " + std::to_string(demo.score) +
                                ": differs: the sprite files are not those it was recorded with\n");
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(InputManager::getInstance().getPassesRead(), 0) << "it was played";
}

TEST_F(GameCheck, ARankIsCheckedAgainstTheScoreTheTableShows) {
    // The table claims more than the demo kept under its entry's name plays to.
    const ScoreEntry entry{demo.score + 10, "2026-12-25"};
    int best = 0;
    ASSERT_EQ(ScoreTable::record("kestrin.scores", entry, best, &demo), 0);
    setenv("KESTRIN_DEMO_RANK", "1", 1);
    testing::internal::CaptureStdout();
    const int status = checkDemo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "#1 (2026-12-25) score " + std::to_string(demo.score + 10) + ": differs (plays to " +
                  std::to_string(demo.score) + ")\n");
    EXPECT_EQ(status, 1);
}

TEST_F(GameCheck, AnExportIsTheSameBytesEveryTimeAndStartsWithItsHeader) {
    setenv("KESTRIN_DEMO", DEMO_FILE, 1);
    ASSERT_EQ(inChild([] { return exportDemo("first.cast"); }), 0);
    // What is there already is never written over, and nothing is played for it.
    std::ofstream("second.cast") << "kept";
    EXPECT_EQ(exportDemo("second.cast"), 1);
    EXPECT_EQ(fileText("second.cast"), "kept");
    std::filesystem::remove("second.cast");
    ASSERT_EQ(exportDemo("second.cast"), 0);
    const std::string first = fileText("first.cast");
    EXPECT_EQ(fileText("second.cast"), first);

    std::istringstream lines(first);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "{\"version\": 2, \"width\": 80, \"height\": 24, \"title\": \"Kestrin " +
                        std::string(DEMO_FILE) + " score " + std::to_string(demo.score) +
                        "\", \"env\": {\"TERM\": \"xterm-256color\"}}");
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("[0.033, \"o\", \"\\u001b[H\\u001b[2J", 0), 0u) << line;
    // One event a pass at most, in order, the last at the demo's last pass or before it.
    double last = 0;
    int events = 1;
    for (; std::getline(lines, line); events++) {
        const double time = std::stod(line.substr(1));
        ASSERT_GT(time, last) << line;
        last = time;
    }
    EXPECT_LE(last, demo.lastPass * 0.033 + 1e-9);
    EXPECT_GT(events, 10);
    EXPECT_EQ(fileText("kestrin.log"), "the player's own log\n");
}

TEST_F(GameCheck, AnExportThatWouldDifferLeavesNoFile) {
    demo.score += 1;
    rewrite(demo);
    setenv("KESTRIN_DEMO", DEMO_FILE, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(exportDemo("game.cast"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestrin: cannot export " + std::string(DEMO_FILE) + ": it differs (plays to " +
                  std::to_string(demo.score - 1) + ")\n");
    EXPECT_FALSE(std::filesystem::exists("game.cast"));
}
