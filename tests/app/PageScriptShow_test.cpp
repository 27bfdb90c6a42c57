// Pages with the scripts pages of the period used, served by nginx and
// shown by the whole program started in this process (headless): an image
// rollover, a status-bar scroller, a form check that stops a submission, a
// select menu that navigates, a table written by document.write, a pop-up
// written into by its opener, a frame that sets another frame's location,
// a cookie counter across a reload and a clock; a frame of another origin
// refused with a script error, and timers that never end leave the program
// responsive. Each is checked where a person would see it or where the
// server saw it: the layout dump, the status bar, the form field, the
// windows, the requests in nginx's access log.
//
// A case whose host object has not been built yet (the document or window
// object does not answer the member the page uses) is skipped and says so.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "browser/BrowserScript.h"
#include "browser/BrowserTimers.h"
#include "browser/PageViewClass.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/FormElement.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupClass.h"
#include "document/LinkAreaClass.h"
#include "document/PageDump.h"
#include "document/SelectClass.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "include/FormIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "net/NetRequest.h"
#include "platform/dos/ReadArgs.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Object.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSValue.h"
#include "tests/app/ProgramInProcess.h"
#include "tests/support/NginxFixture.h"
#include "ui/WindowList.h"

namespace {

namespace fs = std::filesystem;

IPTR attr(Object *obj, IPTR id)
{
    IPTR value = 0;
    if (obj)
        GetAttr(id, obj, &value);
    return value;
}

std::string text_attr(Object *obj, IPTR id)
{
    auto *text = reinterpret_cast<const char *>(attr(obj, id));
    return text ? text : "";
}

// Every element of a page, depth first, in document order.
void collect(Object *group, std::vector<Object *> *out, int depth = 0)
{
    if (!group || depth > 64)
        return;
    for (const LayoutItem *item = LayoutGroup_FirstItem(group); item; item = LayoutGroup_NextItem(item)) {
        if (!item->child)
            continue;
        out->push_back(item->child);
        collect(item->child, out, depth + 1);
    }
}

class PageScriptShow : public ::testing::Test {
protected:
    static std::unique_ptr<NginxFixture> nginx_;
    static std::string home_;
    static bool started_;
    static Object *keeper_;

    static void SetUpTestSuite()
    {
        home_ = program_in_process::MakeHome("/tmp/trevane-show-XXXXXX");
        ASSERT_FALSE(home_.empty());
        NginxOptions options;
        options.https = false;
        nginx_ = std::make_unique<NginxFixture>(options);
        ASSERT_TRUE(nginx_->Start()) << nginx_->Error();
        copy_pages();
        keeper_ = program_in_process::Start(home_, "show.prefs");
        ASSERT_NE(keeper_, nullptr);
        started_ = true;
    }
    static void TearDownTestSuite()
    {
        program_in_process::Stop(started_, home_);
        started_ = false;
        nginx_.reset();
    }
    static void copy_pages()
    {
        const fs::path from = fs::path(TREVANE_SOURCE_DIR) / "tests/fixtures/pagescripts";
        for (const auto &entry : fs::directory_iterator(from)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string page = text.str();
            // The frame of another origin: the same server under another host name.
            const std::string mark = "@OTHER_ORIGIN@";
            if (size_t at = page.find(mark); at != std::string::npos)
                page.replace(at, mark.size(), "http://localhost:" + std::to_string(nginx_->Port()));
            std::ofstream out(nginx_->DocumentRoot() + "/" + entry.path().filename().string(), std::ios::binary);
            out << page;
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(started_);
        (void)Prefs_SetInt(PREF_JS_ENABLE, 1);
        (void)Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 0);
    }
    void TearDown() override
    {
        program_in_process::CloseAllBut(keeper_, 0.2);
        Prefs_Remove(PREF_JS_TIMELIMIT);
    }

    static std::string URL(const std::string &page) { return nginx_->URL("/" + page); }

    static bool Run(const std::function<bool()> &done, double seconds)
    {
        return program_in_process::Run(done, seconds);
    }
    static void RunFor(double seconds) { program_in_process::RunFor(seconds); }

