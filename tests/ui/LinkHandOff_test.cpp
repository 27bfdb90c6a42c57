// The link hand-off and the MIME editor launcher, with real programs: small
// recorder scripts stand for the telnet client, the mailer, the news
// reader, the mail and news client, the user's own URL handler and the
// MIME editor; each writes the arguments it got, one a line, so the tests
// see exactly the vector a program was started with (no shell between).

#include "ui/LinkHandOff.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browser/BrowserClass.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "fixtures/ui/HeadlessMailApp.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/PostData.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/Var.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/InklinescrollClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/Requester.h"
#include "tests/support/ChildProcess.h"
#include "ui/MailWindowClass.h"
#include "ui/MimeEditor.h"
#include "ui/WindowList.h"

namespace fs = std::filesystem;

namespace {

// Writes its arguments to $RECORD_DIR/<its name>.<pid>, whole or not at all.
constexpr const char *RECORDER =
    "#!/bin/sh\n"
    "out=\"$RECORD_DIR/$(basename \"$0\").$$\"\n"
    ": > \"$out.part\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
    "mv \"$out.part\" \"$out\"\n";

using Lines = std::vector<std::string>;

// Gives each test a scratch directory with recorder programs and a search path that finds them. A
// test sets preferences, hands a link off and collects the started program's arguments with
// next_run(); nothing_ran() then shows that no other program was started. Every expected run has
// to be collected first, because an uncollected record makes nothing_ran() fail.
class LinkHandOffUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_mail_app::Open();
        // A failed ASSERT inside the helper returns from the helper alone, so the setup has to
        // stop itself here.
        if (HasFatalFailure())
            return;
        (void)Prefs_SetString(PREF_NET_SIGNATURE, "");

        // The process id keeps test processes running side by side apart; what an earlier process
        // with the same id left behind is removed first.
        dir_ = fs::temp_directory_path() / ("trevane-handoff-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "record");
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "client");
        for (const char *name : {"telnet-client", "mailer", "newsreader", "xdg-open"})
            install(dir_ / "bin" / name);
        // This one lies outside the search path, so it can be found only through the drawer named
        // by LINKHANDOFF_CLIENT_VARIABLE.
        install(dir_ / "client" / "Dorvik");
        oldPath_ = getenv("PATH") ? getenv("PATH") : "";
        // Started programs inherit this variable, which tells the recorder where to write.
        setenv("RECORD_DIR", (dir_ / "record").c_str(), 1);
        // The old search path must be saved before this, as use_opener() both extends it and
        // overwrites PATH.
        use_opener(true);
        LinkHandOff_Install();
    }

    void TearDown() override
    {
        Browser_SetHooks(nullptr);
        PostData_Init();  // the stored form bodies go
        // PATH belongs to the whole process, so it is restored for the tests that follow.
        setenv("PATH", oldPath_.c_str(), 1);
        (void)DeleteVar(LINKHANDOFF_CLIENT_VARIABLE, GVF_LOCAL_ONLY);
        headless_mail_app::Close();
        fs::remove_all(dir_);
    }

    static void install(const fs::path &path)
    {
        ASSERT_TRUE(ChildProcess_WriteFile(path.string(), RECORDER));
        // The script is started as a program of its own, so it needs execute permission.
        fs::permissions(path, fs::perms::owner_all);
    }

    // With or without the user's own URL handler on the search path.
    void use_opener(bool present)
    {
        // The bin directory comes first so that its xdg-open is found before one installed on the
        // machine. The old path stays behind it because the recorder itself calls basename and mv.
        // Without the handler, PATH names a directory that does not exist, so an installed
        // xdg-open is out of reach too.
        std::string path = present ? (dir_ / "bin").string() + ":" + oldPath_ : "/nonexistent";
        setenv("PATH", path.c_str(), 1);
    }

    std::string program(const char *name) const { return (dir_ / "bin" / name).string(); }

    // The arguments of the next run of the program name (10 s at most);
    // {"(none)"} when it did not run.
    Lines next_run(const std::string &name)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            for (const auto &entry : fs::directory_iterator(dir_ / "record")) {
                std::string file = entry.path().filename().string();
                // The dot belongs to the prefix, so "mailer" matches "mailer.123" but not a longer
                // program name. A .part file is still being written; the recorder renames it when
                // all arguments are in, so any other name is a complete record.
                if (file.rfind(name + ".", 0) != 0 || entry.path().extension() == ".part")
                    continue;
                std::string text = ChildProcess_ReadFile(entry.path().string());
                // A record is used up by reading it, so the next call waits for another run. If
                // two runs of one program are waiting, either may come first, as the directory has
                // no fixed order.
                fs::remove(entry.path());
                Lines lines;
                size_t at = 0;
                // Each argument ends in a newline, so an empty one is kept as an empty string:
                // "a\n\nb\n" gives a, an empty string and b. A run without arguments gives an
                // empty list, which differs from {"(none)"}.
                for (size_t end_ = text.find('\n'); end_ != std::string::npos; end_ = text.find('\n', at)) {
                    lines.push_back(text.substr(at, end_ - at));
                    at = end_ + 1;
                }
                return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {"(none)"};
    }

    // Nothing else ran: no record appears within a short while.
    bool nothing_ran()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A .part file counts as well, so a program that has started writing but not finished is
        // noticed.
        return fs::is_empty(dir_ / "record");
    }

    fs::path dir_;
    std::string oldPath_;
};

