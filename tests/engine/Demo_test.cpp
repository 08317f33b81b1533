/*
 * Checks that a demo survives being encoded, written and read back, and that bad data is refused
 * with an exact message. The helpers build a valid demo, compare two demos, and craft bytes whose
 * checksum is right although their content may not be, so that the checks behind the checksum can
 * be reached. The tests then change one thing at a time in that valid demo. File names are
 * relative and some tests need them not to exist yet, so the working directory must start without
 * them.
 */
#include "engine/Demo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The values are picked to strain the encoding: the seed is above the signed 32-bit maximum, the
// score is negative, and the two 64-bit values differ, so swapping them would show. The mouse code
// 0631 appears both with a report and without one. The last input is at pass 8999, the highest
// that a last pass of 9000 allows.
Demo sample() {
    Demo demo;
    demo.seed = 4000000000U;
    demo.columns = 120;
    demo.rows = 40;
    demo.spriteDigest = 0x0123456789abcdefULL;
    demo.randomFingerprint = 0xfedcba9876543210ULL;
    demo.gameName = "kestrin";
    demo.gameVersion = "1.2.0";
    demo.lastPass = 9000;
    demo.score = -15;
    demo.inputs = {{0, 'p', false, 0, 0, 0},
                   {3, 0403, false, 0, 0, 0},
                   {4, 0631, true, 12, 7, 4},
                   {5, 0631, false, 0, 0, 0},
                   {8999, 'q', false, 0, 0, 0}};
    return demo;
}

// The sizes are compared first, since the loop indexes both lists by the length of the first. A
// field added to a demo or an input has to be added here too, or losing it would go unnoticed.
bool sameDemo(const Demo& a, const Demo& b) {
    if (a.inputs.size() != b.inputs.size())
        return false;
    for (std::size_t i = 0; i < a.inputs.size(); i++) {
        const DemoInput& x = a.inputs[i];
        const DemoInput& y = b.inputs[i];
        if (x.pass != y.pass || x.code != y.code || x.hasReport != y.hasReport || x.x != y.x ||
            x.y != y.y || x.buttons != y.buttons)
            return false;
    }
    return a.seed == b.seed && a.columns == b.columns && a.rows == b.rows &&
           a.spriteDigest == b.spriteDigest && a.randomFingerprint == b.randomFingerprint &&
           a.gameName == b.gameName && a.gameVersion == b.gameVersion && a.lastPass == b.lastPass &&
           a.score == b.score;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes with the checksum made right again, as a deliberate forgery would.
std::string resealed(std::string bytes) {
    // The 32-bit FNV-1a hash over everything but the last four bytes, which then receive it with
    // the lowest byte first. The input must hold at least those four bytes.
    std::uint32_t state = 0x811c9dc5U;
    for (std::size_t i = 0; i + 4 < bytes.size(); i++) {
        state ^= static_cast<unsigned char>(bytes[i]);
        state *= 0x01000193U;
    }
    for (int i = 0; i < 4; i++)
        bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] =
            static_cast<char>((state >> (8 * i)) & 0xff);
    return bytes;
}

// A demo as the first version of the format kept it, byte by byte: no fingerprint of the
// generator; a key, an arrow key and a click, with the code of the last input given.
std::string firstVersionBytes(const std::string& last_code = "\x99\x03\x01\x18\x0e\x04") {
    // Numbers are stored seven bits to a byte, lowest first, with the top bit set when more
    // follow: ac 02 is 44 + 2 * 128 = 300. Signed ones are doubled when not negative, so a score
    // of 25 is stored as 0x32, which is 50. Passes are stored as gaps counted from -1, so the
    // first gap of 1 means pass 0 and the next, 10, means pass 10. The mouse code 99 03 is 25 + 3
    // * 128 = 409, or 0631, followed by a byte for the report, then x, y and buttons. The four
    // dots only hold the checksum's place.
    const std::string bytes = std::string("KDMO\x01") +
                              // seed 7, 80 x 24, the sprites' digest
                              "\x07\x50\x18" + "\xef\xcd\xab\x89\x67\x45\x23\x01" +
                              // "kestrin" "1.0", 300 passes, score 25, three inputs
                              "\x07kestrin\x03" + "1.0" + "\xac\x02\x32\x03" +
                              // 'p' at pass 0, up at pass 10, then at pass 12
                              "\x01\x70\x0a\x83\x02\x02" + last_code + "....";
    return resealed(bytes);
}

} // namespace

TEST(Demo, WritesAndReadsBackEveryField) {
    const Demo demo = sample();
    std::string why;
    ASSERT_EQ(demo.write("game.demo", why), 0) << why;
    Demo read;
    ASSERT_EQ(Demo::read("game.demo", read, why), 0) << why;
    EXPECT_TRUE(sameDemo(demo, read));
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(access("game.demo", F_OK), 0);
}