    static BrowserData *Data(Object *browser) { return browser ? Browser_Data(browser) : nullptr; }
    // A frame's document has arrived (its status texts are its window's).
    static bool Loaded(Object *browser)
    {
        BrowserData *data = Data(browser);
        return data && !data->pending && data->current && NetRequest_GetState(data->current) != 0;
    }
    static bool Timers(Object *browser)
    {
        BrowserData *data = Data(browser);
        return data && data->scriptState && !data->scriptState->timers.empty();
    }
    static bool Settled(Object *browser)
    {
        BrowserData *data = Data(browser);
        return data && !data->pending && data->current && NetRequest_GetState(data->current) != 0 &&
               data->lastStatus == "Ready.";
    }
    static std::string Shown(Object *browser)
    {
        BrowserData *data = Data(browser);
        CONST_STRPTR url = data && data->current ? NetRequest_GetFullURL(data->current) : nullptr;
        return url ? url : "";
    }
    // Opens a window on the page and waits until it is shown.
    Object *Open(const std::string &page)
    {
        Object *browser = Browser_Open("New", URL(page).c_str(), nullptr, nullptr, FALSE, FALSE);
        EXPECT_NE(browser, nullptr);
        // A page whose timers write the status shows "Ready." only for a moment.
        EXPECT_TRUE(Run([&] { return Settled(browser) || (Loaded(browser) && Timers(browser)); }, 20)) << page;
        return browser;
    }
    static HTMLDoc *Document(Object *browser)
    {
        BrowserData *data = Data(browser);
        return data && data->pageView ? PageView_GetDocument(data->pageView) : nullptr;
    }
    static std::string Dump(Object *browser)
    {
        HTMLDoc *doc = Document(browser);
        return doc ? PageDump_Document(doc) : "";
    }
    // The text the status bar shows.
    static std::string Status(Object *browser)
    {
        BrowserData *data = Data(browser);
        return data ? text_attr(data->statusText, MUIA_Text_Contents) : "";
    }
    // The page element a script finds by this name.
    static Object *Element(Object *browser, const char *name)
    {
        HTMLDoc *doc = Document(browser);
        std::vector<Object *> all;
        collect(doc ? doc->body : nullptr, &all);
        for (Object *obj : all)
            if (text_attr(obj, MA_JsName) == name)
                return obj;
        return nullptr;
    }
    static Object *Frame(Object *top, const char *name)
    {
        Object *found = nullptr;
        DoMethod(top, MM_Browser_FindFrame, name, &found);
        return found;
    }
    // Waits until each named frame shows a finished document.
    static bool FramesSettled(Object *top, std::initializer_list<const char *> names)
    {
        return Run([&] {
            for (const char *name : names)
                if (!Loaded(Frame(top, name)))
                    return false;
            return true;
        }, 20);
    }
    static Object *FirstLink(Object *browser)
    {
        HTMLDoc *doc = Document(browser);
        for (const LineFragment *f = doc ? LayoutGroup_FirstFragment(doc->body) : nullptr; f;
             f = LayoutGroup_NextFragment(f))
            if (f->item->link)
                return f->item->link;
        std::vector<Object *> all;
        collect(doc ? doc->body : nullptr, &all);
        for (Object *obj : all)
            if (LinkAreaClass_Get() && OCLASS(obj) == LinkAreaClass_Get()->mcc_Class)
                return obj;
        return nullptr;
    }
    // The request lines nginx answered for a path (query included).
    static size_t Requests(const std::string &path)
    {
        std::istringstream log(nginx_->AccessLog());
        size_t count = 0;
        for (std::string line; std::getline(log, line);)
            if (line.find("\"GET " + path + " ") != std::string::npos ||
                line.find("\"GET " + path + "?") != std::string::npos)
                ++count;
        return count;
    }
    static std::string LogLinesWith(const std::string &text)
    {
        std::istringstream log(nginx_->AccessLog());
        std::string found;
        for (std::string line; std::getline(log, line);)
            if (line.find(text) != std::string::npos)
                found += line + "\n";
        return found;
    }
    static std::vector<std::string> ScriptErrors()
    {
        std::vector<std::string> out;
        ErrorLog_Obtain();
        for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry))
            if (entry->ele_Type == ERRORLOG_TYPE_JS)
                out.push_back(std::string(entry->ele_URL ? entry->ele_URL : "-") + ": " +
                              (entry->ele_Message ? entry->ele_Message : ""));
        ErrorLog_Release();
        return out;
    }

    // The host members a page needs, or the reason its case cannot run yet.
    // (The browser object passes a name it does not know to its page view,
    // so a window member shared with the document, like open or location,
    // is no proof of the window object: setTimeout is.)
    static std::string Missing(Object *browser, std::initializer_list<const char *> windowMembers,
                               std::initializer_list<const char *> documentMembers)
    {
        BrowserData *data = Data(browser);
        if (!data)
            return "no browser object";
        std::string missing;
        for (const char *name : windowMembers)
            if (!DoMethod(browser, MM_JsFindProperty, name))
                missing += std::string(" window.") + name;
        for (const char *name : documentMembers)
            if (!DoMethod(data->pageView, MM_JsFindProperty, name))
                missing += std::string(" document.") + name;
        return missing.empty() ? "" : "the host objects do not answer" + missing + " yet";
    }
};

