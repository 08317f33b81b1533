/*
 * Loads small sprite text files through the resource manager and checks the sprite, the return
 * value and the exact log lines that result. Each test writes its files into the working
 * directory, loads them under a label and looks the sprite up by that label. Log checks note the
 * number of lines first and then compare what was added since. The remaining cases cover colour
 * names, lookup and unloading with repeated labels, and a store filled to its limit.
 */
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "support/HeadlessTerminal.h"
#include "support/Inspect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using inspect::inWorld;
using inspect::logLines;
using inspect::logLinesSince;

namespace {

// The eleven lines of the green eye that opens and closes.
const std::vector<std::string> EXAMPLE = {"frames 2", "width 3", "height 2", "color green",
                                          "(o)",      "---",     "end",      "(-)",
                                          "---",      "end",     "eof"};

// The ending follows every line, the last one included. A text without a final line feed has to be
// trimmed by the caller.
std::string joined(const std::vector<std::string>& lines, const char* ending = "\n") {
    std::string text;
    for (const auto& line : lines)
        text += line + ending;
    return text;
}

// The example with its line `index` (from 0) replaced.
std::string exampleWith(size_t index, const std::string& line) {
    std::vector<std::string> lines = EXAMPLE;
    lines[index] = line;
    return joined(lines);
}

void writeFile(const std::string& name, const std::string& text) {
    // Binary mode keeps line feeds from being translated on platforms that do so, which would blur
    // the cases about line endings. Opening replaces any earlier content, and the stream closes on
    // return, so the file is complete before it is loaded.
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// Expected twice when height is 2 but "end" follows one picture line. The first frame takes "(o)"
// and "end" as its picture, then finds "(-)" where "end" should be. The second takes "---" and
// "end", then finds "eof". Each failure uses up the line it stopped at and leaves an empty frame,
// while the load as a whole still succeeds.
const char* const END_MESSAGE =
    "ResourceManager::readFrame() Error: no end after frame, last line not EOF";

// A sprite file and what loading it gives.
struct FileCase {
    const char* name;
    std::string text;
    int result;
    // Size, colour and frames are compared for files that load. A refused file is checked by its
    // result, its log and the missing sprite.
    int width;
    int height;
    int color;
    // The picture lines of a frame joined without a separator, so "(o)" above "---" is "(o)---".
    // An empty string stands for an empty frame.
    std::vector<std::string> frames;
    // The exact lines the load adds to the log, in order. Empty means that it must log nothing.
    std::vector<std::string> log;
};

// A load can succeed and still log errors about single frames, which is why the log can be given
// here too.
FileCase loaded(const char* name, std::string text, int width, int height, int color,
                std::vector<std::string> frames, std::vector<std::string> log = {}) {
    return {name, std::move(text), 0, width, height, color, std::move(frames), std::move(log)};
}

// The expected logs follow the order of reading. Frames, width and height are read first, each
// giving -1 on failure; then frames is checked, then the size, and after that the colour line is
// read. An empty file thus logs three failed reads but one complaint, about frames.
FileCase refused(const char* name, std::string text, std::vector<std::string> log) {
    return {name, std::move(text), -1, 0, 0, 0, {}, std::move(log)};
}

} // namespace

TEST(ResourceManager, StartsAndLogsIt) {
    ResourceManager& rm = ResourceManager::getInstance();
    EXPECT_TRUE(rm.isStarted());
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "The ResourceManager has started!");
    rm.shutDown();
    EXPECT_FALSE(rm.isStarted());
}

