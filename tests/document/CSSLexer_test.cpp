/*
 * Each style text is scanned to its end and the resulting tokens are flattened into one string, so
 * a single comparison checks codes, texts and order together. Every scan_all call creates and
 * deletes its own lexer, and also checks that scanning past the end keeps giving 0 and that no
 * fault was recorded. A second test interleaves two lexers to show that they share no position or
 * token text.
 */
#include "document/CSSLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CSSToken.h"

namespace {

// Tokens as "CODE:text" joined by blanks; codes of the named tokens by name.
std::string scan_all(const std::string &text)
{
    CSSLexer *lexer = CSSLexer_Create(text.data(), static_cast<ULONG>(text.size()));
    EXPECT_NE(lexer, nullptr);
    if (!lexer)
        return "";
    // Indexed by token minus CSSTOKEN_IDENT, so the order here must follow the token constants
    // from CSSTOKEN_IDENT to CSSTOKEN_DELIM without gaps.
    static const char *const names[] = {"IDENT",     "STRING", "ATKEYWORD", "HASH",     "NUMBER",
                                        "PERCENTAGE", "DIMENSION", "URI",    "UNICODE_RANGE", "S",
                                        "FUNCTION",  "INCLUDES", "DASHMATCH", "DELIM"};
    std::string out;
    // The bound stops a lexer that returns tokens without advancing. If it is ever reached, the
    // extra scan below the loop most likely gives a token and fails the test.
    for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
        LONG token = CSSLexer_Scan(lexer);
        if (token == 0)
            break;
        if (!out.empty())
            out += ' ';
        if (token >= CSSTOKEN_IDENT && token <= CSSTOKEN_DELIM)
            out += names[token - CSSTOKEN_IDENT];
        else
            out += static_cast<char>(token);
        out += ':';
        // Appending by length keeps a zero byte inside a token, which the "a\0b" case depends on.
        out.append(CSSLexer_Text(lexer), CSSLexer_Length(lexer));
    }
    EXPECT_EQ(CSSLexer_Scan(lexer), 0);  // the end stays the end
    EXPECT_EQ(CSSLexer_Fault(lexer), nullptr);
    CSSLexer_Delete(lexer);
    return out;
}

TEST(CSSLexer, Tokens)
{
    // Both members are std::string with explicit lengths where a zero byte occurs. A blank token
    // prints as "S:" plus its own blank, then the separator, hence the two blanks after "S:" in
    // many expectations.
    const struct {
        std::string text;
        std::string tokens;
    } cases[] = {
        {"abc", "IDENT:abc"},
        {"COLOR color", "IDENT:COLOR S:  IDENT:color"},
        {"a\\41 b", "IDENT:a\\41 b"},
        {"-abc", "DELIM:- IDENT:abc"},
        {"\"str\"", "STRING:\"str\""},
        {"'s \"q\"'", "STRING:'s \"q\"'"},
        {"\"a\\\"b\"", "STRING:\"a\\\"b\""},
        {"\"x\\\ny\"", "STRING:\"x\\\ny\""},
        {"\"open", "DELIM:\" IDENT:open"},
        {"@media", "ATKEYWORD:@media"},
        {"#abc #-x #1", "HASH:#abc S:  HASH:#-x S:  HASH:#1"},
        {"12 1.5 .5", "NUMBER:12 S:  NUMBER:1.5 S:  NUMBER:.5"},
        {"50%", "PERCENTAGE:50%"},
        {"10px 1e5", "DIMENSION:10px S:  DIMENSION:1e5"},
        {"url(x.png)", "URI:url(x.png)"},
        {"url( \"a\" )", "URI:url( \"a\" )"},
        {"URL(x)", "URI:URL(x)"},
        {"url(", "FUNCTION:url("},
        {"U+00FF U+0-7F U+?? u+ab", "UNICODE_RANGE:U+00FF S:  UNICODE_RANGE:U+0-7F S:  UNICODE_RANGE:U+?? S:  UNICODE_RANGE:u+ab"},
        {" \t\r\n\f", "S: \t\r\n\f"},
        {"foo(", "FUNCTION:foo("},
        {"~= |=", "INCLUDES:~= S:  DASHMATCH:|="},
        {". : ! >", "DELIM:. S:  DELIM:: S:  DELIM:! S:  DELIM:>"},
        {";{}()[]", ";:; {:{ }:} (:( ):) [:[ ]:]"},
        {"<!--\np;-->", "IDENT:p ;:;"},
        {"abc-->", "IDENT:abc-- DELIM:>"},  // a name may hold '-'
        {"<!--\n\n", "S:\n"},
        {"/* c */x", "IDENT:x"},
        {"a/**/b", "IDENT:a IDENT:b"},
        {"/* a **/ b */", "S:  IDENT:b S:  DELIM:* DELIM:/"},
        {"/* open", "DELIM:/ DELIM:* S:  IDENT:open"},
        {std::string("a\0b", 3), std::string("IDENT:a DELIM:\0 IDENT:b", 23)},
        {"\xe9t\xe9", "IDENT:\xe9t\xe9"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scan_all(c.text), c.tokens) << c.text;
}

TEST(CSSLexer, ScannersAreIndependent)
{
    CSSLexer *a = CSSLexer_Create("x y", 3);
    CSSLexer *b = CSSLexer_Create("#h", 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CSSLexer_Scan(a), CSSTOKEN_IDENT);
    EXPECT_EQ(CSSLexer_Scan(b), CSSTOKEN_HASH);
    EXPECT_EQ(CSSLexer_Scan(a), CSSTOKEN_S);
    // The second lexer reaches its end while the first still has a token to give.
    EXPECT_EQ(CSSLexer_Scan(b), 0);
    EXPECT_EQ(CSSLexer_Scan(a), CSSTOKEN_IDENT);
    EXPECT_EQ(std::string(CSSLexer_Text(a), CSSLexer_Length(a)), "y");
    CSSLexer_Delete(a);
    CSSLexer_Delete(b);
    CSSLexer_Delete(nullptr);
}

}  // namespace