std::unique_ptr<NginxFixture> PageScriptShow::nginx_;
std::string PageScriptShow::home_;
bool PageScriptShow::started_ = false;
Object *PageScriptShow::keeper_ = nullptr;

// Skips the case with the reason Missing gives.
#define SKIP_IF_MISSING(why)                 \
    do {                                     \
        std::string reason = (why);          \
        if (!reason.empty())                 \
            GTEST_SKIP() << reason;          \
    } while (0)

TEST_F(PageScriptShow, AnImageRollsOverWhenThePointerEntersAndLeavesItsLink)
{
    Object *browser = Open("rollover.html");
    // The handlers run through the window object (its events).
    SKIP_IF_MISSING(Missing(browser, {"setTimeout"}, {"images"}));
    EXPECT_NE(Dump(browser).find("/off.png\""), std::string::npos) << Dump(browser);
    Object *link = FirstLink(browser);
    ASSERT_NE(link, nullptr);
    DoMethod(link, MM_Link_FireEvent, LINK_EVENT_OVER, 10, 10);
    ASSERT_TRUE(Run([&] { return Dump(browser).find("/on.png\"") != std::string::npos; }, 10))
        << Dump(browser);
    EXPECT_TRUE(Run([&] { return Requests("/on.png") == 1; }, 10)) << LogLinesWith("png");
    DoMethod(link, MM_Link_FireEvent, LINK_EVENT_OUT, 10, 10);
    EXPECT_TRUE(Run([&] { return Dump(browser).find("/off.png\"") != std::string::npos; }, 10))
        << Dump(browser);
    // The link itself was not followed.
    EXPECT_EQ(Requests("/target.html"), 0u);
}

TEST_F(PageScriptShow, AStatusBarScrollerTurnsItsTextOnATimer)
{
    Object *browser = Open("scroller.html");
    SKIP_IF_MISSING(Missing(browser, {"status", "setTimeout"}, {}));
    const std::string message = "Welcome to the status bar show ... ";
    std::set<std::string> seen;
    Run([&] {
        std::string shown = Status(browser);
        // Every text shown is a turn of the message.
        if (shown.size() == message.size() && (message + message).find(shown) != std::string::npos)
            seen.insert(shown);
        return seen.size() >= 4;
    }, 10);
    EXPECT_GE(seen.size(), 4u) << "last shown: " << Status(browser);
}

