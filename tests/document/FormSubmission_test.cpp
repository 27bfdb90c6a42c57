// Forms parsed from HTML with the real controls, filled in and submitted:
// the navigation the form hands its browser object, and that request sent
// with the network code to the form echo server, whose own parsers say what
// arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PageHost.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "document/FormClass.h"
#include "document/FormElement.h"
#include "document/FormFactory.h"
#include "document/ImageClass.h"
#include "document/SelectClass.h"
#include "include/NetIds.h"
#include "net/FormMemory.h"
#include "net/FormStore.h"
#include "net/NetRequest.h"
#include "net/NetShared.h"
#include "net/PostData.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/toolkit/Digest.h"
#include "script/JSObject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FormEchoFixture.h"

namespace {

// Holds copies, since the dispatcher frees the message's own strings once they are recorded. A
// NULL string is kept as "(none)".
struct Navigation {
    std::string url, referrer, target;
    IPTR flags = 0;
};

// What the browser object got; other methods go to the page host's own.
struct Recorder {
    std::vector<Navigation> navigations;
    // The browser object of the page loaded last. It belongs to that page and is not disposed of
    // through the recorder.
    Object *standIn = nullptr;
};

// Lays the message out as the sender pushes it, one machine word per argument, so the order of the
// fields must match the call.
struct MP_GotoURL {
    IPTR MethodID;
    char *url, *referrer, *target;
    IPTR flags;
};

std::string or_none(const char *text) { return text ? text : "(none)"; }

// The instance data is a single pointer to the fixture's Recorder, stored by Load() after
// NewObject() has returned. Creation and disposal therefore go straight to the superclass, before
// that pointer is read.
IPTR recorder_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW || msg->MethodID == OM_DISPOSE)
        return DoSuperMethodA(cl, obj, msg);
    Recorder *recorder = *static_cast<Recorder **>(INST_DATA(cl, obj));
    if (msg->MethodID == MM_Browser_GotoURL) {
        auto *m = reinterpret_cast<MP_GotoURL *>(msg);
        // The strings are copied first, because the three flag tests below may free them. With
        // flags 0x3E all three are freed: the value contains 0x08, 0x10 and 0x20.
        recorder->navigations.push_back({or_none(m->url), or_none(m->referrer), or_none(m->target), m->flags});
        if (m->flags & 0x08)
            FreeVec(m->url);
        if (m->flags & 0x10)
            FreeVec(m->referrer);
        if (m->flags & 0x20)
            FreeVec(m->target);
        return 1;
    }
    // Passes the message on unchanged, so the document still gets real answers from its browser
    // for everything but navigation.
    if (recorder && recorder->standIn)
        return DoMethodA(recorder->standIn, msg);
    return DoSuperMethodA(cl, obj, msg);
}

// The answer of one transfer.
struct Fetch {
    // Filled in by owner_dispatch and polled by Send(), which stops waiting once done is set.
    std::string data;
    LONG state = 0;
    bool done = false;
};