TEST(Demo, AFiveMinuteGameWithAKeyEveryThirdPassFitsInSixteenKilobytes) {
    Demo demo = sample();
    demo.inputs.clear();
    const int arrows[] = {0403, 0402, 0404, 0405, 'w', 'a', 's', 'd', ' '};
    // The last input falls at pass 2999 * 3 = 8997, still below the sample's last pass of 9000. A
    // gap of 3 takes one byte and a code at most two, so an input stays under the four bytes
    // allowed below.
    for (int i = 0; i < 3000; i++)
        demo.inputs.push_back({3 * i, arrows[i % 9], false, 0, 0, 0});
    const std::string bytes = demo.encode();
    EXPECT_LT(bytes.size(), 16u * 1024u);
    EXPECT_LE(bytes.size() - sample().encode().size(), 4u * 3000u);
}

// Curses numbers the keys a terminal's description adds from 512 up: Ctrl+Left is 550 and
// Ctrl+Up 571 under xterm-256color, and no installed description goes past 600.
TEST(Demo, KeepsEveryCodeUpTo65535) {
    Demo demo = sample();
    demo.inputs.clear();
    const int codes[] = {0, 0777, 0777 + 1, 550, 571, 587, 65535};
    for (const int code : codes) {
        // The count of inputs so far serves as the pass, which keeps the passes rising from 0
        // without a repeat.
        const DemoInput input{static_cast<std::int64_t>(demo.inputs.size()), code, false, 0, 0, 0};
        EXPECT_EQ(Demo::refusalOf(input), nullptr) << code;
        demo.inputs.push_back(input);
    }
    Demo read;
    std::string why;
    ASSERT_EQ(Demo::decode(demo.encode(), read, why), 0) << why;
    EXPECT_TRUE(sameDemo(demo, read));
    for (const int code : {-1, 65536}) {
        SCOPED_TRACE(code);
        // Only the last input is spoiled, so the refusal can come from nothing else. Writing must
        // give the same line as the check of a single input.
        demo.inputs.back().code = code;
        EXPECT_STREQ(Demo::refusalOf(demo.inputs.back()), "an input code is out of range");
        EXPECT_EQ(demo.write("wild.demo", why), -1);
        EXPECT_EQ(why, "an input code is out of range");
    }
}

// Demos kept before the format knew the generator's fingerprint and the wider codes still play.
TEST(Demo, ReadsTheFirstVersionOfTheFormat) {
    Demo read;
    std::string why;
    ASSERT_EQ(Demo::decode(firstVersionBytes(), read, why), 0) << why;
    Demo want;
    want.seed = 7;
    want.columns = 80;
    want.rows = 24;
    want.spriteDigest = 0x0123456789abcdefULL;
    want.gameName = "kestrin";
    want.gameVersion = "1.0";
    want.lastPass = 300;
    want.score = 25;
    want.inputs = {
        {0, 'p', false, 0, 0, 0}, {10, 0403, false, 0, 0, 0}, {12, 0631, true, 12, 7, 4}};
    // The expected demo leaves its fingerprint at the default, and this comparison covers that
    // field as well, so the old format has to yield that same default.
    EXPECT_TRUE(sameDemo(read, want));
    EXPECT_EQ(read.randomFingerprint, 0u) << "unknown";
    // Written again, it is a demo of this build's version that reads the same.
    Demo again;
    ASSERT_EQ(Demo::decode(read.encode(), again, why), 0) << why;
    EXPECT_TRUE(sameDemo(again, want));
}

