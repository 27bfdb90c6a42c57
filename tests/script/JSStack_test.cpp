// The value stack: conversions between the script types, the stack
// operations and their errors, and the block and scope stacks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

#include "script/JSBlock.h"
#include "script/JSContext.h"
#include "script/JSObject.h"
#include "script/JSScope.h"
#include "script/JSStack.h"

namespace {

// A stand-in script object: what it answers is set by each test.
struct FakeObject {
    JSObjectKind kind = JSOBJECT_PLAIN;
    const char *className = "Thing";
    bool answersText = false;
    std::string text;
    bool answersNumber = false;
    double number = 0;
    bool answersBoolean = false;
    LONG boolean = 0;
    FakeObject *target = nullptr;
    bool undefinedMarker = false;
    bool isFunction = false;
    LONG position = 0;
    ULONG wrappedType = 0;  // the type of the value a wrapper was made for
};

FakeObject *fake(JSObject *object) { return static_cast<FakeObject *>(object); }

std::deque<FakeObject> wrappers;

const JSObjectHooks fake_hooks = {
    [](JSObject *o, std::string *text) {
        if (!fake(o)->answersText)
            return false;
        *text = fake(o)->text;
        return true;
    },
    [](JSObject *o, double *value) {
        *value = fake(o)->number;
        return fake(o)->answersNumber;
    },
    [](JSObject *o, LONG *value) {
        *value = fake(o)->boolean;
        return fake(o)->answersBoolean;
    },
    [](JSObject *o) { return fake(o)->className; },
    [](JSObject *o) { return fake(o)->kind; },
    [](JSObject *o) -> JSObject * { return fake(o)->target; },
    [](JSObject *o) { return fake(o)->undefinedMarker; },
    [](JSObject *o, const char **chars, ULONG *length) {
        *chars = fake(o)->text.data();
        *length = ULONG(fake(o)->text.size());
        return true;
    },
    [](JSObject *o, LONG *position, JSObject **owner, JSObject **scope, ULONG *runtime) {
        if (!fake(o)->isFunction)
            return false;
        *position = fake(o)->position;
        *owner = o;
        *scope = nullptr;
        if (runtime)
            *runtime = 0;
        return true;
    },
    [](JSContext *, const JSValue *value) -> JSObject * {
        wrappers.emplace_back();
        wrappers.back().wrappedType = value->type;
        return &wrappers.back();
    },
    nullptr,  // no plain objects: every push asks the hooks above
};

class JSStackTest : public ::testing::Test {
protected:
    JSContext *ctx = nullptr;
    void SetUp() override
    {
        ctx = JSContext_New();
        ASSERT_NE(ctx, nullptr);
        JSStack_SetObjectHooks(&fake_hooks);
        wrappers.clear();
    }
    void TearDown() override
    {
        JSStack_SetObjectHooks(nullptr);
        JSContext_Free(ctx);
        // The engine's own hooks are gone: the next test that runs scripts sets it up again.
        JS_Cleanup();
    }
    void push_string(const char *text) { JSStack_PushString(ctx, text, ULONG(std::strlen(text))); }
    LONG error_of(void (*action)(JSContext *))
    {
        try {
            action(ctx);
        } catch (const JSRunError &error) {
            return error.code;
        }
        return 0;
    }
};

TEST_F(JSStackTest, StringsToNumbers)
{
    struct Case {
        const char *text;
        double pop;   // whole text
        double peek;  // leading number
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    static const Case cases[] = {
        {"12", 12, 12},       {"12px", nan, 12},    {"", 0, 0},          {"12 ", 12, 12},
        {" 12", 12, 12},      {"-1.5e2", -150, -150}, {"abc", nan, 0},   {"inf", nan, 0},
        {"0x10", 16, 0},      {"nan", nan, 0},      {"Infinity", inf, inf}, {"-Infinity", -inf, -inf},
        {".5", 0.5, 0.5},     {"1.", 1, 1},         {"+3", 3, 3},        {"1e999", inf, inf},
        // White space around the number does not count; hex needs its digits and no sign.
        {"  5 ", 5, 5},       {" \t\n\xa0", 0, 0},  {"0x1A", 26, 0},     {"0X1f", 31, 0},
        {"0x", nan, 0},       {"-0x10", nan, 0},    {"0xG", nan, 0},     {"1 2", nan, 1},
    };
    for (const Case &c : cases) {
        push_string(c.text);
        double peek = JSStack_PeekNumber(ctx, 0);
        double pop = JSStack_PopNumber(ctx);
        if (std::isnan(c.pop))
            EXPECT_TRUE(std::isnan(pop)) << c.text;
        else
            EXPECT_EQ(pop, c.pop) << c.text;
        EXPECT_EQ(peek, c.peek) << c.text;
    }
}

TEST_F(JSStackTest, NumbersToText)
{
    struct Case {
        double value;
        const char *text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    static const Case cases[] = {
        {0.1, "0.1"},         {1e21, "1e+21"},   {inf, "Infinity"}, {-inf, "-Infinity"},
        {12, "12"},           {-0.5, "-0.5"},    {0.1 + 0.2, "0.30000000000000004"},
        {123456789012345678.0, "123456789012345680"},
        // The shortest digits that read back, and where 9.8.1 puts the point.
        {1e20, "100000000000000000000"}, {1e-6, "0.000001"}, {1e-7, "1e-7"}, {-1e-7, "-1e-7"},
        {1.5e300, "1.5e+300"}, {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.000001234, "0.000001234"}, {123e-20, "1.23e-18"}, {9007199254740993.0, "9007199254740992"},
        {1.0 / 3, "0.3333333333333333"}, {100, "100"}, {-1e21, "-1e+21"}, {123.456, "123.456"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case &c : cases) {
        JSStack_PushNumber(ctx, c.value);
        EXPECT_STREQ(JSStack_PeekString(ctx, 0), c.text);
        EXPECT_EQ(JSStack_PopText(ctx), c.text);
    }
    char text[16] = "-inf";
    JSValue_FixInfinityText(text);
    EXPECT_STREQ(text, "-Infinity");
    std::strcpy(text, "+inf");
    JSValue_FixInfinityText(text);
    EXPECT_STREQ(text, "Infinity");
}

TEST_F(JSStackTest, ToBoolean)
{
    FakeObject quiet, no;
    no.answersBoolean = true;
    no.boolean = 0;
    struct Case {
        void (*push)(JSContext *, FakeObject *, FakeObject *);
        LONG expected;
    };
    static const Case cases[] = {
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushNumber(c, std::nan("")); }, 0},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushNumber(c, 0); }, 0},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushNumber(c, -2); }, 1},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushString(c, "", 0); }, 0},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushString(c, "0", 1); }, 1},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushString(c, "false", 5); }, 1},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushObject(c, nullptr); }, 0},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushUndefined(c); }, 0},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushFunction(c, 5, nullptr, nullptr); }, 1},
        {[](JSContext *c, FakeObject *q, FakeObject *) { JSStack_PushObject(c, q); }, 1},
        {[](JSContext *c, FakeObject *, FakeObject *n) { JSStack_PushObject(c, n); }, 0},
        {[](JSContext *c, FakeObject *, FakeObject *) { JSStack_PushBoolean(c, 7); }, 1},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        cases[i].push(ctx, &quiet, &no);
        EXPECT_EQ(JSStack_PeekBoolean(ctx, 0), cases[i].expected) << i;
        EXPECT_EQ(JSStack_PopBoolean(ctx), cases[i].expected) << i;
    }
}

