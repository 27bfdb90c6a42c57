// What scripts read and write on forms and their controls, through the
// property methods every scriptable element answers.
#include <gtest/gtest.h>

#include <string>

#include "PageHost.h"
#include "core/MethodQueue.h"
#include "document/FormClass.h"
#include "document/FormElement.h"
#include "document/FormFactory.h"
#include "net/FormMemory.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"
#include "script/JSValue.h"

namespace {

// A read as text: strings as they are, numbers and booleans as digits,
// objects as "object", functions as "function"; "(none)" when unanswered.
std::string read(Object *obj, const char *name)
{
    // The reply starts zeroed, and a NULL object gives "(none)" before any method is sent, so a
    // control that find() missed fails as a text mismatch and not as a crash.
    JSReply reply{};
    if (!obj || !DoMethod(obj, MM_JsGetProperty, name, &reply))
        return "(none)";
    switch (reply.type) {
    // The text is taken by its length and needs no terminator.
    case JSVALUE_STRING: return std::string(reinterpret_cast<const char *>(reply.value), reply.length);
    // The cast drops a fraction, so 1.7 reads as "1".
    case JSVALUE_NUMBER: return std::to_string(LONG(reply.number));
    case JSVALUE_BOOLEAN: return reply.value ? "true" : "false";
    case JSVALUE_OBJECT: return "object";
    default: return "function";
    }
}

// The length travels as its own argument after the pointer. The result is whether the object
// accepted the write, which is how a read-only property shows.
bool write_text(Object *obj, const char *name, const std::string &text)
{
    return DoMethod(obj, MM_JsSetProperty, name, text.data(), IPTR(text.size()), IPTR(JSVALUE_STRING)) != 0;
}

// The callback returns false on a match to end the walk with the first hit. Without a name, the
// object that answers MA_Form_Action is taken to be the form.
Object *find(HTMLDoc *doc, const char *name)
{
    Object *found = nullptr;
    FormElement_Walk(doc->body, [&](Object *child) {
        IPTR text = 0, action = 0;
        // The text pointer is tested before the string is built from it, because std::string must
        // not be constructed from NULL.
        bool match = name ? GetAttr(MA_FormElement_Name, child, &text) && text &&
                                std::string(reinterpret_cast<const char *>(text)) == name
                          : GetAttr(MA_Form_Action, child, &action) != 0;
        if (match)
            found = child;
        return !match;
    });
    return found;
}

struct ReadRow {
    const char *label;
    const char *html;
    const char *control;  // NULL: the form
    const char *property;
    const char *expected;
};

class ScriptReads : public ::testing::TestWithParam<ReadRow> {
protected:
    // The factories have to be installed before the test body builds its page, since parsing is
    // what creates the controls.
    void SetUp() override
    {
        pagehost::Start();
        Form_InstallFactories();
        FormMemory_Init();
    }
};

TEST_P(ScriptReads, AnswerWhatThePageGave)
{
    const ReadRow &row = GetParam();
    pagehost::Page page(row.html);
    // Must stop the test here, as find() reads doc->body without a check.
    ASSERT_NE(page.doc(), nullptr);
    EXPECT_EQ(read(find(page.doc(), row.control), row.property), row.expected);
}

// The rows also fix the reply's type. A checked box reads "1", so it answers a number; a boolean
// would read "true". With two options marked, selectedIndex is that of the later one: a is 0, b is
// 1, so "1" is expected.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScriptReads,
    ::testing::Values(
        ReadRow{"FormMethodWithoutMethodIsGet", "<form action=a>", nullptr, "method", "GET"},
        ReadRow{"FormMethodPost", "<form action=a method=post>", nullptr, "method", "POST"},
        ReadRow{"FormEncoding", "<form enctype=multipart/form-data>", nullptr, "encoding", "multipart/form-data"},
        ReadRow{"FormPlainEncoding", "<form>", nullptr, "encoding", "application/x-www-form-urlencoded"},
        ReadRow{"FormName", "<form name=f action=x>", nullptr, "name", "f"},
        ReadRow{"FormLengthCountsScriptableControls",
                "<form><input name=a><input type=hidden name=h><input type=file name=f><select name=s></select>",
                nullptr, "length", "3"},
        ReadRow{"FormControlByName", "<form><input name=a>", nullptr, "a", "object"},
        ReadRow{"FormControlByNumber", "<form><input name=a>", nullptr, "0", "object"},
        ReadRow{"FormSubmitIsAFunction", "<form>", nullptr, "submit", "function"},
        ReadRow{"TextValue", "<form><input name=t value=v>", "t", "value", "v"},
        ReadRow{"TextDefault", "<form><input name=t value=v>", "t", "defaultValue", "v"},
        ReadRow{"TextType", "<form><input name=t>", "t", "type", "Text"},
        ReadRow{"PasswordType", "<form><input type=password name=p>", "p", "type", "Password"},
        ReadRow{"TextareaType", "<form><textarea name=a>x</textarea>", "a", "type", "textarea"},
        ReadRow{"UncheckedValueIsEmpty", "<form><input type=checkbox name=c value=x>", "c", "value", ""},
        ReadRow{"CheckedValue", "<form><input type=checkbox name=c value=x checked>", "c", "value", "x"},
        ReadRow{"CheckedIsANumber", "<form><input type=checkbox name=c checked>", "c", "checked", "1"},
        ReadRow{"DefaultChecked", "<form><input type=radio name=r>", "r", "defaultChecked", "0"},
        ReadRow{"RadioType", "<form><input type=radio name=r>", "r", "type", "radio"},
        ReadRow{"HiddenType", "<form><input type=hidden name=h value=1>", "h", "type", "hidden"},
        ReadRow{"SubmitType", "<form><input type=submit name=s>", "s", "type", "Submit"},
        ReadRow{"SubmitLabelWithoutValue", "<form><input type=submit name=s>", "s", "value", ""},
        ReadRow{"SelectType", "<form><select name=s multiple><option>a</select>", "s", "type", "select-multiple"},
        ReadRow{"SelectLength", "<form><select name=s><option>a<option>b</select>", "s", "length", "2"},
        ReadRow{"SelectIndexIsTheLastSelected",
                "<form><select name=s><option selected>a<option selected>b<option>c</select>", "s", "selectedIndex",
                "1"},
        ReadRow{"SelectIndexWithoutMarks", "<form><select name=s><option>a<option>b</select>", "s",
                "selectedIndex", "0"}),
    [](const auto &info) { return std::string(info.param.label); });

