// The object protocol helpers: member tables, dynamic property lists,
// enumeration, texts, and the collector table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/JSClasses.h"
#include "tests/script/ScriptRun.h"

namespace {

// Calls the object protocol helpers from C++, often on objects that a script has just filled, and
// checks both sides of the result. A member table such as this one describes a class's fixed
// names, while a property list holds the names added to one object. Much of the checking concerns
// values held directly in property nodes, which some calls turn into wrapper objects and others
// leave alone. The last test counts the collector's table before and after collections.
const JSPropDesc element_table[] = {
    {"onclick", JSVALUE_FUNCTION, 300},
    {"border", JSVALUE_NUMBER, 301},
    {"name", JSVALUE_STRING, 23},
    {nullptr, 0, 0},
};

TEST(JSObject, TablesAnswerTheProtocol)
{
    ScriptRun run;
    EXPECT_EQ(JSProps_GetId(element_table, "border"), 301);
    EXPECT_EQ(JSProps_GetId(element_table, "Border"), 0);  // names are case-sensitive
    EXPECT_EQ(JSProps_Find(element_table, "none"), nullptr);

    JSObject *object = JS_NewObject(JSObject_GetClass(), nullptr);
    JSPropertyList *list = JSObject_PropertyList(object);
    ASSERT_TRUE(JS_SetNumberProperty(list, "extra", 1));
    // The table answers with the type in its row, the list with OBJECT for whatever it holds, and
    // a name in neither gives 0.
    EXPECT_EQ(JSProps_QueryType("onclick", element_table, list), ULONG(JSVALUE_FUNCTION));
    EXPECT_EQ(JSProps_QueryType("extra", element_table, list), ULONG(JSVALUE_OBJECT));
    EXPECT_EQ(JSProps_QueryType("missing", element_table, list), 0u);

    JSReply reply{};
    MP_JsGetProperty get{MM_JsGetProperty, "onclick", &reply};
    bool handled;
    // For a function row the getter fills the reply itself: the value is the negated id, -300, and
    // the result is 1.
    EXPECT_EQ(JSProps_DefaultGet(&get, element_table, list, &handled), 1);
    EXPECT_TRUE(handled);
    EXPECT_EQ(reply.type, ULONG(JSVALUE_FUNCTION));
    EXPECT_EQ(LONG(reply.value), -300);
    get.name = "border";
    // For another row the getter returns the id, 301, and leaves handled false, so the caller has
    // to supply the value.
    EXPECT_EQ(JSProps_DefaultGet(&get, element_table, list, &handled), 301);
    EXPECT_FALSE(handled);
    get.name = "extra";
    EXPECT_EQ(JSProps_DefaultGet(&get, element_table, list, &handled), 1);
    EXPECT_EQ(reply.type, ULONG(JSVALUE_OBJECT));
    get.name = "missing";
    EXPECT_EQ(JSProps_DefaultGet(&get, element_table, list, &handled), 0);

    // An element lists its handlers and its dynamic properties only.
    std::vector<std::string> names;
    JS_EnumerateTable(&names, element_table);
    JS_EnumerateList(&names, list);
    // Names are appended, so the table's come first, in row order, and the list's follow.
    EXPECT_EQ(names, (std::vector<std::string>{"onclick", "border", "name", "extra"}));
}

TEST(JSObject, PropertyListsReplaceAndMoveToTheEnd)
{
    ScriptRun run;
    JSObject *object = JS_NewObject(JSObject_GetClass(), nullptr);
    JSPropertyList *list = JSObject_PropertyList(object);
    JSObject *one = JSNumber_New(1, false), *two = JSNumber_New(2, false);
    ASSERT_TRUE(JS_SetProperty(list, "a", one));
    ASSERT_TRUE(JS_SetProperty(list, "b", two));
    // Setting a name that exists replaces its value and moves it to the end: a, b becomes b, a,
    // and the count stays 2.
    ASSERT_TRUE(JS_SetProperty(list, "a", two));
    EXPECT_EQ(list->count, 2u);
    std::vector<std::string> names;
    JS_EnumerateList(&names, list);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(JS_FindProperty(list, "a")->value, two);
    JS_DeleteProperty(list, "a");
    JS_DeleteProperty(list, "a");  // a second delete is harmless
    EXPECT_EQ(list->count, 1u);
    EXPECT_EQ(JS_FindProperty(list, "a"), nullptr);
}

// A node counts its name's length in one byte up to 254; longer names
// (from the host objects: a script's are cut to 255 first) are found whole.
TEST(JSObject, NamesOfEveryLengthAreFoundWhole)
{
    ScriptRun run;
    // Gives -1 for a missing name or a value that is not a number; no value stored below is
    // negative, so -1 cannot be mistaken for one.
    auto number_of = [](JSPropertyList *list, const std::string &name) {
        double value = -1;
        JSPropertyNode *node = JS_FindProperty(list, name.c_str());
        return node && JSNumber_Value(node->value, &value) ? value : -1;
    };
    for (int filler : {0, 10})  // a list searched, then one with a name index
        for (size_t length : {1u, 4u, 5u, 254u, 255u, 256u, 300u, 1000u}) {
            SCOPED_TRACE(std::to_string(filler) + " names before, length " + std::to_string(length));
            JSPropertyList *list = JSObject_PropertyList(JS_NewObject(JSObject_GetClass(), nullptr));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < filler; i++)
                ASSERT_TRUE(JS_SetNumberProperty(list, ("f" + std::to_string(i)).c_str(), i));
            // The two names differ only in their last character, so a comparison that stops early
            // would confuse them.
            std::string x(length, 'n'), y = x;
            y.back() = 'm';
            ASSERT_TRUE(JS_SetNumberProperty(list, x.c_str(), 1));
            ASSERT_TRUE(JS_SetNumberProperty(list, y.c_str(), 2));
            ASSERT_TRUE(JS_SetNumberProperty(list, x.c_str(), 3));  // moves to the end
            EXPECT_EQ(number_of(list, x), 3);
            EXPECT_EQ(number_of(list, y), 2);
            // A name one character longer or shorter must not match. From length 255 on, both x
            // and x + "n" are beyond what the length byte can count, so the text itself has to
            // tell them apart. For length 1 the shorter name is empty.
            EXPECT_EQ(number_of(list, x + "n"), -1);
            EXPECT_EQ(number_of(list, x.substr(1)), -1);
            std::vector<std::string> names;
            JS_EnumerateList(&names, list);
            ASSERT_EQ(names.size(), size_t(filler) + 2);
            // Setting x again moved it behind y, and the filler names keep their places in front.
            EXPECT_EQ(names[size_t(filler)], y);
            EXPECT_EQ(names[size_t(filler) + 1], x);
            JS_DeleteProperty(list, y.c_str());
            EXPECT_EQ(number_of(list, y), -1);
            EXPECT_EQ(number_of(list, x), 3);
            EXPECT_EQ(list->count, ULONG(filler) + 1);
        }
}