TEST_F(JSStackTest, OtherTypesToTextAndNumber)
{
    FakeObject quiet;
    FakeObject talker;
    talker.answersText = true;
    talker.text = "42";
    FakeObject string;
    string.kind = JSOBJECT_STRING;
    string.text = "chars";

    JSStack_PushBoolean(ctx, 1);
    EXPECT_EQ(JSStack_PopText(ctx), "true");
    JSStack_PushBoolean(ctx, 0);
    EXPECT_EQ(JSStack_PopNumber(ctx), 0);
    JSStack_PushObject(ctx, nullptr);
    EXPECT_EQ(JSStack_PopText(ctx), "null");
    JSStack_PushObject(ctx, nullptr);
    EXPECT_EQ(JSStack_PopNumber(ctx), 0);
    JSStack_PushUndefined(ctx);
    EXPECT_EQ(JSStack_PopText(ctx), "undefined");
    JSStack_PushUndefined(ctx);
    EXPECT_TRUE(std::isnan(JSStack_PopNumber(ctx)));
    JSStack_PushFunction(ctx, 3, nullptr, nullptr);
    EXPECT_EQ(JSStack_PopText(ctx), "[Function]");
    JSStack_PushObject(ctx, &quiet);
    EXPECT_EQ(JSStack_PopText(ctx), "[object Thing]");
    JSStack_PushObject(ctx, &quiet);
    EXPECT_TRUE(std::isnan(JSStack_PopNumber(ctx)));
    JSStack_PushObject(ctx, &talker);
    EXPECT_EQ(JSStack_PopText(ctx), "42");
    JSStack_PushObject(ctx, &string);
    EXPECT_STREQ(JSStack_PeekString(ctx, 0), "chars");
    JSStack_Drop(ctx);

    struct Lengths {
        void (*push)(JSContext *);
        ULONG type;
        ULONG length;
    };
    static const Lengths lengths[] = {
        {[](JSContext *c) { JSStack_PushBoolean(c, 1); }, JSVALUE_BOOLEAN, 4},
        {[](JSContext *c) { JSStack_PushBoolean(c, 0); }, JSVALUE_BOOLEAN, 5},
        {[](JSContext *c) { JSStack_PushObject(c, nullptr); }, JSVALUE_OBJECT, 4},
        {[](JSContext *c) { JSStack_PushFunction(c, 1, nullptr, nullptr); }, JSVALUE_FUNCTION, 10},
        {[](JSContext *c) { JSStack_PushUndefined(c); }, JSVALUE_UNDEFINED, 9},
        {[](JSContext *c) { JSStack_PushNumber(c, 1.25); }, JSVALUE_NUMBER, 4},
        {[](JSContext *c) { JSStack_PushString(c, "a\0b", 3); }, JSVALUE_STRING, 3},
    };
    for (const Lengths &l : lengths) {
        l.push(ctx);
        ULONG length = 99;
        EXPECT_EQ(JSStack_PeekType(ctx, 0, &length), l.type);
        EXPECT_EQ(length, l.length);
        JSStack_Drop(ctx);
    }
}

