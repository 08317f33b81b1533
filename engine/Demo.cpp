#include "Demo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

const char MAGIC[4] = {'K', 'D', 'M', 'O'};
const std::size_t CHECKSUM_BYTES = 4;
// The first version of the format, which kept curses' standard keys only (up to its KEY_MAX)
// and no fingerprint of the generator.
const std::uint64_t FIRST_VERSION = 1;
const int FIRST_VERSION_MAX_CODE = 0777;

// 32-bit FNV-1a over the bytes before the checksum.
std::uint32_t checksum(const std::string& bytes, std::size_t length) {
    std::uint32_t state = 0x811c9dc5U;
    for (std::size_t i = 0; i < length; i++) {
        // Through unsigned char, since a negative char would widen to an int with its upper bits
        // set and change the sum.
        state ^= static_cast<unsigned char>(bytes[i]);
        state *= 0x01000193U;
    }
    return state;
}

// The caller makes sure that at + count lies within the bytes; a count above 8 would shift past
// the 64 bits.
std::uint64_t littleEndian(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; i++)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes 0xAC
// 0x02, and 0 is a single zero byte.
void putNumber(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// A signed number folded so that small magnitudes of either sign stay short.
void putSigned(std::string& out, std::int64_t value) {
    // Doubles the value and flips every bit if it was negative, so 0, -1, 1, -2 become 0, 1, 2, 3.
    putNumber(out, (static_cast<std::uint64_t>(value) << 1) ^
                       static_cast<std::uint64_t>(value < 0 ? -1 : 0));
}

void putText(std::string& out, const std::string& text) {
    putNumber(out, text.size());
    out += text;
}

// Lowest byte first, as littleEndian() reads it, whatever the machine's own order.
void putFixed(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Reads the fields of a demo from its bytes, remembering the first thing that went wrong.
class Reader {
public:
    // Only a reference to the bytes is kept, so they must outlive the reader. No read goes past
    // last, where the checksum begins.
    Reader(const std::string& file_bytes, std::size_t last) : bytes(file_bytes), end(last), at(0) {}

    std::uint64_t number() {
        std::uint64_t value = 0;
        // Shifts run from 0 to 63, ten bytes at most. For 0xAC 0x02 the loop joins 0x2C and 2 << 7
        // into 300.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end)
                return fail("truncated");
            const unsigned char byte = static_cast<unsigned char>(bytes[at++]);
            // A tenth byte may add one bit only.
            if (shift == 63 && byte > 1)
                return fail("damaged (a number out of range)");
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                // One way to write each number: a writer never ends one on a zero byte.
                return byte == 0 && shift > 0 ? fail("damaged (a number out of range)") : value;
        }
        return fail("damaged (a number out of range)");
    }
    // A number no greater than limit.
    std::uint64_t upTo(std::uint64_t limit, const char* p_what) {
        // After a failure number() returns 0, which is within every limit, so the first reason
        // stands.
        const std::uint64_t value = number();
        return value > limit ? fail(p_what) : value;
    }
    int signedInt(const char* p_what) {
        const std::uint64_t folded = number();
        // Undoes the fold of putSigned(), the lowest bit giving the sign: 3 becomes 1 ^ -1, which
        // is -2.
        const std::int64_t value =
            static_cast<std::int64_t>(folded >> 1) ^ -static_cast<std::int64_t>(folded & 1);
        if (value < INT32_MIN || value > INT32_MAX)
            return static_cast<int>(fail(p_what));
        return static_cast<int>(value);
    }
    std::string text(std::size_t limit, const char* p_what) {
        const std::size_t length = static_cast<std::size_t>(upTo(limit, p_what));
        // The position never passes end, so this subtraction cannot wrap.
        if (end - at < length) {
            fail("truncated");
            return std::string();
        }
        at += length;
        return bytes.substr(at - length, length);
    }
    std::uint64_t fixed(std::size_t count) {
        if (end - at < count)
            return fail("truncated");
        at += count;
        return littleEndian(bytes, at - count, count);
    }
    // Also true after a failure, which moves to the end, so failed() has to be asked first.
    bool atEnd() const { return at == end; }
    bool failed() const { return !problem.empty(); }
    const std::string& why() const { return problem; }

private:
    std::uint64_t fail(const char* p_what) {
        if (problem.empty())
            problem = p_what;
        // With nothing left, each later read fails as well, and a loop over the inputs cannot go
        // on through damaged bytes.
        at = end;
        return 0;
    }

    const std::string& bytes;
    const std::size_t end;
    std::size_t at;
    std::string problem;
};

bool sideInRange(int side) { return side >= 1 && side <= Demo::MAX_SIDE; }

} // namespace