TEST(JSObject, HeldValuesAreObjectsToThoseWhoAskForNodes)
{
    // A plain object holds the numbers, texts and truth values a script
    // writes in its nodes; a caller of the list functions gets wrappers of
    // the same values, and the script still reads the values.
    ScriptRun run;
    run.run("this.n = 5; this.s = 'short'; this.t = 'a text longer than seven'; this.b = true");
    // The list is taken from the object's data because JSObject_PropertyList() would turn the held
    // values into wrappers before they could be checked.
    JSPropertyList *raw = JSObject_Data(run.document)->properties;
    ASSERT_NE(raw, nullptr);
    // JS_FindNode() only looks: the node still holds its text and has no object to give.
    JSPropertyNode *held = JS_FindNode(raw, "t");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->held, JSVALUE_STRING);
    EXPECT_EQ(JS_NodeValue(held), nullptr);
    EXPECT_EQ(raw->heldValues, 4u);

    // JS_FindProperty() wraps the value of the one node it returns, so the count of held values
    // falls from 4 to 3.
    JSPropertyNode *n = JS_FindProperty(raw, "n");
    ASSERT_NE(n, nullptr);
    double number = 0;
    ASSERT_TRUE(JSNumber_Value(n->value, &number));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(raw->heldValues, 3u);

    // Asking the object for its list wraps all the values still held, so the plain lookups below
    // find objects in the nodes.
    JSPropertyList *list = JSObject_PropertyList(run.document);
    EXPECT_EQ(list->heldValues, 0u);
    const char *chars = nullptr;
    ULONG length = 0;
    ASSERT_TRUE(JSString_Value(JS_FindNode(list, "t")->value, &chars, &length));
    EXPECT_EQ(std::string(chars, length), "a text longer than seven");
    LONG truth = 0;
    ASSERT_TRUE(JSBoolean_Value(JS_FindNode(list, "b")->value, &truth));
    EXPECT_EQ(truth, 1);
    // The script joins "number", 5, "short", the length 24 and true, reading wrapped values as it
    // would held ones.
    EXPECT_EQ(run.run("debug(typeof n + n + s + t.length + b); this.n = 6; debug(n + 1)"), "number5short24true\n7\n");
    EXPECT_EQ(JS_FindNode(list, "n")->held, JSVALUE_NUMBER);  // written again, held again
}