// Copies an object's text attribute into a string, so that tests compare contents and not
// pointers; a null attribute reads as empty.
std::string text_of(Object *obj, IPTR attribute = MUIA_String_Contents)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

TEST_F(LinkHandOffUiTest, TelnetLinksStartTheTelnetCommandWithHostAndPortAsWordsOfTheirOwn)
{
    (void)Prefs_SetString(PREF_NET_TELNETCMD, (program("telnet-client") + " -h %h --same=%s \"port %p\" 100%%").c_str());
    struct Row {
        const char *rest;
        const char *host;  // NULL: nothing may start
        const char *port;
    };
    const Row rows[] = {
        {"//host.example:2323", "host.example", "2323"},
        {"host", "host", "23"},
        {"//h-1.example/", "h-1.example", "23"},
        {"//h-1.example:/", "h-1.example", "23"},
        {"ho;st", nullptr, nullptr},
        {"a b:23", nullptr, nullptr},
        {"host:23x", nullptr, nullptr},
        {"$(reboot):23", nullptr, nullptr},
        {"//", nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.rest);
        // The first row shows the whole expansion: %h and %s become host.example, %p becomes 2323
        // and %% becomes a single %. The quotes keep "port 2323" together as one argument and are
        // removed. Without a port, or with nothing after the colon, 23 is used.
        Telnet_Launch(row.rest);
        // Rows that must start nothing are checked together after the loop, because waiting for a
        // run that never comes would cost 10 seconds each.
        if (!row.host)
            continue;
        EXPECT_EQ(next_run("telnet-client"),
                  (Lines{"-h", row.host, std::string("--same=") + row.host, std::string("port ") + row.port, "100%"}));
    }
    EXPECT_TRUE(nothing_ran());

    // No telnet program set, or one that cannot start: the user's own handler.
    for (const char *setting : {"", "no-such-telnet-program %h"}) {
        (void)Prefs_SetString(PREF_NET_TELNETCMD, setting);
        Telnet_Launch("//host.example:2323");
        EXPECT_EQ(next_run("xdg-open"), Lines{"telnet://host.example:2323"}) << setting;
    }
}

TEST_F(LinkHandOffUiTest, DecodeValueTable)
{
    // A percent sign without two hex digits after it stays as it is. In "%%41" the first one is
    // followed by "%4" and is kept, then %41 becomes A, giving "%A".
    const std::pair<const char *, const char *> rows[] = {
        {"Hello+World", "Hello World"}, {"L1%0AL2", "L1\nL2"}, {"%41%62c", "Abc"},
        {"100%", "100%"},               {"%4", "%4"},          {"%zz1", "%zz1"},
        {"%%41", "%A"},                 {"", ""},
    };
    for (const auto &[in, out] : rows) {
        std::string text = in;
        Mailto_DecodeValue(text.data());
        // Decoding works in place and can shorten the text, while the std::string keeps its old
        // length. Going through c_str() stops at the new terminator.
        EXPECT_EQ(std::string(text.c_str()), out) << in;
    }
}