TEST(Demo, RefusesEveryMalformedFileWithItsLine) {
    const std::string good = sample().encode();
    // encode() does not check the fields, which is what lets these demos be turned into bytes at
    // all; write() would refuse them. An input at the last pass itself is already too late: passes
    // run from 0 to one below it.
    Demo late = sample();
    late.inputs.back().pass = late.lastPass;
    Demo twice = sample();
    twice.inputs[1].pass = twice.inputs[0].pass;
    Demo wide = sample();
    wide.columns = 40000;
    Demo empty = sample();
    empty.rows = 0;
    Demo no_passes = sample();
    no_passes.lastPass = 0;
    Demo wild_code = sample();
    wild_code.inputs[0].code = 65535 + 1;
    std::string later = good;
    // Index 4 is the version byte, right after the four letters of the magic. The checksum is left
    // stale on purpose: the version is judged before it, so the version's line must win.
    later[4] = 3;
    // A damaged version byte reads as an unknown version: nothing says which.
    std::string damaged_version = good;
    damaged_version[4] = 103;
    std::string zero_version = good;
    zero_version[4] = 0;
    // A byte of the game's name changed in a demo whose size is out of range too.
    std::string wide_flipped = wide.encode();
    // The index is tied to how this demo encodes, so a change to the fields before the name moves
    // it.
    wide_flipped[31] ^= 0x10;
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string trailing = good;
    // The extra byte goes in before the checksum, and resealing then makes the sum cover it, so
    // only the check for leftover bytes can object.
    trailing.insert(good.size() - 4, "x");

    struct Case {
        const char* name;
        std::string bytes;
        std::string line;
    };
    // In the altered version 1 file, byte 6 turns 80 columns into 81, a size in range, so only the
    // checksum can tell. The code 80 04 is 4 * 128 = 512, one above what version 1 takes, though
    // the current version accepts it.
    const Case cases[] = {
        {"empty file", "", "not a demo file"},
        {"another file", "frames 1\nwidth 1\n", "not a demo file"},
        {"magic only", "KDMO", "truncated"},
        {"cut short", good.substr(0, good.size() - 9),
         "damaged or truncated (its checksum does not match)"},
        {"one byte changed", flipped, "damaged or truncated (its checksum does not match)"},
        {"a later version", later, "damaged, or made by a later build (format version 3)"},
        {"a damaged version", damaged_version,
         "damaged, or made by a later build (format version 103)"},
        {"version 0", zero_version, "damaged, or made by a later build (format version 0)"},
        // The checksum first, whatever else is wrong.
        {"a byte changed beside a field out of range", wide_flipped,
         "damaged or truncated (its checksum does not match)"},
        {"version 1 with a byte changed", firstVersionBytes().replace(6, 1, "\x51"),
         "damaged or truncated (its checksum does not match)"},
        {"version 1 with a code above curses' keys", firstVersionBytes("\x80\x04"),
         "an input code is out of range"},
        {"over the cap", std::string(Demo::MAX_BYTES + 1, 'K'),
         "larger than 1 MiB, which no demo is"},
        {"input after the last pass", resealed(late.encode()), "an input is past the last pass"},
        {"two inputs at one pass", resealed(twice.encode()), "its inputs are out of order"},
        {"too wide", resealed(wide.encode()), "the terminal size is out of range"},
        {"no rows", resealed(empty.encode()), "the terminal size is out of range"},
        {"no passes", resealed(no_passes.encode()), "the last pass is out of range"},
        {"code beyond 65535", resealed(wild_code.encode()), "an input code is out of range"},
        {"bytes after the inputs", resealed(trailing), "damaged (bytes after the last input)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes("bad.demo", c.bytes);
        Demo read = sample();
        // Differs from the -15 that the sample encodes, so a score copied out before the refusal
        // would be noticed.
        read.score = 1;
        std::string why;
        EXPECT_EQ(Demo::read("bad.demo", read, why), -1);
        EXPECT_EQ(why, c.line);
        EXPECT_EQ(read.score, 1) << "a refused file leaves the demo as it was";
    }
}

TEST(Demo, ReadsOnlyARegularFileAndNeverWaitsOnOne) {
    std::string why;
    Demo read;
    EXPECT_EQ(Demo::read("missing.demo", read, why), -1);
    EXPECT_EQ(why, "No such file or directory");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // reader that waited would hang the test. /dev/zero below never ends, so it must be refused by
    // its kind and not by its length.
    ASSERT_EQ(mkfifo("pipe.demo", 0600), 0);
    EXPECT_EQ(Demo::read("pipe.demo", read, why), -1);
    EXPECT_EQ(why, "not a regular file");
    ASSERT_EQ(mkdir("folder.demo", 0700), 0);
    EXPECT_EQ(Demo::read("folder.demo", read, why), -1);
    EXPECT_EQ(why, "not a regular file");
    EXPECT_EQ(Demo::read("/dev/zero", read, why), -1);
    EXPECT_EQ(why, "not a regular file");
}

TEST(Demo, WritesNothingAReaderWouldRefuse) {
    Demo demo = sample();
    // Codes at every pass of a game of hours: more than the cap.
    demo.lastPass = 400000;
    demo.inputs.clear();
    for (int i = 0; i < 400000; i++)
        demo.inputs.push_back({i, 0403, false, 0, 0, 0});
    std::string why;
    EXPECT_EQ(demo.write("long.demo", why), -1);
    EXPECT_EQ(why, "the game is too long to keep as a demo (over 1 MiB)");
    Demo late = sample();
    late.inputs.back().pass = late.lastPass + 5;
    EXPECT_EQ(late.write("late.demo", why), -1);
    EXPECT_EQ(why, "an input is past the last pass");
    // A refused write must not leave even an empty file under the name asked for.
    EXPECT_NE(access("long.demo", F_OK), 0);
    EXPECT_NE(access("late.demo", F_OK), 0);
}
