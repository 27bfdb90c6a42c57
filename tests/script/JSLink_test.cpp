// The Link script class: the parts of its URL, the writes it takes, and
// the mouse scripts it runs; no script can make one.

#include <gtest/gtest.h>

#include <string>

#include "script/JSLink.h"
#include "script/JSRun.h"
#include "tests/script/ScriptRun.h"

namespace {

// Puts hand-made Link objects on a script's window and checks what scripts can read, write and
// list through them. The add_link() helper stores each link as "lnk", and ScriptRun returns the
// debug output that the tests compare. The last test lets a script store functions on the link,
// then sends it the mouse messages from C++ and reads the shared output.
struct LinkPartCase {
    const char *expression;
    const char *result;
};

class LinkParts : public ::testing::TestWithParam<LinkPartCase> {};

// A Link object made by hand (no script can make one), seen by the script
// as the window's property "lnk".
JSObject *add_link(ScriptRun &run, const char *href)
{
    // The text given for the mouse-over attribute is not kept as a script: the property still
    // reads undefined, and running it answers 0.
    JSObject *link = JS_NewObjectTags(JSLink_GetClass(), MA_JsLink_Href, href, MA_JsLink_OnMouseOver, "ignored()");
    EXPECT_NE(link, nullptr);
    // A second link on the same window replaces the first under this name.
    EXPECT_TRUE(JS_SetProperty(JSObject_PropertyList(run.window), "lnk", link));
    return link;
}

TEST_P(LinkParts, AnswersThePartsOfItsURL)
{
    ScriptRun run;
    add_link(run, "http://www.example.com:8080/dir/page.html?q=1&r=2#part");
    EXPECT_EQ(run.run(std::string("debug(") + GetParam().expression + ")"), std::string(GetParam().result) + "\n");
}

// The parts come without their separators: no '#', '?' or leading '/'. Both host and hostname
// leave out the port, which is a number.
INSTANTIATE_TEST_SUITE_P(Rows, LinkParts,
                         ::testing::Values(LinkPartCase{"lnk.href", "http://www.example.com:8080/dir/page.html?q=1&r=2#part"},
                                           LinkPartCase{"lnk.hash", "part"},
                                           LinkPartCase{"lnk.hostname", "www.example.com"},
                                           LinkPartCase{"lnk.host", "www.example.com"},
                                           LinkPartCase{"lnk.pathname", "dir/page.html"},
                                           LinkPartCase{"lnk.port", "8080"},
                                           LinkPartCase{"typeof lnk.port", "number"},
                                           LinkPartCase{"lnk.search", "q=1&r=2"},
                                           LinkPartCase{"lnk + ''", "http://www.example.com:8080/dir/page.html?q=1&r=2#part"},
                                           LinkPartCase{"lnk.reload()", "undefined"},
                                           LinkPartCase{"typeof lnk.onmouseover", "undefined"}),
                         [](const auto &info) { return "row" + std::to_string(info.index); });

TEST(Link, NoScriptCanMakeOneAndItsWritesAreNarrow)
{
    ScriptRun run;
    std::string out = run.run("x = new Link()");
    EXPECT_NE(out.find("undefined object/variable Link"), std::string::npos) << out;

    add_link(run, "http://h/a.html");
    // href is accepted and ignored; a name the class does not have is refused.
    EXPECT_EQ(run.run("lnk.href = 'http://other/'; debug(lnk.href); debug(lnk.port); debug(lnk.search == '')"),
              "http://h/a.html\n80\ntrue\n");
    out = run.run("lnk.color = 'red'");
    EXPECT_NE(out.find("can't be modified"), std::string::npos) << out;
    // The handlers are listed even though neither has been set.
    EXPECT_EQ(run.run("s = ''; for (k in lnk) s = s + k + ' '; debug(s)"),
              "href hash hostname host pathname port search onmouseover onmouseout \n");
}

TEST(Link, RunsTheMouseScriptsScriptsGaveIt)
{
    ScriptRun run;
    JSObject *link = add_link(run, "http://h/a.html");
    EXPECT_EQ(run.run("function over() { debug('over ' + this.href) } function out() { debug('out') }"
                      "lnk.onmouseover = over; lnk.onmouseout = out"),
              "");
    MP_JsLink_Run msg{MM_JsLink_RunMouseOver, run.runtime, run.window};
    // The messages below go straight to the object and not through run.run(), so the output they
    // add to must be emptied first.
    ScriptRun::output().clear();
    // The answer is 1 when a stored script ran, and the script sees the link as "this", hence the
    // address in its output.
    EXPECT_EQ(JS_Do(link, reinterpret_cast<Msg>(&msg)), 1u);
    msg.MethodID = MM_JsLink_RunMouseOut;
    EXPECT_EQ(JS_Do(link, reinterpret_cast<Msg>(&msg)), 1u);
    EXPECT_EQ(ScriptRun::output(), "over http://h/a.html\nout\n");
    // Without a stored script nothing runs.
    JSObject *bare = add_link(run, "http://h/b.html");
    // The message still carries the mouse-out method from above, so it has to be set back.
    msg.MethodID = MM_JsLink_RunMouseOver;
    EXPECT_EQ(JS_Do(bare, reinterpret_cast<Msg>(&msg)), 0u);
}

}  // namespace