// Receives a transfer's messages when Send() dispatches the method queue. As in the recorder, the
// instance data is one pointer that is set after creation.
IPTR owner_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW || msg->MethodID == OM_DISPOSE)
        return DoSuperMethodA(cl, obj, msg);
    Fetch *fetch = *static_cast<Fetch **>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case MM_Transfer_Answered: NetRequest_Complete(reinterpret_cast<TransferMsg *>(msg)->request); return 0;
    case MM_Transfer_Progress: return 0;
    case MM_Transfer_Done: {
        NetRequest *request = reinterpret_cast<TransferMsg *>(msg)->request;
        // The data pointer and the byte count are read and copied under one lock, so they belong
        // together and the buffer cannot change during the copy.
        NetShared_Lock();
        CONST_STRPTR data = NetRequest_GetData(request);
        // A request without data gives an empty string, not a construction from NULL.
        fetch->data.assign(data ? data : "", data ? NetRequest_GetReceived(request) : 0);
        NetShared_Unlock();
        // State and data are taken before NetRequest_Close(), after which the request must not be
        // touched. Send() leaves the closing to this case.
        fetch->state = NetRequest_GetState(request);
        fetch->done = true;
        NetRequest_Close(request);
        return 0;
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Writes the pairs exactly as the echo server prints them, blanks after commas included, because
// answers are compared as text. The pair a, 1 becomes [["a", "1"]], and no pairs become [].
std::string json_pairs(const Fields &fields)
{
    std::string out = "[";
    for (const auto &[name, value] : fields) {
        // A length above 1 means that a pair already follows the opening bracket, so a separator
        // is due.
        if (out.size() > 1)
            out += ", ";
        out += "[" + FormEcho_JSONString(name) + ", " + FormEcho_JSONString(value) + "]";
    }
    return out + "]";
}

// The echo server is shared by a whole suite, while pages, recorder and classes are made anew for
// each test. A test loads a page, works its controls, then looks at recorder_ or sends what was
// recorded to the server.
class FormSubmission : public ::testing::Test {
protected:
    // Suites derived from this fixture inherit this function and run it again, each with a server
    // of its own, which is why the teardown resets the pointer.
    static void SetUpTestSuite()
    {
        // The crypto library sets itself up once, on the first digest; done
        // here in the main task, its per-thread state does not lie in the
        // network task that the page host stops at exit.
        UBYTE digest[16];
        (void)Digest_Compute("", 0, digest);
        echo_ = new FormEchoFixture();
        if (!echo_->Start())
            GTEST_FAIL() << echo_->Error();
    }
    static void TearDownTestSuite()
    {
        FormStore_Init();  // the bodies and values of the suite's forms go
        delete echo_;
        echo_ = nullptr;
    }
    void SetUp() override
    {
        pagehost::Start();
        Form_InstallFactories();  // suites with stand-in factories unset them
        // Image buttons, without fetching their pictures.
        ASSERT_TRUE(Image_CreateClass());
        // This preference outlives the test, so TearDown() puts it back to 1.
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 0));
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, Image_New);
        // Room for one pointer per instance; the data it leads to lives in the fixture or on
        // Send()'s stack.
        recorderClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(Recorder *), 0);
        ownerClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(Fetch *), 0);
        ASSERT_TRUE(recorderClass_ && ownerClass_);
        SetClassDispatcher(recorderClass_, recorder_dispatch);
        SetClassDispatcher(ownerClass_, owner_dispatch);
        // A test that ends early at an assertion may have left its hook installed.
        Form_SetConfirmHook(nullptr);
        FormMemory_Init();  // each test's pages start without remembered values
    }
    // The order matters: pages go first while the recorders their documents point to still exist,
    // then waiting methods are delivered while their targets exist, then the objects go, and last
    // their classes.
    void TearDown() override
    {
        pages_.clear();
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, nullptr);
        EXPECT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 1));
        MethodQueue_Dispatch();
        for (Object *obj : objects_)
            DisposeObject(obj);
        FreeClass(recorderClass_);
        FreeClass(ownerClass_);
    }

    // Parses html ("{echo}" stands for the echo server's address) as the
    // page at base; its browser object records.
    HTMLDoc *Load(std::string html, const char *base = "http://127.0.0.1/forms/page.html")
    {
        // Replaces six characters, the length of "{echo}", until none is left. This ends because
        // the server's address does not contain the marker itself.
        for (size_t at; (at = html.find("{echo}")) != std::string::npos;)
            html.replace(at, 6, echo_->URL(""));
        pages_.push_back(std::make_unique<pagehost::Page>(html, std::vector<size_t>{}, false, base));
        HTMLDoc *doc = pages_.back()->doc();
        // The ASSERT macros return without a value, so a function that returns a pointer has to
        // use EXPECT and its own return.
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return nullptr;
        // Each page gets a new recorder object, but all of them write to the one recorder_, so
        // navigations of several pages add up within a test.
        Object *recorder = NewObject(recorderClass_, nullptr, TAG_DONE);
        *static_cast<Recorder **>(INST_DATA(recorderClass_, recorder)) = &recorder_;
        // Kept for TearDown(), because the page does not own the object put into doc->browser.
        objects_.push_back(recorder);
        recorder_.standIn = pages_.back()->page->browser;
        doc->browser = recorder;
        return doc;
    }

    // The n-th control named name (or the n-th form when name is NULL).
    static Object *Find(HTMLDoc *doc, const char *name, int n = 0)
    {
        // The count n goes down on matches alone, since && skips the decrement otherwise. For the
        // name r and n = 1, the first r lowers n to 0 and the second is returned. Too few matches
        // give NULL.
        Object *found = nullptr;
        FormElement_Walk(doc->body, [&](Object *child) {
            IPTR text = 0, action = 0;
            bool match = name ? GetAttr(MA_FormElement_Name, child, &text) && text &&
                                    std::string(reinterpret_cast<const char *>(text)) == name
                              : GetAttr(MA_Form_Action, child, &action) != 0;
            if (match && n-- == 0) {
                found = child;
                return false;
            }
            return true;
        });
        return found;
    }

    // A failed assertion in this helper, and in the two void ones below, leaves just the helper;
    // the calling test goes on.
    static void Type(HTMLDoc *doc, const char *name, const char *text)
    {
        Object *field = Find(doc, name);
        ASSERT_NE(field, nullptr) << name;
        SetAttrs(field, MUIA_String_Contents, text, TAG_DONE);
    }
    // A file field is a compound object: the path belongs in its inner string object, which has to
    // be asked for first.
    static void TypeFile(HTMLDoc *doc, const char *name, const std::string &path)
    {
        Object *field = Find(doc, name);
        ASSERT_NE(field, nullptr) << name;
        IPTR string = 0;
        ASSERT_TRUE(GetAttr(MUIA_Popstring_String, field, &string) && string);
        SetAttrs(reinterpret_cast<Object *>(string), MUIA_String_Contents, path.c_str(), TAG_DONE);
    }
    // Gives 0 when the object does not know the attribute, so an unknown attribute and a false one
    // look alike.
    static IPTR xget(Object *obj, ULONG attribute)
    {
        IPTR value = 0;
        GetAttr(attribute, obj, &value);
        return value;
    }
    // A click is two changes, down and up, and both are set so that the button sees a complete
    // press.
    static void Press(Object *button)
    {
        ASSERT_NE(button, nullptr);
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }

    // The last navigation sent as a request (the form's flag when it came
    // with it) and the echo server's answer.
    std::string Send(const Navigation &navigation)
    {
        // Lives on this stack frame while the owner object holds a pointer to it, so the loop
        // below waits for the transfer's end before the frame goes.
        Fetch fetch;
        Object *owner = NewObject(ownerClass_, nullptr, TAG_DONE);
        *static_cast<Fetch **>(INST_DATA(ownerClass_, owner)) = &fetch;
        objects_.push_back(owner);
        // Carries the form's mark over to the network request. Without it a stored body is not
        // sent and the request becomes a plain GET.
        ULONG flags = (navigation.flags & GOTOURL_FORM) ? NETREQF_FORM : 0;
        NetRequest *request = NetRequest_Open(navigation.url.c_str(), navigation.referrer.c_str(), owner, nullptr,
                                              nullptr, 0, flags);
        EXPECT_NE(request, nullptr);
        // A server that never answers fails the test after 30 seconds instead of hanging it.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The owner's methods run in this thread from the queue, so the loop must keep
        // dispatching. The wait between rounds has a timeout, so that the deadline is looked at
        // even when no signal comes. A NULL request skips the loop and fails on fetch.done.
        while (request && !fetch.done && std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            ULONG signals = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        }
        EXPECT_TRUE(fetch.done) << navigation.url;
        EXPECT_EQ(fetch.state, 1) << navigation.url;
        return fetch.data;
    }
    std::string SendLast()
    {
        // Calling back() on an empty vector is undefined, so a missing navigation is reported here
        // and answered with an empty text.
        if (recorder_.navigations.empty()) {
            ADD_FAILURE() << "nothing was submitted";
            return "";
        }
        return Send(recorder_.navigations.back());
    }

    static FormEchoFixture *echo_;
    // Collects for the whole test; a test that counts navigations after an earlier submit has to
    // clear the list first.
    Recorder recorder_;
    IClass *recorderClass_ = nullptr;
    IClass *ownerClass_ = nullptr;
    // Owns the documents: clearing it makes every HTMLDoc and control pointer taken from them
    // invalid.
    std::vector<std::unique_ptr<pagehost::Page>> pages_;
    std::vector<Object *> objects_;
};

