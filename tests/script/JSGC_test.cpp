// The collector: objects reachable from every kind of root survive a
// collection inside a nested run; unreachable ones are disposed once.

#include <gtest/gtest.h>

#include "core/MethodQueue.h"
#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSGCHeap.h"
#include "script/JSStack.h"
#include "tests/script/ScriptRun.h"

namespace {

// A script object whose method collect() runs a collection in the middle of
// a run, and whose disposals are counted.
IClass *probe_class = nullptr;
int disposed = 0;

IPTR probe_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_DISPOSE:
        disposed++;
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        if (std::string(m->name) == "collect") {
            JSReply_Method(m->reply, -1000);
            return 1;
        }
        if (std::string(m->name) == "run") {
            JSReply_Method(m->reply, -1001);
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsCallMethod: {
        auto *m = reinterpret_cast<MP_JsCallMethod *>(msg);
        if (m->member == 1001) {
            // Runs the argument as a nested run of the same runtime.
            std::string text = JSStack_PopText(m->context);
            --*m->argc;
            JSContext *outer = m->context;
            LONG start = JSCode_Compile(outer->window, outer->runtime, text.data(), ULONG(text.size()), 1, "nested");
            (void)JSRun_Execute(outer->window, outer->document, outer->thisObject, nullptr, outer->runtime, start,
                                "nested");
            m->reply->type = JSVALUE_UNDEFINED;
            return 1;
        }
        if (m->member != 1000)
            return DoSuperMethodA(cl, obj, msg);
        JSReply_Integer(m->reply, LONG(JSGC_Collect()));
        return 1;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

struct Collector : ::testing::Test {
    ScriptRun run;
    void SetUp() override
    {
        if (!probe_class) {
            probe_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), 0, 0);
            SetClassDispatcher(probe_class, probe_dispatch);
        }
        JSObject *gc = JS_NewObject(probe_class, nullptr);
        ASSERT_TRUE(JS_SetProperty(JSObject_PropertyList(run.window), "gc", gc));
    }
};

TEST_F(Collector, EveryRootKindSurvivesACollectionInsideARun)
{
    // A global, a property of a global, a local of a running call, the
    // with-object, `this` of a constructor, a value on the stack, a saved
    // outer context (eval runs in the same context), arguments and owners
    // of function objects.
    const char *script =
        "g = new Object(); g.child = new Object(); g.child.v = 'child'\n"
        "function Make() { this.v = 'this'; gc.collect(); debug(this.v) }\n"
        "function f(a) { var local = new Object(); local.v = 'local';\n"
        "  with (new Object()) { w = 1; gc.collect() }\n"
        "  m = new Make(); gc.collect(); debug(local.v); debug(g.child.v); debug(f.arguments[0]) }\n"
        "f(new Object())\n"
        "debug('x' + (gc.collect() * 0) + new Array(1, 2).length)\n"
        "eval('var e = new Object(); e.v = \"eval\"; gc.collect(); debug(e.v)')\n";
    EXPECT_EQ(run.run(script), "this\nlocal\nchild\n[object Object]\nx02\neval\n");
}

TEST_F(Collector, UnreachableObjectsAreDisposedOnce)
{
    run.run("function f() { var o = new Object(); o.self = o; p = new Object(); p.q = new Object(); "
            "p.q.back = p } f(); p = 1; keep = new Array(1, 2, 3)");
    ULONG before = JSGC_Count();
    ULONG freed = JSGC_Collect();
    EXPECT_GT(freed, 0u);
    EXPECT_EQ(JSGC_Count(), before - freed);
    EXPECT_EQ(JSGC_Collect(), 0u);  // nothing is disposed twice
    EXPECT_EQ(run.run("debug(keep.join('-'))"), "1-2-3\n");
}

// Asked for inside a method, the collection runs once, at the next turn of
// the queue, so nothing is disposed under the asker; without a queue none.
TEST_F(Collector, ACollectionAskedForSoonRunsOnceAtTheNextDispatch)
{
    ASSERT_NE(MethodQueue_Init(), nullptr);
    run.run("p = new Object(); p.q = new Array(1, 2); p = 1");
    ULONG before = JSGC_Count();
    LONG generation = JSGC_Generation();
    JSGC_CollectSoon();
    JSGC_CollectSoon();
    EXPECT_EQ(JSGC_Count(), before);
    EXPECT_EQ(JSGC_Generation(), generation);
    MethodQueue_Dispatch();
    EXPECT_LT(JSGC_Count(), before);
    EXPECT_EQ(JSGC_Generation(), generation + 1);
    MethodQueue_Exit();
    run.run("p = new Object(); p = 1");
    before = JSGC_Count();
    JSGC_CollectSoon();
    MethodQueue_Dispatch();
    EXPECT_EQ(JSGC_Count(), before);
}

TEST_F(Collector, GarbageOfEveryKindIsSwept)
{
    run.run("for (i = 0; i < 50; i++) { x = new Object(); y = new Array(i); z = 'a' + i }");
    JSGC_Collect();
    ULONG live = JSGC_Count();
    run.run("for (i = 0; i < 50; i++) { x = new Object(); y = new Array(i); z = 'a' + i }");
    JSGC_Collect();
    EXPECT_EQ(JSGC_Count(), live);
}

TEST_F(Collector, VariablesLetGoOfTheirValuesAtOnce)
{
    // The wrappers and references a variable holds are seen by nothing
    // else, so a long run does not pile them up until the next collection.
    run.run("o = new Object(); function f(a) { var t = a; var u = o; return t }");
    ULONG before = JSGC_Count();
    EXPECT_EQ(run.run("for (i = 0; i < 2000; i++) { x = f(i); y = 'a' + i; z = o }\ndebug(x + y)"),
              "1999a1999\n");
    EXPECT_LT(JSGC_Count(), before + 20);
    EXPECT_EQ(run.run("debug(typeof o + typeof f)"), "objectfunction\n");
    // So do the elements of an array and the properties of an object.
    run.run("a = [0, 0, 0]; p = new Object(); p.v = 0");
    before = JSGC_Count();
    EXPECT_EQ(run.run("for (i = 0; i < 2000; i++) { a[i % 3] = i; p.v = 'v' + i; p.w = i; delete p.w }\n"
                      "debug(a.join() + p.v)"),
              "1998,1999,1997v1999\n");
    EXPECT_LT(JSGC_Count(), before + 20);
}

TEST_F(Collector, PropertyValuesNeedNoObjectsOfTheirOwn)
{
    // Numbers, texts and truth values written into plain objects are held in
    // their property nodes: 1000 objects with four of them each stay about
    // 1000 objects, a collection keeps every value, and an object replaced
    // by a number is swept.
    ULONG before = JSGC_Count();
    EXPECT_EQ(run.run("a = []; for (i = 0; i < 1000; i++) { o = new Object(); o.n = i; o.s = 'n' + i;"
                      " o.t = 'a longer text ' + i; o.b = i % 2 == 0; o.x = new Object(); o.x = i; a[i] = o }\n"
                      "gc.collect(); debug(a[999].n + a[999].s + a[999].t + a[998].b + a[5].x)"),
              "999n999a longer text 999true5\n");
    JSGC_Collect();
    EXPECT_LT(JSGC_Count(), before + 1100);
}

TEST_F(Collector, NumberElementsAreObjectsOnlyOnceSomethingElseJoinsThem)
{
    // Numbers written into an array's elements make no wrapper each; once a
    // text joins them every element is a node that still holds its value
    // (no wrapper either), and a collection keeps them.
    ULONG before = JSGC_Count();
    EXPECT_EQ(run.run("a = []; for (i = 0; i < 1000; i++) a[i] = i\nfor (i = 0; i < 1000; i += 3) a[i] = a[i] + 1\n"
                      "debug(a[999] + a.length)"),
              "2000\n");
    EXPECT_LT(JSGC_Count(), before + 20);
    run.run("a[500] = 'x'");
    EXPECT_LT(JSGC_Count(), before + 20);
    JSGC_Collect();
    EXPECT_EQ(run.run("gc.collect(); debug(a[499] + a[500] + a[999] + a.length)"), "499x10001000\n");
    EXPECT_EQ(run.run("n = 0; for (k in a) n++\ndebug(n)"), "1000\n");
}

TEST_F(Collector, ElementsHeldInTheirNodesSurviveCollectionsInTheirMethods)
{
    // Texts, numbers and objects side by side in one array: a collection in
    // a sort's comparison or after the methods that move elements keeps
    // every element, and the texts make no wrapper objects.
    ULONG before = JSGC_Count();
    EXPECT_EQ(run.run("a = 'pear,fig,a long name of a fruit,kiwi'.split(',')\n"
                      "o = new Object(); o.v = 'obj'; a.push(o, 7, true)\n"
                      "a.sort(function (x, y) { gc.collect(); return ('' + x).length - ('' + y).length })\n"
                      "debug(a.join('|'))"),
              "7|fig|pear|kiwi|true|[object Object]|a long name of a fruit\n");
    EXPECT_LT(JSGC_Count(), before + 20);
    EXPECT_EQ(run.run("a.unshift('first of all', 0); b = a.concat(['c'], 'd'); a.shift(); a.reverse(); gc.collect()\n"
                      "debug(a[1] + ' ' + a[1].v + ' ' + a.join('|')); debug(b.length + ' ' + b[0] + b[7].v + b[10])"),
              "[object Object] obj a long name of a fruit|[object Object]|true|kiwi|pear|fig|7|first of all\n"
              "11 0objd\n");
    EXPECT_LT(JSGC_Count(), before + 30);
    // Objects only the array holds, sorted with a collection in every comparison.
    EXPECT_EQ(run.run("s = []; for (i = 0; i < 6; i++) { s[i] = new Object(); s[i].v = 'v' + (i * 5 % 6) }\n"
                      "s.sort(function (x, y) { gc.collect(); return x.v < y.v ? -1 : 1 })\n"
                      "t = ''; for (i = 0; i < 6; i++) t = t + s[i].v\ndebug(t)"),
              "v0v1v2v3v4v5\n");
}

TEST_F(Collector, ObjectElementsStayInTheStoreThroughWritesMethodsAndCollections)
{
    // Objects, null and truth values written into an array stay in its
    // element store without a node each, through the writes, the methods
    // that take the store as it is and collections (one in every comparison
    // of a sort, while the elements are off the array); the objects only the
    // array holds survive them, the sort stays stable, and whoever asks for
    // the list through the protocol gets nodes of the same objects.
    JSObject *array = JSArray_New();
    ASSERT_TRUE(JS_SetProperty(JSObject_PropertyList(run.window), "a", array));
    JSPropertyList *list = JSObject_Data(array)->properties;
    ULONG before = JSGC_Count();
    struct Step {
        const char *script;
        const char *output;
        size_t length;
    };
    const Step steps[] = {
        {"for (i = 0; i < 200; i++) { o = new Object(); o.v = i % 7; o.i = i; a[i] = o }\n"
         "o = null; gc.collect(); debug(a[199].v + ' ' + a[0].i)",
         "3 0\n", 200},
        {"a.push(true, null); a[3] = false; debug(a.pop() + ' ' + a.pop() + ' ' + a.shift().i + ' ' + a.length + ' ' + a[2])",
         "null true 0 199 false\n", 199},
        {"a[2] = new Object(); a[2].v = 3; a[2].i = 3; gc.collect(); debug(a[2].i + a[3].i)", "7\n", 199},
        {"a.sort(function (x, y) { gc.collect(); return x.v - y.v }); ok = true\n"
         "for (i = 1; i < 199; i++) ok = ok && (a[i - 1].v < a[i].v || (a[i - 1].v == a[i].v && a[i - 1].i < a[i].i))\n"
         "debug(ok + ' ' + a[0].i + ' ' + a[198].i)",
         "true 7 195\n", 199},
        {"a.reverse(); a.length = 150; gc.collect(); debug(a[0].i + ' ' + a[149].i + ' ' + a.length)", "195 148 150\n",
         150},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(run.run(step.script), step.output) << step.script;
        EXPECT_EQ(list->count, 0u) << step.script;
        ASSERT_NE(list->elements, nullptr);
        EXPECT_EQ(list->elements->values.size(), step.length) << step.script;
    }
    JSPropertyList *nodes = JSObject_PropertyList(array);
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->count, 150u);
    JSPropertyNode *first = JS_FindProperty(nodes, "0");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(JSObject_ClassName(first->value), "Object");
    EXPECT_EQ(run.run("gc.collect(); debug(a[0].i + ' ' + a[149].i)"), "195 148\n");
    EXPECT_EQ(run.run("a.length = 0; gc.collect(); debug(a.length)"), "0\n");
    EXPECT_LT(JSGC_Count(), before + 20);
}

