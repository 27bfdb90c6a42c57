// Cookies: Set-Cookie parsing (attributes, quoting, the three date forms,
// bad input, control characters), domain and path matching on label
// boundaries, deletion by Max-Age, the cookie policy, and the Cookie line
// (order, paths, secure links, expiry).

#include "net/Cookie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/CookieRequest.h"
#include "net/Cookies.h"

namespace {

// Passed to the parser and the line builder as the current time, so no result here hangs on the
// machine's clock. Max-Age counts from it: max-age=60 is expected as expiry 1700000060, and a 1994
// date lies in its past.
constexpr int64_t kNow = 1700000000;  // 14 Nov 2023

// The store as "name=value|domain|path|expiry|secure", in list order.
std::vector<std::string> stored()
{
    std::vector<std::string> out;
    // Held shared for the whole walk, so the list cannot change under the loop. The strings are
    // copied out, so the result stays valid after the release.
    ObtainSemaphoreShared(&Cookies_Semaphore);
    // The list ends in a node without a successor, which is no cookie. Testing ln_Succ rather than
    // the node stops before it, and makes an empty list run no round at all.
    for (Node *node = Cookies_List()->lh_Head; node->ln_Succ; node = node->ln_Succ) {
        // The cast holds only while the list node is the first thing in Cookie, so that both have
        // the same address.
        const Cookie *c = reinterpret_cast<const Cookie *>(node);
        out.push_back(std::string(c->c_Name) + "=" + c->c_Value + "|" + c->c_Domain + "|" + c->c_Path + "|" +
                      std::to_string(c->c_Expiry) + "|" + (c->c_Secure ? "s" : "-"));
    }
    ReleaseSemaphore(&Cookies_Semaphore);
    return out;
}

// A void function because the ASSERT macros return without a value. A failure here ends this
// helper only, not the test that called it.
void set_policy(LONG temporary, LONG persistent)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, temporary));
    ASSERT_TRUE(Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, persistent));
}

// Starts from an empty string, and the builder only appends, so "" means that no cookie fitted the
// request.
std::string header(CONST_STRPTR host, CONST_STRPTR path, BOOL secure, int64_t now = kNow)
{
    std::string line;
    Cookie_BuildHeaderAt(host, path, line, secure, now);
    return line;
}

// The store and the settings are shared by the whole process, so each test starts from an empty
// store with both policies at accept. Tests that want another policy set it after SetUp.
class CookieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings must exist before set_policy writes to them further down.
        ASSERT_NE(Prefs_Init(), nullptr);
        Cookies_Init();
        Cookies_Clear();
        // Takes away any ask hook, so a policy of "ask" finds no one to ask and comes out as a
        // rejection. PolicyTable relies on this.
        Cookie_SetAskHook(nullptr, nullptr, nullptr);
        set_policy(COOKIE_POLICY_ACCEPT, COOKIE_POLICY_ACCEPT);
    }
    void TearDown() override { Cookies_Clear(); }
};