TEST(ResourceManager, ReadsSpriteFiles) {
    const std::vector<std::string> eye = {"(o)---", "(-)---"};
    // With "frames 3" the third frame starts, meets the eof line and is kept empty. Reading then
    // stops, so a count of two billion gives the same three frames.
    const std::vector<std::string> eye_and_empty = {"(o)---", "(-)---", ""};
    std::vector<std::string> no_eof = EXAMPLE;
    no_eof.pop_back();
    // The final line feed matters to the reader. With it, a file that stops early yields one more
    // line, an empty one, which fails to match its tag. Without it, the stream has already hit its
    // end, and the log says "file no good" instead.
    std::string no_last_line_feed = joined(no_eof);
    no_last_line_feed.pop_back();
    // One character after the tag is skipped whatever it is, so "width12" reads as 2, while "width
    // 3" leaves " 3", which is still 3. Numbers beyond int are clamped: 99999999999 becomes
    // 2147483647, which then fails the size check. The tag messages count lines from 0 and the
    // picture line message from 1, so index 8 is reported as '9'.
    const FileCase cases[] = {
        // Its picture lines are exactly as wide as the sprite.
        loaded("worked example", joined(EXAMPLE), 3, 2, 2, eye),
        loaded("carriage return before every line feed", joined(EXAMPLE, "\r\n"), 3, 2, 2, eye),
        loaded("without eof", joined(no_eof), 3, 2, 2, eye),
        loaded("without eof or last line feed", no_last_line_feed, 3, 2, 2, eye),
        loaded("frames 3 keeps an empty third", exampleWith(0, "frames 3"), 3, 2, 2, eye_and_empty),
        loaded("frames 1 drops the second", exampleWith(0, "frames 1"), 3, 2, 2, {"(o)---"}),
        loaded("two spaces after the tag", exampleWith(1, "width  3"), 3, 2, 2, eye),
        loaded("no separator loses the first digit",
               "frames 1\nwidth12\nheight 2\ncolor red\nab\ncd\nend\n", 2, 2, 1, {"abcd"}),
        loaded("value that is not a number is 0", exampleWith(0, "frames many"), 3, 2, 2, {}),
        loaded("tag alone is 0", exampleWith(0, "frames"), 3, 2, 2, {}),
        loaded("tag and separator alone is 0", exampleWith(0, "frames "), 3, 2, 2, {}),
        loaded("picture line one wider than the sprite", exampleWith(8, "----"), 3, 2, 2,
               {"(o)---", ""},
               {"ResourceManager::readFrame() Error: line '9' length '4' is greater than width "
                "'3'"}),
        loaded("one picture line before end in a height-2 sprite",
               joined({"frames 2", "width 3", "height 2", "color green", "(o)", "end", "(-)", "---",
                       "end", "eof"}),
               3, 2, 2, {"", ""}, {END_MESSAGE, END_MESSAGE}),
        refused("number line without its tag", exampleWith(1, "wdth 3"),
                {"ResourceManager::readLineInt() Error line does not match tag line '1'",
                 "ResourceManager::loadSprite() Error width '-1' or height '2' out of range"}),
        refused("colour line without its tag", exampleWith(3, "colour green"),
                {"ResourceManager::readLineStr() Error line does not match tag line '3'"}),
        refused("ends after the height line's line feed", "frames 2\nwidth 3\nheight 2\n",
                {"ResourceManager::readLineStr() Error line does not match tag line '3'"}),
        refused("ends with the height line", "frames 2\nwidth 3\nheight 2",
                {"ResourceManager::readLineStr() Error file no good"}),
        refused("ends before the height line", "frames 2\nwidth 3",
                {"ResourceManager::readLineInt() Error file no good",
                 "ResourceManager::loadSprite() Error width '3' or height '-1' out of range"}),
        refused("empty file", "",
                {"ResourceManager::readLineInt() Error line does not match tag line '0'",
                 "ResourceManager::readLineInt() Error file no good",
                 "ResourceManager::readLineInt() Error file no good",
                 "ResourceManager::loadSprite() Error frames '-1' is negative"}),
        // A capacity read from a file is never a reason to allocate or to refuse frames.
        refused("negative frames", exampleWith(0, "frames -1"),
                {"ResourceManager::loadSprite() Error frames '-1' is negative"}),
        loaded("huge frames", exampleWith(0, "frames 2000000000"), 3, 2, 2, eye_and_empty),
        loaded("frames beyond any integer", exampleWith(0, "frames 99999999999999999999999"), 3, 2,
               2, eye_and_empty),
        refused("negative width", exampleWith(1, "width -3"),
                {"ResourceManager::loadSprite() Error width '-3' or height '2' out of range"}),
        refused("negative height", exampleWith(2, "height -2"),
                {"ResourceManager::loadSprite() Error width '3' or height '-2' out of range"}),
        refused("width over 10000", exampleWith(1, "width 10001"),
                {"ResourceManager::loadSprite() Error width '10001' or height '2' out of range"}),
        refused("width beyond int range is clamped", exampleWith(1, "width 99999999999"),
                {"ResourceManager::loadSprite() Error width '2147483647' or height '2' out of "
                 "range"}),
        refused("height below int range is clamped", exampleWith(2, "height -99999999999"),
                {"ResourceManager::loadSprite() Error width '3' or height '-2147483648' out of "
                 "range"}),
        loaded("huge height with a short file",
               joined({"frames 2", "width 3", "height 10000", "color green", "(o)", "---", "end",
                       "eof"}),
               3, 10000, 2, {"(o)---end"}),
    };
    ResourceManager& rm = ResourceManager::getInstance();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own file, case0.txt onwards. The row's name serves as the label and
        // must be unique, because a lookup returns the first sprite loaded under a label.
        const std::string file = "case" + std::to_string(n++) + ".txt";
        writeFile(file, c.text);
        const size_t before = logLines().size();
        ASSERT_EQ(rm.loadSprite(file, c.name), c.result);
        // The log is compared before getSprite() is called, because a lookup that finds nothing
        // adds a line of its own.
        EXPECT_EQ(logLinesSince(before), c.log);
        const Sprite* p_s = rm.getSprite(c.name);
        if (c.result == -1) {
            EXPECT_EQ(p_s, nullptr);
            continue;
        }
        ASSERT_NE(p_s, nullptr);
        EXPECT_EQ(p_s->getLabel(), c.name);
        EXPECT_EQ(p_s->getWidth(), c.width);
        EXPECT_EQ(p_s->getHeight(), c.height);
        EXPECT_EQ(p_s->getColor(), c.color);
        // This has to stop the test on a mismatch, since the loop below indexes the expected
        // frames by the sprite's own count.
        ASSERT_EQ(p_s->getFrameCount(), static_cast<int>(c.frames.size()));
        for (int i = 0; i < p_s->getFrameCount(); i++) {
            SCOPED_TRACE(i);
            const Frame f = p_s->getFrame(i);
            EXPECT_EQ(f.getString(), c.frames[i]);
            // Every frame the reader accepts carries the sprite's size.
            if (!c.frames[i].empty()) {
                EXPECT_EQ(f.getWidth(), c.width);
                EXPECT_EQ(f.getHeight(), c.height);
            }
        }
    }
}