TEST_F(PageScriptShow, AFormCheckStopsASubmissionUntilTheFieldIsRight)
{
    Object *browser = Open("formcheck.html");
    SKIP_IF_MISSING(Missing(browser, {"status"}, {"forms"}));
    Object *form = Element(browser, "signup");
    if (!form || DoMethod(form, MM_JsFindProperty, "onsubmit") != IPTR(JSVALUE_FUNCTION))
        GTEST_SKIP() << "the form does not answer onsubmit yet";
    Object *field = Element(browser, "email");
    Object *button = Element(browser, "go");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(button, nullptr);
    SetAttrs(field, MA_FormElement_Value, "nobody", TAG_DONE);
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    RunFor(1);
    EXPECT_EQ(Requests("/submitted.html"), 0u);
    EXPECT_EQ(Status(browser), "Please give your e-mail address");
    EXPECT_EQ(Shown(browser), URL("formcheck.html"));

    SetAttrs(field, MA_FormElement_Value, "someone@example.com", TAG_DONE);
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    ASSERT_TRUE(Run([&] { return Requests("/submitted.html") == 1 && Settled(browser); }, 20))
        << LogLinesWith("submitted");
    EXPECT_NE(LogLinesWith("/submitted.html?email=someone%40example.com&go=Sign+up").size(), 0u)
        << LogLinesWith("submitted");
}

