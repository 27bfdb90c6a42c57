// The link element: its strings, anchor searches, script properties, keys
// and what a press does without a browser object.
#include "document/LinkAreaClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementClasses.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

using element_test::get;
using element_test::make;

// Exercises single link elements through their attributes and methods, mostly with no document,
// browser or parent around them. What a link does is seen in its own answers or through callbacks:
// the download hook fills g_released and g_saved, and a recording group fills g_told. These
// globals are reset inside the tests that use them, and the hook is removed again once its
// releases are done. The last test adds a parent group to see which notices a link sends upwards.
class LinkArea : public ::testing::Test {
protected:
    void SetUp() override { element_test::make_classes(); }
};

// Tells an attribute the class doesn't answer from one that is answered with a null pointer. The
// text is copied, so the result stays good after the link changes or frees its string.
std::string text_attr(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    if (!GetAttr(attribute, obj, &value))
        return "(no answer)";
    return value ? reinterpret_cast<const char *>(value) : "(none)";
}

TEST_F(LinkArea, KeepsCopiesOfItsStrings)
{
    std::string href = "http://example.org/a", title = "A title";
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, href.c_str(), MA_Link_Title, title.c_str(), MA_Link_Target,
                        "_top", MA_Link_Visited, 12345, MA_Link_AccessKey, "k");
    ASSERT_NE(link, nullptr);
    // Writing to the strings after creation exposes a link that kept the caller's pointers: it
    // would no longer read back the first texts.
    href = "changed";
    title = "changed";
    EXPECT_EQ(text_attr(link, MA_Link_Href), "http://example.org/a");
    EXPECT_EQ(text_attr(link, MA_Link_Title), "A title");
    EXPECT_EQ(text_attr(link, MA_Link_Target), "_top");
    EXPECT_EQ(text_attr(link, MA_Link_Name), "(none)");
    EXPECT_EQ(get(link, MA_Link_Visited), 12345);
    // A null href removes the stored string; the name given in the same call is still taken.
    SetAttrs(link, MA_Link_Href, nullptr, MA_Link_Name, "here", TAG_DONE);
    EXPECT_EQ(text_attr(link, MA_Link_Href), "(none)");
    EXPECT_EQ(text_attr(link, MA_Link_Name), "here");
    LayoutBox *box = Layout_GetBox(link);
    ASSERT_NE(box, nullptr);
    // Measuring and placing hand back the element's own box, not a copy, so box shows the placed
    // width below.
    EXPECT_EQ(Layout_MinMax(link, 100, 100, 100), box);
    EXPECT_EQ(Layout_Place(link, 100, 100, 100), box);
    EXPECT_EQ(box->width, 0) << "a link takes no room";
    DisposeObject(link);
}

TEST_F(LinkArea, AnchorSearchesSkipLeadingHashesAndIgnoreCase)
{
    // The hashes are skipped in the element's name, so "##Top" answers to "top". Only whole names
    // match: "to" does not find "top". A name of "#" is empty after skipping and matches an empty
    // request. The last row pairs the bytes 0xC4 and 0xE4, so ignoring case must reach beyond
    // ASCII.
    struct Case {
        const char *name;  // NULL: no name
        const char *asked;
        IPTR answer;
    } cases[] = {
        {"#top", "TOP", 1}, {"##Top", "top", 1}, {"top", "top", 1}, {"top", "to", 0},
        {nullptr, "top", 0}, {"#", "", 1}, {"\xC4rger", "\xE4RGER", 1},
    };
    for (const Case &c : cases) {
        Object *link = make(LinkAreaClass_Get(), MA_Link_Name, c.name);
        ASSERT_NE(link, nullptr);
        // The position is written straight into the box, which spares the test a layout run; a hit
        // must report this value.
        Layout_GetBox(link)->y = 77;
        // A value that no hit reports here, so a miss can be seen to leave the caller's variable
        // alone.
        LONG y = -1;
        EXPECT_EQ(DoMethod(link, MM_Layout_FindAnchor, c.asked, &y), c.answer) << (c.name ? c.name : "(none)");
        EXPECT_EQ(y, c.answer ? 77 : -1) << (c.name ? c.name : "(none)");
        DisposeObject(link);
    }
}

