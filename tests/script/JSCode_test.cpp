// The code layout: big-endian words, data lengths, padding, line records
// and the growing buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ScriptCompile.h"
#include "platform/base/BigEndian.h"
#include "script/JSCode.h"

namespace {

// Compiles short scripts through CompiledScript and checks the result as raw code words, as
// decoded instructions and as a disassembled listing. This helper copies the words from the
// script's start position up to the runtime's used mark, turning each from big-endian into a plain
// number, so code before start is left out. The last test bypasses the compiler and emits straight
// into a runtime of its own, because it needs exact control over the data length.
std::vector<UWORD> words(const CompiledScript &script)
{
    std::vector<UWORD> out;
    for (ULONG i = ULONG(script.start); i < script.runtime->used; i++)
        out.push_back(BE_Read16(script.runtime->code + i));
    return out;
}

TEST(JSCode, WordLayoutOfAnAssignment)
{
    CompiledScript script("x=1;", "t.js");
    ASSERT_TRUE(script.ok());
    EXPECT_EQ(script.start, 1);  // word 0 is never used
    // The length word counts bytes without the padding: the line record holds 2 for the line
    // number, 4 for t.js and 1 for the zero, which makes 7, yet it fills four words.
    std::vector<UWORD> expected = {
        0x2001, 7, 1, 't' << 8 | '.', 'j' << 8 | 's', 0 << 8 | 0,  // line 1, "t.js", its zero, a pad byte
        0x2008, 1, 'x' << 8 | 0,                                   // PUSH_VARNAME x, padded
        0x2002, 4, 0, 1,                                           // PUSH_INT 1, 32-bit big-endian
        40, 33, 84,                                                // ASSIGN, OP_POPVAL, END
    };
    EXPECT_EQ(words(script), expected);
    // The bytes themselves are big-endian, whatever the machine's order.
    auto *bytes = reinterpret_cast<const UBYTE *>(script.runtime->code + 1);
    EXPECT_EQ(bytes[0], 0x20);
    EXPECT_EQ(bytes[1], 0x01);
}

TEST(JSCode, DataOfTheLiteralInstructions)
{
    CompiledScript script("x = [1.5, NaN, Infinity, true, 'ab', /c/gi]", nullptr);
    ASSERT_TRUE(script.ok());
    std::vector<std::vector<UBYTE>> data;
    JSInstruction in;
    // Each decoded instruction gives the position of its successor in next, and a failed decode
    // ends the walk. Line records and the name x carry data too, so they are filtered out and only
    // the literals remain, in source order.
    for (ULONG p = ULONG(script.start); JSDisasm_Decode(script.runtime->code, p, script.runtime->used, &in);
         p = in.next)
        if (in.opcode != JSOP_LINENO && JSOpcode_HasData(in.opcode) && in.opcode != JSOP_PUSH_VARNAME)
            data.emplace_back(in.data, in.data + in.length);
    // The string comes without a closing zero, unlike the name in a line record. The regular
    // expression stores its flags ahead of its pattern, i before g although the source says gi.
    const std::vector<std::vector<UBYTE>> expected = {
        {0x3F, 0xF8, 0, 0, 0, 0, 0, 0},                          // 1.5
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},        // NaN: all ones
        {0x7F, 0xF0, 0, 0, 0, 0, 0, 0},                          // +infinity
        {0, 0, 0, 1},                                            // true
        {'a', 'b'},
        {'i', 'g', 'c'},
    };
    EXPECT_EQ(data, expected);
}

TEST(JSCode, LineRecords)
{
    CompiledScript lf("a = 1\nb = 2\n\nc = 3", "u");
    CompiledScript crlf("a = 1\r\nb = 2\r\n\r\nc = 3", "u");
    ASSERT_TRUE(lf.ok() && crlf.ok());
    EXPECT_EQ(words(lf), words(crlf));
    std::string listing = lf.listing(JSDISASM_LINES);
    EXPECT_EQ(listing.find("LINENO 1 \"u\""), 0u) << listing;
    EXPECT_NE(listing.find("LINENO 2 \"u\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("LINENO 4 \"u\""), std::string::npos) << listing;
    EXPECT_EQ(listing.find("LINENO 3"), std::string::npos) << listing;

    // Every compile starts with a record, also into a runtime in use, and
    // from the caller's first line on.
    CompiledScript two("a", "u");
    LONG second = two.compile("b", "v", 40);
    ASSERT_GT(second, 0);
    EXPECT_EQ(two.listing(JSDISASM_LINES), "LINENO 40 \"v\"; PUSH_VARNAME b; EVAL_LVALUE; END");

    // Lines past the field's range read as its last value.
    CompiledScript far("x", "u", 70000);
    // Cut to 16 bits, 70000 would read as 4464 instead.
    EXPECT_EQ(far.listing(JSDISASM_LINES).find("LINENO 65535 \"u\""), 0u);
}

TEST(JSCode, BufferGrowsAndPositionsStay)
{
    CompiledScript script("function f(a) { return a * 2 }", "u");
    ASSERT_TRUE(script.ok());
    // The first script has to fit the initial buffer, so that growth happens only in the second
    // compile.
    EXPECT_EQ(script.runtime->capacity, JSRUNTIME_INITIALCODE);
    std::string first = JSDisasm_Text(script.runtime->code, 1, script.runtime->used, 0);
    ULONG firstEnd = script.runtime->used;

    std::string big;
    for (int i = 0; i < 200; i++)
        big += "x" + std::to_string(i) + " = f(" + std::to_string(i) + ");\n";
    LONG second = script.compile(big, "u");
    ASSERT_GT(second, 0);
    EXPECT_EQ(ULONG(second), firstEnd);
    // The line records alone pass this mark: opcode, length, line number and "u" with its zero
    // take 4 words, so 200 lines need 800.
    EXPECT_GT(script.runtime->used, 512u);
    EXPECT_GE(script.runtime->capacity, 1024u);
    EXPECT_LT(script.runtime->used + 6, script.runtime->capacity);
    // The earlier code reads the same at the same position.
    EXPECT_EQ(JSDisasm_Text(script.runtime->code, 1, firstEnd, 0), first);
    EXPECT_TRUE(script.stack().balanced);
}

TEST(JSCode, EmitRefusesDataItsFieldCannotHold)
{
    JSRuntime *runtime = JSRuntime_Create();
    ASSERT_NE(runtime, nullptr);
    JSCodeWriter writer{};
    writer.runtime = runtime;
    std::vector<char> data(JSOP_MAXDATA + 1, 'a');
    // One byte over the limit must fail without writing, so used stays at 1, just past the unused
    // word 0.
    EXPECT_FALSE(JSCode_Emit(&writer, JSOP_PUSH_STR, data.data(), ULONG(data.size())));
    EXPECT_EQ(runtime->used, 1u);
    EXPECT_TRUE(JSCode_Emit(&writer, JSOP_PUSH_STR, data.data(), JSOP_MAXDATA));
    // Opcode and length take two words and the data half its byte count, rounded up: 7 bytes would
    // take 4 words.
    EXPECT_EQ(runtime->used, 1u + 2 + (JSOP_MAXDATA + 1) / 2);
    JSInstruction in;
    ASSERT_TRUE(JSDisasm_Decode(runtime->code, 1, runtime->used, &in));
    EXPECT_EQ(in.length, JSOP_MAXDATA);
    EXPECT_EQ(in.next, runtime->used);
    JSRuntime_Free(runtime);
}

}  // namespace