TEST(JSObject, ArrayElementsHoldTheirValuesUntilSomethingAsksForObjects)
{
    // Split fields and literal texts are held in the element nodes; the host
    // objects, which walk lists or look elements up as nodes, get wrappers
    // of the same values, and the script reads the values either way.
    ScriptRun run;
    run.run("this.p = 'a,b,a field of some length'.split(','); this.q = ['x', 2, true]");
    JSPropertyList *document = JSObject_Data(run.document)->properties;
    ASSERT_NE(document, nullptr);
    // Arrays are objects already, so their nodes in the document's list have a value without any
    // wrapping.
    JSObject *p = JS_FindNode(document, "p")->value, *q = JS_FindNode(document, "q")->value;
    JSPropertyList *raw = JSObject_Data(p)->properties;
    EXPECT_EQ(raw->heldValues, 3u);
    EXPECT_EQ(JS_FindNode(raw, "2")->held, JSVALUE_STRING);
    EXPECT_EQ(JSObject_Data(q)->properties->heldValues, 3u);

    // Only element 2 of p is wrapped here, while the call for q below wraps its whole list.
    JSPropertyNode *field = JS_FindProperty(raw, "2");
    const char *chars = nullptr;
    ULONG length = 0;
    ASSERT_TRUE(JSString_Value(field->value, &chars, &length));
    EXPECT_EQ(std::string(chars, length), "a field of some length");
    JSPropertyList *list = JSObject_PropertyList(q);
    EXPECT_EQ(list->heldValues, 0u);
    double number = 0;
    ASSERT_TRUE(JSNumber_Value(JS_FindNode(list, "1")->value, &number));
    EXPECT_EQ(number, 2);
    // The parts are the field, the length 3, "x,2,true" and "number", though p now mixes a wrapped
    // element with held ones.
    EXPECT_EQ(run.run("debug(p[2] + p.length + q.join() + typeof q[1])"), "a field of some length3x,2,truenumber\n");
}

TEST(JSObject, Texts)
{
    EXPECT_EQ(JS_FormatObjectText(nullptr), "[object [UNKNOWN]]");
    EXPECT_EQ(JS_FormatObjectText("Array"), "[object Array]");
    EXPECT_TRUE(JS_IsIndexName("0123"));
    // An empty name counts as an index, since it has no character that is not a digit. Leading
    // zeros are accepted too.
    EXPECT_TRUE(JS_IsIndexName(""));
    EXPECT_FALSE(JS_IsIndexName("1a"));

    ScriptRun run;
    // Without a target the reference answers with its own class name; once a target is set, it
    // gives the target's.
    JSObject *ref = JS_NewObjectTags(JSObjRef_GetClass(), MA_JsObjRef_Target, nullptr);
    std::string text;
    ASSERT_TRUE(JSObject_ToText(ref, &text));
    EXPECT_EQ(text, "[object null]");
    EXPECT_STREQ(JSObject_ClassName(ref), "DOBJREF");
    JSObject *target = JSArray_New();
    SetAttrs(static_cast<Object *>(ref), MA_JsObjRef_Target, target);
    EXPECT_STREQ(JSObject_ClassName(ref), "Array");
}