TEST_F(LinkArea, ScriptPropertiesHrefAndHandlers)
{
    Object *anchor = make(LinkAreaClass_Get(), MA_Link_Name, "n");
    ASSERT_NE(anchor, nullptr);
    JSReply reply{};
    MP_JsGetProperty read{MM_JsGetProperty, "href", &reply};
    ASSERT_EQ(DoMethodA(anchor, reinterpret_cast<Msg>(&read)), 1u);
    EXPECT_EQ(reply.type, ULONG(JSVALUE_STRING));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(reply.value), reply.length), "")
        << "a named anchor's href reads as an empty text";

    const char text[] = "http://example.org/newXXX";
    // The length 22 ends right after "new", so the three X behind it must not get into the href,
    // although the terminator comes later.
    MP_JsSetProperty write{MM_JsSetProperty, "href", text, 22, JSVALUE_STRING};
    ASSERT_EQ(DoMethodA(anchor, reinterpret_cast<Msg>(&write)), 1u);
    EXPECT_EQ(text_attr(anchor, MA_Link_Href), "http://example.org/new") << "only the given length is taken";

    // The answer to a find is the type of the property, and 0 means that a link has no such
    // property, as with onload.
    struct Row {
        const char *name;
        ULONG type;
    } rows[] = {{"href", JSVALUE_STRING}, {"onclick", JSVALUE_FUNCTION}, {"onmouseover", JSVALUE_FUNCTION},
                {"onmouseout", JSVALUE_FUNCTION}, {"onload", 0}};
    for (const Row &row : rows) {
        MP_JsFindProperty find{MM_JsFindProperty, row.name};
        EXPECT_EQ(DoMethodA(anchor, reinterpret_cast<Msg>(&find)), row.type) << row.name;
    }
    LONG position = 40;
    MP_JsSetProperty handler{MM_JsSetProperty, "onclick", &position, 4, JSVALUE_FUNCTION};
    EXPECT_EQ(DoMethodA(anchor, reinterpret_cast<Msg>(&handler)), 1u);
    // The same property was accepted just before with a function value, so only the type can be
    // the reason for the refusal.
    MP_JsSetProperty wrong{MM_JsSetProperty, "onclick", text, 3, JSVALUE_STRING};
    EXPECT_EQ(DoMethodA(anchor, reinterpret_cast<Msg>(&wrong)), 0u) << "a handler must be a function";

    std::vector<std::string> names;
    MP_JsListProperties list{MM_JsListProperties, &names};
    DoMethodA(anchor, reinterpret_cast<Msg>(&list));
    // Only the presence of the three handlers is checked; their order and further names in the
    // list are left open.
    for (const char *name : {"onclick", "onmouseover", "onmouseout"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(text_attr(anchor, MA_JsClassName), "Link");
    // The link was made without a document, so there is no script context to give.
    EXPECT_EQ(DoMethod(anchor, MM_JsGetContext), 0u);
    DisposeObject(anchor);
}

// Counts calls of the download hook. It is a global because a lambda used as a plain function
// pointer cannot capture.
int g_released = 0;

TEST_F(LinkArea, KeysAndPressesWithoutABrowserGoNowhere)
{
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, "http://example.org/");
    ASSERT_NE(link, nullptr);
    // Neither key starts anything on a link that has not been pressed, and both are answered with
    // 0.
    EXPECT_EQ(DoMethod(link, MM_Link_Key, 0), 0u);
    EXPECT_EQ(DoMethod(link, MM_Link_Key, 0x20), 0u);
    // The key-up of raw code 0 does not release a press made with the mouse.
    g_released = 0;
    LinkArea_SetDownloadHook([](const char *, const char *) { ++g_released; });
    // The flag sends a release to the hook, which turns an otherwise invisible activation into a
    // count.
    SetAttrs(link, MA_Link_Flags, 1, MUIA_Pressed, TRUE, TAG_DONE);
    DoMethod(link, MM_Link_Key, 0x80);
    EXPECT_EQ(g_released, 0);
    // The press outlived the key-up, so the real release still activates the link exactly once.
    SetAttrs(link, MUIA_Pressed, FALSE, TAG_DONE);
    EXPECT_EQ(g_released, 1);
    LinkArea_SetDownloadHook(nullptr);
    SetAttrs(link, MA_Link_Flags, 0, TAG_DONE);
    // The events have no browser object to run in; a press then release
    // finds nowhere to navigate and does not crash.
    for (IPTR kind : {0, 1, 2, 3})
        EXPECT_EQ(DoMethod(link, MM_Link_FireEvent, kind, 0, 0), 0u) << kind;
    SetAttrs(link, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(link, MUIA_Pressed, FALSE, TAG_DONE);
    SetAttrs(link, MUIA_Selected, TRUE, TAG_DONE);  // no parent to tell
    LinkAreaInfo info{};
    ASSERT_TRUE(LinkArea_GetInfo(link, &info));
    EXPECT_STREQ(info.href, "http://example.org/");
    DisposeObject(link);
}

std::vector<std::pair<std::string, std::string>> g_saved;

TEST_F(LinkArea, SaveFlagsHandTheURLToTheDownloadHook)
{
    g_saved.clear();
    LinkArea_SetDownloadHook([](const char *url, const char *referrer) {
        // A link without a document has no referrer to pass, and a std::string cannot be built
        // from null.
        g_saved.emplace_back(url, referrer ? referrer : "(none)");
    });
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, "http://example.org/file.zip", MA_Link_Flags, 1);
    ASSERT_NE(link, nullptr);
    SetAttrs(link, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(link, MUIA_Pressed, FALSE, TAG_DONE);
    SetAttrs(link, MUIA_Pressed, FALSE, TAG_DONE);  // no second activation without a press
    // The override only has to be in place before the release, because the URL is handed over at
    // that moment. The href stays as it was.
    SetAttrs(link, MA_Link_URL, "http://example.org/other.zip", MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(link, MUIA_Pressed, FALSE, TAG_DONE);
    LinkArea_SetDownloadHook(nullptr);
    // Three releases but only two presses, so two downloads.
    ASSERT_EQ(g_saved.size(), 2u);
    EXPECT_EQ(g_saved[0].first, "http://example.org/file.zip");
    EXPECT_EQ(g_saved[1].first, "http://example.org/other.zip") << "the URL override wins";
    DisposeObject(link);
}

}  // namespace

namespace {

// A layout group that records what its links tell it.
std::vector<std::string> g_told;

// Takes the two link notices out and passes the rest on, so the object still works as a full
// layout group that can hold children.
IPTR recording_group(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Layout_SelectLink || msg->MethodID == MM_Layout_HighlightLink) {
        auto *m = reinterpret_cast<MP_Layout_Link *>(msg);
        g_told.push_back(std::string(msg->MethodID == MM_Layout_SelectLink ? "select " : "highlight ") +
                         (m->on ? "on" : "off"));
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(LinkArea, SelectionAndFocusGoToTheGroupHoldingTheLink)
{
    MUI_CustomClass *recorder = MUI_CreateCustomClass(nullptr, nullptr, LayoutGroupClass_Get(), 0, recording_group);
    ASSERT_NE(recorder, nullptr);
    Object *group = make(recorder);
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, "http://example.org/");
    // The link must sit in the group before its state changes, since it tells the group that holds
    // it.
    ASSERT_EQ(Layout_Group_AddObject(group, link), 1u);
    // Cleared after the link was added, so the list holds only what the four calls below cause.
    g_told.clear();
    SetAttrs(link, MUIA_Selected, TRUE, TAG_DONE);
    DoMethod(link, MUIM_GoActive);
    DoMethod(link, MUIM_GoInactive);
    SetAttrs(link, MUIA_Selected, FALSE, TAG_DONE);
    EXPECT_EQ(g_told, (std::vector<std::string>{"select on", "highlight on", "highlight off", "select off"}));
    // Disposing of the group also disposes of the link in it. It has to happen first, as a custom
    // class cannot be deleted while an object of it exists.
    DisposeObject(group);
    EXPECT_TRUE(MUI_DeleteCustomClass(recorder));
}

}  // namespace