TEST_F(Collector, ASortInsideASortsComparisonKeepsBothSortsElements)
{
    // The comparison sorts its own array again (which holds what it wrote
    // while the outer sort has the elements off it): collections inside the
    // inner comparison and after it keep the elements of both sorts, in the
    // compact store and in nodes (a text among them).
    const char *arrays[] = {"", "s[6] = 'text'\n"};
    for (const char *text : arrays) {
        std::string script = std::string("s = []; for (i = 0; i < 6; i++) { s[i] = new Object(); s[i].v = i * 5 % 6 }\n") +
                             text +
                             "function key(x) { return x == 'text' ? 9 : x.v }\n"
                             "n = 0; s.sort(function (x, y) { if (n++ < 4) { s[0] = new Object(); s[0].v = 7; s[1] = 'inner'\n"
                             "  s.sort(function (p, q) { gc.collect(); return 0 }) }\n"
                             "  gc.collect(); return key(x) - key(y) })\n"
                             "t = ''; for (i = 0; i < s.length; i++) t = t + key(s[i])\ndebug(t)";
        EXPECT_EQ(run.run(script), *text ? "0123459\n" : "012345\n") << script;
    }
}

TEST_F(Collector, PropertiesOfTextsLeaveNothingBehind)
{
    // Reading a member of a text, a variable's or one just made, keeps no
    // object and no copy of the text after the read or call.
    run.run("s = 'abcdefgh'; while (s.length < 65536) s = s + s; a = 'x'");
    ULONG before = JSGC_Count();
    EXPECT_EQ(run.run("t = 0; for (i = 0; i < 3000; i++) t = t + s.length + s.charCodeAt(i) + (a + i).length"
                      " + (a + i).charCodeAt(0) + s.substring(i, i + 2).length\n"
                      "debug(t)"),
              "197289390\n");
    EXPECT_LT(JSGC_Count(), before + 20);
}

