/*
 * Loads sprites from text files into an array that owns them, and finds them again by label.
 * loadSprite() reads the tagged header lines in a fixed order, frames, width, height and color,
 * then calls readFrame() until the stream is no longer good. The helpers share one stream and one
 * line counter, so each call carries on where the last one stopped reading.
 */
#include "ResourceManager.h"

#include "Digest.h"
#include "LogManager.h"
#include "Sprite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// No terminal is this large; a larger side can only come from a damaged file.
const int MAX_SPRITE_SIDE = 10000;

const char* const COLOR_NAMES[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

// The place of the name in COLOR_NAMES, matched exactly; an unknown or empty name gives 7, white.
int colorNumber(const std::string& name) {
    for (int i = 0; i < 8; i++)
        if (name == COLOR_NAMES[i])
            return i;
    return 7;
}

// A decimal integer as strtol reads it, held to the range of an int instead of overflowing.
int parseNumber(const std::string& text) {
    errno = 0;
    // Reading stops at the first character that is not part of the number, so "12ab" gives 12, and
    // text without leading digits gives 0. Beyond the range of long, strtol itself returns the
    // nearest limit.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The value starts one character after the tag; a line of the tag alone has none.
std::string valueAfter(const std::string& line, size_t tag_length) {
    // For "width 12" and a tag length of 5 this is substr(6), "12"; the character between is
    // skipped whatever it is. The size check keeps the start within the line, since substr throws
    // when it lies past the end.
    return line.size() > tag_length ? line.substr(tag_length + 1) : std::string();
}

// A line shorter than the tag compares unequal, so an empty line never matches a header tag.
bool startsWith(const std::string& line, const char* tag) {
    return line.compare(0, std::strlen(tag), tag) == 0;
}

} // namespace

// getline leaves the '\r' of a CRLF line ending in place. Kept, it would stop "end" and "eof" from
// matching and make a full row one character wider than the sprite.
void discardCR(std::string& str) {
    if (!str.empty() && str.back() == '\r')
        str.pop_back();
}

// Failure gives -1, the same as a -1 written in the file; loadSprite() refuses both through its
// checks for negative numbers. The line counter moves on only when the tag matched.
int readLineInt(std::ifstream* p_file, int* p_line_number, const char* tag) {
    LogManager& log = LogManager::getInstance();
    if (!p_file->good()) {
        log.writeLog("ResourceManager::readLineInt() Error file no good");
        return -1;
    }
    std::string line;
    std::getline(*p_file, line);
    discardCR(line);
    if (!startsWith(line, tag)) {
        log.writeLog("ResourceManager::readLineInt() Error line does not match tag line '%d'",
                     *p_line_number);
        return -1;
    }
    const int number = parseNumber(valueAfter(line, std::strlen(tag)));
    (*p_line_number)++;
    return number;
}

Frame readFrame(std::ifstream* p_file, int* p_line_number, int width, int height) {
    LogManager& log = LogManager::getInstance();
    std::string picture;
    std::string line;
    // A stream that is no longer good has no rows left to give, so the loop ends with it.
    for (int row = 0; row < height && p_file->good(); row++) {
        std::getline(*p_file, line);
        (*p_line_number)++;
        discardCR(line);
        if (line == "eof") {
            // A closed file reads as no longer good, so nothing after "eof" is looked at.
            p_file->close();
            // A successful close() sets no error bit, so without this good() would stay true and
            // loadSprite() would go on asking for frames.
            p_file->setstate(std::ios::failbit);
            break;
        }
        if (line.size() > static_cast<size_t>(width)) {
            log.writeLog("ResourceManager::readFrame() Error: line '%d' length '%d' is greater "
                         "than width '%d'",
                         *p_line_number, static_cast<int>(std::min<size_t>(line.size(), INT_MAX)),
                         width);
            return Frame();
        }
        picture += line;
    }
    // Skipped after "eof", or when the file ran out within the rows, as there is then no "end"
    // line to read.
    if (p_file->is_open() && p_file->good()) {
        std::getline(*p_file, line);
        discardCR(line);
        if (line != "end") {
            log.writeLog(
                "ResourceManager::readFrame() Error: no end after frame, last line not EOF");
            return Frame();
        }
        (*p_line_number)++;
    }
    return Frame(width, height, picture);
}

ResourceManager::ResourceManager() : spriteCount(0) { startUp(); }

ResourceManager& ResourceManager::getInstance() {
    static ResourceManager rm;
    return rm;
}

int ResourceManager::startUp() {
    setStarted(true);
    LogManager::getInstance().writeLog("The ResourceManager has started!");
    return 0;
}

void ResourceManager::shutDown() {
    for (int i = 0; i < spriteCount; i++)
        delete p_sprites[i];
    // With the count at zero no lookup reaches the deleted pointers, and a second call deletes
    // nothing.
    spriteCount = 0;
    setStarted(false);
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
    LogManager& log = LogManager::getInstance();
    if (spriteCount == MAX_SPRITES) {
        log.writeLog("ResourceManager::loadSprite() Error sprite store is full");
        return -1;
    }
    std::ifstream file(filename);
    if (!file.is_open()) {
        log.writeLog("ResourceManager::loadSprite() Error opening file");
        return -1;
    }
    int line_number = 0;
    const int frames = readLineInt(&file, &line_number, "frames");
    const int width = readLineInt(&file, &line_number, "width");
    const int height = readLineInt(&file, &line_number, "height");
    // The three reads above run even when an earlier one failed; a -1 from any of them ends the
    // load in this check or the next, before a Sprite is built.
    if (frames < 0) {
        log.writeLog("ResourceManager::loadSprite() Error frames '%d' is negative", frames);
        return -1;
    }
    // Zero and 10000 pass, 10001 does not. A number too large for an int arrives here as INT_MAX
    // and is refused too.
    if (width < 0 || width > MAX_SPRITE_SIDE || height < 0 || height > MAX_SPRITE_SIDE) {
        log.writeLog("ResourceManager::loadSprite() Error width '%d' or height '%d' out of range",
                     width, height);
        return -1;
    }
    auto p_sprite = std::make_unique<Sprite>(frames);
    p_sprite->setWidth(width);
    p_sprite->setHeight(height);

    if (!file.good()) {
        log.writeLog("ResourceManager::readLineStr() Error file no good");
        return -1;
    }
    std::string line;
    std::getline(file, line);
    discardCR(line);
    if (!startsWith(line, "color")) {
        log.writeLog("ResourceManager::readLineStr() Error line does not match tag line '%d'",
                     line_number);
        return -1;
    }
    line_number++;
    p_sprite->setColor(colorNumber(valueAfter(line, std::strlen("color"))));

    // The stream, not the frames number, ends this loop. Each call takes at least one line, even
    // at height 0, where it reads the line for "end", so the loop cannot run on without progress.
    while (file.good())
        p_sprite->addFrame(readFrame(&file, &line_number, width, height));

    p_sprite->setLabel(label);
    // The array takes ownership only once the whole file has been read; on every earlier return
    // the unique_ptr frees the sprite. The check for a full store at the top guarantees the slot.
    p_sprites[spriteCount++] = p_sprite.release();
    return 0;
}

int ResourceManager::unloadSprite(std::string label) {
    for (int i = 0; i < spriteCount; i++) {
        if (p_sprites[i]->getLabel() != label)
            continue;
        delete p_sprites[i];
        // Shifting, rather than moving the last sprite into the gap, keeps the array in load
        // order.
        for (int j = i; j < spriteCount - 1; j++)
            p_sprites[j] = p_sprites[j + 1];
        spriteCount--;
        return 0;
    }
    LogManager::getInstance().writeLog("ResourceManager::unLoadSprite() Error Sprite not found");
    return -1;
}

// Labels are not checked for duplicates on loading, so the one loaded first is found until it is
// unloaded. The sprite stays owned by the manager, and the pointer dangles after unloadSprite() or
// shutDown() deletes it.
Sprite* ResourceManager::getSprite(std::string label) const {
    for (int i = 0; i < spriteCount; i++)
        if (p_sprites[i]->getLabel() == label)
            return p_sprites[i];
    LogManager::getInstance().writeLog("ResourceManager::getSprite() Error sprite not found");
    return nullptr;
}

// Sprites go in by load order, with their contents but not their file names, so the same sprites
// loaded in the same order feed the digest the same input wherever their files lie.
std::uint64_t ResourceManager::getSpriteDigest() const {
    Digest digest;
    for (int i = 0; i < spriteCount; i++) {
        const Sprite& sprite = *p_sprites[i];
        digest.add(sprite.getLabel());
        digest.add(sprite.getWidth());
        digest.add(sprite.getHeight());
        digest.add(sprite.getColor());
        digest.add(sprite.getFrameCount());
        for (int frame = 0; frame < sprite.getFrameCount(); frame++)
            digest.add(sprite.getFrame(frame).getString());
    }
    return digest.value();
}