FormEchoFixture *FormSubmission::echo_ = nullptr;

// One form with every control kind; names with blanks and Latin-1 letters,
// values with the characters that need encoding, several controls of one
// name, disabled controls and two submit buttons.
const char *const every_control =
    "<form action=\"{echo}/echo#part\" METHOD_ENCTYPE>"
    "<input name=\"first name\" value=\"J\xE9r\xF4me & co\">"
    "<input type=password name=secret value=\"p=1+2\">"
    "<input type=hidden name=h value=\"a&b=c+d\">"
    "<input type=hidden name=empty value=\"\">"
    "<input name=dup value=one><input name=dup value=two>"
    "<input name=off value=gone disabled>"
    "<input type=checkbox name=c1 checked><input type=checkbox name=c2 value=x>"
    "<input type=checkbox name=c3 value=y checked>"
    "<input type=radio name=r value=a><input type=radio name=r value=b checked>"
    "<select name=s><option>first<option value=v2 selected>second</select>"
    "<select name=m multiple><option selected>m1<option>m2<option value=m3v selected>m3</select>"
    "<select name=noopt></select>"
    "<textarea name=t>line one\nline two</textarea>"
    "<input type=submit name=go value=\"Go on\"><input type=submit name=other value=Other>"
    "<input type=reset><input type=button name=b value=B>"
    "</form>";

// What is left of the form above, in document order. The disabled field off, the unchecked c2, the
// unselected m2, the empty select noopt and the buttons not pressed are missing. c1 has no value
// and sends "on", m1 has none and sends its text, and the textarea's line feed becomes CR LF. A
// hidden field with an empty value is still sent.
const Fields every_control_fields = {
    {"first name", "J\xE9r\xF4me & co"}, {"secret", "p=1+2"}, {"h", "a&b=c+d"}, {"empty", ""},
    {"dup", "one"}, {"dup", "two"}, {"c1", "on"}, {"c3", "y"}, {"r", "b"}, {"s", "v2"}, {"m", "m1"},
    {"m", "m3v"}, {"t", "line one\r\nline two"}, {"go", "Go on"},
};

