// Source snippets against the exact code the compiler must produce.

#include <gtest/gtest.h>

#include "ScriptCompile.h"

namespace {

// Compiles short script snippets and compares the result, character for character, with a listing,
// or with an error message and line. For the code tables, rows of source and expected code go to
// check_table, which builds a CompiledScript from the source, compares its listing and then asks
// it for a stack report. The later tests read ok() and the error directly, because there the
// question is whether a source is refused, with what words, and at which size. Each source gets
// its own CompiledScript, so the order of rows and tests does not matter.
struct Case {
    const char *source;
    const char *code;  // the listing without line records, ending with END
};

// Runs a whole table even when rows fail: the EXPECT macros record a mismatch and go on, and the
// source printed with it tells which row it was.
void check_table(const Case *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        CompiledScript script(cases[i].source);
        // The comparison is on the full text, so spacing, the "; " between instructions and the
        // closing END all count. A change to the listing format breaks every table here, even if
        // the compiled code stays the same.
        EXPECT_EQ(script.listing(), cases[i].code) << "source: " << cases[i].source;
        // The stack report is a second check that does not depend on the expected text. If a wrong
        // instruction sequence were copied into a table, the listing would match, but a value left
        // over or missing would still show here.
        if (script.ok()) {
            JSStackReport report = script.stack();
            EXPECT_TRUE(report.balanced) << "source: " << cases[i].source << ": " << report.problem;
        }
    }
}

// Operands come first and the operator after them, so the place of an operator in the listing
// shows how the source was grouped. 2-1-1 gives 2, 1, SUB, 1, SUB, that is (2-1)-1 = 0; grouping
// from the right would put both SUBs at the end and give 2. In 1==2&3 the OP_EQ stands before the
// 3, so == binds tighter than &.
TEST(JSParser, ExpressionsByPrecedence)
{
    // Operators that may skip an operand have markers around it instead of one instruction at the
    // end. 1&&2||3 has OP_BOOLAND after the 1 and OP_BOOLAND_END after the 2, and only then
    // OP_BOOLOR, so the whole && is the left side of the ||. The inequality operators have no
    // instruction of their own: != is OP_EQ followed by OP_BOOLNEG, and !== is OP_STREQ followed
    // by the same.
    static const Case cases[] = {
        // A lone expression keeps its value; a statement drops it.
        {"1+2", "PUSH_INT 1; PUSH_INT 2; OP_ADD; END"},
        {"1+2;", "PUSH_INT 1; PUSH_INT 2; OP_ADD; OP_POPVAL; END"},
        {"1+2*3", "PUSH_INT 1; PUSH_INT 2; PUSH_INT 3; OP_MUL; OP_ADD; END"},
        {"2-1-1", "PUSH_INT 2; PUSH_INT 1; OP_SUB; PUSH_INT 1; OP_SUB; END"},
        {"(1+2)*3", "PUSH_INT 1; PUSH_INT 2; OP_ADD; PUSH_INT 3; OP_MUL; END"},
        {"a/b%c", "PUSH_VARNAME a; EVAL_LVALUE; PUSH_VARNAME b; EVAL_LVALUE; OP_DIV; PUSH_VARNAME c; "
                  "EVAL_LVALUE; OP_MOD; END"},
        {"1<<2>>3>>>4", "PUSH_INT 1; PUSH_INT 2; OP_LL; PUSH_INT 3; OP_GG; PUSH_INT 4; OP_GGG; END"},
        {"1+2<3", "PUSH_INT 1; PUSH_INT 2; OP_ADD; PUSH_INT 3; OP_LT; END"},
        {"1<2==3>4", "PUSH_INT 1; PUSH_INT 2; OP_LT; PUSH_INT 3; PUSH_INT 4; OP_GT; OP_EQ; END"},
        {"1<=2>=3", "PUSH_INT 1; PUSH_INT 2; OP_LTEQ; PUSH_INT 3; OP_GTEQ; END"},
        {"1|2^3&4", "PUSH_INT 1; PUSH_INT 2; PUSH_INT 3; PUSH_INT 4; OP_BINAND; OP_BINEOR; OP_BINOR; END"},
        {"1==2&3", "PUSH_INT 1; PUSH_INT 2; OP_EQ; PUSH_INT 3; OP_BINAND; END"},
        {"1!=2", "PUSH_INT 1; PUSH_INT 2; OP_EQ; OP_BOOLNEG; END"},
        {"1===2", "PUSH_INT 1; PUSH_INT 2; OP_STREQ; END"},
        {"1!==2", "PUSH_INT 1; PUSH_INT 2; OP_STREQ; OP_BOOLNEG; END"},
        {"1&&2||3", "PUSH_INT 1; OP_BOOLAND; PUSH_INT 2; OP_BOOLAND_END; OP_BOOLOR; PUSH_INT 3; "
                    "OP_BOOLOR_END; END"},
        {"1||2&&3", "PUSH_INT 1; OP_BOOLOR; PUSH_INT 2; OP_BOOLAND; PUSH_INT 3; OP_BOOLAND_END; "
                    "OP_BOOLOR_END; END"},
        {"1?2:3", "PUSH_INT 1; OP_SELECT; PUSH_INT 2; OP_SELECT_SKIP; PUSH_INT 3; OP_SELECT_END; END"},
        {"1?2:0?3:4", "PUSH_INT 1; OP_SELECT; PUSH_INT 2; OP_SELECT_SKIP; PUSH_REAL 0; OP_SELECT; PUSH_INT 3; "
                      "OP_SELECT_SKIP; PUSH_INT 4; OP_SELECT_END; OP_SELECT_END; END"},
        {"-a*+b", "PUSH_VARNAME a; EVAL_LVALUE; OP_NEGATE; PUSH_VARNAME b; EVAL_LVALUE; MAKENUMBER; OP_MUL; END"},
        {"!a==~b", "PUSH_VARNAME a; EVAL_LVALUE; OP_BOOLNEG; PUSH_VARNAME b; EVAL_LVALUE; OP_BINNEG; OP_EQ; END"},
        {"typeof a+1", "PUSH_VARNAME a; EVAL_LVALUE; OP_TYPEOF; PUSH_INT 1; OP_ADD; END"},
        {"a,b", "PUSH_VARNAME a; EVAL_LVALUE; OP_POPVAL; PUSH_VARNAME b; EVAL_LVALUE; END"},
        {"-a.b", "PUSH_VARNAME a; EVAL_LVALUE_CHECK; PUSH_REFOP b; EVAL_LVALUE; OP_NEGATE; END"},
    };
    // The row count comes from the array itself, so a row can be added without touching a number.
    // It needs a real array; a pointer to the rows would not compile here.
    check_table(cases, std::size(cases));
}

