#include "engine/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrintableText, ShowsEveryControlCharacterAsAQuestionMark) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain /home/me/kestrin", "plain /home/me/kestrin"},
        {"", ""},
        {"x\x1b[31mRED", "x?[31mRED"},
        {std::string("a\0b", 3), "a?b"},
        {"tab\there\nline\r", "tab?here?line?"},
        {"del\x7f", "del?"},
        // C1 controls written in UTF-8: CSI (U+009B) and the first and last of them.
        {"\xc2\x9b"
         "31m \xc2\x80\xc2\x9f",
         "?31m ??"},
        // The same controls as raw bytes, outside any valid sequence.
        {"\x9b"
         "31m\x80\x9f",
         "?31m??"},
        // Valid UTF-8 stays: the first character after the C1 controls, two, three and four bytes.
        {"\xc2\xa0 \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\xc2\xa0 \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        // Bytes above 0x9F outside valid UTF-8 are no controls, and stay as they are.
        {"caf\xe9 \xff", "caf\xe9 \xff"},
        // A sequence cut short, an overlong form and a surrogate: their bytes count one by one.
        {"\xe2\x82", "\xe2?"},
        {"\xc0\x9b", "\xc0?"},
        {"\xed\xa0\x80", "\xed\xa0?"},
        {"\xe0\x80\x9b", "\xe0??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printableText(c.text), c.shown) << c.text;
}