// Each case on an empty store, from host www.example.com.
TEST_F(CookieTest, SetCookieParsingTable)
{
    struct Case {
        // Blanks around parts are dropped, and a quote does not shield a semicolon: a="quoted;
        // value" ends as a="quoted. The escape character is written as \033 since an octal escape
        // stops after three digits, while a hexadecimal one would swallow the b that follows.
        const char *header;
        // STORED also covers cookies that are long expired: the 1994 dates go into the store with
        // their past expiry, and it is the Cookie line that leaves them out. A control character
        // anywhere, even in an attribute, gives IGNORED for the whole value.
        CookieParseResult result;
        // Dates at or before the start of 1970 are expected as 1, because 0 would turn an expired
        // cookie into a session one. Repeated attributes differ: the first readable Expires
        // stands, even after a garbage one, but the last Path counts, so "path=/x; Path=docs"
        // falls back to "/".
        const char *stored;  // nullptr: nothing stored
    } cases[] = {
        {"a=1", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"  a=1  ;  path=/x  ", COOKIE_PARSE_STORED, "a=1|www.example.com|/x|0|-"},
        {"a=1; PATH=/X; SeCuRe", COOKIE_PARSE_STORED, "a=1|www.example.com|/X|0|s"},
        {"a=x=y==", COOKIE_PARSE_STORED, "a=x=y==|www.example.com|/|0|-"},
        {"a=\"quoted; value\"", COOKIE_PARSE_STORED, "a=\"quoted|www.example.com|/|0|-"},
        {"a=\"two words\"", COOKIE_PARSE_STORED, "a=\"two words\"|www.example.com|/|0|-"},
        {"a=", COOKIE_PARSE_STORED, "a=|www.example.com|/|0|-"},
        {"a=1; b=2", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; comment=hello; unknown; flag=x", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        // The name and value come from the first part only.
        {"path=/p; a=1", COOKIE_PARSE_STORED, "path=/p|www.example.com|/|0|-"},
        {"foo; bar=baz", COOKIE_PARSE_IGNORED, nullptr},
        {"a=1; path=/p", COOKIE_PARSE_STORED, "a=1|www.example.com|/p|0|-"},
        {"a=1; domain=example.com", COOKIE_PARSE_STORED, "a=1|example.com|/|0|-"},
        {"a=1; domain=.Example.COM", COOKIE_PARSE_STORED, "a=1|example.com|/|0|-"},
        {"a=1; domain=www.example.com", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; domain=", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        // The three date forms, and a time past 2038.
        {"a=1; expires=Sun, 06 Nov 1994 08:49:37 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|784111777|-"},
        {"a=1; expires=Sunday, 06-Nov-94 08:49:37 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|784111777|-"},
        {"a=1; expires=Sun Nov  6 08:49:37 1994", COOKIE_PARSE_STORED, "a=1|www.example.com|/|784111777|-"},
        {"a=1; expires=Fri, 01 Jan 2100 00:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|4102444800|-"},
        // The first expiry stands; Max-Age wins over Expires in any order.
        {"a=1; expires=Sun, 06 Nov 1994 08:49:37 GMT; expires=Fri, 01 Jan 2100 00:00:00 GMT",
         COOKIE_PARSE_STORED, "a=1|www.example.com|/|784111777|-"},
        {"a=1; max-age=60; expires=Sun, 06 Nov 1994 08:49:37 GMT", COOKIE_PARSE_STORED,
         "a=1|www.example.com|/|1700000060|-"},
        {"a=1; expires=Sun, 06 Nov 1994 08:49:37 GMT; Max-Age=60", COOKIE_PARSE_STORED,
         "a=1|www.example.com|/|1700000060|-"},
        // Attribute names are known whatever value they carry; a Path that
        // does not start with "/" is none.
        {"a=1; Secure=1", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|s"},
        {"a=1; secure=", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|s"},
        {"a=1; Path=docs", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; Path=", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; path=/x; Path=docs", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        // Dates are read token by token; one that is no date is ignored.
        {"a=1; expires=06 Nov 1994 08:49:37", COOKIE_PARSE_STORED, "a=1|www.example.com|/|784111777|-"},
        {"a=1; expires=Nov 6 08:49:37 1994 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|784111777|-"},
        {"a=1; expires=garbage", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=Sun, 06 Nov 1994", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=Wed, 31 Feb 2100 00:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=Fri, 01 Jan 2100 24:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=Fri, 01 Jan 1600 00:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=Mon, 01 Jan 1601 00:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|1|-"},
        {"a=1; expires=Sat, 31 Dec 1969 23:59:59 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|1|-"},
        {"a=1; expires=Tue, 29 Feb 2028 12:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|1835438400|-"},
        {"a=1; expires=Thu, 29 Feb 2100 12:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=01-Jan-70 00:00:01", COOKIE_PARSE_STORED, "a=1|www.example.com|/|1|-"},
        {"a=1; expires=Fri, 001 Jan 2100 00:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; expires=garbage; expires=Sun, 06 Nov 1994 08:49:37 GMT", COOKIE_PARSE_STORED,
         "a=1|www.example.com|/|784111777|-"},
        // 1970 is an expired cookie, never a session one.
        {"a=1; expires=Thu, 01 Jan 1970 00:00:00 GMT", COOKIE_PARSE_STORED, "a=1|www.example.com|/|1|-"},
        // A Max-Age that is no number is no Max-Age (and deletes nothing).
        {"a=1; max-age=soon", COOKIE_PARSE_STORED, "a=1|www.example.com|/|0|-"},
        {"a=1; max-age=99999999999999999999999", COOKIE_PARSE_STORED, nullptr},
        // Bad input.
        {"", COOKIE_PARSE_IGNORED, nullptr},
        {";;;", COOKIE_PARSE_IGNORED, nullptr},
        {"novalue", COOKIE_PARSE_IGNORED, nullptr},
        {"=1", COOKIE_PARSE_IGNORED, nullptr},
        {"path=/; secure", COOKIE_PARSE_STORED, "path=/|www.example.com|/|0|s"},
        {"a\x01=1", COOKIE_PARSE_IGNORED, nullptr},
        {"a=1\x7f", COOKIE_PARSE_IGNORED, nullptr},
        {"a=1\r\nX-Evil: 1", COOKIE_PARSE_IGNORED, nullptr},
        {"a=line\nb", COOKIE_PARSE_IGNORED, nullptr},
        {"a=tab\there", COOKIE_PARSE_IGNORED, nullptr},
        {"a=1; path=/x\ny", COOKIE_PARSE_IGNORED, nullptr},
        {"a=\033bbold", COOKIE_PARSE_IGNORED, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        // Without this, the cookies of earlier rows would spoil the check for exactly one entry.
        Cookies_Clear();
        EXPECT_EQ(Cookie_ParseSetCookieAt(c.header, "www.example.com", kNow, nullptr), c.result);
        std::vector<std::string> got = stored();
        if (c.stored) {
            // Must come before got[0] is read. It ends the whole test when it fails, so later rows
            // do not run then.
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], c.stored);
        } else if (c.result != COOKIE_PARSE_STORED) {
            // Rows that store nothing end here. The row with the huge Max-Age is STORED but has no
            // expected text, so neither branch looks at its entry and the check after the loop
            // takes its place.
            EXPECT_TRUE(got.empty());
        }
    }
    // The huge Max-Age is held at the largest time instead of wrapping.
    Cookies_Clear();
    // The number has 23 digits, while a signed 64-bit value holds 19 at most, so it overflows even
    // before the current time is added.
    EXPECT_EQ(Cookie_ParseSetCookieAt("a=1; max-age=99999999999999999999999", "h.example", kNow, nullptr),
              COOKIE_PARSE_STORED);
    // One second before the largest time the cookie must still be sent. A sum that had wrapped to
    // a negative time would count as expired and give an empty line.
    EXPECT_EQ(header("h.example", "/", FALSE, INT64_MAX - 1), "Cookie: a=1\r\n");
}

TEST_F(CookieTest, NullArguments)
{
    EXPECT_EQ(Cookie_ParseSetCookieAt(nullptr, "h", kNow, nullptr), COOKIE_PARSE_IGNORED);
    // A cookie without a host has no domain to be stored under, so a null host and an empty one
    // are both ignored like a null header.
    EXPECT_EQ(Cookie_ParseSetCookieAt("a=1", nullptr, kNow, nullptr), COOKIE_PARSE_IGNORED);
    EXPECT_EQ(Cookie_ParseSetCookieAt("a=1", "", kNow, nullptr), COOKIE_PARSE_IGNORED);
    // Filled beforehand, so the check below shows that a call with a null host leaves the caller's
    // text as it was instead of clearing it.
    std::string line = "x";
    EXPECT_EQ(Cookie_BuildHeaderAt(nullptr, "/", line, FALSE, kNow), 0);
    EXPECT_EQ(line, "x");
}

// Which Domain attributes a host may set.
TEST_F(CookieTest, DomainAttributeTable)
{
    struct Case {
        const char *host;
        // One leading dot is dropped and letters are lowered, so ".example.com" and "EXAMPLE.com"
        // both end as "example.com". A trailing dot or an empty label is refused.
        const char *domain;
        const char *stored;  // the stored domain, nullptr: refused
    } cases[] = {
        {"www.example.com", "example.com", "example.com"},
        {"www.example.com", ".example.com", "example.com"},
        {"WWW.Example.Com", "EXAMPLE.com", "example.com"},
        {"a.b.example.com", "b.example.com", "b.example.com"},
        {"example.com", "example.com", "example.com"},
        {"example.com", ".example.com", "example.com"},
        // Not on a label boundary, or not the host's domain at all.
        {"evilexample.com", "example.com", nullptr},
        {"www.example.com", "other.com", nullptr},
        {"www.example.com", "ww.example.com", nullptr},
        {"example.com", "www.example.com", nullptr},
        // A top-level domain and other domains without an inner dot.
        {"www.example.com", "com", nullptr},
        {"www.example.com", ".com", nullptr},
        {"www.example.com", "com.", nullptr},
        {"www.example.com", ".", nullptr},
        {"localhost", "localhost", nullptr},
        // Empty labels, and public suffixes of the system's list.
        {"www.example.org", "..example.org", nullptr},
        {"www.example.org", "www..example.org", nullptr},
        {"www.example.org", "example.org.", nullptr},
        {"www.example.co.uk", "co.uk", nullptr},
        {"www.example.co.uk", "example.co.uk", "example.co.uk"},
        {"one.github.io", "github.io", nullptr},
        {"co.uk", "co.uk", "co.uk"},
        // Addresses have no parent domains.
        {"192.168.1.10", "192.168.1.10", "192.168.1.10"},
        {"192.168.1.10", "168.1.10", nullptr},
        {"192.168.1.10", "1.10", nullptr},
        {"[::1]", "::1", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " sets " + c.domain);
        Cookies_Clear();
        std::string value = std::string("a=1; domain=") + c.domain;
        CookieParseResult result = Cookie_ParseSetCookieAt(value.c_str(), c.host, kNow, nullptr);
        std::vector<std::string> got = stored();
        if (c.stored) {
            EXPECT_EQ(result, COOKIE_PARSE_STORED);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], std::string("a=1|") + c.stored + "|/|0|-");
        } else {
            EXPECT_EQ(result, COOKIE_PARSE_IGNORED);
            EXPECT_TRUE(got.empty());
        }
    }
}

// Which hosts a stored domain goes to.
TEST(CookieMatch, DomainMatchTable)
{
    struct Case {
        const char *host;
        // A leading dot is allowed and changes nothing, but a lone dot or an empty domain matches
        // no host. An address matches by equality only: 5.10.0.0.1 ends in ".10.0.0.1" and is
        // still refused.
        const char *domain;
        BOOL match;
    } cases[] = {
        {"example.com", "example.com", TRUE},
        {"www.example.com", "example.com", TRUE},
        {"a.b.example.com", "example.com", TRUE},
        {"WWW.EXAMPLE.COM", "example.com", TRUE},
        {"evilexample.com", "example.com", FALSE},
        {"badexample.com", "example.com", FALSE},
        {"example.com", "www.example.com", FALSE},
        {"example.com.evil.net", "example.com", FALSE},
        {"com", "example.com", FALSE},
        {"www.example.com", ".example.com", TRUE},
        {"example.com", ".example.com", TRUE},
        {"evilexample.com", ".example.com", FALSE},
        {"example.com", ".", FALSE},
        {"10.0.0.1", "10.0.0.1", TRUE},
        {"5.10.0.0.1", "10.0.0.1", FALSE},
        {"", "example.com", FALSE},
        {"example.com", "", FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.domain);
        EXPECT_EQ(Cookie_DomainMatch(c.host, c.domain), c.match);
    }
    // A null host is answered with no match.
    EXPECT_FALSE(Cookie_DomainMatch(nullptr, "a.b"));
}

TEST(CookieMatch, PathMatchTable)
{
    struct Case {
        // The request path may come with or without its leading slash: "docs/x" and "/docs/x" give
        // the same answer. An empty one stands for the root, which fits "/" but not "/docs".
        const char *request;
        // After the cookie's path the request must end or go on at a slash: "/docs" takes
        // "/docs/x" but not "docsfoo". With a slash at its end, "/docs/" no longer takes "/docs"
        // itself. An empty cookie path fits any request in the table.
        const char *cookie;
        BOOL match;
    } cases[] = {
        {"", "/", TRUE},
        {"docs/x", "/", TRUE},
        {"docs/x", "/docs", TRUE},
        {"/docs/x", "/docs", TRUE},
        {"DOCS/x", "/docs", FALSE},  // letters compared exactly
        {"docsfoo", "/docs", FALSE}, // on "/" boundaries only
        {"/ech", "/echo", FALSE},
        {"/echo", "/ech", FALSE},
        {"/echo", "/echo", TRUE},
        {"/echo/", "/echo", TRUE},
        {"/docs/x", "/docs/", TRUE},
        {"/docs", "/docs/", FALSE},
        {"/docsx", "/docs/", FALSE},
        {"doc", "/docs", FALSE},
        {"other/docs", "/docs", FALSE},
        {"", "/docs", FALSE},
        {"a", "", TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.request) + " / " + c.cookie);
        EXPECT_EQ(Cookie_PathMatch(c.request, c.cookie), c.match);
    }
}

TEST(CookieMatch, HostIsAddress)
{
    // The short form 127.1 counts as an address too, and IPv6 counts with or without brackets.
    for (const char *host : {"127.0.0.1", "127.1", "::1", "[::1]", "[2001:db8::7]", "10.0.0.255"})
        EXPECT_TRUE(Cookie_HostIsAddress(host)) << host;
    // A digit in front, brackets or a colon alone do not make an address; what is inside has to
    // read as one.
    for (const char *host : {"", "example.com", "1.example", "localhost", "[nonsense]", "a:b"})
        EXPECT_FALSE(Cookie_HostIsAddress(host)) << host;
}

// A cookie is known by its name, domain and path.
TEST_F(CookieTest, SameNameDomainAndPathReplaces)
{
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=1; path=/x", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
    // Same name, domain and path as the line before, so the value changes and no second entry
    // appears.
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=2; path=/x", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
    // A different domain or name is another cookie.
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=3; domain=example.com", "www.example.com", kNow, nullptr),
              COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("A=4", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
    // The list keeps the order of arrival, which the Cookie line later uses to order cookies with
    // paths of equal length.
    EXPECT_EQ(stored(), (std::vector<std::string>{"a=2|www.example.com|/x|0|-", "a=3|example.com|/|0|-",
                                                  "A=4|www.example.com|/|0|-"}));
    // Another path is another cookie; the same path replaces it.
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=5; path=/", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
    // "A=4" and "a=5" share domain and path and differ only in the letter case of the name, so
    // this shows that names are compared exactly.
    EXPECT_EQ(stored(), (std::vector<std::string>{"a=2|www.example.com|/x|0|-", "a=3|example.com|/|0|-",
                                                  "A=4|www.example.com|/|0|-", "a=5|www.example.com|/|0|-"}));
    ASSERT_EQ(Cookie_ParseSetCookieAt("a=6; path=/x", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
    // The replaced cookie keeps its old place at the front instead of moving to the end.
    EXPECT_EQ(stored(), (std::vector<std::string>{"a=6|www.example.com|/x|0|-", "a=3|example.com|/|0|-",
                                                  "A=4|www.example.com|/|0|-", "a=5|www.example.com|/|0|-"}));
}

TEST_F(CookieTest, MaxAgeZeroDeletesWithoutAsking)
{
    struct Case {
        // The value does not count: "a=x" deletes as well as "a=". A negative Max-Age acts like 0.
        const char *deletion;
        // The domain picks the victim. With domain=.example.com the cookie a=2 goes and the host's
        // own a=1 stays; without a Domain attribute it is the other way round.
        std::vector<std::string> left;
    } cases[] = {
        // Without a Domain attribute the host's own cookie goes.
        {"a=; max-age=0", {"a=2|example.com|/|0|-", "b=3|www.example.com|/|0|-"}},
        {"a=; Max-Age=-5", {"a=2|example.com|/|0|-", "b=3|www.example.com|/|0|-"}},
        {"a=x; domain=.example.com; max-age=0", {"a=1|www.example.com|/|0|-", "b=3|www.example.com|/|0|-"}},
        // Another name or another domain: nothing goes.
        {"c=; max-age=0", {"a=1|www.example.com|/|0|-", "a=2|example.com|/|0|-", "b=3|www.example.com|/|0|-"}},
        {"a=; domain=other.com; max-age=0",
         {"a=1|www.example.com|/|0|-", "a=2|example.com|/|0|-", "b=3|www.example.com|/|0|-"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deletion);
        Cookies_Clear();
        // The round before ended with the policies at ask and reject, under which the three
        // cookies below would not be stored.
        set_policy(COOKIE_POLICY_ACCEPT, COOKIE_POLICY_ACCEPT);
        ASSERT_EQ(Cookie_ParseSetCookieAt("a=1", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
        ASSERT_EQ(Cookie_ParseSetCookieAt("a=2; domain=example.com", "www.example.com", kNow, nullptr),
                  COOKIE_PARSE_STORED);
        ASSERT_EQ(Cookie_ParseSetCookieAt("b=3", "www.example.com", kNow, nullptr), COOKIE_PARSE_STORED);
        // Even a policy that would reject or ask lets a server delete its cookies.
        set_policy(COOKIE_POLICY_ASK, COOKIE_POLICY_REJECT);
        // Only the foreign domain is ignored, because its Domain attribute is refused before the
        // deletion counts. The deletion of "c" still reports DELETED although no cookie has that
        // name.
        CookieParseResult expected = std::string(c.deletion).find("other.com") != std::string::npos
                                         ? COOKIE_PARSE_IGNORED
                                         : COOKIE_PARSE_DELETED;
        EXPECT_EQ(Cookie_ParseSetCookieAt(c.deletion, "www.example.com", kNow, nullptr), expected);
        EXPECT_EQ(stored(), c.left);
    }
}

// Policies (temporary, persistent) against a session and a persistent
// cookie. "Ask" without a way to the user is answered "reject".
TEST_F(CookieTest, PolicyTable)
{
    struct Case {
        // The temporary policy rules cookies without an expiry, the persistent one those with an
        // expiry. Values that are no policy, as in the row 7 and -1, reject.
        LONG temporary, persistent;
        // The expected results for the session cookie "s" and for "p", which lasts 100 seconds.
        // Each row tries both, so a mix-up of the two settings shows in the rows where they
        // differ.
        CookieParseResult session, lasting;
    } cases[] = {
        {COOKIE_POLICY_ACCEPT, COOKIE_POLICY_ACCEPT, COOKIE_PARSE_STORED, COOKIE_PARSE_STORED},
        {COOKIE_POLICY_REJECT, COOKIE_POLICY_ACCEPT, COOKIE_PARSE_REJECTED, COOKIE_PARSE_STORED},
        {COOKIE_POLICY_ACCEPT, COOKIE_POLICY_REJECT, COOKIE_PARSE_STORED, COOKIE_PARSE_REJECTED},
        {COOKIE_POLICY_REJECT, COOKIE_POLICY_REJECT, COOKIE_PARSE_REJECTED, COOKIE_PARSE_REJECTED},
        {COOKIE_POLICY_ASK, COOKIE_POLICY_ACCEPT, COOKIE_PARSE_REJECTED, COOKIE_PARSE_STORED},
        {COOKIE_POLICY_ACCEPT, COOKIE_POLICY_ASK, COOKIE_PARSE_STORED, COOKIE_PARSE_REJECTED},
        {7, -1, COOKIE_PARSE_REJECTED, COOKIE_PARSE_REJECTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.temporary) + "/" + std::to_string(c.persistent));
        Cookies_Clear();
        set_policy(c.temporary, c.persistent);
        // Made anew for each row, so a request left by one row cannot be taken for one of the
        // next.
        CookieAsker asker{nullptr, 0, nullptr};
        EXPECT_EQ(Cookie_ParseSetCookieAt("s=1", "h.example", kNow, &asker), c.session);
        // Still null even under "ask": with no one to put the question to, the cookie is rejected
        // at once and no request is left behind.
        EXPECT_EQ(asker.ca_Request, nullptr);
        EXPECT_EQ(Cookie_ParseSetCookieAt("p=1; max-age=100", "h.example", kNow, &asker), c.lasting);
        EXPECT_EQ(asker.ca_Request, nullptr);
        // Each comparison adds 0 or 1: accept with ask gives 1 + 0 = 1. The two cookies have
        // different names, so neither can replace the other and the sum is exact.
        ULONG expected = (c.session == COOKIE_PARSE_STORED) + (c.lasting == COOKIE_PARSE_STORED);
        EXPECT_EQ(Cookies_Count(), expected);
    }
}

// The user's policy also holds for the store's own setting, which nothing
// here changes.
TEST_F(CookieTest, ParsingLeavesThePolicySettingsAlone)
{
    // Neither value is "accept", so both parses below meet a refusal, and the two values differ,
    // so a swap would be noticed as well.
    set_policy(COOKIE_POLICY_REJECT, COOKIE_POLICY_ASK);
    (void)Cookie_ParseSetCookieAt("a=1", "h.example", kNow, nullptr);
    (void)Cookie_ParseSetCookieAt("a=1; max-age=9", "h.example", kNow, nullptr);
    EXPECT_EQ(Prefs_GetInt(PREF_SECURITY_TEMPCOOKIES, -9), COOKIE_POLICY_REJECT);
    EXPECT_EQ(Prefs_GetInt(PREF_SECURITY_PERMCOOKIES, -9), COOKIE_POLICY_ASK);
}

TEST_F(CookieTest, HeaderOrderAndRules)
{
    struct Stored {
        // The order of these rows is part of the test, as cookies with equally long paths are sent
        // in the order they were stored. "old" is stored although its date has passed, and must
        // then show up in no line.
        const char *header, *host;
    } setup[] = {
        {"a=1", "www.example.com"},
        {"b=2; path=/docs", "www.example.com"},
        {"c=3; path=/docs/deep", "www.example.com"},
        {"d=4; domain=example.com", "www.example.com"},
        {"s=5; secure", "www.example.com"},
        {"old=6; expires=Sun, 06 Nov 1994 08:49:37 GMT", "www.example.com"},
        {"soon=7; max-age=100", "www.example.com"},
        {"e=8; path=/docs", "www.example.com"},
    };
    for (const Stored &s : setup)
        ASSERT_EQ(Cookie_ParseSetCookieAt(s.header, s.host, kNow, nullptr), COOKIE_PARSE_STORED) << s.header;

    struct Case {
        // "docs/deep/x" fits three path lengths: c with "/docs/deep" (10 characters), then b and e
        // with "/docs" (5), then a, d and soon with "/" (1). Cookie d, set with
        // Domain=example.com, is the only one that other hosts under that domain get.
        const char *host, *path;
        // Secure only adds s=5; the other cookies go over secure links too. It stands between d
        // and soon, where it was stored.
        BOOL secure;
        // "soon" expires at kNow + 100 and is already missing at that very second, so a cookie is
        // sent only while its expiry is later than the current time.
        int64_t now;
        // An empty text means no header line at all, not a Cookie line without cookies.
        const char *line;
    } cases[] = {
        // Longest path first; equal paths in the order they came.
        {"www.example.com", "docs/deep/x", FALSE, kNow, "Cookie: c=3; b=2; e=8; a=1; d=4; soon=7\r\n"},
        {"www.example.com", "/docs/x", FALSE, kNow, "Cookie: b=2; e=8; a=1; d=4; soon=7\r\n"},
        {"www.example.com", "index.html", FALSE, kNow, "Cookie: a=1; d=4; soon=7\r\n"},
        {"WWW.EXAMPLE.COM", "", FALSE, kNow, "Cookie: a=1; d=4; soon=7\r\n"},
        {"www.example.com", "", TRUE, kNow, "Cookie: a=1; d=4; s=5; soon=7\r\n"},
        {"www.example.com", "", FALSE, kNow + 100, "Cookie: a=1; d=4\r\n"},
        {"other.example.com", "docs", FALSE, kNow, "Cookie: d=4\r\n"},
        {"example.com", "", FALSE, kNow, "Cookie: d=4\r\n"},
        {"badexample.com", "", TRUE, kNow, ""},
        {"www.example.org", "", TRUE, kNow, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.path);
        EXPECT_EQ(header(c.host, c.path, c.secure, c.now), c.line);
    }

    // The line is appended to what the request holds already.
    std::string request = "GET / HTTP/1.0\r\n";
    EXPECT_EQ(Cookie_BuildHeaderAt("example.com", "/", request, FALSE, kNow), 1);
    // Only the one line with its line end is added. The empty line that closes a request header is
    // left to the caller, who can still add others.
    EXPECT_EQ(request, "GET / HTTP/1.0\r\nCookie: d=4\r\n");
}

// A long line is never cut, and long paths keep their order.
TEST_F(CookieTest, LongValuesAndPaths)
{
    std::string value(5000, 'v');
    // 305 characters in all. It goes on with a slash after "/ppp", so a request for it fits the
    // cookie "mid" as well as "deep".
    std::string longPath = "/ppp/" + std::string(300, 'p');
    ASSERT_EQ(Cookie_ParseSetCookieAt(("big=" + value).c_str(), "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    // The joined string is a temporary, but it lives until the end of the full expression, so the
    // pointer from c_str() is good for the whole call.
    ASSERT_EQ(Cookie_ParseSetCookieAt(("deep=1; path=" + longPath).c_str(), "h.example", kNow, nullptr),
              COOKIE_PARSE_STORED);
    ASSERT_EQ(Cookie_ParseSetCookieAt("mid=1; path=/ppp", "h.example", kNow, nullptr), COOKIE_PARSE_STORED);
    // Stored as big, deep, mid but sent by path length: 305, 4 and 1 characters. The 5000
    // characters of the value must all be there, which a line buffer of fixed size could not
    // promise.
    EXPECT_EQ(header("h.example", longPath.c_str(), FALSE), "Cookie: deep=1; mid=1; big=" + value + "\r\n");
}

}  // namespace