TEST_F(PageScriptShow, ASelectMenuGoesToThePageChosen)
{
    Object *browser = Open("selectmenu.html");
    SKIP_IF_MISSING(Missing(browser, {"location", "setTimeout"}, {"forms"}));
    Object *select = Element(browser, "go");
    ASSERT_NE(select, nullptr);
    Object *list = Select_ListView(select);
    ASSERT_NE(list, nullptr);
    // Chosen with a double click in the pop-up's list, as a person does.
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    SetAttrs(list, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    ASSERT_TRUE(Run([&] { return Shown(browser) == URL("chosen.html") && Settled(browser); }, 20))
        << Shown(browser);
    EXPECT_EQ(Requests("/chosen.html"), 1u);
    EXPECT_EQ(Requests("/news.html"), 0u);
}

TEST_F(PageScriptShow, ATableWrittenByAScriptLaysOutAsTheSameTableWritten)
{
    Object *written = Open("writetable.html");
    SKIP_IF_MISSING(Missing(written, {}, {"write"}));
    Object *plain = Open("statictable.html");
    PageDumpOptions options;
    options.width = 400;
    // The same but for the page's own URL.
    auto without_base = [](std::string dump) {
        size_t at = dump.find("\nbase ");
        if (at != std::string::npos)
            dump.erase(at, dump.find('\n', at + 1) - at);
        return dump;
    };
    std::string scripted = without_base(PageDump_Document(Document(written), options));
    EXPECT_NE(scripted.find("\"Row 4\""), std::string::npos) << scripted;
    EXPECT_NE(scripted.find("\"16\""), std::string::npos) << scripted;
    EXPECT_EQ(scripted, without_base(PageDump_Document(Document(plain), options)));
}

TEST_F(PageScriptShow, APopUpOpenedByItsOpenerShowsWhatTheOpenerWrote)
{
    Object *opener = Open("popup.html");
    SKIP_IF_MISSING(Missing(opener, {"open", "setTimeout"}, {"write"}));
    Object *popup = nullptr;
    ASSERT_TRUE(Run([&] {
        popup = WindowList_FindByName("showpopup", 0);
        return popup && Dump(popup).find("Written by the opener") != std::string::npos;
    }, 10)) << (popup ? Dump(popup) : "no pop-up window");
    EXPECT_EQ(Data(popup)->title, "Pop-up");
    EXPECT_EQ(Data(popup)->windowWidth, 320);
    EXPECT_EQ(Data(popup)->windowHeight, 200);
    EXPECT_EQ(Data(popup)->opener, opener);
    EXPECT_EQ(WindowList_Count(), 3u);  // with the window that stays open
}

TEST_F(PageScriptShow, AFrameSetsTheLocationOfAnotherFrame)
{
    Object *top = Open("frames.html");
    ASSERT_TRUE(FramesSettled(top, {"menu", "main"}));
    SKIP_IF_MISSING(Missing(Frame(top, "menu"), {"location", "parent", "frames"}, {}));
    Object *main = Frame(top, "main");
    ASSERT_TRUE(Run([&] { return Shown(main) == URL("framethird.html") && Loaded(main); }, 20)) << Shown(main);
    EXPECT_NE(Dump(main).find("Set by the menu frame."), std::string::npos) << Dump(main);
    EXPECT_EQ(Requests("/framethird.html"), 1u);
    EXPECT_EQ(Shown(Frame(top, "menu")), URL("framemenu.html"));
}

TEST_F(PageScriptShow, ACookieCounterCountsOnAcrossAReload)
{
    Object *browser = Open("counter.html");
    SKIP_IF_MISSING(Missing(browser, {}, {"cookie", "write"}));
    EXPECT_NE(Dump(browser).find("Visits: 1"), std::string::npos) << Dump(browser);
    DoMethod(browser, MM_Browser_Reload);
    ASSERT_TRUE(Run([&] { return Settled(browser) && Dump(browser).find("Visits: 2") != std::string::npos; }, 20))
        << Dump(browser);
    // The cookie the script set went to the server with the reload.
    EXPECT_NE(LogLinesWith("\"visits=1\"").size(), 0u) << LogLinesWith("counter");
}

TEST_F(PageScriptShow, AClockShowsTheTimeEverySecond)
{
    Object *browser = Open("clock.html");
    SKIP_IF_MISSING(Missing(browser, {"setTimeout"}, {"forms"}));
    Object *face = Element(browser, "face");
    ASSERT_NE(face, nullptr);
    std::set<std::string> seen;
    Run([&] {
        std::string shown = text_attr(face, MA_FormElement_Value);
        if (shown.size() == 8 && shown[2] == ':' && shown[5] == ':')
            seen.insert(shown);
        return seen.size() >= 3;
    }, 6);
    EXPECT_GE(seen.size(), 3u) << "last shown: " << text_attr(face, MA_FormElement_Value);
}

TEST_F(PageScriptShow, AFrameOfAnotherOriginIsRefusedWithAScriptError)
{
    size_t before = ScriptErrors().size();
    Object *top = Open("crossorigin.html");
    ASSERT_TRUE(FramesSettled(top, {"near", "sibling", "far"}));
    SKIP_IF_MISSING(Missing(Frame(top, "near"), {"status", "parent", "setTimeout"}, {"title"}));
    // The sibling of the same origin is read; the far one is refused.
    ASSERT_TRUE(Run([&] { return ScriptErrors().size() > before; }, 10)) << Status(top);
    EXPECT_EQ(Status(top), "same: Sibling");
    std::vector<std::string> errors = ScriptErrors();
    EXPECT_NE(errors.back().find("xonear.html"), std::string::npos) << errors.back();
    EXPECT_EQ(Requests("/xofar.html"), 1u);
}

TEST_F(PageScriptShow, TimersThatNeverEndLeaveTheProgramResponsive)
{
    (void)Prefs_SetInt(PREF_JS_TIMELIMIT, 1);
    Object *endless = Open("endless.html");
    SKIP_IF_MISSING(Missing(endless, {"status", "setTimeout"}, {}));
    Object *stuck = Open("stuck.html");
    // While both run, another window still loads, and the endless timer
    // still comes round.
    Object *other = Open("target.html");
    EXPECT_TRUE(Settled(other));
    std::string first = Status(endless);
    EXPECT_TRUE(Run([&] { return Status(endless) != first; }, 5)) << first;
    // The script that never ends was stopped by the time budget.
    EXPECT_TRUE(Run([&] {
        for (const std::string &error : ScriptErrors())
            if (error.find("stuck.html") != std::string::npos && error.find("time limit") != std::string::npos)
                return true;
        return false;
    }, 10));
    (void)stuck;
}

TEST_F(PageScriptShow, NavigatorListsThePlugInsTheProgramLoaded)
{
    Object *browser = Open("navigator.html");
    SKIP_IF_MISSING(Missing(browser, {}, {"write"}));
    std::string dump = Dump(browser);
    if (dump.find("plugins 0") != std::string::npos)
        GTEST_SKIP() << "no page plug-in is loaded: the plug-in host has not landed";
    // The test plug-in of the program drawer, by its name tag, file name
    // and description, and under the type it renders.
    EXPECT_NE(dump.find("plugin Trevane test plug-in | testplug | Test plug-in: a scheme and a coloured box"),
              std::string::npos) << dump;
    EXPECT_NE(dump.find("type Trevane test plug-in"), std::string::npos) << dump;
}

}  // namespace
