// What a completed press on a link does in a document: the click handler
// runs in the browser object first, then a navigation with copies of its
// strings is queued, or the URL goes to the download hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementClasses.h"
#include "core/MethodQueue.h"
#include "document/HTMLDoc.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

using element_test::make;

// Presses and releases link elements and checks what reaches a browser object that only records.
// The script event of a release arrives at once, while the navigation waits in the method queue,
// so the tests call MethodQueue_Dispatch before they look at g_navigations. browser_dispatch fills
// the two global lists, and g_eventAnswer decides what a click handler answers: zero lets the
// navigation go on, non-zero cancels it. SetUp joins link, document and browser through the
// document's owner and resets the globals, which outlive a single fixture.
struct Navigation {
    std::string url, referrer, target;
    IPTR flags;
};
// self is a bare pointer and keeps nothing alive, so it may be compared with a link only while
// that link still exists.
struct ScriptEvent {
    IPTR code, handler;
    Object *self;
};

std::vector<Navigation> g_navigations;
std::vector<ScriptEvent> g_events;
// Returned to the link for each script event; a test sets it before the release it should
// influence.
IPTR g_eventAnswer = 0;

// A std::string must not be built from a null pointer, so a missing string gets a text of its own
// that the tests can compare.
std::string text_or_none(const char *text) { return text ? text : "(none)"; }

// The browser object: records navigations (freeing the strings it owns,
// as the real one does) and script events.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Browser_GotoURL: {
        auto *m = reinterpret_cast<MP_Browser_GotoURL *>(msg);
        // The texts are copied into the record first, because the buffers may be freed a few lines
        // further down.
        g_navigations.push_back({text_or_none(m->url), text_or_none(m->referrer), text_or_none(m->target), m->flags});
        // Ownership is marked per string: without its bit a string still belongs to the sender and
        // must not be freed here.
        if (m->flags & GOTOURL_OWNS_URL)
            FreeVec(m->url);
        if (m->flags & GOTOURL_OWNS_REFERRER)
            FreeVec(m->referrer);
        if (m->flags & GOTOURL_OWNS_TARGET)
            FreeVec(m->target);
        return 1;
    }
    case MM_Browser_RunScriptEvent: {
        auto *m = reinterpret_cast<MP_Browser_RunScriptEvent *>(msg);
        g_events.push_back({m->code, m->handler, m->self});
        return g_eventAnswer;
    }
    // Creation and disposal of the object also come through here and need the root class to do
    // their work.
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

class LinkActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("document_tests");
        element_test::make_classes();
        ASSERT_NE(MethodQueue_Init(), nullptr);
        browserClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        ASSERT_NE(browserClass_, nullptr);
        // The class was made without a dispatcher, so this has to come before NewObject, which
        // already sends the new object its first message.
        SetClassDispatcher(browserClass_, browser_dispatch);
        browser_ = NewObject(browserClass_, nullptr, TAG_DONE);
        doc_ = HTMLDoc_New();
        ASSERT_NE(doc_, nullptr);
        HTMLDoc_SetOwner(doc_, browser_, nullptr);
        // This URL is what the tests later expect as the referrer of navigations and downloads.
        HTMLDoc_SetBaseURL(doc_, "http://example.org/dir/page.html");
        g_navigations.clear();
        g_events.clear();
        g_eventAnswer = 0;
    }
    void TearDown() override
    {
        // The order matters: calls still queued are run while the browser object they address
        // exists, and the class can be freed only after its last object is gone.
        HTMLDoc_Dispose(doc_);
        MethodQueue_Dispatch();
        DisposeObject(browser_);
        FreeClass(browserClass_);
        // The queue stays open: other suites of the program use it too.
    }
    // A null target stands for a link without one; the navigation then carries no target either.
    Object *link(const char *href, IPTR flags = 0, const char *target = nullptr)
    {
        return make(LinkAreaClass_Get(), MA_Layout_Doc, doc_, MA_Link_Href, href, MA_Link_Flags, flags,
                    MA_Link_Target, target);
    }
    // One full activation: a release counts only when a press came before it.
    static void press_and_release(Object *obj)
    {
        SetAttrs(obj, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(obj, MUIA_Pressed, FALSE, TAG_DONE);
    }
    IClass *browserClass_ = nullptr;
    Object *browser_ = nullptr;
    HTMLDoc *doc_ = nullptr;
};

TEST_F(LinkActivation, AReleaseQueuesOneNavigationThatOwnsItsStrings)
{
    // The href and target set here must still be found in the navigation after the link has been
    // changed and disposed of.
    Object *a = link("http://example.org/next.html", 0, "main");
    ASSERT_NE(a, nullptr);
    press_and_release(a);
    EXPECT_TRUE(g_navigations.empty()) << "queued, not run during the input event";
    // Neither a changed href nor the link's end reaches the queued call.
    SetAttrs(a, MA_Link_Href, "http://example.org/changed.html", TAG_DONE);
    DisposeObject(a);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_navigations.size(), 1u);
    EXPECT_EQ(g_navigations[0].url, "http://example.org/next.html");
    EXPECT_EQ(g_navigations[0].referrer, "http://example.org/dir/page.html");
    EXPECT_EQ(g_navigations[0].target, "main");
    // The flags are compared as a whole, so a missing ownership bit fails the test and so does an
    // extra bit.
    EXPECT_EQ(g_navigations[0].flags, IPTR(0x3C | GOTOURL_USER)) << "a click is the user's own";
    // No onclick handler was set on this link, yet the release still sends one click event.
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, SCRIPT_EVENT_CLICK);
}

