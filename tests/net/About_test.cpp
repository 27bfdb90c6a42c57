// about: pages: fixed texts, the table pages with every outside value
// escaped, and the about library's text and pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/net/TransferOwner.h"
#include "net/AboutPages.h"
#include "net/Dns.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

using namespace transfer_test;

namespace {

class AboutTest : public TransferTest {
protected:
    Owner &Fetch(const std::string &url, bool keepOpen = false)
    {
        Owner &owner = NewOwner();
        owner.closeOnDone = !keepOpen;
        last_ = Open(owner, url, nullptr, NETREQF_RELOAD);
        EXPECT_TRUE(Pump([&] { return owner.done(); })) << url;
        return owner;
    }
    NetRequest *last_ = nullptr;
};

const char FRAME_END[] = "<HR>\n<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n</BODY>\n</HTML>\n";

bool ends_with(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(AboutTest, FixedPages)
{
    Owner &blank = Fetch("about:blank");
    EXPECT_EQ(blank.doneState, 1);
    EXPECT_EQ(blank.data, "");
    EXPECT_EQ(blank.mime, "text/html");
    EXPECT_EQ(Fetch("ABOUT:Owner").data, "");
    EXPECT_EQ(Fetch("about:compile").data,
              "<HTML>\n<BODY BGCOLOR=#ffffff><PRE>3.3.123 (2.4.2002) Apr  2 2002 14:13:45\n</HTML>");
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, TablePagesShareTheFrame)
{
    struct Case {
        const char *page, *title, *content;
    } cases[] = {
        {"dnscache", "DNS Cache List", "<TR BGCOLOR='Silver'><TH COLSPAN=4>Total 0 entries, 0 bytes used</TH></TR>\n"},
        {"sslcache", "SSL Session Cache", "<TD ALIGN=CENTER>(no SSL sessions yet)</TD>\n</TR>\n</TABLE>\n\n"},
        {"cachestats", "Disk Cache Stats", "<TD><TT>0<P>0<P>0<P>0<P>0<P>0 bytes</TD>\n</TR>\n</TABLE>\n\n"},
        {"verifylist", "Cache Verify List", "Verified URLs in Cache"},
        {"cache", "Disk Cache", "<TR BGCOLOR='Silver'><TH COLSPAN=6>Total 0 entries, 0 bytes used</TH></TR>\n"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(std::string("about:") + c.page);
        EXPECT_EQ(owner.mime, "text/html");
        std::string head = std::string("<HTML>\n<HEAD>\n<TITLE>") + c.title + "</TITLE>\n</HEAD>\n\n";
        EXPECT_EQ(owner.data.rfind(head, 0), 0u) << owner.data;
        EXPECT_NE(owner.data.find(std::string("<FONT COLOR='White'><TT>") + c.title + "</TT></FONT>"), std::string::npos);
        EXPECT_NE(owner.data.find(c.content), std::string::npos) << c.page << "\n" << owner.data;
        EXPECT_TRUE(ends_with(owner.data, FRAME_END)) << c.page;
    }
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, DnscacheListsTheHostCacheWithNamesEscaped)
{
    ASSERT_TRUE(Dns_Init());
    HostLookupResult result;
    result.canonicalName = "<c>.example";
    HostAddress v4;
    ASSERT_TRUE(HostLookup_Numeric("10.0.0.1", v4));
    HostAddress v6;
    ASSERT_TRUE(HostLookup_Numeric("::1", v6));
    result.addresses = {v4, v6};
    ASSERT_NE(Dns_AddHost("odd'<i>", result), nullptr);
    ASSERT_TRUE(Dns_AddFailure("<b>x"));
    std::string page = Fetch("about:dnscache").data;
    EXPECT_NE(page.find("<TR BGCOLOR='White'><TD VALIGN=TOP><A HREF='http://localhost/'>localhost</A>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("127.0.0.1"), std::string::npos);
    EXPECT_NE(page.find("<A HREF='http://odd&#39;&lt;i&gt;/'>odd&#39;&lt;i&gt;</A><TD VALIGN=TOP>&lt;c&gt;.example"
                        "<TD VALIGN=TOP><TD VALIGN=TOP>10.0.0.1<BR>::1</TR>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("&lt;b&gt;x"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("<b>x"), std::string::npos);
    // localhost: 4 + 9 + 9 + 18; odd'<i>: 8 + 7 + 11 + 18; <b>x: 0 + 4 + 0 + 18.
    EXPECT_NE(page.find("Total 3 entries, 106 bytes used"), std::string::npos) << page;
    NetServer_Stop();
    Dns_Cleanup();
    ASSERT_TRUE(NetServer_Start());
}

TEST_F(AboutTest, MemcacheListsEveryConnectionWithItsValuesEscapedAndNoPassword)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 0));
    // A failed connection held open by its request, with markup and a login
    // in its URL.
    Owner &odd = Fetch("x-test://user:secret@host/<script>\"q\"", true);
    EXPECT_EQ(odd.doneState, -1);
    Owner &page = Fetch("about:memcache");
    const std::string &data = page.data;
    EXPECT_NE(data.find("<TD NOWRAP>x-test://host/&lt;script&gt;&quot;q&quot;<TD NOWRAP>6/0<TD NOWRAP> ERROR"),
              std::string::npos)
        << data;
    EXPECT_EQ(data.find("secret"), std::string::npos);
    EXPECT_EQ(data.find("<script>"), std::string::npos);
    // The page lists the connection that builds it, too.
    EXPECT_NE(data.find("<TD NOWRAP>about:memcache<TD NOWRAP>0/0"), std::string::npos) << data;
    EXPECT_NE(data.find("<TR BGCOLOR='Silver'><TH COLSPAN=6>Total 2 entries"), std::string::npos) << data;
    NetRequest_Close(odd.events.front().request);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, TheAboutLibraryGivesTheTextAndThePictures)
{
    Owner &about = Fetch("about:");
    EXPECT_NE(about.data.find("3.3.123 (2.4.2002)"), std::string::npos) << about.data;
    EXPECT_EQ(about.mime, "text/html");
    EXPECT_NE(Fetch("about:ibeta").data.find("<HTML>"), std::string::npos);

    struct Case {
        const char *page, *mime, *magic;
    } cases[] = {
        {"zelmologo", "image/jpeg", "\xFF\xD8\xFF"}, {"t3logo", "image/jpeg", "\xFF\xD8\xFF"},
        {"flashlogo", "image/jpeg", "\xFF\xD8\xFF"}, {"pnglogo", "image/gif", "GIF89a"},
        {"ssllogo", "image/gif", "GIF89a"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(std::string("about:") + c.page);
        EXPECT_EQ(owner.mime, c.mime) << c.page;
        EXPECT_EQ(owner.data.rfind(c.magic, 0), 0u) << c.page;
        EXPECT_GT(owner.data.size(), 100u) << c.page;
    }
    EXPECT_TRUE(DrainConnections());
}

TEST_F(AboutTest, WithoutTheLibraryThePageIsAQuestion)
{
    char pattern[] = "/tmp/about-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    BPTR empty = Lock(pattern, SHARED_LOCK);
    ASSERT_NE(empty, BPTR(0));
    BPTR old = SetProgramDir(empty);
    EXPECT_EQ(Fetch("about:").data, "?about?");
    EXPECT_EQ(Fetch("about:zelmologo").data, "?about?");
    SetProgramDir(old);
    UnLock(empty);
    std::filesystem::remove_all(pattern);
    EXPECT_TRUE(DrainConnections());
}

TEST(AboutPagesTest, LoginsAreHidden)
{
    struct Case {
        const char *url, *shown;
    } cases[] = {
        {"http://u:p@h/x", "http://h/x"}, {"ftp://u@h/", "ftp://h/"},
        {"http://h/a@b", "http://h/a@b"}, {"about:blank", "about:blank"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutPages_HideLogin(c.url), c.shown) << c.url;
}

}  // namespace