TEST(ResourceManager, TurnsColourNamesIntoNumbers) {
    struct Case {
        const char* name;
        int color;
    };
    // Names must match exactly. An unknown name, another case, a trailing space and an empty value
    // all give 7, the same number as white, and the load still succeeds.
    const Case cases[] = {
        {"black", 0}, {"red", 1},   {"green", 2},  {"yellow", 3}, {"blue", 4}, {"magenta", 5},
        {"cyan", 6},  {"white", 7}, {"orange", 7}, {"Red", 7},    {"red ", 7}, {"", 7},
    };
    ResourceManager& rm = ResourceManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        // The file is overwritten for each row while earlier sprites stay loaded, so the label has
        // to differ for the lookup to find this row's sprite.
        const std::string label = std::string("colour ") + c.name + ".";
        writeFile("colour.txt", exampleWith(3, std::string("color ") + c.name));
        ASSERT_EQ(rm.loadSprite("colour.txt", label), 0);
        ASSERT_NE(rm.getSprite(label), nullptr);
        EXPECT_EQ(rm.getSprite(label)->getColor(), c.color);
    }
}

TEST(ResourceManager, LooksUpAndUnloadsByLabelInLoadOrder) {
    ResourceManager& rm = ResourceManager::getInstance();
    // The three files load as one, two and three frames, so the frame count tells which sprite a
    // lookup returned.
    writeFile("one.txt", exampleWith(0, "frames 1"));
    writeFile("two.txt", joined(EXAMPLE));
    writeFile("three.txt", exampleWith(0, "frames 3"));

    size_t before = logLines().size();
    EXPECT_EQ(rm.loadSprite("no-such-file.txt", "missing"), -1);
    EXPECT_EQ(logLinesSince(before),
              std::vector<std::string>{"ResourceManager::loadSprite() Error opening file"});

    // Two under one label with another between them.
    ASSERT_EQ(rm.loadSprite("one.txt", "eye"), 0);
    ASSERT_EQ(rm.loadSprite("two.txt", "middle"), 0);
    ASSERT_EQ(rm.loadSprite("three.txt", "eye"), 0);
    EXPECT_EQ(rm.getSprite("eye")->getFrameCount(), 1);
    EXPECT_EQ(rm.getSprite("middle")->getFrameCount(), 2);
    EXPECT_EQ(rm.getSprite("Eye"), nullptr);

    EXPECT_EQ(rm.unloadSprite("middle"), 0);
    EXPECT_EQ(rm.getSprite("eye")->getFrameCount(), 1);
    // Unloading takes the first match as well, which brings the second "eye", the one with three
    // frames, into view.
    EXPECT_EQ(rm.unloadSprite("eye"), 0);
    ASSERT_NE(rm.getSprite("eye"), nullptr);
    EXPECT_EQ(rm.getSprite("eye")->getFrameCount(), 3);
    EXPECT_EQ(rm.unloadSprite("eye"), 0);

    // Each of the four failed calls below logs one line, and the expected list follows their
    // order. The label "missing" is looked up to show that its failed load left nothing behind.
    before = logLines().size();
    EXPECT_EQ(rm.getSprite("eye"), nullptr);
    EXPECT_EQ(rm.getSprite("middle"), nullptr);
    EXPECT_EQ(rm.unloadSprite("eye"), -1);
    EXPECT_EQ(rm.getSprite("missing"), nullptr);
    EXPECT_EQ(logLinesSince(before),
              (std::vector<std::string>{"ResourceManager::getSprite() Error sprite not found",
                                        "ResourceManager::getSprite() Error sprite not found",
                                        "ResourceManager::unLoadSprite() Error Sprite not found",
                                        "ResourceManager::getSprite() Error sprite not found"}));

    // The store is empty again, so a new load is found first.
    ASSERT_EQ(rm.loadSprite("two.txt", "eye"), 0);
    EXPECT_EQ(rm.getSprite("eye")->getFrameCount(), 2);
}

