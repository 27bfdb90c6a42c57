/*
 * Checks the parser and the matcher for DOS wildcard patterns. A pattern is first turned into a
 * token, and the token goes to the match function that belongs to the parser used; the table runs
 * its rows through both the case-sensitive and the case-blind pair. The other tests cover the
 * parser's result codes, very deep nesting and patterns that would keep a simple matcher busy
 * almost without end.
 */
#include "platform/dos/Pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/DosError.h"

namespace {

struct Case {
    const char *pattern;
    const char *name;
    bool matchCase;    // MatchPattern
    bool matchNoCase;  // MatchPatternNoCase
};

// "#" repeats the next item any number of times, also zero, so in "#ab" it covers only the a,
// while "#(ab)" covers the group and "ababa" fails on its last a. "~" turns a result round:
// "DISK.INFO" does not match "#?.info" with case, so "~(#?.info)" accepts it there and refuses it
// without case. "%" matches the empty string, and "'" makes the next character plain. Bytes above
// 127 are Latin-1.
const Case cases[] = {
    {"#?", "", true, true},
    {"#?", "anything at all", true, true},
    {"?", "", false, false},
    {"?", "x", true, true},
    {"???", "abc", true, true},
    {"???", "ab", false, false},
    {"#?.prefs", "Trevane.prefs", true, true},
    {"#?.prefs", "Trevane.PREFS", false, true},
    {"#?.prefs", "Trevane.prefs.bak", false, false},
    {"#?.TPlug(%|.elf)", "html.TPlug", true, true},
    {"#?.TPlug(%|.elf)", "html.tplug.ELF", false, true},
    {"#?.TPlug(%|.elf)", "html.TPlug.elfx", false, false},
    {"#?.TPlug(%|.elf)", "html.TPlugin", false, false},
    {"(a|b|cd)x", "cdx", true, true},
    {"(a|b|cd)x", "cx", false, false},
    {"#a", "", true, true},
    {"#a", "aaaa", true, true},
    {"#ab", "aaab", true, true},
    {"#(ab)", "ababab", true, true},
    {"#(ab)", "ababa", false, false},
    {"~(#?.info)", "disk.info", false, false},
    {"~(#?.info)", "disk.html", true, true},
    {"~(#?.info)", "DISK.INFO", true, false},
    {"~a", "a", false, false},
    {"~a", "", true, true},
    {"~a", "aa", true, true},
    {"[a-c]x", "bx", true, true},
    {"[a-c]x", "Bx", false, true},
    {"[a-c]x", "dx", false, false},
    {"[~a-c]x", "dx", true, true},
    {"[~a-c]x", "ax", false, false},
    {"[abz]", "z", true, true},
    {"['-]", "-", true, true},
    {"'?", "?", true, true},
    {"'?", "x", false, false},
    {"'#'('|", "#(|", true, true},
    {"a%b", "ab", true, true},
    {"%", "", true, true},
    {"%", "x", false, false},
    {"plain", "plain", true, true},
    {"plain", "PLAIN", false, true},
    {"\xc4rger", "\xe4rger", false, true},   // Latin-1 capital and small A umlaut
    {"#?\xe9", "caf\xc9", false, true},
    {"\xdf", "\xdf", true, true},             // sharp s has no capital form
    {"a|b", "a|b", true, true},               // "|" is special only inside parentheses
};

class PatternTable : public ::testing::TestWithParam<Case> {};

TEST_P(PatternTable, MatchesInBothCaseModes)
{
    const Case &c = GetParam();
    char token[256];
    // Both 0 (no wildcards) and 1 (wildcards) are good results; only -1 is a failure.
    ASSERT_GE(ParsePattern(c.pattern, token, sizeof token), 0) << c.pattern;
    EXPECT_EQ(MatchPattern(token, c.name) != 0, c.matchCase) << c.pattern << " ~ " << c.name;
    // The case-blind match gets a token from its own parser, not the one made above.
    char tokenNoCase[256];
    ASSERT_GE(ParsePatternNoCase(c.pattern, tokenNoCase, sizeof tokenNoCase), 0) << c.pattern;
    EXPECT_EQ(MatchPatternNoCase(tokenNoCase, c.name) != 0, c.matchNoCase) << c.pattern << " ~ " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternTable, ::testing::ValuesIn(cases));

TEST(Pattern, TellsWildFromPlainAndRejectsBadOnes)
{
    // Quoting counts as wild too, so "'a" gives 1. Empty groups, open brackets and operators with
    // nothing behind them give -1.
    struct {
        const char *pattern;
        LONG result;
    } parses[] = {
        {"plain.txt", 0}, {"", 0}, {"#?", 1}, {"a?", 1}, {"(a|b)", 1}, {"~x", 1}, {"[a]", 1}, {"%", 1}, {"'a", 1},
        {"(a|b", -1}, {"a)", -1}, {"[a-z", -1}, {"[]", -1}, {"#", -1}, {"~", -1}, {"'", -1}, {"(#)", -1},
    };
    for (const auto &p : parses) {
        char token[64];
        EXPECT_EQ(ParsePattern(p.pattern, token, sizeof token), p.result) << p.pattern;
        if (p.result < 0) {
            EXPECT_EQ(IoErr(), ERROR_BAD_PATTERN) << p.pattern;
        }
    }
    char tiny[4];
    // The pattern is sound but its token does not fit into 4 bytes, which is told apart from a bad
    // pattern by the error code.
    EXPECT_EQ(ParsePattern("#?.info", tiny, sizeof tiny), -1);
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
}

TEST(Pattern, DeepNestingIsRefusedNotOverflowed)
{
    std::string deep(10000, '(');
    char token[16];
    EXPECT_EQ(ParsePattern(deep.c_str(), token, sizeof token), -1);
    // Each "#" applies to what follows it, so 20000 in a row nest as deeply as parentheses would.
    std::string big(20000, '#');
    big += 'a';
    std::vector<char> room(big.size() + 2);
    EXPECT_EQ(ParsePattern(big.c_str(), room.data(), static_cast<LONG>(room.size())), -1);
    // The text goes to the matcher without being parsed, so the matcher must limit the depth by
    // itself.
    EXPECT_FALSE(MatchPattern(big.c_str(), "aaa"));
}

// Patterns that take exponential time in a plain backtracking matcher.
TEST(Pattern, HostilePatternsFinish)
{
    // A plain backtracking matcher would try the countless ways to share 200 letters among 30
    // wildcards before finding that no "b" follows.
    std::string name(200, 'a');
    std::string pattern;
    for (int i = 0; i < 30; ++i)
        pattern += "#?";
    pattern += "b";
    char token[256];
    ASSERT_EQ(ParsePattern(pattern.c_str(), token, sizeof token), 1);
    EXPECT_FALSE(MatchPattern(token, name.c_str()));
    EXPECT_TRUE(MatchPattern(token, (name + "b").c_str()));

    // A run of a's can be split into "a" and "aa" in very many ways, at each of the nested
    // repeats.
    std::string nested = "#(#(#(#(a|aa))))b";
    ASSERT_EQ(ParsePattern(nested.c_str(), token, sizeof token), 1);
    EXPECT_FALSE(MatchPattern(token, name.c_str()));

    // Negation can't be decided from one successful split, so nested ones multiply the work. The
    // name has no "c", so the match must fail.
    std::string negated = "~(~(~(#?a#?a#?a#?a#?a)))c";
    ASSERT_EQ(ParsePattern(negated.c_str(), token, sizeof token), 1);
    EXPECT_FALSE(MatchPattern(token, name.c_str()));
}

}  // namespace