TEST(NumberVariables, TheirCellsComeBackWhenTheirVariablesGo)
{
    // A number variable lives in a cell of the runtime, not in an object:
    // every cell a call's locals took is back when the call returns (also
    // when it ends in an error), and a variable that changes kind lets go of
    // its cell or takes one.
    struct Case {
        const char *script;
        const char *output;
        size_t cellsAfter;  // the global number variables left
    };
    const Case cases[] = {
        {"function fib(n) { if (n < 2) return n; var a = fib(n - 1); var b = fib(n - 2); return a + b }\n"
         "debug(fib(15))",
         "610\n", 0},
        {"function f(a) { var s = a; s = 's' + s; s = 7; s = new Object(); s = a * 2; return s }\n"
         "x = 0; for (i = 0; i < 300; i++) x = x + f(i)\ndebug(x + ' ' + i)",
         "89700 300\n", 2},
        {"k = 5; k = 'text'; k = true; k = 9; debug(k)", "9\n", 1},
        {"function g(n) { var t = n + 1; if (n > 40) nosuch(); return g(n + 1) }\ng(0)",
         "ERROR 1: function expected\n", 0},
    };
    for (const Case &c : cases) {
        ScriptRun run;
        EXPECT_EQ(run.run(c.script), c.output) << c.script;
        EXPECT_EQ(run.runtime->numberCells.taken(), c.cellsAfter) << c.script;
    }
}