std::string Demo::encode() const {
    std::string out(MAGIC, sizeof MAGIC);
    putNumber(out, FORMAT_VERSION);
    putNumber(out, seed);
    putNumber(out, static_cast<std::uint64_t>(columns));
    putNumber(out, static_cast<std::uint64_t>(rows));
    putFixed(out, spriteDigest, 8);
    putFixed(out, randomFingerprint, 8);
    putText(out, gameName);
    putText(out, gameVersion);
    putNumber(out, static_cast<std::uint64_t>(lastPass));
    putSigned(out, score);
    putNumber(out, inputs.size());
    // Each pass as its distance from the one before, so that a code costs two or three bytes.
    std::int64_t previous = -1;
    for (const DemoInput& input : inputs) {
        putNumber(out, static_cast<std::uint64_t>(input.pass - previous));
        previous = input.pass;
        putNumber(out, static_cast<std::uint64_t>(input.code));
        if (input.code == MOUSE_CODE)
            putNumber(out, input.hasReport ? 1 : 0);
        if (!input.hasReport)
            continue;
        putSigned(out, input.x);
        putSigned(out, input.y);
        putNumber(out, input.buttons);
    }
    putFixed(out, checksum(out, out.size()), CHECKSUM_BYTES);
    return out;
}

int Demo::decode(const std::string& bytes, Demo& demo, std::string& why) {
    const auto refuse = [&why](const std::string& line) {
        why = line;
        return -1;
    };
    if (bytes.size() > MAX_BYTES)
        return refuse("larger than 1 MiB, which no demo is");
    if (bytes.size() < sizeof MAGIC || bytes.compare(0, sizeof MAGIC, MAGIC, sizeof MAGIC) != 0)
        return refuse("not a demo file");
    const std::size_t end = bytes.size() - std::min(bytes.size(), CHECKSUM_BYTES);
    Reader in(bytes, end);
    in.fixed(sizeof MAGIC);
    const std::uint64_t version = in.number();
    if (in.failed())
        return refuse(in.why());
    // The checksum's place is known for the versions this build reads only: a later version
    // may move it, so that a file of one cannot be told from a damaged file.
    if (version != FIRST_VERSION && version != FORMAT_VERSION)
        return refuse("damaged, or made by a later build (format version " +
                      std::to_string(version) + ")");
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    if (littleEndian(bytes, end, CHECKSUM_BYTES) != checksum(bytes, end))
        return refuse("damaged or truncated (its checksum does not match)");
#endif

    Demo read;
    read.seed = static_cast<std::uint32_t>(in.upTo(UINT32_MAX, "the seed is out of range"));
    read.columns = static_cast<int>(in.upTo(MAX_SIDE, "the terminal size is out of range"));
    read.rows = static_cast<int>(in.upTo(MAX_SIDE, "the terminal size is out of range"));
    read.spriteDigest = in.fixed(8);
    if (version != FIRST_VERSION)
        read.randomFingerprint = in.fixed(8);
    read.gameName = in.text(MAX_NAME, "the game's name or version is too long");
    read.gameVersion = in.text(MAX_NAME, "the game's name or version is too long");
    read.lastPass = static_cast<std::int64_t>(in.upTo(MAX_PASSES, "the last pass is out of range"));
    read.score = in.signedInt("the score is out of range");
    // Every code takes at least two bytes, so a larger count is damage, and no allocation
    // follows a count the file cannot hold.
    const std::uint64_t count = in.upTo(bytes.size() / 2, "truncated");
    if (in.failed())
        return refuse(in.why());
    read.inputs.reserve(static_cast<std::size_t>(count));
    const std::uint64_t max_code = version == FIRST_VERSION ? FIRST_VERSION_MAX_CODE : MAX_CODE;
    std::int64_t previous = -1;
    for (std::uint64_t i = 0; i < count && !in.failed(); i++) {
        DemoInput input{};
        input.pass = previous + static_cast<std::int64_t>(
                                    in.upTo(MAX_PASSES, "an input is past the last pass"));
        previous = input.pass;
        input.code = static_cast<int>(in.upTo(max_code, "an input code is out of range"));
        if (input.code == MOUSE_CODE)
            input.hasReport = in.upTo(1, "damaged (a mouse report's mark)") == 1;
        if (input.hasReport) {
            input.x = in.signedInt("a mouse report's cell is out of range");
            input.y = in.signedInt("a mouse report's cell is out of range");
            input.buttons = static_cast<std::uint32_t>(
                in.upTo(UINT32_MAX, "damaged (a mouse report's buttons)"));
        }
        read.inputs.push_back(input);
    }
    if (in.failed())
        return refuse(in.why());
    if (!in.atEnd())
        return refuse("damaged (bytes after the last input)");
    if (read.check(why) != 0)
        return -1;
    // A long demo's inputs are megabytes: moved, never copied.
    demo = std::move(read);
    return 0;
}

