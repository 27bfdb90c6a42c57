// Cookie scope through the real HTTP client: a loopback server answers
// under dotted host names (put into the resolver's cache, so no name server
// is asked) with the Set-Cookie values of each row, and the Cookie line of
// the last request is compared. Host-only cookies, public suffixes, paths
// on "/" boundaries, attributes with values, the first part as name and
// value, dates that are no dates, and a cookie's identity. Each row is its
// own test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/Cookie.h"
#include "net/Dns.h"
#include "platform/bsdsocket/HostLookup.h"
#include "tests/net/HttpPeerTest.h"
#include "tests/support/ScriptedServer.h"

using namespace http_peer_test;

namespace {

// One answer that sets a cookie: from host, at path, the Set-Cookie value.
struct SetStep {
    const char *host;
    const char *path;
    const char *setCookie;
};

struct ScopeCase {
    const char *name;
    std::vector<SetStep> sets;
    const char *host;    // then a request to this host
    const char *path;    // and path
    const char *cookie;  // the Cookie header it carries; "" for none
};

const ScopeCase kCases[] = {
    // Host-only: no Domain attribute, only the host that set it.
    {"HostOnlyStaysOffSubdomains", {{"example.com", "/", "a=1"}}, "www.example.com", "/", ""},
    {"HostOnlyGoesToItsHost", {{"example.com", "/", "a=1"}}, "example.com", "/x", "a=1"},
    {"HostOnlyStaysOffTheParent", {{"www.example.com", "/", "a=1"}}, "example.com", "/", ""},
    {"HostOnlyStaysOffSiblings", {{"www.example.com", "/", "a=1"}}, "mail.example.com", "/", ""},
    {"DomainCookieGoesToSubdomains", {{"example.com", "/", "a=1; Domain=example.com"}}, "www.example.com", "/",
     "a=1"},
    {"DomainEqualToTheHostGoesToSubdomains", {{"www.example.com", "/", "a=1; Domain=www.example.com"}},
     "deep.www.example.com", "/", "a=1"},
    {"OneLeadingDotIsDropped", {{"www.example.org", "/", "a=1; Domain=.example.org"}}, "other.example.org", "/",
     "a=1"},
    {"TwoLeadingDotsAreRefused", {{"www.example.org", "/", "a=1; domain=..example.org"}}, "www.example.org", "/",
     ""},
    {"AnEmptyLabelIsRefused", {{"www.example.org", "/", "a=1; domain=www..example.org"}}, "www.example.org", "/",
     ""},
    {"AnotherDomainIsRefused", {{"www.example.org", "/", "a=1; Domain=other.org"}}, "www.example.org", "/", ""},
    {"NoLabelBoundaryIsRefused", {{"evilexample.org", "/", "a=1; Domain=example.org"}}, "www.example.org", "/",
     ""},
    // Public suffixes.
    {"ATopLevelDomainIsRefused", {{"www.example.com", "/", "a=1; Domain=com"}}, "other.com", "/", ""},
    {"APublicSuffixIsRefused", {{"www.example.co.uk", "/", "a=1; Domain=co.uk"}}, "other.co.uk", "/", ""},
    {"APublicSuffixRefusesTheWholeCookie", {{"www.example.co.uk", "/", "a=1; Domain=co.uk"}}, "www.example.co.uk",
     "/", ""},
    {"APrivateSuffixIsRefused", {{"one.github.io", "/", "a=1; Domain=github.io"}}, "two.github.io", "/", ""},
    {"ADomainUnderASuffixIsTaken", {{"www.example.co.uk", "/", "a=1; Domain=example.co.uk"}},
     "shop.example.co.uk", "/", "a=1"},
    {"ASuffixHostKeepsAHostOnlyCookie", {{"co.uk", "/", "a=1; Domain=co.uk"}}, "co.uk", "/", "a=1"},
    {"ASuffixHostsCookieStaysOffOthers", {{"co.uk", "/", "a=1; Domain=co.uk"}}, "example.co.uk", "/", ""},
    // Paths match on "/" boundaries, letters exactly.
    {"APathIsNoPrefixOfALongerName", {{"www.example.com", "/", "a=1; Path=/ech"}}, "www.example.com", "/echo", ""},
    {"APathGoesToItself", {{"www.example.com", "/", "a=1; Path=/echo"}}, "www.example.com", "/echo", "a=1"},
    {"APathGoesBelowItself", {{"www.example.com", "/", "a=1; Path=/echo"}}, "www.example.com", "/echo/x", "a=1"},
    {"ASlashEndedPathStaysOffItsStem", {{"www.example.com", "/", "a=1; Path=/echo/"}}, "www.example.com", "/echo",
     ""},
    {"PathLettersCompareExactly", {{"www.example.com", "/", "a=1; Path=/Docs"}}, "www.example.com", "/docs", ""},
    {"APathWithoutSlashIsTheDefault", {{"www.example.com", "/dir/page", "a=1; Path=echo"}}, "www.example.com",
     "/other", "a=1"},
    {"TheQueryIsNoPartOfThePath", {{"www.example.com", "/", "a=1; Path=/q"}}, "www.example.com", "/q?x=/y", "a=1"},
    // Attributes with values, and the first part as name and value.
    {"SecureWithAValueIsSecure", {{"www.example.com", "/", "a=1; Secure=1"}}, "www.example.com", "/", ""},
    {"SecureStaysOffPlainLinks", {{"www.example.com", "/", "a=1; secure"}}, "www.example.com", "/", ""},
    {"AFirstPartWithoutValueIsNothing", {{"www.example.com", "/", "foo; bar=baz"}}, "www.example.com", "/", ""},
    {"LaterPartsAreNoCookies", {{"www.example.com", "/", "a=1; bar=baz"}}, "www.example.com", "/", "a=1"},
    // Dates that are no dates are ignored; real past dates delete.
    {"AGarbageExpiresIsIgnored", {{"www.example.com", "/", "a=1; Expires=garbage"}}, "www.example.com", "/", "a=1"},
    {"AnEmptyExpiresIsIgnored", {{"www.example.com", "/", "a=1; Expires="}}, "www.example.com", "/", "a=1"},
    {"AGarbageExpiresDeletesNothing",
     {{"www.example.com", "/", "a=1; Max-Age=3600"}, {"www.example.com", "/", "a=2; Expires=soon"}},
     "www.example.com", "/", "a=2"},
    {"AFutureExpiresKeepsIt", {{"www.example.com", "/", "a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT"}},
     "www.example.com", "/", "a=1"},
    {"APastExpiresRemovesIt",
     {{"www.example.com", "/", "a=1"}, {"www.example.com", "/", "a=2; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}},
     "www.example.com", "/", ""},
    {"MaxAgeZeroDeletes", {{"www.example.com", "/", "a=1"}, {"www.example.com", "/", "a=; Max-Age=0"}},
     "www.example.com", "/", ""},
    // Identity is name, domain and path.
    {"AnotherPathIsAnotherCookie", {{"www.example.com", "/", "a=1; Path=/"}, {"www.example.com", "/", "a=2; Path=/x"}},
     "www.example.com", "/x/y", "a=2; a=1"},
    {"TheSamePathReplaces", {{"www.example.com", "/", "a=1; Path=/x"}, {"www.example.com", "/", "a=2; Path=/x"}},
     "www.example.com", "/x/y", "a=2"},
    {"ADeletionTakesOnlyItsPath",
     {{"www.example.com", "/", "a=1; Path=/"},
      {"www.example.com", "/", "a=2; Path=/x"},
      {"www.example.com", "/", "a=; Path=/x; Max-Age=0"}},
     "www.example.com", "/x/y", "a=1"},
    {"ADomainCookieReplacesTheHostOnlyOne",
     {{"example.com", "/", "a=1"}, {"example.com", "/", "a=2; Domain=example.com"}}, "www.example.com", "/", "a=2"},
};

void PrintTo(const ScopeCase &c, std::ostream *out) { *out << c.name; }

std::string answer_setting(const char *setCookie)
{
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nPragma: no-cache\r\n") +
           (setCookie ? std::string("Set-Cookie: ") + setCookie + "\r\n" : "") + "Connection: close\r\n\r\nok";
}

// The value of the Cookie header of a request header, "" when none.
std::string cookie_of(const std::string &request)
{
    size_t at = request.find("\r\nCookie: ");
    if (at == std::string::npos)
        return "";
    at += 10;
    return request.substr(at, request.find("\r\n", at) - at);
}

class CookieScopeTest : public HttpPeerTest, public ::testing::WithParamInterface<ScopeCase> {
protected:
    void SetUp() override
    {
        HttpPeerTest::SetUp();
        ASSERT_TRUE(Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, COOKIE_POLICY_ACCEPT));
        ASSERT_TRUE(Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, COOKIE_POLICY_ACCEPT));
    }

    void Resolve(const char *host)
    {
        HostLookupResult loopback;
        HostAddress address;
        ASSERT_TRUE(HostLookup_Numeric("127.0.0.1", address));
        loopback.addresses.push_back(address);
        if (!Dns_FindHost(host)) {
            ASSERT_NE(Dns_AddHost(host, loopback), nullptr) << host;
        }
    }
};

TEST_P(CookieScopeTest, CookieLine)
{
    const ScopeCase &c = GetParam();
    std::vector<Script> scripts;
    for (const SetStep &step : c.sets)
        scripts.push_back(Script_Answer(answer_setting(step.setCookie)));
    scripts.push_back(Script_Answer(answer_setting(nullptr)));
    ScriptedServer server(scripts);
    ASSERT_TRUE(server.Start());
    std::string port = std::to_string(server.Port());

    // Each answer that sets a cookie has a URL of its own, so none comes
    // from the memory cache.
    for (size_t i = 0; i < c.sets.size(); i++) {
        const SetStep &step = c.sets[i];
        Resolve(step.host);
        Owner &owner = Fetch(std::string("http://") + step.host + ":" + port + step.path + "?set=" + std::to_string(i));
        ASSERT_EQ(owner.doneState, 1) << owner.errorText;
    }
    Resolve(c.host);
    Owner &last = Fetch(std::string("http://") + c.host + ":" + port + c.path);
    ASSERT_EQ(last.doneState, 1) << last.errorText;

    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), c.sets.size() + 1);
    EXPECT_EQ(cookie_of(requests.back()), c.cookie) << requests.back();
}

INSTANTIATE_TEST_SUITE_P(CookieScope, CookieScopeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScopeCase> &info) { return info.param.name; });

}  // namespace