// Global because browser_dispatch is a plain function and its class has no instance data; the test
// empties it before use.
std::vector<std::string> g_urls;

// Reads the message as words: 0 is the method, 1 to 3 are the strings and 4 the flags. Flag bits
// 0x08, 0x10 and 0x20 hand over words 1, 2 and 3, which the receiver then has to free.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_Browser_GotoURL)
        return DoSuperMethodA(cl, obj, msg);
    auto *words = reinterpret_cast<IPTR *>(msg);
    // Copied before the loop below may free the buffer.
    g_urls.push_back(reinterpret_cast<const char *>(words[1]));
    for (int i = 0; i < 3; ++i)
        if (words[4] & (IPTR(0x08) << i))
            FreeVec(reinterpret_cast<APTR>(words[1 + i]));
    return 1;
}

TEST(ScriptWrites, ValuesSetByScriptAreSubmittedAndSubmitIsQueued)
{
    pagehost::Start();
    Form_InstallFactories();
    FormMemory_Init();
    g_urls.clear();
    IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
    ASSERT_NE(cl, nullptr);
    SetClassDispatcher(cl, browser_dispatch);
    Object *browser = NewObject(cl, nullptr, TAG_DONE);
    {
        // The page lives in an inner block so that it is gone before the browser object it points
        // to is disposed of.
        pagehost::Page page("<form action=http://127.0.0.1:9/s><input name=t><input type=hidden name=h value=old>"
                            "<input type=checkbox name=c><select name=s><option>a<option>b</select>"
                            "<input type=submit name=go>");
        HTMLDoc *doc = page.doc();
        ASSERT_NE(doc, nullptr);
        // From here on the form's navigation reaches browser_dispatch.
        doc->browser = browser;
        EXPECT_TRUE(write_text(find(doc, "t"), "value", "typed"));
        EXPECT_TRUE(write_text(find(doc, "h"), "value", "new"));
        EXPECT_FALSE(write_text(find(doc, "t"), "type", "x")) << "read-only";
        // Numbers and booleans are passed by address together with their size, unlike the text in
        // write_text().
        LONG on = 1;
        EXPECT_TRUE(DoMethod(find(doc, "c"), MM_JsSetProperty, "checked", &on, IPTR(sizeof on), IPTR(JSVALUE_BOOLEAN)));
        // The fraction is dropped, not rounded: 1.7 selects index 1, option b, while 2 would lie
        // past the last option.
        double index = 1.7;
        EXPECT_TRUE(DoMethod(find(doc, "s"), MM_JsSetProperty, "selectedIndex", &index, IPTR(sizeof index),
                             IPTR(JSVALUE_NUMBER)));
        EXPECT_TRUE(write_text(find(doc, nullptr), "action", "http://127.0.0.1:9/other"));
        JSReply reply{};
        LONG argc = 0;
        Object *form = find(doc, nullptr);
        EXPECT_TRUE(DoMethod(form, MM_JsCallMethod, 239, &reply, &argc, nullptr));
        EXPECT_TRUE(g_urls.empty()) << "submit() is queued";
        // Delivers the queued submit; until this call g_urls stays empty.
        MethodQueue_Dispatch();
        ASSERT_EQ(g_urls.size(), 1u);
        // The new action replaces the parsed one, the checkbox without a value sends "on", and the
        // button go is missing because no button was pressed.
        EXPECT_EQ(g_urls[0], "http://127.0.0.1:9/other?t=typed&h=new&c=on&s=b");
    }
    // The object goes before its class, which cannot be freed while instances exist.
    DisposeObject(browser);
    FreeClass(cl);
}

}  // namespace