TEST_F(Collector, NestedRunsKeepTheLocalsOfTheOuterRun)
{
    const char *script =
        "function f(a) { var x = 'outer ' + a;\n"
        "  gc.run('function g(b) { var x = \"inner\"; return b } debug(g(2)); var y = 3; gc.collect()');\n"
        "  debug(x); debug(y) }\n"
        "f(1)\n";
    EXPECT_EQ(run.run(script), "2\nouter 1\n3\n");
}

TEST_F(Collector, LocalsHoldingObjectsMakeNoObjectsAndKeepThem)
{
    // A plain Object or an Array passed as a parameter or kept in a local
    // is held by the variable itself: calls make no object each, and the
    // value survives a collection while only the call's variables hold it.
    run.run("o = new Object(); o.k = 1; a = new Array(); a[0] = 2\n"
            "function f(x, y) { var t = x; return t.k + y[0] }");
    ULONG before = JSGC_Count();
    EXPECT_EQ(run.run("s = 0; for (i = 0; i < 2000; i++) s = s + f(o, a)\ndebug(s)"), "6000\n");
    EXPECT_LT(JSGC_Count(), before + 20);
    const char *script =
        "function g(x) { var y = new Array(); y[0] = 'only local'; gc.collect(); return x.v + ' ' + y[0] }\n"
        "function h() { var made = new Object(); made.v = 'only parameter'; return g(made) }\n"
        "debug(h())\n";
    EXPECT_EQ(run.run(script), "only parameter only local\n");
    // Once the call is over, what only its locals held goes.
    run.run("function drop() { var x = new Object(); x.v = 1; var y = new Array(); y[0] = x; return 0 } drop()");
    before = JSGC_Count();
    EXPECT_GE(JSGC_Collect(), 2u);
    EXPECT_LE(JSGC_Count(), before - 2);
}

