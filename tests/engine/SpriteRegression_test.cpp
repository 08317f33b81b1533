// Damaged and hostile sprite files, kept from fuzzing the reader: each must load (or be
// refused) with the same result and log as before, and draw anywhere without a fault.
#include "engine/Frame.h"
#include "engine/GraphicsManager.h"
#include "engine/Position.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using inspect::inWorld;
using inspect::logLines;

namespace {

const std::filesystem::path FOLDER =
    std::filesystem::path(KESTRIN_TESTS_DIR) / "engine" / "sprite-regressions";

struct Case {
    const char* file;
    int result;
    // Frames kept, and how many of them hold a picture, when the sprite is stored.
    int frames;
    int pictures;
    // The lines the load adds to the log, without their time stamps.
    std::vector<std::string> log;
};

const char* const END_MESSAGE =
    "ResourceManager::readFrame() Error: no end after frame, last line not EOF";

const std::vector<Case> CASES = {
    // A number beyond int is held at INT_MAX instead of wrapping round.
    {"huge-numbers.txt",
     -1,
     0,
     0,
     {"ResourceManager::loadSprite() Error width '2147483647' or height '2147483647' out of "
      "range"}},
    // A capacity of INT_MAX costs only the frames the file really holds.
    {"huge-frames.txt", 0, 3, 2, {}},
    {"int-min.txt",
     -1,
     0,
     0,
     {"ResourceManager::loadSprite() Error frames '-2147483648' is negative"}},
    {"negative-width.txt",
     -1,
     0,
     0,
     {"ResourceManager::loadSprite() Error width '-3' or height '2' out of range"}},
    {"too-wide-side.txt",
     -1,
     0,
     0,
     {"ResourceManager::loadSprite() Error width '10001' or height '1' out of range"}},
    // NUL is an ordinary byte: "red\0" is no colour name and "end\0" is not "end".
    {"nul-bytes.txt", 0, 2, 0, {END_MESSAGE, END_MESSAGE}},
    {"binary.txt", 0, 2, 2, {}},
    {"eof-first-row.txt", 0, 1, 0, {}},
    // With no rows to read, "eof" is taken for a frame's "end" line, and so is the end of the
    // file after it.
    {"height-zero.txt", 0, 3, 0, {END_MESSAGE, END_MESSAGE}},
    {"width-zero.txt",
     0,
     3,
     0,
     {"ResourceManager::readFrame() Error: line '8' length '3' is greater than width '0'",
      "ResourceManager::readFrame() Error: line '10' length '3' is greater than width '0'"}},
    {"tag-only.txt", 0, 0, 0, {END_MESSAGE, END_MESSAGE}},
    // Carriage returns alone end no line: the whole file is the "frames" line.
    {"cr-only.txt",
     -1,
     0,
     0,
     {"ResourceManager::readLineInt() Error file no good",
      "ResourceManager::readLineInt() Error file no good",
      "ResourceManager::loadSprite() Error width '-1' or height '-1' out of range"}},
};

// Inside, across each edge, far outside, and at the ends of int.
const std::vector<Position> PLACES = {
    Position(0, 0),
    Position(10, 5),
    Position(79, 23),
    Position(-3, -2),
    Position(78, 3),
    Position(-100000, 12),
    Position(5, 1000000),
    Position(INT_MIN, INT_MIN),
    Position(INT_MAX, INT_MAX),
    Position(INT_MIN, 0),
    Position(0, INT_MAX),
};

// Drawn from the top-left corner into a blank buffer, each byte takes one cell of the frame's
// rectangle, printable ones as themselves, and nothing lands outside it.
void expectDrawnInPlace(const Frame& frame, int color) {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    ASSERT_EQ(graphics.swapBuffers(), 0);
    graphics.drawFrame(Position(0, 0), frame, false, color);
    const std::string& text = frame.getString();
    const int width = frame.getWidth();
    for (int y = 0; y < graphics.getVertical(); y++) {
        for (int x = 0; x < graphics.getHorizontal(); x++) {
            const long long index = static_cast<long long>(y) * width + x;
            const bool inside =
                x < width && y < frame.getHeight() && index < static_cast<long long>(text.size());
            const unsigned char byte = inside ? static_cast<unsigned char>(text[index]) : ' ';
            if (!inside || (byte >= ' ' && byte < 127)) {
                ASSERT_EQ(headless::charAt(x, y), inside ? text[index] : ' ')
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
}

void expectDrawsEverywhere(const Sprite& sprite) {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    for (int i = 0; i < sprite.getFrameCount(); i++) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Frame frame = sprite.getFrame(i);
        const int expected = frame.getString().empty() ? -1 : 0;
        for (const Position& place : PLACES)
            for (const bool centered : {false, true})
                EXPECT_EQ(graphics.drawFrame(place, frame, centered, sprite.getColor()), expected);
        expectDrawnInPlace(frame, sprite.getColor());
    }
}

void writeFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

} // namespace

TEST(SpriteRegression, EveryFileLoadsAsBeforeAndDraws) {
    ResourceManager& resources = ResourceManager::getInstance();
    GraphicsManager::getInstance();
    std::set<std::string> listed;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.file);
        listed.insert(c.file);
        const std::string label = c.file;
        const size_t logged = logLines().size();
        ASSERT_EQ(resources.loadSprite((FOLDER / c.file).string(), label), c.result);
        const std::vector<std::string> lines = logLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(logged), lines.end()),
                  c.log);

        const Sprite* p_sprite = resources.getSprite(label);
        if (c.result != 0) {
            EXPECT_EQ(p_sprite, nullptr);
            continue;
        }
        ASSERT_NE(p_sprite, nullptr);
        EXPECT_EQ(p_sprite->getFrameCount(), c.frames);
        int pictures = 0;
        for (int i = 0; i < p_sprite->getFrameCount(); i++)
            pictures += p_sprite->getFrame(i).getString().empty() ? 0 : 1;
        EXPECT_EQ(pictures, c.pictures);
        expectDrawsEverywhere(*p_sprite);
        EXPECT_EQ(resources.unloadSprite(label), 0);
    }

    // A file added to the folder without a row here would never be checked.
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(FOLDER))
        present.insert(entry.path().filename().string());
    EXPECT_EQ(present, listed);
}

// A megabyte on one line: made here rather than kept in the repository.
TEST(SpriteRegression, MegabyteLinesLoadWithoutFault) {
    ResourceManager& resources = ResourceManager::getInstance();
    const std::string megabyte(1000000, 'x');

    writeFile("header.txt", "frames " + std::string(1000000, '9'));
    EXPECT_EQ(resources.loadSprite("header.txt", "header"), -1);

    writeFile("picture.txt", "frames 2\nwidth 80\nheight 2\ncolor red\n" + megabyte + "\n" +
                                 std::string(80, 'y') + "\nend\neof\n");
    const size_t logged = logLines().size();
    ASSERT_EQ(resources.loadSprite("picture.txt", "picture"), 0);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), logged + 2);
    // The reader stops at the long line and takes the next two as a new frame.
    EXPECT_EQ(lines[logged], "ResourceManager::readFrame() Error: line '5' length '1000000' is "
                             "greater than width '80'");
    EXPECT_EQ(lines[logged + 1], END_MESSAGE);
    const Sprite* p_sprite = resources.getSprite("picture");
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getFrameCount(), 2);
    expectDrawsEverywhere(*p_sprite);
}
