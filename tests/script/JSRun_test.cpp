// Runs: the time budget, error messages and the error log file, call stubs
// and the stack balance of whole runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Prefs.h"
#include "script/JSClasses.h"
#include "script/JSCode.h"
#include "script/JSError.h"
#include "script/JSRun.h"
#include "tests/script/ScriptCompile.h"
#include "tests/script/ScriptRun.h"

namespace {

TEST(JSRun, TimeBudgetStopsEndlessLoops)
{
    ScriptRun run;
    ULONG saved = JSRun_TimeBudget();
    JSRun_SetTimeBudget(200);
    static const char *scripts[] = {
        "while(1);",
        "for(;;) {}",
        "do {} while (true)",
        "function f() { while (1) {} } f()",
        "while (1) { continue }",
        "for (;;) { switch (1) { default: continue } }",
        "o = new Object(); o.p = 1; for (;;) for (k in o) {}",
        // no loop, but calls without end in sight
        "function g(n) { if (n > 0) { g(n - 1); g(n - 1) } } g(60)",
    };
    for (const char *script : scripts)
        EXPECT_EQ(run.run(script), "ERROR 1: script stopped: time limit exceeded\n") << script;
    // The runtime stays usable after a stopped run.
    EXPECT_EQ(run.run("debug(1)"), "1\n");
    JSRun_SetTimeBudget(saved);
}

// Native methods that call script (sort's comparison) reach functions of
// every script a page's runtime has compiled, also those compiled after the
// first such call: each script of a page is a compile of its own.
TEST(JSRun, ComparisonFunctionsOfLaterScriptsAreCalled)
{
    ScriptRun run;
    EXPECT_EQ(run.run("a = [2, 1]; a.sort(function (x, y) { return x - y }); debug(a)"), "1,2\n");
    EXPECT_EQ(run.run("b = [4, 3, 5]; b.sort(function (x, y) { return y - x }); debug(b)"), "5,4,3\n");
    EXPECT_EQ(run.run("function up(x, y) { return x - y }\nb.sort(up); a.sort(function (x, y) { return y - x })\n"
                      "debug(b + ' ' + a)"),
              "3,4,5 2,1\n");
}

// A comparison function that stops with an error in the middle of a sort
// leaves every element in the array (each merge's run set aside goes back),
// whichever merge it stops in: objects in the element store, and elements
// in nodes (a text among them).
TEST(JSRun, AComparisonThatStopsLosesNoElement)
{
    ScriptRun run;
    const char *arrays[] = {
        "a = []; for (i = 0; i < 37; i++) { o = new Object(); o.v = (i * 17) % 11; o.i = i; a[i] = o }",
        "a = []; for (i = 0; i < 36; i++) { o = new Object(); o.v = (i * 17) % 11; o.i = i; a[i] = o }\n"
        "a[36] = 'text'",
    };
    const char *check = "s = 0; q = 0; for (i = 0; i < a.length; i++) { x = a[i].i; if (a[i] == 'text') x = 36;"
                        " s = s + x; q = q + x * x }\ndebug(a.length + ' ' + s + ' ' + q)";
    for (const char *array : arrays) {
        // Stops in the first merges, the middle ones and the last one (32
        // items merged with the 5 after them, from the back), or not at all.
        for (int stop : {1, 30, 90, 140, 160, 1000}) {
            std::string sort = std::string(array) + "\nn = 0; a.sort(function (x, y) { if (++n == " +
                               std::to_string(stop) + ") stop(); return (x == 'text' ? 0 : x.v) - (y == 'text' ? 0 : y.v) })";
            std::string output = run.run(sort);
            EXPECT_EQ(output.rfind("ERROR", 0) == 0, stop < 1000) << output << sort;
            EXPECT_EQ(run.run(check), "37 666 16206\n") << sort;
        }
    }
}

TEST(JSRun, TimeLimitSettingReplacesTheBudget)
{
    ASSERT_NE(Prefs_Init(), nullptr);
    ScriptRun run;
    ULONG saved = JSRun_TimeBudget();
    JSRun_SetTimeBudget(20000);  // only a safety net here
    static const struct {
        LONG seconds;
        ULONG budget;  // of the run; 0: the engine's own
    } cases[] = {{1, 1000}, {90, 90000}, {0, 0}, {-5, 0}, {5000000, 0xFFFFFFFFu}};
    for (const auto &c : cases) {
        ASSERT_TRUE(Prefs_SetInt(PREF_JS_TIMELIMIT, c.seconds));
        EXPECT_EQ(run.run("debug(1)"), "1\n");
        EXPECT_EQ(JSRun_RunBudget(), c.budget ? c.budget : 20000u) << c.seconds;
    }
    // The setting's second stops an endless loop long before the engine's budget would.
    ASSERT_TRUE(Prefs_SetInt(PREF_JS_TIMELIMIT, 1));
    EXPECT_EQ(run.run("while(1);"), "ERROR 1: script stopped: time limit exceeded\n");
    Prefs_Remove(PREF_JS_TIMELIMIT);
    JSRun_SetTimeBudget(saved);
}

TEST(JSRun, MessagesOfEveryCode)
{
    static const struct {
        LONG code;
        const char *message;
    } cases[] = {
        {1, "out of memory"},
        {2, "expression stack empty"},
        {3, "invalid type conversion"},
        {4, "unknown opcode"},
        {5, "unknown error code 5"},
        {6, "if/else/endif/while/for mismatch"},
        {7, "object/array reference mismatch"},
        {8, "lvalue expected"},
        {9, "variable name/reference list too long"},
        {10, "unexpected internal error: marker stack screwed"},
        {13, "invalid property type conversion"},
        {14, "wrong number of arguments to function"},
        {16, "too many object references in expression"},
        {18, "function expected"},
        {19, "illegal comparision with objects"},
        {20, "Invalid RegExp: "},
        {24, "function of a page no longer shown"},
        {25, "a function of another window cannot be a handler here"},
        {666, "unknown error code 666"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JSError_Message(nullptr, c.code), c.message) << c.code;

    JSContext *context = JSContext_New();
    ASSERT_NE(context, nullptr);
    context->slots.resize(1);
    context->slots[0].name = "name";
    context->referenceIndex = 0;
    std::snprintf(context->errorText, sizeof context->errorText, "%s", "bad pattern");
    EXPECT_EQ(JSError_Message(context, 11), "undefined object/variable name");
    EXPECT_EQ(JSError_Message(context, 12), "object of class \"(null)\" has no member \"name\"");
    EXPECT_EQ(JSError_Message(context, 15), "property \"name\" of class \"(null)\" can't be modified");
    EXPECT_EQ(JSError_Message(context, 17), "property \"name\" is undefined");
    EXPECT_EQ(JSError_Message(context, 20), "Invalid RegExp: bad pattern");
    JSContext_Free(context);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(JSRun, ErrorLogIsCreatedThenAppended)
{
    ASSERT_NE(Prefs_Init(), nullptr);
    char dir[] = "/tmp/jslogXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/JSERROR.LOG";
    Prefs_SetInt(PREF_JS_LOGERRORS, 1);
    Prefs_SetString(PREF_JS_LOGFILE, path.c_str());
    {
        ScriptRun run;
        EXPECT_EQ(run.run("a.(1)"), "PARSE ERROR 1: parse error, expecting `TOKEN_SYMBOL'\n");
        std::string out = run.run("o = new Object()\no[\"a\\nb\"].z");
        EXPECT_EQ(out, "ERROR 2: property \"a\nb\" is undefined\n");
        LONG start = JSCode_Compile(run.window, run.runtime, "u.y", 3, 1, "http://user:secret@host/page.js");
        (void)JSRun_Execute(run.window, run.document, run.document, nullptr, run.runtime, start, nullptr);
    }
    EXPECT_EQ(read_file(path),
              "PARSE ERROR\nVERSION: 3.3.123 (2.4.2002)\nURL: test.js\nLINE: 1\n"
              "DESCRIPTION: parse error, expecting `TOKEN_SYMBOL'\n\n"
              "EXECUTION ERROR 17\nVERSION: 3.3.123 (2.4.2002)\nURL: test.js\nLINE: 2\n"
              "DESCRIPTION: property \"a b\" is undefined\n\n"
              "EXECUTION ERROR 11\nVERSION: 3.3.123 (2.4.2002)\nURL: http://host/page.js\nLINE: 1\n"
              "DESCRIPTION: undefined object/variable u\n\n");
    // ESC and the character after it are left out of the log; with the
    // error window switched off only the log gets the entry.
    std::remove(path.c_str());
    Prefs_SetInt(PREF_JS_WARNERRORS, 0);
    {
        ScriptRun run;
        EXPECT_EQ(run.run("o = new Object()\no[\"a\x1b[b\"].z"), "");
    }
    Prefs_SetInt(PREF_JS_WARNERRORS, 1);
    EXPECT_EQ(read_file(path), "EXECUTION ERROR 17\nVERSION: 3.3.123 (2.4.2002)\nURL: test.js\nLINE: 2\n"
                               "DESCRIPTION: property \"ab\" is undefined\n\n");
    // Logging off: no file.
    std::remove(path.c_str());
    Prefs_SetInt(PREF_JS_LOGERRORS, 0);
    {
        ScriptRun run;
        EXPECT_EQ(run.run("u.v"), "ERROR 1: undefined object/variable u\n");
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    rmdir(dir);
}

TEST(JSRun, ScriptsSwitchedOffDoNotCompile)
{
    ASSERT_NE(Prefs_Init(), nullptr);
    ScriptRun run;
    Prefs_SetInt(PREF_JS_ENABLE, 0);
    EXPECT_EQ(JSCode_Compile(run.window, run.runtime, "1", 1, 1, "x"), -1);
    Prefs_SetInt(PREF_JS_ENABLE, 1);
    EXPECT_GT(JSCode_Compile(run.window, run.runtime, "1", 1, 1, "x"), 0);
}

TEST(JSRun, ResultTextsAndCallStubs)
{
    ScriptRun run;
    std::string result;
    run.run("1 + 2", &result);
    EXPECT_EQ(result, "3");
    run.run("x = 1;", &result);
    EXPECT_EQ(result, "undefined");
    run.run("new Object()", &result);
    EXPECT_EQ(result, "[object Object]");

    // A function called with argument objects, its arguments in order and
    // in f.arguments; the calls after the first add no code.
    run.run("function show(a, b) { debug(a + b + show.arguments.length) }");
    JSVariable *show = JSRuntime_FindVariable(run.runtime, "show", 0, false);
    ASSERT_NE(show, nullptr);
    LONG position = 0;
    JSObject *owner, *scope;
    ASSERT_TRUE(JSFunction_Value(show->object, &position, &owner, &scope));
    JSObject *args[] = {JSString_New("x", 1, false), JSNumber_New(2, false)};
    ScriptRun::output().clear();
    (void)JSRun_ExecuteCall(run.window, run.document, run.document, nullptr, run.runtime, show->object, position, 2,
                            args, nullptr);
    EXPECT_EQ(ScriptRun::output(), "x22\n");
    ULONG used = run.runtime->used;
    for (int i = 0; i < 20; i++)
        (void)JSRun_ExecuteCall(run.window, run.document, run.document, nullptr, run.runtime, show->object, position,
                                1, args, nullptr);
    EXPECT_EQ(run.runtime->used, used) << "code words added by 20 calls";
    EXPECT_EQ(ScriptRun::output().substr(ScriptRun::output().size() - 12), "xundefined1\n");

    // A stub without arguments is made once per function.
    LONG stub = JSCode_EmitCall(run.runtime, position);
    ASSERT_GT(stub, 0);
    EXPECT_EQ(JSCode_EmitCall(run.runtime, position), stub);
    ScriptRun::output().clear();
    (void)JSRun_Execute(run.window, run.document, run.document, nullptr, run.runtime, stub, nullptr);
    EXPECT_EQ(ScriptRun::output(), "NaN\n");
}

// An Image outlives the run that made it (a window keeps it from page to
// page), so it keeps a copy of the run's base URL, not the run's text.
TEST(JSRun, AnImageKeepsItsOwnCopyOfTheBaseURL)
{
    ScriptRun run;
    const std::string code = "kept = new Image()";
    LONG start = JSCode_Compile(run.window, run.runtime, code.data(), ULONG(code.size()), 1, "test.js");
    ASSERT_GT(start, 0);
    auto base = std::make_unique<std::string>("http://host/page/");
    std::string text;
    (void)JSRun_ExecuteToText(run.window, run.document, run.document, base->c_str(), run.runtime, start, &text,
                              "test.js");
    base.reset();
    JSVariable *kept = JSRuntime_FindVariable(run.runtime, "kept", 0, false);
    ASSERT_NE(kept, nullptr);
    IPTR url = 0;
    ASSERT_TRUE(GetAttr(MA_JsBaseURL, static_cast<Object *>(JSObjRef_Target(kept->object)), &url));
    EXPECT_STREQ(reinterpret_cast<const char *>(url), "http://host/page/");
    EXPECT_EQ(run.run("debug(String(kept))"), "[object Image]\n");
}

// A window's next page gets a new runtime whose code reuses the positions:
// a function kept from the page before (here on the window object) is
// refused in each way it can be called, and the new page's code at its
// position never runs.
TEST(JSRun, AFunctionOfAnotherRuntimeIsRefused)
{
    ScriptRun run;
    run.run("function add(a, b) { return a + b + 1 }");
    JSVariable *add = JSRuntime_FindVariable(run.runtime, "add", 0, false);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(JS_SetProperty(JSObject_PropertyList(run.window), "kept", add->object));
    EXPECT_EQ(run.run("debug(kept(2, 3))"), "6\n");
    JSRuntime_Free(run.runtime);
    run.runtime = JSRuntime_Create();
    ASSERT_NE(run.runtime, nullptr);
    run.run("function add(a, b) { debug('new page'); return 0 }");
    for (const char *code : {"kept(2, 3)", "x = kept; x(2, 3)", "[3, 1, 2].sort(kept)", "new kept(2, 3)",
                             "o = new Object(); o.m = kept; o.m(2, 3)"})
        EXPECT_EQ(run.run(code), "ERROR 1: function of a page no longer shown\n") << code;
    EXPECT_EQ(run.run("debug(add(2, 3))"), "new page\n0\n");
}

TEST(JSRun, EvalCompilesEachTextOnce)
{
    ScriptRun run;
    run.run("x = 0");
    EXPECT_EQ(run.run("debug(eval('x + 1'))"), "1\n");
    ULONG used = run.runtime->used;
    EXPECT_EQ(run.run("x = 5; debug(eval('x + 1')); debug(eval('x + 1'))"), "6\n6\n");
    // Only the new program's own code was added: the eval text came from the cache.
    CompiledScript alone("x = 5; debug(eval('x + 1')); debug(eval('x + 1'))");
    EXPECT_EQ(run.runtime->used - used, alone.runtime->used - 1);
}

TEST(JSRun, DeepRecursionIsAnErrorNotACrash)
{
    ScriptRun run;
    EXPECT_EQ(run.run("function f() { f() } f()"), "ERROR 1: script stopped: calls nested too deeply\n");
    EXPECT_EQ(run.run("function g() { eval(\"g()\") } g()"), "ERROR 1: script stopped: calls nested too deeply\n");
}

}  // namespace

namespace {

// Code the compiler never makes, written word by word, raises the codes of
// a broken stream.
TEST(JSRun, BrokenCodeRaisesItsCodes)
{
    static const struct {
        std::vector<UWORD> opcodes;
        const char *expected;
    } cases[] = {
        {{0}, "ERROR 0: unknown opcode\n"},
        {{JSOP_OP_NEG}, "ERROR 0: unknown opcode\n"},
        {{JSOP_EX_DEBUGESTACK}, "ERROR 0: unknown opcode\n"},
        {{JSOP_EX_BREAK}, "ERROR 0: if/else/endif/while/for mismatch\n"},
        {{JSOP_FUNC_END}, "ERROR 0: unexpected internal error: marker stack screwed\n"},
        {{JSOP_FUNC_CALL}, "ERROR 0: unknown error code 666\n"},
        {{JSOP_OP_POPVAL, JSOP_OP_POPVAL}, "ERROR 0: expression stack empty\n"},
        {{JSOP_EX_WHILEBEGIN, JSOP_PUSH_UNDEFINED, JSOP_EX_WHILE}, "ERROR 0: if/else/endif/while/for mismatch\n"},
    };
    for (const auto &c : cases) {
        ScriptRun run;
        JSCodeWriter writer{};
        writer.runtime = run.runtime;
        writer.lastLine = -1;
        LONG start = LONG(run.runtime->used);
        for (UWORD opcode : c.opcodes)
            ASSERT_TRUE(JSCode_Emit(&writer, opcode, nullptr, 0));
        ASSERT_TRUE(JSCode_Emit(&writer, JSOP_END, nullptr, 0));
        ScriptRun::output().clear();
        (void)JSRun_Execute(run.window, run.document, run.document, nullptr, run.runtime, start, nullptr);
        EXPECT_EQ(ScriptRun::output(), c.expected) << c.opcodes[0];
    }
}

}  // namespace
