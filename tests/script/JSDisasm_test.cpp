// The listing: every data kind as text, escapes, positions, and refusing
// code whose data runs past its end.

#include <gtest/gtest.h>

#include <string>

#include "ScriptCompile.h"
#include "platform/base/BigEndian.h"
#include "script/JSCode.h"

namespace {

TEST(JSDisasm, ListingWithLinesAndPositions)
{
    CompiledScript script("function f(a) {}\nx = 'q\"\\\\\\t\\x01'", "page.html");
    ASSERT_TRUE(script.ok()) << script.error.message;
    std::string text = JSDisasm_Text(script.runtime->code, ULONG(script.start), script.runtime->used,
                                     JSDISASM_LINES | JSDISASM_POSITIONS);
    EXPECT_EQ(text,
              "    1  LINENO 1 \"page.html\"\n"
              "    9  FUNC_BEGIN f\n"
              "   12  LINENO 1 \"page.html\"\n"  // the body's own record: calls jump here
              "   20  PUSH_VARNAME a\n"
              "   23  FUNC_ASSIGNPARM\n"
              "   24  FUNC_PARMCLEANUP\n"
              "   25  FUNC_END\n"  // the closing brace's line, not the next token's
              "   26  LINENO 2 \"page.html\"\n"
              "   34  PUSH_VARNAME x\n"
              "   37  PUSH_STR \"q\\\"\\\\\\t\\x01\"\n"
              "   42  ASSIGN\n"
              "   43  OP_POPVAL\n"
              "   44  END\n");
}

TEST(JSDisasm, DecodeRefusesTruncatedData)
{
    JSRuntime *runtime = JSRuntime_Create();
    JSCodeWriter writer{};
    writer.runtime = runtime;
    ASSERT_TRUE(JSCode_Emit(&writer, JSOP_PUSH_STR, "abcdef", 6));
    JSInstruction in;
    EXPECT_TRUE(JSDisasm_Decode(runtime->code, 1, runtime->used, &in));
    EXPECT_FALSE(JSDisasm_Decode(runtime->code, 1, runtime->used - 1, &in));
    // A word that is no opcode.
    BE_Write16(runtime->code + runtime->used, 0x1234);
    EXPECT_FALSE(JSDisasm_Decode(runtime->code, runtime->used, runtime->used + 1, &in));
    JSStackReport report = JSDisasm_CheckStack(runtime->code, 1, runtime->used + 1);
    EXPECT_FALSE(report.balanced);
    JSRuntime_Free(runtime);
}

}  // namespace
