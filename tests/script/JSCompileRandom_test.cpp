// Random texts through the scanner and parser: no crash, and whatever
// compiles keeps the stack balanced. A fixed seed keeps runs repeatable.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "ScriptCompile.h"

namespace {

// Feeds generated scripts to the compiler in two ways. The first test strings together these
// pieces, or raw bytes, and accepts either a reported error or balanced code. The second builds
// programs from a grammar, so there a compile error is a failure too. Many keywords here carry
// their own blank, so that var followed by x does not fuse into the name varx.
const char *const pieces[] = {
    "x", "y", "f", "o", ".", "p", "[", "]", "(", ")", "{", "}", ";", ",", "=", "+", "-", "*", "/", "%",
    "++", "--", "+=", "<<", ">>>", "==", "!==", "&&", "||", "?", ":", "!", "~", "1", "0x1F", "010", "1.5e3",
    "'s'", "\"t\\n\"", "/re/g", "var ", "function ", "return ", "if ", "else ", "while ", "do ", "for ",
    " in ", "switch ", "case ", "default ", "break ", "continue ", "with ", "new ", "delete ", "typeof ",
    "void ", "this", "null", "true", "undefined", "NaN", "Infinity", "eval", "parseInt", "String",
    "Number", "debug", "\n", " ", "<!--", "-->", "//c\n", "/*c*/",
};

// The length counts pieces or bytes and runs from 0 to 39, so empty texts occur as well. Byte
// texts can contain zeros.
std::string random_text(std::mt19937 &random, bool bytes)
{
    std::string text;
    int length = int(random() % 40);
    for (int i = 0; i < length; i++) {
        if (bytes)
            text += char(random() % 256);
        else
            text += pieces[random() % std::size(pieces)];
    }
    return text;
}

TEST(JSCompileRandom, TokenSoupAndBytes)
{
    // The standard fixes the output of mt19937 for a given seed, and plain remainders are used
    // instead of library distributions, whose results may differ between standard libraries.
    std::mt19937 random(20021204);
    int compiled = 0;
    for (int i = 0; i < 20000; i++) {
        std::string text = random_text(random, i % 4 == 0);
        CompiledScript script(text);
        if (!script.ok()) {
            EXPECT_GT(std::strlen(script.error.message), 0u) << text;
            // A failed compile must leave no words behind: used is back at 1, the mark of an empty
            // runtime.
            EXPECT_EQ(script.runtime->used, 1u) << text;
            continue;
        }
        compiled++;
        JSStackReport report = script.stack();
        ASSERT_TRUE(report.balanced) << "text: " << text << "\n" << report.problem << "\n" << script.listing();
    }
    EXPECT_GT(compiled, 500);  // the soup is not all errors
}

TEST(JSCompileRandom, WellFormedPrograms)
{
    // Statements built from a small grammar always compile and balance.
    std::mt19937 random(7);
    // A lambda cannot name itself in its own initializer, so it receives itself as self. Past
    // depth 3 only the three leaf forms can be drawn, which ends the recursion.
    auto expr = [&](auto &&self, int depth) -> std::string {
        switch (depth > 3 ? random() % 3 : random() % 9) {
        case 0: return "a";
        case 1: return std::to_string(random() % 100);
        case 2: return "o.p";
        case 3: return self(self, depth + 1) + " + " + self(self, depth + 1);
        case 4: return "f(" + self(self, depth + 1) + ", " + self(self, depth + 1) + ")";
        case 5: return self(self, depth + 1) + " ? " + self(self, depth + 1) + " : " + self(self, depth + 1);
        // The parentheses keep the assignment valid as an operand: a + a = 1 would try to assign
        // to a sum.
        case 6: return "(a = " + self(self, depth + 1) + ")";
        case 7: return "[" + self(self, depth + 1) + ", {k: " + self(self, depth + 1) + "}]";
        default: return "o[" + self(self, depth + 1) + "]++";
        }
    };
    auto statement = [&](auto &&self, int depth) -> std::string {
        std::string e = expr(expr, 0);
        // Past depth 2 only the first four forms remain, and none of them contains another
        // statement, so nesting stops there.
        switch (depth > 2 ? random() % 4 : random() % 12) {
        case 0: return e + ";";
        case 1: return "var v = " + e + ";";
        case 2: return "var w;";
        case 3: return "delete o.p;";
        case 4: return "if (" + e + ") " + self(self, depth + 1) + " else " + self(self, depth + 1);
        // Here break stands inside the loop it leaves, just as continue and return below appear
        // only where the language allows them.
        case 5: return "while (" + e + ") { " + self(self, depth + 1) + " break; }";
        case 6: return "for (var i = 0; i < " + e + "; i++) " + self(self, depth + 1);
        case 7: return "for (var k in o) { " + self(self, depth + 1) + " continue; }";
        case 8: return "do " + self(self, depth + 1) + " while (" + e + ")";
        case 9: return "switch (" + e + ") { case 1: " + self(self, depth + 1) + " default: break; }";
        case 10: return "function g(a, b) { " + self(self, depth + 1) + " return " + e + "; }";
        default: return "with (o) " + self(self, depth + 1);
        }
    };
    for (int i = 0; i < 2000; i++) {
        std::string text;
        for (int n = 0; n < 4; n++)
            text += statement(statement, 0) + "\n";
        CompiledScript script(text);
        ASSERT_TRUE(script.ok()) << text << "\n" << script.error.message << " line " << script.error.line;
        JSStackReport report = script.stack();
        ASSERT_TRUE(report.balanced) << text << "\n" << report.problem;
        // Expression statements made here end in a semicolon, so their values are popped and
        // nothing is left as the program's result.
        EXPECT_EQ(report.resultDepth, 0) << text;
    }
}

}  // namespace