TEST_F(LinkActivation, TargetsOverridesAndRepeatedReleases)
{
    // In the first row the flag beats the link's own target: "main" is given, "_blank" is
    // expected. The last row has both an href and an override, and the override is taken.
    struct Case {
        const char *name;
        IPTR flags;
        const char *target;
        const char *url;  // MA_Link_URL
        const char *expectURL;
        const char *expectTarget;
    } cases[] = {
        {"new window flag", 0x10, "main", nullptr, "http://example.org/a", "_blank"},
        {"other new window flag", 0x20, nullptr, nullptr, "http://example.org/a", "_blank"},
        {"no target", 0, nullptr, nullptr, "http://example.org/a", "(none)"},
        {"override", 0, nullptr, "http://example.org/b", "http://example.org/b", "(none)"},
    };
    for (const Case &c : cases) {
        g_navigations.clear();
        Object *a = link("http://example.org/a", c.flags, c.target);
        // For the rows without an override this sets a null URL, and the link falls back to its
        // href.
        SetAttrs(a, MA_Link_URL, c.url, TAG_DONE);
        press_and_release(a);
        SetAttrs(a, MUIA_Pressed, FALSE, TAG_DONE);  // a second release without a press does nothing
        MethodQueue_Dispatch();
        // Exactly one entry also proves that the extra release queued nothing.
        ASSERT_EQ(g_navigations.size(), 1u) << c.name;
        EXPECT_EQ(g_navigations[0].url, c.expectURL) << c.name;
        EXPECT_EQ(g_navigations[0].target, c.expectTarget) << c.name;
        DisposeObject(a);
    }
}

TEST_F(LinkActivation, ACancellingClickHandlerNavigatesNowhere)
{
    Object *a = link("http://example.org/next.html");
    LONG position = 77;
    // The value is passed as the address of a LONG with its size of 4 bytes. The link keeps the
    // number and hands it back as the handler of the event, here 77.
    MP_JsSetProperty handler{MM_JsSetProperty, "onclick", &position, 4, JSVALUE_FUNCTION};
    ASSERT_EQ(DoMethodA(a, reinterpret_cast<Msg>(&handler)), 1u);
    // Any non-zero answer would do; the release then ends without queueing a navigation.
    g_eventAnswer = 1;
    press_and_release(a);
    MethodQueue_Dispatch();
    EXPECT_TRUE(g_navigations.empty());
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].handler, 77u);
    EXPECT_EQ(g_events[0].self, a);
    // The press is over: the next one navigates once the handler lets it.
    g_eventAnswer = 0;
    press_and_release(a);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_navigations.size(), 1u);
    DisposeObject(a);
}

TEST_F(LinkActivation, SaveFlagsDownloadInsteadOfNavigating)
{
    // Static, so that the lambda can reach it without a capture and still serve as a plain
    // function pointer. It keeps its contents between runs, hence the clear.
    static std::vector<std::string> saved;
    saved.clear();
    LinkArea_SetDownloadHook([](const char *url, const char *referrer) {
        saved.push_back(std::string(url) + " from " + text_or_none(referrer));
    });
    // Flag value 2 sends the URL to the hook; the tests of the link class do the same with 1.
    Object *a = link("http://example.org/file.zip", 2);
    press_and_release(a);
    MethodQueue_Dispatch();
    // The hook is not tied to one link or document, so it is taken out again before the next test
    // releases a link.
    LinkArea_SetDownloadHook(nullptr);
    EXPECT_TRUE(g_navigations.empty());
    EXPECT_EQ(saved, (std::vector<std::string>{"http://example.org/file.zip from http://example.org/dir/page.html"}));
    DisposeObject(a);
}

TEST_F(LinkActivation, EventKindsRunTheirHandlers)
{
    Object *a = link("http://example.org/");
    // Three different positions, so that a handler stored or fetched under the wrong event shows
    // up in the records.
    struct Row {
        const char *property;
        LONG position;
    } rows[] = {{"onclick", 10}, {"onmouseover", 20}, {"onmouseout", 30}};
    for (const Row &row : rows) {
        LONG position = row.position;
        MP_JsSetProperty handler{MM_JsSetProperty, row.property, &position, 4, JSVALUE_FUNCTION};
        ASSERT_EQ(DoMethodA(a, reinterpret_cast<Msg>(&handler)), 1u) << row.property;
    }
    // The answer of the browser object must come back unchanged from MM_Link_FireEvent, which 5
    // shows better than a plain 1 would.
    g_eventAnswer = 5;
    EXPECT_EQ(DoMethod(a, MM_Link_FireEvent, LINK_EVENT_CLICK, 1, 2), 5u);
    EXPECT_EQ(DoMethod(a, MM_Link_FireEvent, LINK_EVENT_OVER, 1, 2), 5u);
    EXPECT_EQ(DoMethod(a, MM_Link_FireEvent, LINK_EVENT_OUT, 1, 2), 5u);
    // An unknown kind answers 0 and sends no event, which is why only three records are expected
    // below.
    EXPECT_EQ(DoMethod(a, MM_Link_FireEvent, 7, 1, 2), 0u);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].code, 4u);
    EXPECT_EQ(g_events[0].handler, 10u);
    // Over has code 16 and out has code 15, against the order in which they are fired, so a swap
    // of the two is noticed.
    EXPECT_EQ(g_events[1].code, 16u);
    EXPECT_EQ(g_events[1].handler, 20u);
    EXPECT_EQ(g_events[2].code, 15u);
    EXPECT_EQ(g_events[2].handler, 30u);
    DisposeObject(a);
}

}  // namespace
