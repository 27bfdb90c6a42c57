// Every statement form leaves the value stack, the reference slots and the
// scopes as it found them: checked by following the compiled code.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScriptCompile.h"
#include "script/JSCode.h"

namespace {

const char *const statement_forms[] = {
    "x = 1;",
    "var x;",
    "var x = 1, y, z = 3;",
    "var undefined;",
    "x;",
    "f(1, 2);",
    "o.p = 1;",
    "o.p += 1;",
    "o.p++;",
    "o[k]--;",
    "++o.p;",
    "a[i][j] = b.c(d);",
    "delete x;",
    "delete o.p;",
    "delete o[k];",
    "void f();",
    "typeof x;",
    "debug(x);",
    "x = a ? b : c;",
    "x = a && b || c;",
    "x = {a: 1, b: [1, , 2]};",
    "x = new Foo(1, 2);",
    "x = new Date;",
    "x = function (a) { var b; return a; };",
    "x = /re/g;",
    "x = parseInt(s) + parseInt(s, 8);",
    "if (a) b(); else c();",
    "if (a) {} else",
    "while (a) { b(); if (c) break; else continue; }",
    "do { a++; if (b) continue; if (c) break; } while (a < 3);",
    "for (i = 0; i < 3; i++) { if (i) continue; break; }",
    "for (var i = 0; i < 3; i++) f(i);",
    "for (;;) break;",
    "for (var p in o) { if (p) break; continue; }",
    "for (p in o) f(p);",
    "switch (x) { case 1: a(); case 2: b(); break; default: c(); }",
    "switch (x) { default: case 1: break; }",
    "with (o) { p = 1; }",
    "function f(a, b) { var c = a; for (var p in b) c++; return c; }",
    "function g() { switch (x) { case 1: return; } }",
    "function h() { while (1) { return 1; } }",
    "x = a, b, c;",
    "-->",
};

std::string wrapped(const std::string &form, int how)
{
    switch (how) {
    case 0: return form;
    case 1: return "while (go) { " + form + " }";
    case 2: return "function outer() { " + form + " }";
    case 3: return "for (var q in o) { " + form + " }";
    case 4: return "switch (v) { case 1: " + form + " }";
    default: return "if (a) { " + form + " } else { " + form + " }";
    }
}

TEST(JSStackBalance, EveryStatementFormAlone)
{
    for (const char *form : statement_forms) {
        for (int how = 0; how < 6; how++) {
            std::string source = wrapped(form, how) + "\nafter = 1;";
            CompiledScript script(source);
            ASSERT_TRUE(script.ok()) << source << ": " << script.error.message;
            JSStackReport report = script.stack();
            EXPECT_TRUE(report.balanced) << source << ": " << report.problem << "\n" << script.listing();
            EXPECT_EQ(report.resultDepth, 0) << source;
        }
    }
}

TEST(JSStackBalance, LoneExpressionLeavesItsValue)
{
    CompiledScript script("a + f(b)");
    JSStackReport report = script.stack();
    EXPECT_TRUE(report.balanced) << report.problem;
    EXPECT_EQ(report.resultDepth, 1);
}

TEST(JSStackBalance, FunctionsAreCheckedToo)
{
    CompiledScript script("function f(a) { function g() { return 1 } return g() } x = function () {}");
    JSStackReport report = script.stack();
    EXPECT_TRUE(report.balanced) << report.problem;
    EXPECT_EQ(report.functions, 3u);
}

// The checker itself must see a fault: code as the unbalanced forms would
// have been emitted (a value left by a for initialiser, by delete, by each
// for-in step).
struct Emitter {
    CompiledScript script;
    JSCodeWriter writer{};
    ULONG start;
    Emitter()
    {
        writer.runtime = script.runtime;
        start = script.runtime->used;
    }
    Emitter &op(UWORD opcode)
    {
        EXPECT_TRUE(JSCode_Emit(&writer, opcode, nullptr, 0));
        return *this;
    }
    Emitter &name(UWORD opcode, const char *text)
    {
        EXPECT_TRUE(JSCode_Emit(&writer, opcode, text, ULONG(std::strlen(text))));
        return *this;
    }
    Emitter &integer(LONG value)
    {
        EXPECT_TRUE(JSCode_EmitInteger(&writer, JSOP_PUSH_INT, value));
        return *this;
    }
    JSStackReport check() { return JSDisasm_CheckStack(script.runtime->code, start, script.runtime->used); }
};

TEST(JSStackBalance, CheckerFindsLeftOverValues)
{
    {
        // for (i = 0; ; ) {} without the pop after the initialiser, in a loop.
        Emitter e;
        e.op(JSOP_EX_WHILEBEGIN).op(JSOP_PUSH_NULL).op(JSOP_EX_WHILE);
        e.name(JSOP_PUSH_VARNAME, "i").integer(0).op(JSOP_ASSIGN);
        e.op(JSOP_FOR_PRECOND).integer(1).op(JSOP_FOR_COND).op(JSOP_FOR_BODY).op(JSOP_FOR_END);
        e.op(JSOP_EX_WHILEEND).op(JSOP_END);
        JSStackReport report = e.check();
        EXPECT_FALSE(report.balanced);
        EXPECT_NE(report.problem.find("paths meet with different stacks"), std::string::npos) << report.problem;
    }
    {
        // delete x without the pop, in a function body.
        Emitter e;
        e.name(JSOP_FUNC_BEGIN, "f").op(JSOP_FUNC_PARMCLEANUP).name(JSOP_PUSH_VARNAME, "x").op(JSOP_DELETE);
        e.op(JSOP_FUNC_END).op(JSOP_END);
        JSStackReport report = e.check();
        EXPECT_FALSE(report.balanced);
        EXPECT_NE(report.problem.find("left over"), std::string::npos) << report.problem;
    }
    {
        // A for-in step that leaves its name value.
        Emitter e;
        e.name(JSOP_PUSH_VARNAME, "o").op(JSOP_EVAL_LVALUE).name(JSOP_PUSH_VARNAME, "p");
        e.op(JSOP_FORIN_BEGIN).op(JSOP_FORIN_NEXT).op(JSOP_FORIN_END).op(JSOP_END);
        EXPECT_FALSE(e.check().balanced);
    }
    {
        // A reference slot never released, and a pop of nothing.
        Emitter e;
        e.name(JSOP_PUSH_VARNAME, "x").op(JSOP_END);
        EXPECT_FALSE(e.check().balanced);
        Emitter f;
        f.op(JSOP_OP_POPVAL).op(JSOP_END);
        EXPECT_NE(f.check().problem.find("not there"), std::string::npos);
    }
    {
        // A with that is never left.
        Emitter e;
        e.op(JSOP_PUSH_NULL).op(JSOP_PUSH_OCONTEXT).op(JSOP_END);
        EXPECT_NE(e.check().problem.find("scope"), std::string::npos);
    }
}

}  // namespace