TEST_F(LinkHandOffUiTest, TheMailerGetsAddressSubjectAndAPrivateFileWithTheBody)
{
    (void)Prefs_SetInt(PREF_NET_MAILAPP, 2);
    (void)Prefs_SetString(PREF_NET_MAILERCMD, (program("mailer") + " -to %t -s %s -f %c").c_str());
    // Field names match in any case, so SUBJECT and subject are the same field. In this command %t
    // is the address, %s the subject and %c the path of a file holding the body.
    Mailto_Handle("a@b.org?SUBJECT=Hello+%22World%22;+rm+-rf+~&body=L1%0AL2&subject=Later+one", nullptr);
    Lines args = next_run("mailer");
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "-to");
    EXPECT_EQ(args[1], "a@b.org");
    EXPECT_EQ(args[3], "Later one");  // a later part replaces an earlier one
    ASSERT_EQ(args[4], "-f");
    EXPECT_EQ(ChildProcess_ReadFile(args[5]), "L1\nL2");
    struct stat info {};
    ASSERT_EQ(stat(args[5].c_str(), &info), 0);
    // Readable and writable by the owner alone; the mask removes the file type bits from the mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Quotes and back quotes go; everything else stays one word.
    Mailto_Handle("a@b.org?subject=x%22y%60z;+$(id)+|+cat", nullptr);
    args = next_run("mailer");
    ASSERT_EQ(args.size(), 6u);
    // Decoding gives x"y`z and turns each plus into a space, then both kinds of quote are dropped.
    // As no shell reads the command, $(id) and the bar arrive as ordinary characters of one
    // argument.
    EXPECT_EQ(args[3], "xyz; $(id) | cat");
    // A link without a body still fills the %c argument, and what is read from there is empty.
    EXPECT_EQ(ChildProcess_ReadFile(args[5]), "");

    // Two hand-offs in a row keep their own files.
    Mailto_Handle("a@b.org?body=one", nullptr);
    Mailto_Handle("a@b.org?body=two", nullptr);
    Lines first = next_run("mailer"), second = next_run("mailer");
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_NE(first[5], second[5]);
    // next_run() may return the two runs in either order, so both are accepted; what matters is
    // that neither body replaced the other.
    EXPECT_EQ(ChildProcess_ReadFile(first[5]) + ChildProcess_ReadFile(second[5]) == "onetwo" ||
                  ChildProcess_ReadFile(first[5]) + ChildProcess_ReadFile(second[5]) == "twoone",
              true);

    // Without a mailer command: the user's own handler gets the link.
    (void)Prefs_SetString(PREF_NET_MAILERCMD, "");
    Mailto_Handle("a@b.org?subject=Hi", nullptr);
    // The handler gets the link as it was written, with mailto: in front and its query neither
    // decoded nor split.
    EXPECT_EQ(next_run("xdg-open"), Lines{"mailto:a@b.org?subject=Hi"});
    EXPECT_TRUE(nothing_ran());
}

TEST_F(LinkHandOffUiTest, TheMailClientModeStartsItFromItsDrawerOrSaysItIsMissing)
{
    (void)Prefs_SetInt(PREF_NET_MAILAPP, 1);
    // The variable names the drawer that holds the client. A length of -1 tells SetVar to measure
    // the text itself.
    ASSERT_TRUE(SetVar(LINKHANDOFF_CLIENT_VARIABLE, (dir_ / "client").c_str(), -1, GVF_LOCAL_ONLY));
    Mailto_Handle("a@b.org?subject=Hi+there&body=Text", nullptr);
    Lines args = next_run("Dorvik");
    ASSERT_EQ(args.size(), 6u);
    // The client takes keywords, each followed by its value. The last value is the path of the
    // body file, which changes from run to run, so its contents are compared instead.
    EXPECT_EQ((Lines{args[0], args[1], args[2], args[3], args[4]}),
              (Lines{"To", "a@b.org", "Subject", "Hi there", "Contents"}));
    EXPECT_EQ(ChildProcess_ReadFile(args[5]), "Text");

    // Without the drawer: the user's own handler, and without that the requester.
    (void)DeleteVar(LINKHANDOFF_CLIENT_VARIABLE, GVF_LOCAL_ONLY);
    Mailto_Handle("a@b.org", nullptr);
    EXPECT_EQ(next_run("xdg-open"), Lines{"mailto:a@b.org"});
    use_opener(false);
    // The answer is prepared first, because with neither the client nor a handler to start, the
    // hand-off ends in a requester.
    MUI_ScriptRequestAnswer(0);
    Mailto_Handle("a@b.org", nullptr);
    EXPECT_EQ(std::string(MUI_LastRequestText()), CatalogStrings[MSG_CANT_READ_ENV_ZELMO]);
    EXPECT_TRUE(nothing_ran());
}

