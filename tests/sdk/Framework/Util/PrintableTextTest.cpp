#include "Util/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

// What a line quotes of a script's or a file's text: printable ASCII as it
// is, every other byte (a line break, a tab, a NUL, a raw byte) as "\xNN",
// cut at the bound with "..." after.
TEST(PrintableText, EveryByteButPrintableTextIsEscaped) {
    const struct {
        std::string text;
        size_t max;
        const char *shown;
    } cases[] = {
        {"plain name_1 ~!", 200, "plain name_1 ~!"},
        {"a\nERROR: forged", 200, "a\\x0AERROR: forged"},
        {"tab\there\r", 200, "tab\\x09here\\x0D"},
        {std::string("nul\0after", 9), 200, "nul\\x00after"},
        {"\x1B[31m\x7F\x80\xFF", 200, "\\x1B[31m\\x7F\\x80\\xFF"},
        {"back\\slash", 200, "back\\slash"},
        {"abcdef", 4, "abcd..."},
        {"a\nb", 1, "a..."},
        {"", 200, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vesk::PrintableText(c.text.data(), c.text.size(), c.max), c.shown) << c.text;
    EXPECT_EQ(vesk::PrintableText(nullptr, 3), "");
    // Printable text escapes to itself: escaping twice changes nothing.
    const std::string once = vesk::PrintableText("x\n\x01y", 4);
    EXPECT_EQ(vesk::PrintableText(once.data(), once.size(), size_t(-1)), once);
}