TEST_F(JSStackTest, PopStringCutsToTheBuffer)
{
    push_string("abcdef");
    char buffer[4] = "zzz";
    EXPECT_EQ(JSStack_PopString(ctx, buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    JSStack_PushNumber(ctx, 12.5);
    char big[32];
    EXPECT_EQ(JSStack_PopString(ctx, big, sizeof big), 4u);
    EXPECT_STREQ(big, "12.5");
    // A long text is whole through PopText, whatever its length.
    std::string text(100000, 'q');
    JSStack_PushString(ctx, text.data(), ULONG(text.size()));
    EXPECT_EQ(JSStack_PopText(ctx), text);
}

TEST_F(JSStackTest, PeekBuffersTakeTurns)
{
    for (int i = 0; i < 4; i++)
        JSStack_PushNumber(ctx, i);
    const char *texts[4];
    for (ULONG i = 0; i < 4; i++)
        texts[i] = JSStack_PeekString(ctx, i);
    // Four peeked texts stay valid at once.
    EXPECT_STREQ(texts[0], "3");
    EXPECT_STREQ(texts[1], "2");
    EXPECT_STREQ(texts[2], "1");
    EXPECT_STREQ(texts[3], "0");
}

TEST_F(JSStackTest, ObjectsAndWrappers)
{
    FakeObject thing, target, undefinedMarker, reference;
    undefinedMarker.undefinedMarker = true;
    reference.kind = JSOBJECT_OBJREF;
    reference.target = &target;

    JSStack_PushObject(ctx, &reference);
    EXPECT_EQ(JSStack_PeekObject(ctx, 0), &target);  // a reference pushes its target
    JSStack_Drop(ctx);
    JSStack_PushObject(ctx, &undefinedMarker);
    EXPECT_EQ(JSStack_PeekType(ctx, 0, nullptr), ULONG(JSVALUE_UNDEFINED));
    JSObject *object = &thing;
    JSStack_PopObject(ctx, &object);
    EXPECT_EQ(object, nullptr);

    JSStack_PushObject(ctx, &thing);
    JSStack_PopObject(ctx, &object);
    EXPECT_EQ(object, &thing);
    struct Wrap {
        void (*push)(JSContext *);
        ULONG type;
    };
    static const Wrap wraps[] = {
        {[](JSContext *c) { JSStack_PushNumber(c, 1); }, JSVALUE_NUMBER},
        {[](JSContext *c) { JSStack_PushString(c, "s", 1); }, JSVALUE_STRING},
        {[](JSContext *c) { JSStack_PushBoolean(c, 1); }, JSVALUE_BOOLEAN},
        {[](JSContext *c) { JSStack_PushFunction(c, 9, nullptr, nullptr); }, JSVALUE_FUNCTION},
    };
    for (const Wrap &w : wraps) {
        w.push(ctx);
        JSStack_PopObject(ctx, &object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(fake(object)->wrappedType, w.type);
    }
    // No wrapper to be had is an allocation failure.
    JSStack_SetObjectHooks(nullptr);
    EXPECT_EQ(error_of([](JSContext *c) {
                  JSStack_PushNumber(c, 1);
                  JSStack_PeekObject(c, 0);
              }),
              JSERR_OUTOFMEMORY);
}

TEST_F(JSStackTest, FunctionValues)
{
    FakeObject function, plain;
    function.isFunction = true;
    function.position = 77;
    JSObject *owner = nullptr, *scope = nullptr, *functionObject = nullptr;
    int x = 0, y = 0;
    JSStack_PushFunction(ctx, 12, &x, &y);
    EXPECT_EQ(JSStack_PeekFunction(ctx, 0, &owner, &scope), 12);
    EXPECT_EQ(JSStack_PopFunction(ctx, &owner, &functionObject, &scope), 12);
    EXPECT_EQ(owner, &x);
    EXPECT_EQ(scope, &y);
    EXPECT_EQ(functionObject, nullptr);
    JSStack_PushObject(ctx, &function);
    EXPECT_EQ(JSStack_PopFunction(ctx, &owner, &functionObject, &scope), 77);
    EXPECT_EQ(functionObject, &function);
    JSStack_PushObject(ctx, nullptr);
    EXPECT_EQ(JSStack_PeekFunction(ctx, 0, &owner, &scope), 0);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_PopFunction(c, nullptr, nullptr, nullptr); }),
              JSERR_FUNCTIONEXPECTED);
    JSStack_PushObject(ctx, &plain);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_PeekFunction(c, 0, nullptr, nullptr); }), JSERR_CONVERSION);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_PopFunction(c, nullptr, nullptr, nullptr); }),
              JSERR_FUNCTIONEXPECTED);
    JSStack_PushNumber(ctx, 1);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_PopFunction(c, nullptr, nullptr, nullptr); }),
              JSERR_FUNCTIONEXPECTED);
}

