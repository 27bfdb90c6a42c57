// The event object of every runtime: its members are listed and tested but
// never read.

#include <gtest/gtest.h>

#include <string>

#include "script/JSEvent.h"
#include "tests/script/ScriptRun.h"

namespace {

TEST(Event, ListsItsMembersButReadsNone)
{
    ScriptRun run;
    EXPECT_EQ(run.run("s = ''; for (k in Event) s = s + k + ' '; debug(s)"),
              "type data height layerx layery modifiers pagex pagey screenx screeny target which width x y \n");
    EXPECT_EQ(run.run("debug(typeof Event.type); debug(typeof Event.x); debug(Event.which)"),
              "undefined\nundefined\nundefined\n");
    // A member is a number member: a write of one is refused like any
    // write the plain object does not take.
    std::string out = run.run("Event.x = 5");
    EXPECT_NE(out.find("can't be modified"), std::string::npos) << out;
}

TEST(Event, KeepsTheTagsItIsMadeWith)
{
    // No caller passes them, but a made event keeps its type cut to 127
    // characters and reads as the plain object all the same.
    ScriptRun run;
    std::string longType(300, 't');
    JSObject *event = JS_NewObjectTags(JSEvent_GetClass(), MA_JsEvent_Type, longType.c_str(), MA_JsEvent_Value12, 9);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(JSObject_ClassName(event), "event");
    EXPECT_EQ(DoMethod(static_cast<Object *>(event), MM_JsFindProperty, "type"), IPTR(JSVALUE_STRING));
    JSReply reply{};
    MP_JsGetProperty get{MM_JsGetProperty, "type", &reply};
    EXPECT_EQ(JS_Do(event, reinterpret_cast<Msg>(&get)), 0u);
}

}  // namespace