struct MethodRow {
    const char *label;
    const char *attributes;
    const char *method;
    // Just the start is compared, because a multipart type goes on with its boundary.
    const char *contentType;  // its start
    bool query;               // the fields travel in the query
};

class EveryControl : public FormSubmission, public ::testing::WithParamInterface<MethodRow> {};

TEST_P(EveryControl, TheServerParsesWhatTheFormHeld)
{
    const MethodRow &row = GetParam();
    std::string html = every_control;
    // 14 is the length of the placeholder METHOD_ENCTYPE, which the row's attributes replace.
    html.replace(html.find("METHOD_ENCTYPE"), 14, row.attributes);
    HTMLDoc *doc = Load(html);
    ASSERT_NE(doc, nullptr);
    Press(Find(doc, "go"));
    // A pressed button submits at once, with no queue to dispatch, and the count must be asserted
    // before element 0 is used.
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    const Navigation &navigation = recorder_.navigations[0];
    // A GET carries the form's password in its URL and so has to be marked secret as well; the
    // POST rows must not have that flag.
    EXPECT_EQ(navigation.flags, IPTR(0x3E | GOTOURL_FORM | (row.query ? GOTOURL_SECRET : 0)));
    EXPECT_EQ(navigation.referrer, "http://127.0.0.1/forms/page.html");
    EXPECT_EQ(navigation.url.substr(navigation.url.size() - 5), "#part") << "the fragment stays last";
    std::string answer = SendLast();
    EXPECT_EQ(FormEchoFixture::Key(answer, "method"), std::string("\"") + row.method + "\"");
    EXPECT_EQ(FormEchoFixture::Key(answer, "path"), "\"/echo\"");
    // rfind() with position 0 looks at the start alone, which makes this a prefix test. For the
    // GET row the prefix is a lone quote, which the start of any JSON string meets.
    EXPECT_EQ(FormEchoFixture::Key(answer, "content_type").rfind(std::string("\"") + row.contentType, 0), 0u)
        << FormEchoFixture::Key(answer, "content_type");
    EXPECT_EQ(FormEchoFixture::Key(answer, row.query ? "query" : "fields"), json_pairs(every_control_fields));
    // The fields must travel one way and not both, so the other key has to be an empty list.
    EXPECT_EQ(FormEchoFixture::Key(answer, row.query ? "fields" : "query"), "[]");
    EXPECT_EQ(FormEchoFixture::Key(answer, "errors"), "[]");
}