TEST_F(JSStackTest, MarkerConvertsToNothing)
{
    static void (*const conversions[])(JSContext *) = {
        [](JSContext *c) { JSStack_PopNumber(c); },
        [](JSContext *c) { JSStack_PopBoolean(c); },
        [](JSContext *c) { JSStack_PopText(c); },
        [](JSContext *c) { JSStack_PeekObject(c, 0); },
        [](JSContext *c) { JSStack_PeekString(c, 0); },
    };
    for (auto conversion : conversions) {
        JSContext_Free(ctx);
        ctx = JSContext_New();
        JSStack_PushMarker(ctx);
        EXPECT_EQ(error_of(conversion), JSERR_CONVERSION);
    }
}

TEST_F(JSStackTest, EmptyStackAndSwap)
{
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_Drop(c); }), JSERR_STACKEMPTY);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_PopNumber(c); }), JSERR_STACKEMPTY);
    JSStack_PushInteger(ctx, 1);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_Swap(c); }), JSERR_STACKEMPTY);
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_PeekNumber(c, 1); }), JSERR_STACKEMPTY);
    JSStack_PushInteger(ctx, 2);
    JSStack_PushInteger(ctx, 3);
    JSStack_Swap(ctx);
    EXPECT_EQ(JSStack_PopNumber(ctx), 2);
    EXPECT_EQ(JSStack_PopNumber(ctx), 3);
    EXPECT_EQ(JSStack_PopNumber(ctx), 1);
    EXPECT_EQ(JSStack_Depth(ctx), 0u);
}