TEST(CollectorAlone, AllObjectsGoWithTheirRuntime)
{
    ULONG before = JSGC_Count();
    {
        ScriptRun run;
        run.run("a = new Array(1, 2); o = new Object(); o.a = a; function f() {}");
    }
    JSGC_Collect();
    EXPECT_EQ(JSGC_Count(), before);
}

// A heap of the test's own: what is made while it is installed is counted,
// marked and swept there only, and freeing it leaves the program's objects.
struct OwnHeap : ::testing::Test {
    JSGCHeap heap;
    JSGCHeap *previous = nullptr;
    ULONG programObjects = 0;
    LONG programGeneration = 0;
    void SetUp() override
    {
        ASSERT_TRUE(JS_Init());
        programObjects = JSGC_Count();
        programGeneration = JSGC_Generation();
        previous = JSGC_SetHeap(&heap);
    }
    void TearDown() override
    {
        JSGC_FreeAll();
        EXPECT_EQ(JSGC_Count(), 0u);
        EXPECT_EQ(JSGC_SetHeap(previous), &heap);
        EXPECT_EQ(JSGC_Count(), programObjects);
        EXPECT_EQ(JSGC_Generation(), programGeneration);
    }
};

TEST_F(OwnHeap, CountsMarksAndSweepsOnlyItsObjects)
{
    EXPECT_EQ(JSGC_Count(), 0u);
    JSObject *root = JS_NewObject(JSObject_GetClass(), nullptr);
    JSObject *kept = JS_NewObject(JSObject_GetClass(), nullptr);
    JSObject *a = JS_NewObject(JSObject_GetClass(), nullptr);
    JSObject *b = JS_NewObject(JSObject_GetClass(), nullptr);
    ASSERT_TRUE(JS_SetProperty(JSObject_PropertyList(root), "kept", kept));
    ASSERT_TRUE(JS_SetProperty(JSObject_PropertyList(a), "b", b));  // a and b hold each other
    ASSERT_TRUE(JS_SetProperty(JSObject_PropertyList(b), "a", a));
    JSGC_AddRoot(root);
    EXPECT_EQ(JSGC_Count(), 4u);
    EXPECT_EQ(JSGC_Collect(), 2u);
    EXPECT_EQ(JSGC_Count(), 2u);
    EXPECT_EQ(JSGC_Generation(), 1);
    EXPECT_EQ(JSGC_Collect(), 0u);
    JSGC_RemoveRoot(root);
    EXPECT_EQ(JSGC_Collect(), 2u);
    EXPECT_EQ(JSGC_Count(), 0u);
}

TEST_F(OwnHeap, AWholeRuntimeLivesAndGoesOnIt)
{
    {
        ScriptRun run;
        EXPECT_EQ(run.run("o = new Object(); o.self = o; a = [1, 2, 3]; debug(a.join() + /b/.test('abc'))"),
                  "1,2,3true\n");
        EXPECT_GT(JSGC_Count(), 3u);
    }
    // The runtime is gone; its window and document stay until the heap is freed.
    JSGC_Collect();
    EXPECT_LE(JSGC_Count(), 2u);
}

}  // namespace