// An id is kept apart from the object (few objects have one): it is set,
// read back, found, replaced and cleared, and objects without one answer
// none.
TEST(JSObject, IdsAreSetFoundAndCleared)
{
    ScriptRun run;
    JSObject *plain = JS_NewObject(JSObject_GetClass(), nullptr);
    JSObject *named = JS_NewObjectTags(JSObject_GetClass(), MA_JsId, "first");
    auto id_of = [](JSObject *object) {
        // The value starts at 1, so a null answer shows that GetAttr really wrote it.
        IPTR value = 1;
        GetAttr(MA_JsId, static_cast<Object *>(object), &value);
        return reinterpret_cast<const char *>(value);
    };
    auto found = [](JSObject *object, const char *id) {
        MP_JsFind m{MM_JsFindById, id};
        // A match answers with the object itself, so the result is compared with its address.
        return JS_Do(object, reinterpret_cast<Msg>(&m)) == reinterpret_cast<IPTR>(object);
    };
    EXPECT_EQ(id_of(plain), nullptr);
    EXPECT_FALSE(found(plain, "first"));
    EXPECT_STREQ(id_of(named), "first");
    EXPECT_TRUE(found(named, "first"));
    EXPECT_FALSE(found(named, "firs"));
    SetAttrs(static_cast<Object *>(named), MA_JsId, "second");
    EXPECT_STREQ(id_of(named), "second");
    EXPECT_FALSE(found(named, "first"));
    SetAttrs(static_cast<Object *>(named), MA_JsId, nullptr);
    EXPECT_EQ(id_of(named), nullptr);
    // A search for a null id must not match an object that has none.
    EXPECT_FALSE(found(named, nullptr));
    SetAttrs(static_cast<Object *>(plain), MA_JsId, nullptr);  // nothing to clear
    EXPECT_EQ(id_of(plain), nullptr);
}

TEST(JSObject, TheTableKeepsEveryObject)
{
    ScriptRun run;
    // The runtime has objects of its own, so the checks compare with this count and not with zero.
    ULONG before = JSGC_Count();
    std::vector<JSObject *> objects;
    for (int i = 0; i < 3000; i++)
        objects.push_back(JS_NewObject(JSObject_GetClass(), nullptr));
    EXPECT_EQ(JSGC_Count(), before + 3000);
    // Held by a global array they all survive; dropped they all go.
    JSObject *array = JSArray_New();
    for (JSObject *object : objects) {
        MP_JsArrayAppend m{MM_JsArrayAppend, object};
        ASSERT_EQ(JS_Do(array, reinterpret_cast<Msg>(&m)), 1u);
    }
    JSVariable *unused = nullptr;
    (void)unused;
    // The variable holds a reference, the reference the array, and the array the 3000 objects.
    // This chain has to be complete before the collection below, because nothing else the
    // collector knows of holds them.
    ASSERT_TRUE(JSRuntime_AddVariable(run.runtime, "all", JS_NewObjectTags(JSObjRef_GetClass(), MA_JsObjRef_Target,
                                                                           array, MA_JsName, "all"),
                                      0));
    JSGC_Collect();
    // The array and its reference survive as well, so the count may be above 3000 more than
    // before.
    EXPECT_GE(JSGC_Count(), before + 3000);
    EXPECT_EQ(run.run("debug(all.length)"), "3000\n");
    // Overwriting the variable cuts the chain at its start, so the next collection can free the
    // array and its elements together.
    run.run("all = 0");
    JSGC_Collect();
    // The margin leaves room for a few objects made by the scripts run in between.
    EXPECT_LT(JSGC_Count(), before + 10);
}

}  // namespace