TEST_F(JSStackTest, PopIntegerTruncatesAndSaturates)
{
    const double values[] = {1.9, -1.9, 4e9, -4e9, std::nan("")};
    const LONG expected[] = {1, -1, 2147483647, -2147483647 - 1, 0};
    for (size_t i = 0; i < std::size(values); i++) {
        JSStack_PushNumber(ctx, values[i]);
        EXPECT_EQ(JSStack_PopInteger(ctx), expected[i]) << values[i];
    }
}

TEST_F(JSStackTest, UnwindToMarker)
{
    // f, marker, a, b (b on top) becomes marker, b, a, f (f on top).
    push_string("f");
    JSStack_PushMarker(ctx);
    push_string("a");
    push_string("b");
    JSStack_UnwindToMarker(ctx, true);
    EXPECT_STREQ(JSStack_PeekString(ctx, 0), "f");
    EXPECT_STREQ(JSStack_PeekString(ctx, 1), "a");
    EXPECT_STREQ(JSStack_PeekString(ctx, 2), "b");
    EXPECT_EQ(JSStack_PeekType(ctx, 3, nullptr), ULONG(JSVALUE_MARKER));
    EXPECT_EQ(JSStack_Depth(ctx), 4u);
    // Without keep the function stays below the marker.
    JSContext_Free(ctx);
    ctx = JSContext_New();
    push_string("f");
    JSStack_PushMarker(ctx);
    push_string("a");
    push_string("b");
    JSStack_UnwindToMarker(ctx, false);
    EXPECT_STREQ(JSStack_PeekString(ctx, 0), "a");
    EXPECT_STREQ(JSStack_PeekString(ctx, 3), "f");
    JSContext_Free(ctx);
    ctx = JSContext_New();
    push_string("a");
    EXPECT_EQ(error_of([](JSContext *c) { JSStack_UnwindToMarker(c, true); }), JSERR_NOMARKER);
}