// The last row asks for GET with a multipart encoding. That still goes out as a POST, since the
// encoding decides, and its upper-case spelling makes no difference.
INSTANTIATE_TEST_SUITE_P(Methods, EveryControl,
                         ::testing::Values(MethodRow{"Get", "", "GET", "", true},
                                           MethodRow{"Post", "method=post", "POST", "application/x-www-form-urlencoded", false},
                                           MethodRow{"Multipart", "method=post enctype=multipart/form-data", "POST",
                                                     "multipart/form-data", false},
                                           MethodRow{"MultipartNamedGet", "method=get enctype=MULTIPART/FORM-DATA",
                                                     "POST", "multipart/form-data", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Small forms: the URL or body the form builds, row by row.
struct BodyRow {
    const char *label;
    const char *html;
    const char *press;        // the submit button's name, "=field": Return in that field,
                              // NULL: MM_Form_Submit {0}
    const char *urlTail;      // how the URL goes on after the echo address; NULL: nothing is sent
    const char *bodyKey;      // the answer's key to compare, or NULL for none
    // Not looked at when bodyKey is NULL.
    const char *expected;
};

class SmallForms : public FormSubmission, public ::testing::WithParamInterface<BodyRow> {};

// Submits in one of three ways depending on press, then compares the start of the URL and, where
// the row asks for it, what the server parsed.
TEST_P(SmallForms, BuildWhatTheyShould)
{
    const BodyRow &row = GetParam();
    HTMLDoc *doc = Load(row.html);
    ASSERT_NE(doc, nullptr);
    if (row.press && row.press[0] == '=') {
        // Acknowledging the string is what Return does in a field; press + 1 skips the '=' mark.
        SetAttrs(Find(doc, row.press + 1), MUIA_String_Acknowledge, TRUE, TAG_DONE);
        EXPECT_TRUE(recorder_.navigations.empty()) << "queued, after the input event";
        MethodQueue_Dispatch();
    } else if (row.press) {
        Press(Find(doc, row.press));
    } else {
        // The 0 stands where a button would be given, so no button's name and value are added.
        DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    }
    // Rows such as the reset button expect silence, and there is no URL to compare.
    if (!row.urlTail) {
        EXPECT_TRUE(recorder_.navigations.empty());
        return;
    }
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    const std::string &url = recorder_.navigations[0].url;
    // Cuts the server's address off where the URL starts with it, leaving for example
    // "/q?q=a+b&x=%E9". A javascript: action has no such start and is compared whole.
    std::string tail = url.rfind(echo_->URL(""), 0) == 0 ? url.substr(echo_->URL("").size()) : url;
    // Compares no further than urlTail reaches, because the text after "?{" in a POST's URL is not
    // fixed by the rows.
    EXPECT_EQ(tail.substr(0, std::strlen(row.urlTail)), row.urlTail) << url;
    if (row.bodyKey) {
        EXPECT_EQ(FormEchoFixture::Key(SendLast(), row.bodyKey), row.expected);
    }
}

// A GET replaces the action's query with the fields, while a POST keeps it and appends its own
// part: "/q?old=1" becomes "/q?old=1?{" and more. Radio buttons group by name within one form,
// also across table cells, so of two checked ones the later wins; the same name in another form is
// left alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, SmallForms,
    ::testing::Values(
        BodyRow{"GetEncodesBlankAndLatin1", "<form action={echo}/q><input name=q value=\"a b\"><input name=x value=\xE9>",
                nullptr, "/q?q=a+b&x=%E9", "query", R"([["q", "a b"], ["x", "\u00e9"]])"},
        BodyRow{"GetDropsTheActionsQuery", "<form action=\"{echo}/q?old=1\"><input name=n value=1>", nullptr,
                "/q?n=1", "query", R"([["n", "1"]])"},
        BodyRow{"PostKeepsTheActionsQuery", "<form method=post action=\"{echo}/q?old=1\"><input name=n value=1>",
                nullptr, "/q?old=1?{", "fields", R"([["n", "1"]])"},
        BodyRow{"PostWithoutFieldsSendsAnEmptyBody", "<form method=post action={echo}/e></form>", nullptr, "/e?{",
                "fields", "[]"},
        BodyRow{"OnlyThePressedButton",
                "<form action={echo}/b><input type=submit name=one value=1><input type=submit name=two value=2>",
                "two", "/b?two=2", "query", R"([["two", "2"]])"},
        BodyRow{"ReturnSubmitsWithoutAButton",
                "<form action={echo}/r><input name=t value=x><input type=submit name=s value=S>", "=t", "/r?t=x",
                "query", R"([["t", "x"]])"},
        BodyRow{"NamelessControlsAddNothing",
                "<form action={echo}/n><input value=a><input type=submit value=S><input type=checkbox checked>",
                nullptr, "/n?", "query", "[]"},
        BodyRow{"AFileFieldInAnUrlencodedFormAddsNothing",
                "<form method=post action={echo}/f><input type=file name=up><input name=a value=1>", nullptr,
                "/f?{", "fields", R"([["a", "1"]])"},
        BodyRow{"ControlsOfAnotherFormStayOut",
                "<form action={echo}/one><input name=a value=1></form><form action={echo}/two><input name=b value=2>",
                nullptr, "/one?a=1", "query", R"([["a", "1"]])"},
        BodyRow{"PartNamesAreEscaped",
                "<form method=post enctype=multipart/form-data action={echo}/p><input name='a\"b' value=1>", nullptr,
                "/p?{", "fields", R"([["a%22b", "1"]])"},
        BodyRow{"AnImageButtonSendsItsClickPosition",
                "<form action={echo}/i><input name=a value=1><input type=image name=pic src=none.gif>"
                "<input type=submit name=s value=S>",
                "pic", "/i?a=1&pic.x=0&pic.y=0", "query", R"([["a", "1"], ["pic.x", "0"], ["pic.y", "0"]])"},
        BodyRow{"AButtonElementSendsItsNameAndValue",
                "<form action={echo}/bb><input name=a value=1><button name=b value=v>Go <b>now</b></button>", "b",
                "/bb?a=1&b=v", "query", R"([["a", "1"], ["b", "v"]])"},
        BodyRow{"AButtonElementOfTypeResetSubmitsNothing",
                "<form action={echo}/br><input name=a value=1><button type=reset name=b>R</button>", "b", nullptr,
                nullptr, ""},
        BodyRow{"AnOptionWithoutValueSendsItsText",
                "<form action={echo}/o><select name=s><option>one<option selected> two  </select>", nullptr,
                "/o?s=two", "query", R"([["s", "two"]])"},
        BodyRow{"ADisabledSelectAddsNothing",
                "<form action={echo}/d><select name=s disabled><option>one</select><input name=a value=1>", nullptr,
                "/d?a=1", "query", R"([["a", "1"]])"},
        BodyRow{"OfCheckedRadiosOfOneNameTheLastStaysOn",
                "<form action={echo}/r><input type=radio name=r value=1 checked><input type=radio name=R value=2>"
                "<input type=radio name=r value=3 checked>",
                nullptr, "/r?r=3", "query", R"([["r", "3"]])"},
        BodyRow{"ARadioInATableCellTurnsOffItsGroup",
                "<form action={echo}/c><input type=radio name=r value=1 checked>"
                "<table><tr><td><input type=radio name=r value=2 checked></td></tr></table>",
                nullptr, "/c?r=2", "query", R"([["r", "2"]])"},
        BodyRow{"RadiosOfOtherNamesAndFormsStayOn",
                "<form action={echo}/k><input type=radio name=a value=1 checked><input type=radio name=b value=2 checked>"
                "</form><form action={echo}/x><input type=radio name=a value=3 checked>",
                nullptr, "/k?a=1&b=2", "query", R"([["a", "1"], ["b", "2"]])"},
        BodyRow{"JavascriptActionCollectsNothing", "<form action=\"javascript:f()\"><input name=a value=1>", nullptr,
                "javascript:f()", nullptr, ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(FormSubmission, IsindexSendsTheTypedTextAloneToTheBaseURL)
{
    // The base is the echo server's page, with a query of its own.
    HTMLDoc *doc = Load("<isindex prompt=Find>", echo_->URL("/index.html?old=1").c_str());
    ASSERT_NE(doc, nullptr);
    Object *field = Find(doc, FORM_ISINDEX_NAME);
    ASSERT_NE(field, nullptr);
    SetAttrs(field, MUIA_String_Contents, "two words", TAG_DONE);
    // The button has no name to look for, so it is found by its type. The walk goes on after a
    // hit, and the single navigation asserted below shows that there was one such button.
    FormElement_Walk(doc->body, [&](Object *child) {
        IPTR type = 0;
        if (GetAttr(MA_FormElement_ButtonType, child, &type) && type == FORM_BUTTON_SUBMIT)
            Press(child);
        return true;
    });
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    // The typed text replaces the old query and stands alone, with no name and no '='. The
    // server's parser therefore reads it as a name with an empty value.
    EXPECT_EQ(recorder_.navigations[0].url, echo_->URL("/index.html?two+words"));
    EXPECT_EQ(FormEchoFixture::Key(SendLast(), "query"), R"([["two words", ""]])");
}

TEST_F(FormSubmission, ResetPutsDefaultsBackAndSubmitsNothing)
{
    HTMLDoc *doc = Load("<form action={echo}/r><input name=t value=start><input type=checkbox name=c checked>"
                        "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
                        "<select name=s><option>a<option selected>b<option>c</select>"
                        "<textarea name=area>text</textarea><input type=reset name=x>");
    ASSERT_NE(doc, nullptr);
    Type(doc, "t", "changed");
    Type(doc, "area", "other");
    SetAttrs(Find(doc, "c"), MUIA_Selected, FALSE, TAG_DONE);
    // Selecting the second radio button has to turn off the first, so the reset later has a real
    // change to undo.
    SetAttrs(Find(doc, "r", 1), MUIA_Selected, TRUE, TAG_DONE);
    EXPECT_FALSE(xget(Find(doc, "r", 0), MUIA_Selected)) << "the group is exclusive";
    // The select's choice is the active entry of its inner list, counted from 0: 2 is c, while b
    // is the default.
    SetAttrs(Select_ListView(Find(doc, "s")), MUIA_List_Active, 2, TAG_DONE);
    Press(Find(doc, "x"));
    // Run so that a submit wrongly put in the queue would show up in the check that follows.
    MethodQueue_Dispatch();
    EXPECT_TRUE(recorder_.navigations.empty());
    // Submitting is how the test reads the controls back: the query must show the values of the
    // HTML, not those set above.
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    EXPECT_EQ(FormEchoFixture::Key(SendLast(), "query"),
              R"([["t", "start"], ["c", "on"], ["r", "1"], ["s", "b"], ["area", "text"]])");
}

TEST_F(FormSubmission, ValuesComeBackWhenThePageIsShownAgainButNotPasswords)
{
    const char *html = "<form action={echo}/m><input name=t><input type=password name=p>"
                       "<input type=checkbox name=c><select name=s><option>a<option>b</select>"
                       "<textarea name=area></textarea><input type=file name=f></form>";
    const char *url = "http://127.0.0.1/forms/remember.html";
    HTMLDoc *doc = Load(html, url);
    ASSERT_NE(doc, nullptr);
    Type(doc, "t", "typed");
    Type(doc, "p", "hunter2");
    Type(doc, "area", "two\nlines");
    SetAttrs(Find(doc, "c"), MUIA_Selected, TRUE, TAG_DONE);
    SetAttrs(Select_ListView(Find(doc, "s")), MUIA_List_Active, 1, TAG_DONE);
    // Sent to the body while the page still exists, as the values are read from its controls.
    DoMethod(doc->body, MM_Form_RememberValue);
    // The first document has to be gone before the second load, so that the values can come from
    // the form memory alone.
    pages_.clear();

    doc = Load(html, url);
    ASSERT_NE(doc, nullptr);
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    // The password was typed as well but comes back empty, and the file field adds nothing to a
    // GET.
    EXPECT_EQ(FormEchoFixture::Key(SendLast(), "query"),
              R"([["t", "typed"], ["p", ""], ["c", "on"], ["s", "b"], ["area", "two\r\nlines"]])");
    // Another page with a long common prefix sees nothing of it.
    pages_.clear();
    // This URL contains the whole first one as its start, so a lookup by prefix would wrongly find
    // the values. The defaults return: c is unchecked and drops out, and s falls back to its first
    // option.
    doc = Load(html, "http://127.0.0.1/forms/remember.html?other");
    ASSERT_NE(doc, nullptr);
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    EXPECT_EQ(FormEchoFixture::Key(SendLast(), "query"), R"([["t", ""], ["p", ""], ["s", "a"], ["area", ""]])");
}

TEST_F(FormSubmission, APasswordInAGetIsMarkedSecretAndNeverLogged)
{
    HTMLDoc *doc = Load("<form action={echo}/login><input name=u value=me><input type=password name=pw>");
    ASSERT_NE(doc, nullptr);
    Type(doc, "pw", "s3cr3t-word");
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    EXPECT_TRUE(recorder_.navigations[0].flags & GOTOURL_SECRET);
    EXPECT_EQ(FormEchoFixture::Key(SendLast(), "query"), R"([["u", "me"], ["pw", "s3cr3t-word"]])");
    // Remembering runs before the log is searched, so that the check covers this path as well as
    // the submit.
    DoMethod(doc->body, MM_Form_RememberValue);
    EXPECT_EQ(PageDumpHost_ErrorLog().find("s3cr3t"), std::string::npos);
    // Lets the next size check count the second submit alone.
    recorder_.navigations.clear();
    // Without a password the same form is no secret.
    Type(doc, "pw", "");
    // A disabled control is not sent, so the URL holds no password and the secret flag must be
    // gone.
    SetAttrs(Find(doc, "pw"), MUIA_Disabled, TRUE, TAG_DONE);
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    EXPECT_FALSE(recorder_.navigations[0].flags & GOTOURL_SECRET);
}

// A temporary file of the given bytes, removed with the object.
struct TempFile {
    // Stays empty when the file could not be created, which tests can assert on. The file exists
    // as long as the object, so it has to stay in scope until the form is sent and the checksum
    // taken.
    std::string path;
    explicit TempFile(const std::string &bytes, const char *stem = "upload")
    {
        // mkstemp() writes the final name over the X characters, so the pattern must be a writable
        // array.
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, "/tmp/trevane-%s-XXXXXX", stem);
        int fd = mkstemp(pattern);
        if (fd >= 0) {
            path = pattern;
            close(fd);
            // Binary mode keeps line ends as given, which byte-for-byte comparisons depend on.
            std::ofstream(path, std::ios::binary) << bytes;
        }
    }
    ~TempFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

// Lets the sha256sum tool compute the digest independently of the code under test. Its output
// starts with 64 hexadecimal digits, followed by the file name, which is cut off.
std::string sha256_of(const std::string &path)
{
    std::string log = path + ".sum";
    EXPECT_EQ(ChildProcess_Run({ChildProcess_Find("sha256sum"), path}, 30000, log), 0);
    std::string sum = ChildProcess_ReadFile(log).substr(0, 64);
    std::remove(log.c_str());
    return sum;
}

TEST_F(FormSubmission, FilesArriveByteForByteAndTheBoundaryAvoidsTheirContent)
{
    // 5 MB of every byte value, CR LF pairs and the boundary itself.
    std::string bytes;
    bytes.reserve(5 * 1024 * 1024 + 64);
    // The factor 7 is odd, so it steps through all 256 byte values. Adding i / 251 shifts the
    // pattern once per 251 bytes: i = 250 gives 214 and i = 251 gives 222, a step of 8 instead of
    // 7. A block lost or sent twice thus changes the content.
    for (size_t i = 0; bytes.size() < 5 * 1024 * 1024; ++i)
        bytes += char((i * 7 + i / 251) & 0xFF);
    // Ends the file with a separator line and a closing line of that boundary. If the form used it
    // unchanged, the server would cut the file off here.
    bytes += "\r\n--X-T3MultiPart2-X\r\n--X-T3MultiPart2-X--\r\n";
    TempFile big(bytes, "big");
    TempFile empty("", "empty");
    ASSERT_FALSE(big.path.empty());
    HTMLDoc *doc = Load("<form method=post enctype=multipart/form-data action={echo}/up>"
                        "<input name=a value=1><input type=file name=big><input type=file name=none>"
                        "<input type=file name=empty><input type=submit name=s value=Send>");
    ASSERT_NE(doc, nullptr);
    // The field none is left without a path and must not appear among the files, while empty names
    // a real file of 0 bytes and must.
    TypeFile(doc, "big", big.path);
    TypeFile(doc, "empty", empty.path);
    Press(Find(doc, "s"));
    std::string answer = SendLast();
    // The server is told the bare file name, so the directory is cut off after the last slash.
    std::string bigName = big.path.substr(big.path.rfind('/') + 1);
    std::string emptyName = empty.path.substr(empty.path.rfind('/') + 1);
    EXPECT_EQ(FormEchoFixture::Key(answer, "fields"), R"([["a", "1"], ["s", "Send"]])");
    EXPECT_EQ(FormEchoFixture::Key(answer, "files"),
              "[[\"big\", \"" + bigName + "\", " + std::to_string(bytes.size()) + ", \"" + sha256_of(big.path) +
                  "\"], [\"empty\", \"" + emptyName +
                  "\", 0, \"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\"]]");
    EXPECT_EQ(FormEchoFixture::Key(answer, "errors"), "[]");
}

TEST_F(FormSubmission, AFileThatCannotBeReadStopsTheSubmitWithAnEntry)
{
    HTMLDoc *doc = Load("<form method=post enctype=multipart/form-data action={echo}/up>"
                        "<input type=file name=f><input type=submit name=s value=Send>");
    ASSERT_NE(doc, nullptr);
    // The directory does not exist, so opening the file fails while the body is being built, and
    // no navigation may follow.
    TypeFile(doc, "f", "/nonexistent/trevane-missing-file");
    Press(Find(doc, "s"));
    EXPECT_TRUE(recorder_.navigations.empty());
    EXPECT_NE(PageDumpHost_ErrorLog().find("trevane-missing-file"), std::string::npos);
}

TEST_F(FormSubmission, AStoredBodyIsSentOnlyForTheFormsOwnRequest)
{
    HTMLDoc *doc = Load("<form method=post action={echo}/p><input name=a value=1>");
    ASSERT_NE(doc, nullptr);
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    ASSERT_EQ(recorder_.navigations.size(), 1u);
    Navigation plain = recorder_.navigations[0];
    // With the flags at 0, Send() opens the request without NETREQF_FORM.
    plain.flags = 0;  // the same URL from a link or a page
    std::string answer = Send(plain);
    EXPECT_EQ(FormEchoFixture::Key(answer, "method"), "\"GET\"");
    EXPECT_EQ(FormEchoFixture::Key(answer, "fields"), "[]");
}

TEST_F(FormSubmission, TheConfirmHookCanStopAPlainHttpSubmission)
{
    // The hook is a plain function pointer, so its lambda can capture nothing and has to write to
    // static storage. That outlives the test, hence the clear() before a repeated run.
    static std::vector<std::string> asked;
    asked.clear();
    // Returning FALSE refuses the submit; the URL is noted first so that the question itself can
    // be checked.
    Form_SetConfirmHook([](CONST_STRPTR url, BOOL) -> BOOL {
        asked.push_back(url);
        return FALSE;
    });
    HTMLDoc *doc = Load("<form action={echo}/c><input name=a value=1>");
    ASSERT_NE(doc, nullptr);
    DoMethod(Find(doc, nullptr), MM_Form_Submit, 0);
    EXPECT_TRUE(recorder_.navigations.empty());
    ASSERT_EQ(asked.size(), 1u);
    // The hook is asked with the action's URL, without the fields: "/c", not "/c?a=1".
    EXPECT_EQ(asked[0], echo_->URL("/c"));
    Form_SetConfirmHook(nullptr);
}

}  // namespace

namespace {

// SIZE and MULTIPLE choose the gadget: a pop-up or a list.
struct KindRow {
    const char *html;
    // The value expected from Select_Kind().
    LONG kind;
};

class SelectKinds : public FormSubmission, public ::testing::WithParamInterface<KindRow> {};

TEST_P(SelectKinds, FollowSizeAndMultiple)
{
    HTMLDoc *doc = Load(GetParam().html);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Select_Kind(Find(doc, "s")), GetParam().kind);
}

// A plain select is kind 1. MULTIPLE gives kind 2 even with size=1, and so does a size of 5
// without it. In the last row the select is never closed, and its kind stays 0.
INSTANTIATE_TEST_SUITE_P(Rows, SelectKinds,
                         ::testing::Values(KindRow{"<form><select name=s><option>a</select>", 1},
                                           KindRow{"<form><select name=s size=1 multiple><option>a</select>", 2},
                                           KindRow{"<form><select name=s size=5><option>a</select>", 2},
                                           KindRow{"<form><select name=s><option>a", 0}));

}  // namespace
