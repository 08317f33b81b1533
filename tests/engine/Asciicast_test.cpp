/*
 * Checks the text of a terminal recording at three levels: the JSON escaping of one string, the
 * time of one pass, and the whole text a recording object builds up. The two static helpers append
 * to a string the caller passes in. The object starts with a header line and gains one event line
 * for a pass that sent bytes. Expected values are spelled out in full, so a change of spacing, key
 * order or escaping shows as a failure.
 */
#include "engine/Asciicast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Asciicast, EscapesBytesAsJsonKeepingWellFormedUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string json;
    };
    // The six characters of the JSON escape, not the UTF-8 bytes of the character. One stands for
    // each refused byte, so an overlong three-byte sequence gives three.
    const std::string replaced = "\\ufffd";
    // The control bytes need an explicit length because the literal begins with a NUL. Literals
    // are split before a "b" or "A" because a hex escape would otherwise take that letter as
    // another digit.
    const Case cases[] = {
        {"empty", "", "\"\""},
        {"plain text", "Score: 10", "\"Score: 10\""},
        {"quote and backslash", "say \"a\\b\"", "\"say \\\"a\\\\b\\\"\""},
        {"short escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"escape sequence", "\033[1;5H", "\"\\u001b[1;5H\""},
        {"other control bytes", std::string("\0\x01\x1f\x7f", 4),
         "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"slash is kept", "a/b", "\"a/b\""},
        {"two bytes", "\xc3\xa9", "\"\xc3\xa9\""},
        {"three bytes", "\xe2\x94\x80", "\"\xe2\x94\x80\""},
        {"four bytes", "\xf0\x9f\xa7\x9f", "\"\xf0\x9f\xa7\x9f\""},
        {"highest code point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"a C1 control as UTF-8", "\xc2\x9b", "\"\xc2\x9b\""},
        {"lone continuation byte",
         "a\x80"
         "b",
         "\"a" + replaced + "b\""},
        {"overlong two bytes", "\xc0\xaf", "\"" + replaced + replaced + "\""},
        {"overlong three bytes", "\xe0\x80\xaf", "\"" + replaced + replaced + replaced + "\""},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf",
         "\"" + replaced + replaced + replaced + replaced + "\""},
        {"surrogate", "\xed\xa0\x80", "\"" + replaced + replaced + replaced + "\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80",
         "\"" + replaced + replaced + replaced + replaced + "\""},
        {"bytes never in UTF-8", "\xfe\xff\xf5", "\"" + replaced + replaced + replaced + "\""},
        {"lead without its continuation",
         "\xc3"
         "A",
         "\"" + replaced + "A\""},
        {"truncated at the end", "ok\xe2\x94", "\"ok" + replaced + replaced + "\""},
        {"truncated four bytes at the end", "\xf0\x9f\xa7",
         "\"" + replaced + replaced + replaced + "\""},
        {"valid after invalid", "\xff\xc3\xa9", "\"" + replaced + "\xc3\xa9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a non-empty string shows that the text is appended and what was there is
        // kept.
        std::string out = "x";
        Asciicast::appendString(out, c.bytes);
        EXPECT_EQ(out, "x" + c.json);
    }
}

TEST(Asciicast, WritesEachPassTimeWithThreeDecimals) {
    struct Case {
        std::int64_t pass;
        const char* time;
    };
    // A pass counts as 33 milliseconds: pass 31 is 1023 ms, written 1.023, and pass 3 is 99 ms,
    // padded to 0.099. The last two rows pass what a signed 32-bit count of milliseconds can hold.
    const Case cases[] = {
        {0, "0.000"},
        {1, "0.033"},
        {3, "0.099"},
        {30, "0.990"},
        {31, "1.023"},
        {1000, "33.000"},
        {1001, "33.033"},
        {123456789, "4074074.037"},
        {std::int64_t{1} << 40, "36283883716.608"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        std::string out;
        Asciicast::appendTime(out, c.pass);
        EXPECT_EQ(out, c.time);
    }
}

TEST(Asciicast, StartsWithAHeaderOfFixedKeysAndNoTimeStamp) {
    Asciicast cast(300, 80, "Kestrin #1 \"best\" \xc3\xa9", "xterm-256color");
    EXPECT_EQ(cast.getText(), "{\"version\": 2, \"width\": 300, \"height\": 80, \"title\": "
                              "\"Kestrin #1 \\\"best\\\" \xc3\xa9\", \"env\": {\"TERM\": "
                              "\"xterm-256color\"}}\n");
}

TEST(Asciicast, GivesEachPassThatSentBytesOneEventTheFirstAfterThePrologue) {
    Asciicast cast(80, 24, "t", "vt100");
    const std::string header = cast.getText();
    cast.addPass(1, "");
    cast.addPass(2, "\033[H\033[2Jhi");
    cast.addPass(3, "");
    cast.addPass(4, "\r\n");
    // Pass 1 sent nothing, so the home-and-clear prologue waits for pass 2, at 2 * 33 = 66 ms. The
    // sequence shows twice there because the pass itself sent the same bytes after it.
    EXPECT_EQ(cast.getText(), header +
                                  "[0.066, \"o\", \"\\u001b[H\\u001b[2J\\u001b[H\\u001b[2Jhi\"]\n"
                                  "[0.132, \"o\", \"\\r\\n\"]\n");
    // What the caller has written out may go; the lines go on after it.
    cast.getText().clear();
    cast.addPass(5, "\"");
    EXPECT_EQ(cast.getText(), "[0.165, \"o\", \"\\\"\"]\n");
}