TEST(ResourceManager, RefusesALoadWhenTheStoreIsFull) {
    ResourceManager& rm = ResourceManager::getInstance();
    writeFile("dot.txt", "frames 1\nwidth 1\nheight 1\ncolor red\n*\nend\neof\n");
    for (int i = 0; i < MAX_SPRITES; i++)
        ASSERT_EQ(rm.loadSprite("dot.txt", "dot" + std::to_string(i)), 0) << i;

    const size_t before = logLines().size();
    // The same file has just loaded many times, so the refusal comes from the full store and not
    // from the content.
    EXPECT_EQ(rm.loadSprite("dot.txt", "one too many"), -1);
    EXPECT_EQ(logLinesSince(before),
              std::vector<std::string>{"ResourceManager::loadSprite() Error sprite store is full"});
    // The labels run from dot0 to MAX_SPRITES - 1, so this one exists if the limit is at least
    // 10000. With a lower limit the lookup would return null and the call through it would be
    // invalid.
    EXPECT_EQ(rm.getSprite("dot9999")->getColor(), 1);

    // Unloading makes room again.
    ASSERT_EQ(rm.unloadSprite("dot0"), 0);
    EXPECT_EQ(rm.loadSprite("dot.txt", "one too many"), 0);
    EXPECT_NE(rm.getSprite("one too many"), nullptr);

    // Shutting down empties the store, and a later lookup still answers, with null.
    rm.shutDown();
    EXPECT_EQ(rm.getSprite("dot1"), nullptr);
}
