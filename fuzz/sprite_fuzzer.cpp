// Hands arbitrary bytes to the sprite-file reader as a file on disk, then draws whatever sprite
// it keeps at and beyond every edge of a headless terminal.
#include "engine/Frame.h"
#include "engine/GraphicsManager.h"
#include "engine/LogManager.h"
#include "engine/Position.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "support/HeadlessTerminal.h"

#include <curses.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const char* const LABEL = "fuzz";
const int COLUMNS = 80;
const int ROWS = 24;

// Inside, across each edge, far outside, and at the ends of int, where a shift by half the
// frame's size could overflow.
const Position PLACES[] = {
    Position(0, 0),
    Position(10, 5),
    Position(COLUMNS - 1, ROWS - 1),
    Position(-3, -2),
    Position(COLUMNS - 2, 3),
    Position(-100000, ROWS / 2),
    Position(5, 1000000),
    Position(INT_MIN, INT_MIN),
    Position(INT_MAX, INT_MAX),
    Position(INT_MIN, 0),
    Position(0, INT_MAX),
};

// Only the first frames are read back cell by cell: a file of many tiny frames would otherwise
// spend its time in the check, not in the reader.
const int CHECKED_FRAMES = 4;

std::filesystem::path scratch;
std::string inputPath;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "sprite_fuzzer: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// The input file is rewritten for every run; a folder in memory keeps that off the disk, which
// would otherwise take most of the time.
std::filesystem::path scratchParent() {
    std::error_code ignored;
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored) &&
        access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// The reader's promises about what it keeps, whatever the file held.
void checkSprite(const Sprite& sprite) {
    if (sprite.getFrameCount() < 0)
        fail("negative frame count");
    for (int i = 0; i < sprite.getFrameCount(); i++) {
        const Frame frame = sprite.getFrame(i);
        if (frame.getString().empty())
            continue;
        if (frame.getWidth() != sprite.getWidth() || frame.getHeight() != sprite.getHeight())
            fail("a frame's size differs from its sprite's");
        const long long cells = static_cast<long long>(frame.getWidth()) * frame.getHeight();
        if (static_cast<long long>(frame.getString().size()) > cells)
            fail("a frame holds more characters than its rectangle");
    }
    if (!sprite.getFrame(-1).getString().empty() ||
        !sprite.getFrame(sprite.getFrameCount()).getString().empty())
        fail("a frame out of range is not empty");
}

// Drawn from the top-left corner into a blank buffer, every printable character the frame
// holds must sit in its own cell.
void checkPlacement(const Frame& frame, int color) {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    werase(graphics.getBuffer());
    graphics.drawFrame(Position(0, 0), frame, false, color);
    const std::string& text = frame.getString();
    const long long width = frame.getWidth();
    for (long long r = 0; r < frame.getHeight() && r < ROWS; r++) {
        for (long long c = 0; c < width && c < COLUMNS; c++) {
            const long long index = r * width + c;
            if (index >= static_cast<long long>(text.size()))
                return;
            const unsigned char byte = static_cast<unsigned char>(text[index]);
            if (byte >= ' ' && byte < 127 &&
                headless::charAt(static_cast<int>(c), static_cast<int>(r)) != text[index])
                fail("a frame's character is not in its cell");
        }
    }
}

void drawSprite(const Sprite& sprite) {
    GraphicsManager& graphics = GraphicsManager::getInstance();
    for (int i = 0; i < sprite.getFrameCount(); i++) {
        const Frame frame = sprite.getFrame(i);
        const int expected = frame.getString().empty() ? -1 : 0;
        if (i < CHECKED_FRAMES)
            checkPlacement(frame, sprite.getColor());
        for (const Position& place : PLACES)
            for (const bool centered : {false, true})
                if (graphics.drawFrame(place, frame, centered, sprite.getColor()) != expected)
                    fail("drawFrame's result does not match the frame");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string name = (scratchParent() / "kestrin-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        fail("cannot make a scratch folder");
    scratch = name;
    inputPath = (scratch / "input.txt").string();
    std::atexit(removeScratch);

    // The log manager opens "kestrin.log" in the working directory once, at start-up; the
    // fuzzer's own folders on the command line are relative to the directory it was started in.
    const std::filesystem::path started_in = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    // A faulty input writes a line or two to the log; over millions of inputs that would fill
    // the disk, and nothing reads it here.
    if (symlink("/dev/null", "kestrin.log") != 0)
        fail("cannot point the log at /dev/null");
    headless::open(COLUMNS, ROWS);
    LogManager::getInstance();
    GraphicsManager& graphics = GraphicsManager::getInstance();
    ResourceManager::getInstance();
    std::filesystem::current_path(started_in);

    if (!graphics.isStarted() || graphics.getHorizontal() != COLUMNS ||
        graphics.getVertical() != ROWS)
        fail("the headless terminal did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* p_file = std::fopen(inputPath.c_str(), "wb");
    if (p_file == nullptr)
        fail("cannot write the input file");
    if (size > 0 && std::fwrite(data, 1, size, p_file) != size)
        fail("cannot write the input file");
    std::fclose(p_file);

    ResourceManager& resources = ResourceManager::getInstance();
    const int result = resources.loadSprite(inputPath, LABEL);
    const Sprite* p_sprite = resources.getSprite(LABEL);
    if ((result == 0) != (p_sprite != nullptr))
        fail("loadSprite's result does not match the store");
    if (p_sprite == nullptr)
        return 0;

    checkSprite(*p_sprite);
    drawSprite(*p_sprite);
    // Showing the buffer now and then puts curses' own output under the sanitizers as well.
    static unsigned runs = 0;
    if (++runs % 64 == 0)
        GraphicsManager::getInstance().swapBuffers();

    // Unloaded every time, so the store never fills and every input starts from the same state.
    if (resources.unloadSprite(LABEL) != 0)
        fail("the stored sprite cannot be unloaded");
    return 0;
}
