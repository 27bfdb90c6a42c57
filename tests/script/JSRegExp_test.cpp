// The translation of script patterns into POSIX extended expressions.

#include <gtest/gtest.h>

#include "script/JSClasses.h"

namespace {

TEST(JSRegExp, Translation)
{
    static const struct {
        const char *source;
        const char *posix;
    } cases[] = {
        {"abc", "abc"},
        {"\\d+", "[0-9]+"},
        {"\\D", "[^0-9]"},
        {"\\w\\W", "[A-Za-z0-9_][^A-Za-z0-9_]"},
        {"\\s\\S", "[[:space:]][^[:space:]]"},
        {"\\bx\\B", "[[:space:]]x[^[:space:]]"},
        {"\\n\\r\\f", "\n\r\f"},
        {"\\cA\\cc", "\x00\x02"},
        {"\\.", "\\."},
        {"\\\\d", "\\\\d"},
        {"a\\", "a\\"},
        {"(a|b)*", "(a|b)*"},
    };
    for (const auto &c : cases) {
        std::string expected = c.posix;
        if (std::string(c.source) == "\\cA\\cc")
            expected = std::string("\x00\x02", 2);
        EXPECT_EQ(JSRegExp_Translate(c.source), expected) << c.source;
    }
}

}  // namespace