// The spelling of a number decides between PUSH_INT and PUSH_REAL, not just its value. Seven
// digits still give an integer, while the eight of 12345678 give a real. Hex and octal forms give
// reals even when small: 0x1F is 1*16+15 = 31 and 010 is 8. Since 8 is no octal digit, 08 is read
// as decimal and comes out as PUSH_INT 8.
TEST(JSParser, Literals)
{
    // Backslashes are doubled for C++ here. The script source holds a backslash and an n, and the
    // listing shows the line break in that same two-character form, so a row stays on one line.
    static const Case cases[] = {
        {"undefined", "PUSH_UNDEFINED; END"},
        {"null", "PUSH_NULL; END"},
        {"true", "PUSH_BOOL 1; END"},
        {"false", "PUSH_BOOL 0; END"},
        {"1234567", "PUSH_INT 1234567; END"},
        {"12345678", "PUSH_REAL 12345678; END"},
        {"1.5", "PUSH_REAL 1.5; END"},
        {"0x1F", "PUSH_REAL 31; END"},
        {"010", "PUSH_REAL 8; END"},
        {"08", "PUSH_INT 8; END"},
        {"Infinity", "PUSH_REAL Infinity; END"},
        {"NaN", "PUSH_REAL NaN; END"},
        {"'a\\nb'", "PUSH_STR \"a\\nb\"; END"},
        {"\"\"", "PUSH_STR \"\"; END"},
    };
    check_table(cases, std::size(cases));
}

