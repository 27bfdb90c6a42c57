// The scanner's tokens, literals, comments and line counting.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "script/JSLexer.h"
#include "script/JSPool.h"

namespace {

// Runs the scanner over short texts and compares the tokens, written out as one line of text, with
// an expected line. A Scanner owns a pool and a lexer; its scan() sets the input, pulls tokens
// until the end or an error, and renders each by its kind, using the words given here for string,
// symbol and regular expression tokens. Tables of texts go through check(), which makes a fresh
// Scanner for each row, so no row sees state left by another. The last test skips the tokens and
// reads the input routine directly.
const char *token_name(int code)
{
    switch (code) {
    case TOKEN_STRING: return "STRING";
    case TOKEN_REAL: return "REAL";
    case TOKEN_INTEGER: return "INTEGER";
    case TOKEN_SYMBOL: return "SYMBOL";
    case TOKEN_REGEXP: return "REGEXP";
    default: return nullptr;
    }
}

// The tokens of a text as "REAL 8 | ';' | SYMBOL m", or the error message.
struct Scanner {
    JSPool *pool = JSPool_Create(4096, 2048, false);
    JSLexer lexer{};
    ~Scanner() { JSPool_Delete(pool); }

    // Scans the whole text and returns its tokens joined by " | ". The result is a copy, so it
    // outlives the pool. The line stored in lastLine is the lexer's own count when the loop stops,
    // also after an error.
    std::string scan(const std::string &text, bool regexpAfterSlash = false, LONG *lastLine = nullptr)
    {
        lexer.pool = pool;
        JSLexer_SetInput(&lexer, text.data(), ULONG(text.size()), 1);
        std::string out;
        // The bound keeps a scanner that never reports the end from hanging the test. A text of
        // more than 1000 tokens would be cut off here without notice.
        for (int guard = 0; guard < 1000; guard++) {
            JSToken value;
            int code = JSLexer_Scan(&lexer, &value);
            if (code == 0)
                break;
            if (!out.empty())
                out += " | ";
            // An error ends the scan but keeps the tokens before it: "a # b" gives "SYMBOL a |
            // error: ...".
            if (code == JSLEXER_ERROR) {
                out += std::string("error: ") + lexer.message;
                break;
            }
            char buffer[64];
            if (code == TOKEN_REAL) {
                // Seventeen significant digits tell any two doubles apart, so a badly rounded 0.3
                // could not pass for 0.29999999999999999.
                std::snprintf(buffer, sizeof buffer, "REAL %.17g", value.number);
                out += buffer;
            } else if (code == TOKEN_INTEGER) {
                std::snprintf(buffer, sizeof buffer, "INTEGER %d", int(value.integer));
                out += buffer;
            } else if (const char *name = token_name(code)) {
                out += name;
                out += ' ';
                out.append(value.text, value.length);
                // The flags are written in a fixed order, whatever their order in the source, so
                // /ab/ig also shows as "/gi".
                if (code == TOKEN_REGEXP)
                    out += std::string(" /") + (value.global ? "g" : "") + (value.ignoreCase ? "i" : "");
            } else if (code < 256) {
                // A code below 256 is the character itself; operators of several characters and
                // keywords have larger codes and are printed as numbers.
                out += '\'';
                out += char(code);
                out += '\'';
            } else {
                std::snprintf(buffer, sizeof buffer, "%d", code);
                out += buffer;
            }
            // The lexer has to be told after the '/' token and before the next scan that a regular
            // expression follows; otherwise its body would be scanned as ordinary tokens. The
            // closing slash belongs to the REGEXP token and does not come back here.
            if (code == '/' && regexpAfterSlash)
                JSLexer_BeginRegExp(&lexer);
        }
        if (lastLine)
            *lastLine = lexer.line;
        return out;
    }
};

struct Case {
    const char *text;
    const char *tokens;
};

void check(const Case *cases, size_t count, bool regexp = false)
{
    for (size_t i = 0; i < count; i++) {
        Scanner s;
        EXPECT_EQ(s.scan(cases[i].text, regexp), cases[i].tokens) << "text: " << cases[i].text;
    }
}

// Up to seven decimal digits give INTEGER and eight give REAL. A leading 0 means octal, giving
// REAL, as long as the digits allow it: 0777 is 7*64 + 7*8 + 7 = 511, but 0778 is the decimal
// INTEGER 778. An "0x" or "1e" without digits after it leaves the letter to become a symbol.
TEST(JSLexer, Numbers)
{
    static const Case cases[] = {
        {"0", "REAL 0"},
        {"010", "REAL 8"},
        {"08", "INTEGER 8"},
        {"0777", "REAL 511"},
        {"0778", "INTEGER 778"},
        {"1234567", "INTEGER 1234567"},
        {"12345678", "REAL 12345678"},
        {"00000001", "REAL 1"},
        {"0x1F", "REAL 31"},
        {"0XaBc", "REAL 2748"},
        {"0x", "REAL 0 | SYMBOL x"},
        {".5", "REAL 0.5"},
        {"1.", "REAL 1"},
        {"1.5", "REAL 1.5"},
        {"0.3", "REAL 0.29999999999999999"},  // correctly rounded, as parseFloat gives it
        {"1e3", "REAL 1000"},
        {"1E+3", "REAL 1000"},
        {"1.5e-3", "REAL 0.0015"},
        {"1e", "INTEGER 1 | SYMBOL e"},
        {"1e400", "REAL inf"},
        {"1e-400", "REAL 0"},
        {"123456789012345678901234567890", "REAL 1.2345678901234568e+29"},
        {"0xFFFFFFFFFFFFFFFFF", "REAL 2.9514790517935283e+20"},
        {"1.5.3", "REAL 1.5 | REAL 0.29999999999999999"},
        {"a.5", "SYMBOL a | REAL 0.5"},
    };
    check(cases, std::size(cases));
}

// In '\400' three octal digits would make 256, so only \40, a space, is taken and the 0 stays as
// text. An unknown escape such as \q gives its letter, and a backslash before a line end joins the
// two lines.
TEST(JSLexer, Strings)
{
    static const Case cases[] = {
        {"\"abc\"", "STRING abc"},
        {"'it''s'", "STRING it | STRING s"},
        {"\"a'b\" 'a\"b'", "STRING a'b | STRING a\"b"},
        {"'\\n\\t\\r\\b\\f'", "STRING \n\t\r\b\f"},
        {"'\\\\ \\' \\\"'", "STRING \\ ' \""},
        {"'\\x41\\u0041\\q'", "STRING AAq"},
        // Escapes by code: hex, four-digit, octal; a code above 255 is "?"
        // (Latin-1 text); without all its digits the letter stands alone.
        {"'\\101\\60\\7z\\u20AC\\x4\\u12'", "STRING A0\az?x4u12"},
        {"'\\v\\400'", "STRING \v 0"},
        {"\"a\\\nb\"", "STRING ab"},
        {"'ab\ncd'", "error: unterminated string constant"},
        {"'abc", "error: unterminated string constant"},
    };
    check(cases, std::size(cases));
}

TEST(JSLexer, RegularExpressionsAfterASlash)
{
    static const Case cases[] = {
        {"/a\\/b/gi", "'/' | REGEXP a/b /gi"},
        {"/ab/ig", "'/' | REGEXP ab /gi"},
        {"/ab/m", "'/' | REGEXP ab / | SYMBOL m"},
        {"/ab/gg", "'/' | REGEXP ab /g | SYMBOL g"},
        {"/\\d+\\.\\d/", "'/' | REGEXP \\d+\\.\\d /"},
        {"/a\\\\/g", "'/' | REGEXP a\\\\ /g"},
        {"/ab\ncd/", "'/' | error: unterminated regular expression"},
    };
    check(cases, std::size(cases), true);
}

// A block comment that is never closed runs to the end of the text without an error.
TEST(JSLexer, SlashesOutsideRegularExpressions)
{
    static const Case cases[] = {
        {"a / b", "SYMBOL a | '/' | SYMBOL b"},
        {"a /= b", "SYMBOL a | 284 | SYMBOL b"},
        {"a // b", "SYMBOL a"},
        {"a /* b */ c", "SYMBOL a | SYMBOL c"},
        {"a /* b", "SYMBOL a"},
    };
    check(cases, std::size(cases));
}

// Token codes are written as numbers, so renumbering the tokens fails here. Keywords match whole
// names in their exact case. After $ one special character completes the name, so $*x is $* and
// then x; the byte A0 separates tokens like a space.
TEST(JSLexer, OperatorsKeywordsAndNames)
{
    static const Case cases[] = {
        {">>>= >>> >>= >> >= >", "290 | 293 | 291 | 294 | 279 | '>'"},
        {"<<= << <= <", "292 | 295 | 278 | '<'"},
        {"=== == = !== != !", "316 | 280 | '=' | 317 | 285 | '!'"},
        {"++ += + -- -= - *= %= &= && & |= || | ^=", "296 | 281 | '+' | 297 | 282 | '-' | 283 | 286 | 287 | 298 | "
                                                   "'&' | 288 | 299 | '|' | 289"},
        {"break continue else false for function if in new null return this true var while with",
         "262 | 263 | 264 | 265 | 266 | 267 | 268 | 269 | 270 | 271 | 272 | 273 | 274 | 275 | 276 | 277"},
        {"debug Infinity NaN undefined void typeof delete eval debugestack isNaN isFinite",
         "300 | 301 | 302 | 303 | 304 | 305 | 306 | 307 | 308 | 309 | 310"},
        {"parseInt parseFloat Number escape unescape do String switch case default",
         "311 | 312 | 313 | 314 | 315 | 318 | 319 | 321 | 322 | 323"},
        {"If iff _a $b a1 number", "SYMBOL If | SYMBOL iff | SYMBOL _a | SYMBOL $b | SYMBOL a1 | SYMBOL number"},
        {"$1 $_ $* $+ $& $` $' $*x", "SYMBOL $1 | SYMBOL $_ | SYMBOL $* | SYMBOL $+ | SYMBOL $& | SYMBOL $` | "
                                     "SYMBOL $' | SYMBOL $* | SYMBOL x"},
        {"a # b", "SYMBOL a | error: invalid lexical token: '#' (#)"},
        {"x\xA0y", "SYMBOL x | SYMBOL y"},
    };
    check(cases, std::size(cases));
}

TEST(JSLexer, HtmlCommentsAndLineCounting)
{
    struct LineCase {
        const char *text;
        const char *tokens;
        LONG lastLine;
    };
    static const LineCase cases[] = {
        {"<!-- hidden\nx", "SYMBOL x", 2},
        {"<!---->x\ny", "SYMBOL y", 2},
        {"x\n--->", "SYMBOL x", 2},
        {"x -->", "SYMBOL x | 297 | '>'", 1},
        {"a\nb\r\nc\rd", "SYMBOL a | SYMBOL b | SYMBOL c | SYMBOL d", 4},
        {"a // c\nb", "SYMBOL a | SYMBOL b", 2},
        {"a /* 1\n2\n3 */ b", "SYMBOL a | SYMBOL b", 3},
        {"'a\\\nb' c", "STRING ab | SYMBOL c", 1},  // a continued string does not count its line
    };
    for (const LineCase &c : cases) {
        Scanner s;
        LONG line = 0;
        EXPECT_EQ(s.scan(c.text, false, &line), c.tokens) << c.text;
        EXPECT_EQ(line, c.lastLine) << c.text;
    }
}

TEST(JSLexer, LongLiteralsGrowTheirBuffer)
{
    // The literal is longer than both sizes given to the pool, and the running alphabet makes a
    // lost or misplaced piece visible.
    std::string text(5000, 'x');
    for (size_t i = 0; i < text.size(); i++)
        text[i] = char('a' + i % 26);
    Scanner s;
    EXPECT_EQ(s.scan("'" + text + "'"), "STRING " + text);
}

TEST(JSLexer, InputRoutineJoinsLineEnds)
{
    JSLexer lexer{};
    const char text[] = "a\r\nb\rc\n\r";
    JSLexer_SetInput(&lexer, text, sizeof text - 1, 1);
    char buffer[16];
    // Three characters are asked for and four bytes are consumed, since \r\n becomes one \n. In
    // the rest, \n\r stays two line ends.
    ULONG n = JSLexer_Input(&lexer, buffer, 3);
    EXPECT_EQ(std::string(buffer, n), "a\nb");
    n = JSLexer_Input(&lexer, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), "\nc\n\n");
}

}  // namespace