int Demo::check(std::string& why) const {
    const auto refuse = [&why](const char* p_line) {
        why = p_line;
        return -1;
    };
    if (!sideInRange(columns) || !sideInRange(rows))
        return refuse("the terminal size is out of range");
    if (gameName.size() > MAX_NAME || gameVersion.size() > MAX_NAME)
        return refuse("the game's name or version is too long");
    if (lastPass < 1 || lastPass > MAX_PASSES)
        return refuse("the last pass is out of range");
    std::int64_t previous = -1;
    for (const DemoInput& input : inputs) {
        // One code a pass at most, so passes only increase.
        if (input.pass <= previous)
            return refuse("its inputs are out of order");
        if (input.pass >= lastPass)
            return refuse("an input is past the last pass");
        if (const char* const p_refusal = refusalOf(input))
            return refuse(p_refusal);
        previous = input.pass;
    }
    return 0;
}

const char* Demo::refusalOf(const DemoInput& input) {
    if (input.code < 0 || input.code > MAX_CODE)
        return "an input code is out of range";
    if (input.hasReport && (input.code != MOUSE_CODE || input.x < -1 || input.x > MAX_SIDE ||
                            input.y < -1 || input.y > MAX_SIDE))
        return "a mouse report's cell is out of range";
    return nullptr;
}

int Demo::write(const std::string& name, std::string& why, const Folder& folder) const {
    if (check(why) != 0)
        return -1;
    const std::string bytes = encode();
    if (bytes.size() > MAX_BYTES) {
        why = "the game is too long to keep as a demo (over 1 MiB)";
        return -1;
    }
    // The name always holds a whole demo or none.
    if (folder.replaceFile(name, bytes, 0644) != 0) {
        why = "cannot write " + folder.pathOf(name) + ": " + std::strerror(errno);
        return -1;
    }
    return 0;
}

int Demo::read(const std::string& name, Demo& demo, std::string& why, const Folder& folder) {
    // One byte past the cap is enough to know a file too large.
    std::string bytes;
    if (folder.readRegularFile(name, MAX_BYTES + 1, bytes, why) != 0)
        return -1;
    return decode(bytes, demo, why);
}