TEST_F(LinkHandOffUiTest, TheBuiltInComposerGetsTheLinkAndAFormsFieldsAsItsText)
{
    (void)Prefs_SetInt(PREF_NET_MAILAPP, 0);
    ULONG body = PostData_Store("name=Ann+B%E9&comment=Hi%21", -1, FALSE);
    ASSERT_NE(body, 0u);
    // The marker puts the number of the stored body into the link, which is how a form's fields
    // travel with a plain URL.
    std::string marker = PostData_MarkerURL("mailto:a@b.org?subject=Feedback", body);
    struct Row {
        std::string url;
        ULONG flags;
        const char *to, *cc, *subject, *text;
    };
    const Row rows[] = {
        {"mailto:a@b.org?cc=c@d.org&subject=S+1&body=L1%0AL2", LINKHANDOFF_USER, "a@b.org", "c@d.org", "S 1",
         "L1\nL2"},
        // A POST form: its stored fields are the text.
        {marker, LINKHANDOFF_USER | LINKHANDOFF_FORM, "a@b.org", "", "Feedback", "name=Ann B\xe9\ncomment=Hi!\n"},
        // The same marker from anything but the form code is no body.
        {marker, LINKHANDOFF_USER, "a@b.org", "", "Feedback", ""},
        // A GET form: its fields that are no header fields.
        {"mailto:a@b.org?subject=S&name=x&body=B", LINKHANDOFF_USER | LINKHANDOFF_FORM, "a@b.org", "", "S",
         "B\nname=x\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        // The next free number is noted before the hand-off, since the composer is expected to
        // take it; that is how its window is found afterwards.
        ULONG number = WindowList_FreeNumber();
        // Adding 7 skips "mailto:", as the hand-off takes the kind and the rest of the link
        // separately. LINKHANDOFF_USER is set in all rows, so no question comes up first.
        EXPECT_TRUE(LinkHandOff_Run(BROWSER_HANDOFF_MAILTO, row.url.c_str() + 7, "http://page/", row.flags));
        WindowListEntry *entry = WindowList_FindNumber(number);
        ASSERT_NE(entry, nullptr);
        Object *window = entry->wle_Object;
        EXPECT_EQ(text_of(MailWindow_Part(window, 0)), row.to);
        EXPECT_EQ(text_of(MailWindow_Part(window, 1)), row.cc);
        EXPECT_EQ(text_of(MailWindow_Part(window, 2)), row.subject);
        // In the last row name is no header field, so it is added as a line after the body: "B"
        // and then "name=x". The text part is not a string gadget, hence the other attribute.
        EXPECT_EQ(text_of(MailWindow_Part(window, 3), MUIA_Inkline_Contents), row.text);
    }
}

TEST_F(LinkHandOffUiTest, NewsLinksPassAMessageIdOrAGroupAndTheOtherEmpty)
{
    (void)Prefs_SetInt(PREF_NET_NEWSAPP, 1);
    (void)Prefs_SetString(PREF_NET_NEWSCMD, (program("newsreader") + " id=%m group=%g").c_str());
    // The @ makes this a message id; comp.lang.c below has none and is passed as a group. The word
    // for the other one is still sent, with nothing after its equals sign.
    News_Handle("123@host.example");
    EXPECT_EQ(next_run("newsreader"), (Lines{"id=123@host.example", "group="}));
    // Through the browser object's hook.
    ASSERT_NE(Browser_Hooks()->handOff, nullptr);
    EXPECT_TRUE(Browser_Hooks()->handOff(BROWSER_HANDOFF_NEWS, "comp.lang.c", nullptr, nullptr, TRUE, FALSE));
    EXPECT_EQ(next_run("newsreader"), (Lines{"id=", "group=comp.lang.c"}));

    // The mail and news client: from its drawer; without it the user's own handler.
    (void)Prefs_SetInt(PREF_NET_NEWSAPP, 0);
    ASSERT_TRUE(SetVar(LINKHANDOFF_CLIENT_VARIABLE, (dir_ / "client").c_str(), -1, GVF_LOCAL_ONLY));
    News_Handle("alt.test");
    // The unused MessageID keeps its place as an empty argument. Dropping it would make GroupName
    // look like its value.
    EXPECT_EQ(next_run("Dorvik"), (Lines{"MessageID", "", "GroupName", "alt.test"}));
    (void)DeleteVar(LINKHANDOFF_CLIENT_VARIABLE, GVF_LOCAL_ONLY);
    News_Handle("alt.test");
    EXPECT_EQ(next_run("xdg-open"), Lines{"news:alt.test"});
    EXPECT_TRUE(nothing_ran());
}

TEST_F(LinkHandOffUiTest, AHandOffTheUserDidNotCauseAsksFirst)
{
    (void)Prefs_SetInt(PREF_NET_NEWSAPP, 1);
    (void)Prefs_SetString(PREF_NET_NEWSCMD, (program("newsreader") + " %g").c_str());
    MUI_ScriptRequestAnswer(0);
    // The fifth argument says whether the user caused the hand-off. With FALSE the requester comes
    // first, and after a refusal the result is still TRUE: the link has been dealt with although
    // nothing was started.
    EXPECT_TRUE(Browser_Hooks()->handOff(BROWSER_HANDOFF_NEWS, "alt.refused", nullptr, nullptr, FALSE, FALSE));
    EXPECT_NE(std::string(MUI_LastRequestText()).find("news:alt.refused"), std::string::npos);
    EXPECT_TRUE(nothing_ran());
    MUI_ScriptRequestAnswer(1);
    // The same rule on the direct route: flags of 0 lack LINKHANDOFF_USER, so the question is
    // asked, and answer 1 lets the program start.
    EXPECT_TRUE(LinkHandOff_Run(BROWSER_HANDOFF_NEWS, "alt.allowed", nullptr, 0));
    EXPECT_EQ(next_run("newsreader"), Lines{"alt.allowed"});
    // An unknown kind is turned down with FALSE, even when the user caused it.
    EXPECT_FALSE(LinkHandOff_Run(7, "x", nullptr, LINKHANDOFF_USER));
}

TEST_F(LinkHandOffUiTest, TheMimeEditorStartsFromProgdirOrSaysItIsMissing)
{
    fs::path progdir = dir_ / "progdir";
    fs::path env = dir_ / "env";
    fs::create_directories(progdir);
    fs::create_directories(env);
    std::string oldEnv;
    // ENV: and the program directory hold for the whole process, so the old values are kept and
    // put back at the end.
    ASSERT_TRUE(Dos_GetAssign("ENV", oldEnv));
    ASSERT_TRUE(Dos_SetAssign("ENV", env.c_str()));
    BPTR lock = Lock(progdir.c_str(), SHARED_LOCK);
    ASSERT_NE(lock, 0);
    BPTR oldProgdir = SetProgramDir(lock);
    // Fetches the application's next return id, 0 when none is waiting. Kindset_Check reports
    // through such an id.
    auto new_input = [] {
        ULONG signals = 0;
        return DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    };

    // Nothing to start: neither a question at start-up nor a program.
    Kindset_Check();
    EXPECT_EQ(new_input(), 0u);
    // A result of 1 means that the program did not start.
    EXPECT_EQ(Kindset_Run("PROGDIR:Kindset"), 1);
    MUI_ScriptRequestAnswer(0);
    Kindset_Open();
    EXPECT_EQ(std::string(MUI_LastRequestText()), CatalogStrings[MSG_UNABLE_TO_LOCATE_THE]);

    install(progdir / "Kindset");
    Kindset_Check();
    // The check starts nothing itself. It leaves KINDSET_RETURN_ID for the main loop, and the
    // program runs when Kindset_Open is called.
    EXPECT_EQ(new_input(), KINDSET_RETURN_ID);
    Kindset_Open();
    EXPECT_EQ(next_run("Kindset"), (Lines{"PubScreen=Workbench", "AppName=DV2"}));

    // With MIME settings present, start-up asks for nothing.
    ASSERT_TRUE(ChildProcess_WriteFile((env / "MIME.prefs").string(), ""));
    // The file was written empty, so its presence alone is enough to keep the check quiet.
    Kindset_Check();
    EXPECT_EQ(new_input(), 0u);
    EXPECT_TRUE(nothing_ran());

    (void)SetProgramDir(oldProgdir);
    // The lock may be released only after the old directory is back in place, because until then
    // it is the current program directory.
    UnLock(lock);
    (void)Dos_SetAssign("ENV", oldEnv.c_str());
}

}  // namespace