// A name that is to be assigned stays on the stack as a reference, and one that is read gets
// EVAL_LVALUE. In a.b.c = 5 the bases a and a.b are evaluated with EVAL_LVALUE_CHECK, but the last
// PUSH_REFOP is left alone as the target. A call result is already a value, so f().x goes straight
// from FUNC_CALL to PUSH_REFOP. ASSIGN takes two entries and leaves one, which is why a=b=3 can
// end in two of them.
TEST(JSParser, AssignmentsAndReferences)
{
    // EVAL_LVALUE_AND_KEEP leaves the target under its value, so a compound assignment names it
    // once. For x += 2 the stack depth runs 1, 2, 3, then 2 after OP_ADD and 1 after ASSIGN. For
    // x++ it runs 1, 2, 2, 3, 3, 2, 1: the last OP_POPVAL drops the result of the assignment and
    // leaves the number taken before the step. That pop belongs to the expression, so a statement
    // x++; has a second one.
    static const Case cases[] = {
        {"x=1;", "PUSH_VARNAME x; PUSH_INT 1; ASSIGN; OP_POPVAL; END"},
        {"a=b=3", "PUSH_VARNAME a; PUSH_VARNAME b; PUSH_INT 3; ASSIGN; ASSIGN; END"},
        {"a.b.c = 5", "PUSH_VARNAME a; EVAL_LVALUE_CHECK; PUSH_REFOP b; EVAL_LVALUE_CHECK; PUSH_REFOP c; "
                      "PUSH_INT 5; ASSIGN; END"},
        {"a[1] = 2", "PUSH_VARNAME a; EVAL_LVALUE_CHECK; PUSH_INT 1; PUSH_ARRAYOP; PUSH_INT 2; ASSIGN; END"},
        {"a.b[c]", "PUSH_VARNAME a; EVAL_LVALUE_CHECK; PUSH_REFOP b; EVAL_LVALUE_CHECK; PUSH_VARNAME c; "
                   "EVAL_LVALUE; PUSH_ARRAYOP; EVAL_LVALUE; END"},
        {"this.x", "PUSH_VARNAME this; EVAL_LVALUE_CHECK; PUSH_REFOP x; EVAL_LVALUE; END"},
        {"String.fromCharCode", "PUSH_VARNAME String; EVAL_LVALUE_CHECK; PUSH_REFOP fromCharCode; EVAL_LVALUE; END"},
        {"f().x", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; FUNC_CALL; PUSH_REFOP x; EVAL_LVALUE; END"},
        {"f()[0]", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; FUNC_CALL; PUSH_REAL 0; PUSH_ARRAYOP; "
                   "EVAL_LVALUE; END"},
        {"f().x = 1", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; FUNC_CALL; PUSH_REFOP x; PUSH_INT 1; "
                      "ASSIGN; END"},
        {"x += 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_ADD; ASSIGN; END"},
        {"x -= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_SUB; ASSIGN; END"},
        {"x *= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_MUL; ASSIGN; END"},
        {"x /= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_DIV; ASSIGN; END"},
        {"x %= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_MOD; ASSIGN; END"},
        {"x >>= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_GG; ASSIGN; END"},
        {"x <<= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_LL; ASSIGN; END"},
        {"x >>>= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_GGG; ASSIGN; END"},
        {"x &= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_BINAND; ASSIGN; END"},
        {"x |= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_BINOR; ASSIGN; END"},
        {"x ^= 2", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; PUSH_INT 2; OP_BINEOR; ASSIGN; END"},
        {"o.p += 1", "PUSH_VARNAME o; EVAL_LVALUE_CHECK; PUSH_REFOP p; EVAL_LVALUE_AND_KEEP; PUSH_INT 1; "
                     "OP_ADD; ASSIGN; END"},
        {"++x", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; OP_ADDONE; ASSIGN; END"},
        {"--x", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; OP_SUBONE; ASSIGN; END"},
        {"x++", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; MAKENUMBER; EVAL_LVALUE_AND_KEEP; OP_ADDONE; ASSIGN; "
                "OP_POPVAL; END"},
        {"x--", "PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; MAKENUMBER; EVAL_LVALUE_AND_KEEP; OP_SUBONE; ASSIGN; "
                "OP_POPVAL; END"},
        {"a.b = c.d = 1", "PUSH_VARNAME a; EVAL_LVALUE_CHECK; PUSH_REFOP b; PUSH_VARNAME c; EVAL_LVALUE_CHECK; "
                          "PUSH_REFOP d; PUSH_INT 1; ASSIGN; ASSIGN; END"},
        {"x = y++ + 1", "PUSH_VARNAME x; PUSH_VARNAME y; EVAL_LVALUE_AND_KEEP; MAKENUMBER; EVAL_LVALUE_AND_KEEP; "
                        "OP_ADDONE; ASSIGN; OP_POPVAL; PUSH_INT 1; OP_ADD; ASSIGN; END"},
        {"o.p++", "PUSH_VARNAME o; EVAL_LVALUE_CHECK; PUSH_REFOP p; EVAL_LVALUE_AND_KEEP; MAKENUMBER; "
                  "EVAL_LVALUE_AND_KEEP; OP_ADDONE; ASSIGN; OP_POPVAL; END"},
    };
    check_table(cases, std::size(cases));
}

// Built-ins such as isNaN and parseFloat become a single instruction after their argument, with no
// FUNC_BEGINPARMS and no lookup of the name. PARSEINT always finds two operands, because a missing
// radix is filled in with PUSH_INT 0. The doubled parentheses of f((1,2)) make the comma an
// operator, so the 1 is popped and one argument remains.
TEST(JSParser, CallsNewAndBuiltIns)
{
    // The flags of CREATE_REGEXP are a fixed pair of characters, i first and g second, with a
    // space for one that is absent. So /a\/b/gi lists "ig" whatever the order in the source, /a/g
    // lists " g", and no flags list as two spaces. The escaped slash loses its backslash. A slash
    // after an operand is a division, as in a / b / c, while after = or an opening parenthesis it
    // starts an expression.
    static const Case cases[] = {
        {"f(1,2)", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; PUSH_INT 1; PUSH_INT 2; FUNC_CALL; END"},
        {"f((1,2))", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; PUSH_INT 1; OP_POPVAL; PUSH_INT 2; "
                     "FUNC_CALL; END"},
        {"a.b(c)", "PUSH_VARNAME a; EVAL_LVALUE_CHECK; PUSH_REFOP b; EVAL_LVALUE; FUNC_BEGINPARMS; "
                   "PUSH_VARNAME c; EVAL_LVALUE; FUNC_CALL; END"},
        {"f()()", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; FUNC_CALL; FUNC_BEGINPARMS; FUNC_CALL; END"},
        {"new Date", "PUSH_VARNAME Date; FUNC_BEGINPARMS; NEW; NEW_END; END"},
        {"new Number(5)", "PUSH_VARNAME Number; FUNC_BEGINPARMS; PUSH_INT 5; NEW; NEW_END; END"},
        {"new String('a')", "PUSH_VARNAME String; FUNC_BEGINPARMS; PUSH_STR \"a\"; NEW; NEW_END; END"},
        {"new Array(1,2).length", "PUSH_VARNAME Array; FUNC_BEGINPARMS; PUSH_INT 1; PUSH_INT 2; NEW; NEW_END; "
                                  "PUSH_REFOP length; EVAL_LVALUE; END"},
        {"eval('1')", "PUSH_STR \"1\"; EVAL; END"},
        {"isNaN(x)", "PUSH_VARNAME x; EVAL_LVALUE; ISNAN; END"},
        {"isFinite(1)", "PUSH_INT 1; ISFINITE; END"},
        {"parseFloat(s)", "PUSH_VARNAME s; EVAL_LVALUE; PARSEFLOAT; END"},
        {"String(1)", "PUSH_INT 1; MAKESTRING; END"},
        {"Number('1')", "PUSH_STR \"1\"; MAKENUMBER; END"},
        {"escape(s)", "PUSH_VARNAME s; EVAL_LVALUE; ESCAPE; END"},
        {"unescape(s)", "PUSH_VARNAME s; EVAL_LVALUE; UNESCAPE; END"},
        {"parseInt(s)", "PUSH_VARNAME s; EVAL_LVALUE; PUSH_INT 0; PARSEINT; END"},
        {"parseInt(s, 16)", "PUSH_VARNAME s; EVAL_LVALUE; PUSH_INT 16; PARSEINT; END"},
        {"/a\\/b/gi", "CREATE_REGEXP \"ig\" \"a/b\"; END"},
        {"s.replace(/a/g, 'b')", "PUSH_VARNAME s; EVAL_LVALUE_CHECK; PUSH_REFOP replace; EVAL_LVALUE; "
                                 "FUNC_BEGINPARMS; CREATE_REGEXP \" g\" \"a\"; PUSH_STR \"b\"; FUNC_CALL; END"},
        {"/ab/i", "CREATE_REGEXP \"i \" \"ab\"; END"},
        {"x = /b/", "PUSH_VARNAME x; CREATE_REGEXP \"  \" \"b\"; ASSIGN; END"},
        {"a / b / c", "PUSH_VARNAME a; EVAL_LVALUE; PUSH_VARNAME b; EVAL_LVALUE; OP_DIV; PUSH_VARNAME c; "
                      "EVAL_LVALUE; OP_DIV; END"},
        {"f = function(a, b) { return a }", "PUSH_VARNAME f; FUNC_BEGIN_EXPR; PUSH_VARNAME a; FUNC_ASSIGNPARM; "
                                            "PUSH_VARNAME b; FUNC_ASSIGNPARM; FUNC_PARMCLEANUP; PUSH_VARNAME a; "
                                            "EVAL_LVALUE; FUNC_RETURN; FUNC_END; ASSIGN; END"},
    };
    check_table(cases, std::size(cases));
}

// Each CREATEOBJECT or CREATEARRAY is closed by its own POP_OCONTEXT, and in a nested initialiser
// the inner one is closed before the outer ASSIGNARRAY or ASSIGNPROP stores it. A comma with
// nothing before it makes an element, but a trailing one does not: [1,,2] stores three, [1,] one
// and [,] one. The object on its own is put in parentheses because a brace at the start of a
// statement opens a block.
TEST(JSParser, ObjectAndArrayInitialisers)
{
    static const Case cases[] = {
        {"x = {a: 1, 2: 'b'}", "PUSH_VARNAME x; CREATEOBJECT; PUSH_VARNAME a; PUSH_INT 1; ASSIGNPROP; "
                               "PUSH_VARNAME 2; PUSH_STR \"b\"; ASSIGNPROP; POP_OCONTEXT; ASSIGN; END"},
        {"x = {}", "PUSH_VARNAME x; CREATEOBJECT; POP_OCONTEXT; ASSIGN; END"},
        {"x = [1, 2]", "PUSH_VARNAME x; CREATEARRAY; PUSH_INT 1; ASSIGNARRAY; PUSH_INT 2; ASSIGNARRAY; "
                       "POP_OCONTEXT; ASSIGN; END"},
        {"x = []", "PUSH_VARNAME x; CREATEARRAY; POP_OCONTEXT; ASSIGN; END"},
        {"x = [1,,2]", "PUSH_VARNAME x; CREATEARRAY; PUSH_INT 1; ASSIGNARRAY; PUSH_STR \"\"; ASSIGNARRAY; "
                       "PUSH_INT 2; ASSIGNARRAY; POP_OCONTEXT; ASSIGN; END"},
        {"x = [1,]", "PUSH_VARNAME x; CREATEARRAY; PUSH_INT 1; ASSIGNARRAY; POP_OCONTEXT; ASSIGN; END"},
        {"x = [,]", "PUSH_VARNAME x; CREATEARRAY; PUSH_STR \"\"; ASSIGNARRAY; POP_OCONTEXT; ASSIGN; END"},
        {"x = [[1]]", "PUSH_VARNAME x; CREATEARRAY; CREATEARRAY; PUSH_INT 1; ASSIGNARRAY; POP_OCONTEXT; "
                      "ASSIGNARRAY; POP_OCONTEXT; ASSIGN; END"},
        {"({a: [1]})", "CREATEOBJECT; PUSH_VARNAME a; CREATEARRAY; PUSH_INT 1; ASSIGNARRAY; POP_OCONTEXT; "
                       "ASSIGNPROP; POP_OCONTEXT; END"},
    };
    check_table(cases, std::size(cases));
}

// Loop parts are listed in source order, so the step of a for loop stands before the body, between
// FOR_COND and FOR_BODY. An empty condition becomes PUSH_BOOL 1. For a for-in loop the object is
// evaluated before the loop name is pushed. An else belongs to the nearest if, as the two EX_ENDIF
// after the else branch show, and an else with nothing after it produces no EX_ELSE.
TEST(JSParser, Statements)
{
    // Every case works on a copy made by SWITCH_DUP and compares with OP_EQ, not OP_STREQ.
    // SWITCH_FALLTHROUGH closes each clause, even one that ends in break, and a final EX_BREAK
    // comes before SWITCH_END. A var without a value uses SETIFUNSET instead of an assignment.
    // Unlike a lone expression, delete has its result popped even without a semicolon, and void
    // pops its operand before pushing undefined.
    static const Case cases[] = {
        {"", "END"},
        {";;", "END"},
        {"if (a) b", "PUSH_VARNAME a; EVAL_LVALUE; EX_IF; PUSH_VARNAME b; EVAL_LVALUE; OP_POPVAL; EX_ENDIF; END"},
        {"if (a) b; else c;", "PUSH_VARNAME a; EVAL_LVALUE; EX_IF; PUSH_VARNAME b; EVAL_LVALUE; OP_POPVAL; "
                              "EX_ELSE; PUSH_VARNAME c; EVAL_LVALUE; OP_POPVAL; EX_ENDIF; END"},
        {"if (a) {} else", "PUSH_VARNAME a; EVAL_LVALUE; EX_IF; EX_ENDIF; END"},
        {"if (a) if (b) c; else d", "PUSH_VARNAME a; EVAL_LVALUE; EX_IF; PUSH_VARNAME b; EVAL_LVALUE; EX_IF; "
                                    "PUSH_VARNAME c; EVAL_LVALUE; OP_POPVAL; EX_ELSE; PUSH_VARNAME d; "
                                    "EVAL_LVALUE; OP_POPVAL; EX_ENDIF; EX_ENDIF; END"},
        {"if (a) {} else if (b) {} else {}", "PUSH_VARNAME a; EVAL_LVALUE; EX_IF; EX_ELSE; PUSH_VARNAME b; "
                                             "EVAL_LVALUE; EX_IF; EX_ELSE; EX_ENDIF; EX_ENDIF; END"},
        {"do ; while (0)", "DO_BEGIN; DO_END; PUSH_REAL 0; DO_COND; END"},
        {"while (a) b()", "EX_WHILEBEGIN; PUSH_VARNAME a; EVAL_LVALUE; EX_WHILE; PUSH_VARNAME b; EVAL_LVALUE; "
                          "FUNC_BEGINPARMS; FUNC_CALL; OP_POPVAL; EX_WHILEEND; END"},
        {"do x++; while (x < 3)", "DO_BEGIN; PUSH_VARNAME x; EVAL_LVALUE_AND_KEEP; MAKENUMBER; "
                                  "EVAL_LVALUE_AND_KEEP; OP_ADDONE; ASSIGN; OP_POPVAL; OP_POPVAL; DO_END; "
                                  "PUSH_VARNAME x; EVAL_LVALUE; PUSH_INT 3; OP_LT; DO_COND; END"},
        {"for (i = 0; i < 3; i++) f(i)",
         "PUSH_VARNAME i; PUSH_REAL 0; ASSIGN; OP_POPVAL; FOR_PRECOND; PUSH_VARNAME i; EVAL_LVALUE; PUSH_INT 3; "
         "OP_LT; FOR_COND; PUSH_VARNAME i; EVAL_LVALUE_AND_KEEP; MAKENUMBER; EVAL_LVALUE_AND_KEEP; OP_ADDONE; "
         "ASSIGN; OP_POPVAL; OP_POPVAL; FOR_BODY; PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; "
         "PUSH_VARNAME i; EVAL_LVALUE; FUNC_CALL; OP_POPVAL; FOR_END; END"},
        {"for (;;) break", "FOR_PRECOND; PUSH_BOOL 1; FOR_COND; FOR_BODY; EX_BREAK; FOR_END; END"},
        {"for (var i = 0, j; ; ) continue", "PUSH_VARNAME i; PUSH_REAL 0; ASSIGNLOCAL; OP_POPVAL; PUSH_VARNAME j; "
                                            "SETIFUNSET; FOR_PRECOND; PUSH_BOOL 1; FOR_COND; FOR_BODY; "
                                            "EX_CONTINUE; FOR_END; END"},
        {"for (var p in o) f(p)", "PUSH_VARNAME o; EVAL_LVALUE; PUSH_VARNAME p; FORIN_BEGIN; FORIN_NEXT; "
                                  "OP_POPVAL; PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; PUSH_VARNAME p; "
                                  "EVAL_LVALUE; FUNC_CALL; OP_POPVAL; FORIN_END; END"},
        {"for (p in o) {}", "PUSH_VARNAME o; EVAL_LVALUE; PUSH_VARNAME p; FORIN_BEGIN; FORIN_NEXT; OP_POPVAL; "
                            "FORIN_END; END"},
        {"switch (x) { case 1: a; break; default: b }",
         "PUSH_VARNAME x; EVAL_LVALUE; SWITCH_BEGIN; SWITCH_DUP; PUSH_INT 1; OP_EQ; SWITCH_CASE; PUSH_VARNAME a; "
         "EVAL_LVALUE; OP_POPVAL; EX_BREAK; SWITCH_FALLTHROUGH; SWITCH_DEFAULT; PUSH_VARNAME b; EVAL_LVALUE; "
         "OP_POPVAL; SWITCH_FALLTHROUGH; EX_BREAK; SWITCH_END; END"},
        {"switch (x) { case 1: case 2: }",
         "PUSH_VARNAME x; EVAL_LVALUE; SWITCH_BEGIN; SWITCH_DUP; PUSH_INT 1; OP_EQ; SWITCH_CASE; "
         "SWITCH_FALLTHROUGH; SWITCH_DUP; PUSH_INT 2; OP_EQ; SWITCH_CASE; SWITCH_FALLTHROUGH; EX_BREAK; "
         "SWITCH_END; END"},
        {"function f(a) { return a+1 }", "FUNC_BEGIN f; PUSH_VARNAME a; FUNC_ASSIGNPARM; FUNC_PARMCLEANUP; "
                                         "PUSH_VARNAME a; EVAL_LVALUE; PUSH_INT 1; OP_ADD; FUNC_RETURN; "
                                         "FUNC_END; END"},
        {"function g() { return }", "FUNC_BEGIN g; FUNC_PARMCLEANUP; FUNC_RETURN_NOVAL; FUNC_END; END"},
        {"with (document) write(1)", "PUSH_VARNAME document; EVAL_LVALUE; PUSH_OCONTEXT; PUSH_VARNAME write; "
                                     "EVAL_LVALUE; FUNC_BEGINPARMS; PUSH_INT 1; FUNC_CALL; OP_POPVAL; "
                                     "POP_OCONTEXT; END"},
        {"var x;", "PUSH_VARNAME x; SETIFUNSET; END"},
        {"var x = 1, y", "PUSH_VARNAME x; PUSH_INT 1; ASSIGNLOCAL; OP_POPVAL; PUSH_VARNAME y; SETIFUNSET; END"},
        {"var undefined;", "END"},
        {"delete x", "PUSH_VARNAME x; DELETE; OP_POPVAL; END"},
        {"delete o.p", "PUSH_VARNAME o; EVAL_LVALUE_CHECK; PUSH_REFOP p; DELETE; OP_POPVAL; END"},
        {"void 0", "PUSH_REAL 0; OP_POPVAL; PUSH_UNDEFINED; END"},
        {"void(f())", "PUSH_VARNAME f; EVAL_LVALUE; FUNC_BEGINPARMS; FUNC_CALL; OP_POPVAL; PUSH_UNDEFINED; END"},
        {"u = void 0;", "PUSH_VARNAME u; PUSH_REAL 0; OP_POPVAL; PUSH_UNDEFINED; ASSIGN; OP_POPVAL; END"},
        {"x = Number.MAX_VALUE + Number.NaN;", "PUSH_VARNAME x; PUSH_REAL 1.7976931348623157e+308; PUSH_REAL NaN; OP_ADD; ASSIGN; OP_POPVAL; END"},
        {"debug(x)", "PUSH_VARNAME x; EVAL_LVALUE; EX_DEBUG; END"},
        {"debugestack()", "EX_DEBUGESTACK; END"},
        {"typeof x", "PUSH_VARNAME x; EVAL_LVALUE; OP_TYPEOF; END"},
        {"return", "FUNC_RETURN_NOVAL; END"},
        // The HTML comment wrapper of old pages.
        {"<!--\nx=1;\n//-->", "PUSH_VARNAME x; PUSH_INT 1; ASSIGN; OP_POPVAL; END"},
        {"x=1\n-->", "PUSH_VARNAME x; PUSH_INT 1; ASSIGN; OP_POPVAL; END"},
        // Semicolons may be left out between statements.
        {"a=1 b=2", "PUSH_VARNAME a; PUSH_INT 1; ASSIGN; OP_POPVAL; PUSH_VARNAME b; PUSH_INT 2; ASSIGN; "
                    "OP_POPVAL; END"},
        {"{ a; b }", "PUSH_VARNAME a; EVAL_LVALUE; OP_POPVAL; PUSH_VARNAME b; EVAL_LVALUE; OP_POPVAL; END"},
    };
    check_table(cases, std::size(cases));
}

}  // namespace

namespace {

// Each source must fail with exactly this message at exactly this line. Several rows put the fault
// after valid statements or blank lines, so that a line number that never moved from 1 would be
// noticed.
TEST(JSParser, CompileErrors)
{
    struct ErrorCase {
        const char *source;
        // Compared in full, including the list of expected tokens. Changing the grammar at one of
        // these points can change that list, and the row then has to follow.
        const char *message;
        LONG line;
    };
    static const ErrorCase cases[] = {
        {"a.(1)", "parse error, expecting `TOKEN_SYMBOL'", 1},
        {"x = ;", "parse error", 1},
        {"\n\nx = ;", "parse error", 3},
        {"else x;", "else without if", 1},
        {"if (a) b;\nelse c;\nelse d;", "else without if", 3},
        {"x = 'abc\n", "unterminated string constant", 1},
        {"\n\nx = /ab\n/", "unterminated regular expression", 3},
        {"a # b", "invalid lexical token: '#' (#)", 1},
        {"x = 1;\n@", "invalid lexical token: '@' (@)", 2},
        {"debugestack(1)", "parse error, expecting `')''", 1},
        {"x = {a 1}", "parse error, expecting `':''", 1},
        {"if (a", "parse error, expecting `','' or `')''", 1},
        {"switch (x) { x }", "parse error, expecting `TOKEN_CASE' or `TOKEN_DEFAULT'", 1},
        {"new 1", "parse error, expecting `TOKEN_SYMBOL' or `TOKEN_NUMBER' or `TOKEN_STRINGFUNC'", 1},
        {"var 1", "parse error, expecting `TOKEN_SYMBOL' or `TOKEN_UNDEFINED'", 1},
        {"do x while", "parse error, expecting `'(''", 1},
        {"x.eval", "parse error, expecting `TOKEN_SYMBOL'", 1},  // keywords are no property names
        {"x = {'a': 1}", "parse error, expecting `'}''", 1},
        {"a\r\nb\r\n#", "invalid lexical token: '#' (#)", 3},
    };
    for (const ErrorCase &c : cases) {
        CompiledScript script(c.source);
        EXPECT_FALSE(script.ok()) << c.source;
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(script.error.message, c.message) << c.source;
        EXPECT_EQ(script.error.line, c.line) << c.source;
        // Nothing of a failed compile stays behind.
        EXPECT_EQ(script.runtime->used, 1u) << c.source;
    }
}

// Only acceptance is checked, not the code produced, so a change in the listing does not show up
// here. Rows whose code matters belong in one of the tables above.
TEST(JSParser, AcceptedOddities)
{
    // Forms the dialect takes that a stricter grammar might refuse.
    static const char *const sources[] = {
        "if (a) {} else",       "a.5",          "x = function () {};",  "-->",
        "<!-- comment\nx = 1",  "{ }",          "var a = 1 var b = 2",  "return",
    };
    for (const char *source : sources) {
        CompiledScript script(source);
        EXPECT_TRUE(script.ok()) << source << ": " << script.error.message;
    }
}

// Every open parenthesis has to wait on the parser stack until its partner arrives, so 10001 of
// them cannot fit in 10000 entries. The accepted depth of 3000 is well below the limit because a
// level may need more than one entry; even three each would make 9000.
TEST(JSParser, ParserStackLimit)
{
    // Nesting within the parser's 10000 entries compiles; beyond, the
    // compile stops with its own message instead of crashing.
    CompiledScript deep(std::string(3000, '(') + "1" + std::string(3000, ')'));
    EXPECT_TRUE(deep.ok()) << deep.error.message;
    CompiledScript tooDeep(std::string(10001, '(') + "1" + std::string(10001, ')'));
    EXPECT_FALSE(tooDeep.ok());
    // The parentheses are balanced, so depth is the only reason to refuse this source. The exact
    // message tells the limit apart from an ordinary parse error.
    EXPECT_STREQ(tooDeep.error.message, "parser stack overflow");
}

// Tests each limit from both sides, with the longest text that is accepted and one character more.
// The identifier limit is tried as a variable, a property and a function name, since each is
// reached through a different piece of grammar.
TEST(JSParser, TextsLongerThanTheirLengthField)
{
    struct LengthCase {
        std::string source;
        const char *message;  // NULL: compiles
    };
    // 65535 is the largest number that 16 bits can hold, so this length fits and 65536 does not.
    // The regular expressions below stop two characters earlier, at 65533, which leaves room for
    // the two flag characters: 65533 + 2 = 65535.
    const std::string fits(65535, 's');
    const std::string over(65536, 's');
    const LengthCase cases[] = {
        {"x = '" + fits + "'", nullptr},
        {"x = '" + over + "'", "string constant too long"},
        {fits + " = 1", nullptr},
        {over + " = 1", "identifier too long"},
        {"a." + over, "identifier too long"},
        {"function " + over + "() {}", "identifier too long"},
        {"x = /" + std::string(65533, 'r') + "/", nullptr},
        {"x = /" + std::string(65534, 'r') + "/", "regular expression too long"},
    };
    for (const LengthCase &c : cases) {
        CompiledScript script(c.source);
        if (!c.message) {
            // Prints the size instead of the source, which would fill the output with more than
            // 65000 characters.
            EXPECT_TRUE(script.ok()) << c.source.size() << ": " << script.error.message;
            EXPECT_TRUE(script.stack().balanced);
        } else {
            EXPECT_FALSE(script.ok()) << c.source.size();
            EXPECT_STREQ(script.error.message, c.message);
        }
    }
    // The URL of the line records has 65532 characters of room.
    std::string url(JSCODE_MAXURL, 'u');
    // The script is the same short assignment in both compiles, so the length of the URL alone
    // decides: exactly JSCODE_MAXURL characters pass, and the one added below makes the compile
    // fail with a message of its own.
    CompiledScript longUrl("x = 1", url.c_str());
    EXPECT_TRUE(longUrl.ok()) << longUrl.error.message;
    url += 'u';
    CompiledScript tooLongUrl("x = 1", url.c_str());
    EXPECT_FALSE(tooLongUrl.ok());
    EXPECT_STREQ(tooLongUrl.error.message, "script URL too long");
}

}  // namespace