TEST_F(JSStackTest, NumericNullAndPlainTests)
{
    FakeObject number, plain, talker;
    number.kind = JSOBJECT_NUMBER;
    talker.answersText = true;
    talker.text = "17";
    push_string("12");
    JSStack_PushBoolean(ctx, 1);
    JSStack_PushObject(ctx, &number);
    JSStack_PushObject(ctx, &talker);
    EXPECT_TRUE(JSStack_AreNumeric(ctx, 4));
    push_string("12px");
    EXPECT_FALSE(JSStack_AreNumeric(ctx, 1));
    JSStack_PushObject(ctx, &plain);
    EXPECT_FALSE(JSStack_AreNumeric(ctx, 1));
    EXPECT_TRUE(JSStack_ArePlainObjects(ctx, 1));
    JSStack_PushObject(ctx, &number);
    EXPECT_FALSE(JSStack_ArePlainObjects(ctx, 1));
    JSStack_PushUndefined(ctx);
    EXPECT_FALSE(JSStack_AreNumeric(ctx, 1));
    EXPECT_EQ(JSStack_NullFlags(ctx, 2), 1u);
    JSStack_PushObject(ctx, nullptr);
    EXPECT_EQ(JSStack_NullFlags(ctx, 2), 3u);
    JSStack_PushInteger(ctx, 0);
    EXPECT_EQ(JSStack_NullFlags(ctx, 2), 2u);
}

TEST_F(JSStackTest, BlocksAndScopes)
{
    EXPECT_EQ(JSBlock_TopKind(ctx), -1);
    EXPECT_EQ(error_of([](JSContext *c) { JSBlock_Pop(c); }), JSERR_MARKERSTACK);
    JSBlock_Push(ctx, JSBLOCK_WHILE, 10);
    JSBlock_Push(ctx, JSBLOCK_FORIN, 20);
    JSBlock_Top(ctx)->forIn = new JSForInRecord{"p", {"a", "b"}, -1};
    EXPECT_EQ(JSBlock_TopKind(ctx), JSBLOCK_FORIN);
    EXPECT_EQ(JSBlock_Expect(ctx, JSBLOCK_FORIN), 20u);
    EXPECT_EQ(error_of([](JSContext *c) { JSBlock_Expect(c, JSBLOCK_WHILE); }), JSERR_MARKERSTACK);
    JSBlock_Pop(ctx);  // frees the record (the leak checker watches)
    EXPECT_EQ(JSBlock_Expect(ctx, JSBLOCK_WHILE), 10u);
    JSBlock_Pop(ctx);
    EXPECT_EQ(error_of([](JSContext *c) { JSBlock_Expect(c, JSBLOCK_WHILE); }), JSERR_MARKERSTACK);
    // A record still on the stack goes with the context (the leak checker watches).
    JSBlock_Push(ctx, JSBLOCK_FORIN, 30);
    JSBlock_Top(ctx)->forIn = new JSForInRecord{"q", {"c"}, 0};

    int with1 = 0, with2 = 0, self = 0;
    ctx->thisObject = &self;
    JSScope_Push(ctx, &with1, JSSCOPE_WITH);
    JSScope_Push(ctx, &with2, JSSCOPE_WITH);
    JSScope_Push(ctx, &with1, JSSCOPE_THIS);
    EXPECT_EQ(ctx->withObject, &with2);
    EXPECT_EQ(ctx->thisObject, &with1);
    JSScope_Pop(ctx);
    EXPECT_EQ(ctx->thisObject, &self);
    JSScope_Pop(ctx);
    EXPECT_EQ(ctx->withObject, &with1);
    JSScope_Pop(ctx);
    EXPECT_EQ(ctx->withObject, nullptr);
    EXPECT_EQ(error_of([](JSContext *c) { JSScope_Pop(c); }), JSERR_MARKERSTACK);
}

TEST_F(JSStackTest, ManyValuesComeAndGo)
{
    // Values go back to the pool when popped, and the pool goes with the context.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 5000; i++) {
            if (i % 3)
                JSStack_PushInteger(ctx, i);
            else
                JSStack_PushString(ctx, "a longer text than a number", 27);
        }
        EXPECT_EQ(JSStack_Depth(ctx), 5000u + ULONG(round) * 1000);
        for (int i = 0; i < 4000; i++)
            JSStack_Drop(ctx);
    }
    EXPECT_EQ(JSStack_Depth(ctx), 3000u);
}

}  // namespace
