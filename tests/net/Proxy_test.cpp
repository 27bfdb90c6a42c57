/*
 * Tests which proxy, if any, a URL is sent through, and the matching of the exclusion list by
 * itself. The fixture writes a full set of manual settings and then calls Proxy_ReadSettings;
 * proxy_for turns each answer into a short text that the tables compare. The proxy mode is a copy
 * made by Proxy_ReadSettings, so a change needs another call, while the disabled switch, hosts and
 * ports count at the next question. The ProxyExclusion tests pass their lists and hosts directly
 * and set no preferences.
 */
#include "net/Proxy.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/URL.h"

namespace {

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL);
        Prefs_SetInt(PREF_PROXY_USEHTTP, 1);
        Prefs_SetInt(PREF_PROXY_USEFTP, 1);
        Prefs_SetInt(PREF_PROXY_USESSL, 1);
        Prefs_SetString(PREF_PROXY_HTTPHOST, "webcache");
        Prefs_SetInt(PREF_PROXY_HTTPPORT, 3128);
        Prefs_SetString(PREF_PROXY_FTPHOST, "ftpcache");
        Prefs_SetInt(PREF_PROXY_FTPPORT, 2121);
        Prefs_SetString(PREF_PROXY_SSLHOST, "sslcache");
        Prefs_SetInt(PREF_PROXY_SSLPORT, 8443);
        Prefs_SetString(PREF_PROXY_GOPHERHOST, "gophercache");
        Prefs_SetInt(PREF_PROXY_GOPHERPORT, 7070);
        Prefs_SetString(PREF_PROXY_NOPROXY, "example.com:8080, .intra|localhost");
        // Must come after the preferences above: a mode set later is not seen until the next call.
        Proxy_ReadSettings();
    }
    void TearDown() override
    {
        Proxy_Cleanup();
        Prefs_Cleanup();
    }

    // "host:port" of the proxy for url, or "direct".
    static std::string proxy_for(const char *url)
    {
        // URL_Parse takes a writable buffer, so it gets a copy and the literal stays as it is for
        // Proxy_GetForURL.
        std::string copy = url;
        URLParts parts;
        URL_Parse(copy.data(), &parts);
        // Values no proxy row has. A direct answer must leave both outputs unchanged, which is
        // checked at each such answer.
        std::string host = "untouched";
        LONG port = -1;
        if (!Proxy_GetForURL(url, &parts, host, &port)) {
            EXPECT_EQ(host, "untouched") << url;
            EXPECT_EQ(port, -1) << url;
            return "direct";
        }
        return host + ":" + std::to_string(port);
    }
};

TEST_F(ProxyTest, ManualModeChoosesTheRowOfTheScheme)
{
    struct Case {
        const char *url;
        const char *expected;
    } cases[] = {
        {"http://www.example.com/", "webcache:3128"},       // the domain entry names port 8080
        {"http://www.example.com:8080/", "direct"},
        {"http://example.com:8080/x", "direct"},
        {"http://badexample.com:8080/", "webcache:3128"},   // not inside the domain
        {"http://host.intra/", "direct"},
        {"http://HOST.Intra/", "direct"},
        {"http://intra/", "webcache:3128"},                  // ".intra" names sub-domains only
        {"http://localhost:631/", "direct"},
        {"ftp://ftp.gnu.org/pub", "ftpcache:2121"},
        {"ftp://example.com:8080/", "direct"},
        {"https://bank.test/", "sslcache:8443"},
        {"gopher://host.intra/", "gophercache:7070"},        // gopher: no exclusion test
        {"file:///etc/passwd", "direct"},
        {"mailto:a@b", "direct"},
        {"about:blank", "direct"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proxy_for(c.url), c.expected) << c.url;
}

TEST_F(ProxyTest, UseSwitchesOffGoDirect)
{
    // A scheme switched off goes direct and does not fall back to another row. FTP keeps its
    // switch at 1, and gopher is still served though the fixture sets no switch for it.
    Prefs_SetInt(PREF_PROXY_USEHTTP, 0);
    Prefs_SetInt(PREF_PROXY_USESSL, 0);
    Proxy_ReadSettings();
    EXPECT_EQ(proxy_for("http://www.test/"), "direct");
    EXPECT_EQ(proxy_for("https://www.test/"), "direct");
    EXPECT_EQ(proxy_for("ftp://www.test/"), "ftpcache:2121");
    EXPECT_EQ(proxy_for("gopher://www.test/"), "gophercache:7070");
}

TEST_F(ProxyTest, DisabledAutomaticAndNoneAreDirect)
{
    for (LONG mode : {PROXY_MODE_NONE, PROXY_MODE_AUTOMATIC, LONG(7)}) {
        Prefs_SetInt(PREF_PROXY_MODE, mode);
        Proxy_ReadSettings();
        for (const char *url : {"http://a.test/", "https://a.test/", "ftp://a.test/", "gopher://a.test/"})
            EXPECT_EQ(proxy_for(url), "direct") << mode << " " << url;
    }
    // Manual mode has to be back in force first, or the direct answers below would say nothing
    // about the disabled switch.
    Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL);
    Proxy_ReadSettings();
    Prefs_SetInt(PREF_PROXY_DISABLED, 1);  // the menu item acts at once
    for (const char *url : {"http://a.test/", "https://a.test/", "ftp://a.test/", "gopher://a.test/"})
        EXPECT_EQ(proxy_for(url), "direct") << url;
    Prefs_SetInt(PREF_PROXY_DISABLED, 0);
    EXPECT_EQ(proxy_for("http://a.test/"), "webcache:3128");
}

TEST_F(ProxyTest, MissingHostAndPortReadAsLocalhostAnd80)
{
    // No Proxy_ReadSettings follows the removals, so hosts and ports are looked up when a URL is
    // asked about. Without the defaults, the fixture's webcache:3128 has nothing to replace it.
    Prefs_Remove(PREF_PROXY_HTTPHOST);
    Prefs_Remove(PREF_PROXY_HTTPPORT);
    Prefs_Remove(PREF_PROXY_WAISHOST);
    Prefs_Remove(PREF_PROXY_WAISPORT);
    EXPECT_EQ(proxy_for("http://a.test/"), "localhost:80");
    EXPECT_EQ(proxy_for("wais://a.test/"), "localhost:80");
}

TEST_F(ProxyTest, SettingsAreNotReadUntilToldAndCleanupStops)
{
    Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_NONE);
    EXPECT_EQ(proxy_for("http://a.test/"), "webcache:3128");  // the copied mode holds
    Proxy_ReadSettings();
    EXPECT_EQ(proxy_for("http://a.test/"), "direct");
    // Manual mode is copied again before the cleanup, so the direct answer at the end is the work
    // of Proxy_Cleanup and not of the mode. TearDown then calls the cleanup a second time, which
    // it has to bear.
    Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL);
    Proxy_ReadSettings();
    Proxy_Cleanup();
    EXPECT_EQ(proxy_for("http://a.test/"), "direct");
}

TEST(ProxyExclusion, ListEntriesWithDomainsAndPorts)
{
    struct Case {
        const char *list;
        const char *host;
        LONG port;
        LONG excluded;
    } cases[] = {
        {"example.com", "example.com", 80, 1},
        {"example.com", "www.example.com", 443, 1},
        {"example.com", "wwwexample.com", 80, 0},
        {"EXAMPLE.COM", "www.example.com", 80, 1},
        {"example.com:8080", "www.example.com", 8080, 1},
        {"example.com:8080", "www.example.com", 80, 0},
        {".example.com", "a.example.com", 80, 1},
        {".example.com", "example.com", 80, 0},
        {"a,b|c  example.org", "x.example.org", 80, 1},
        {"10.0.0.1", "10.0.0.1", 80, 1},
        {"0.0.1", "10.0.0.1", 80, 1},   // a label tail, as for names
        {"[::1]:8080", "[::1]", 8080, 1},
        {"[::1]:8080", "[::1]", 80, 0},
        {"::1", "::1", 80, 1},          // no brackets: the last ":1" is part of the address
        {"host:", "host", 80, 1},       // an empty port names none
        {"host:8x", "host:8x", 80, 1},
        {"", "example.com", 80, 0},
        {" , | ", "example.com", 80, 0},
        {nullptr, "example.com", 80, 0},
        {"example.com", "", 80, 1},     // no host
        {"example.com", nullptr, 80, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Proxy_IsExcludedBy(c.list, c.host, c.port), c.excluded)
            << (c.list ? c.list : "(null)") << " / " << (c.host ? c.host : "(null)") << ":" << c.port;
}

TEST(ProxyExclusion, AutomaticAnswersDirect)
{
    // The automatic choice has no proxy to offer, so it returns false and must not touch the
    // caller's host and port.
    std::string host = "x";
    LONG port = 5;
    URLParts parts{};
    EXPECT_FALSE(Proxy_Automatic("http://a/", &parts, host, &port));
    EXPECT_EQ(host, "x");
    EXPECT_EQ(port, 5);
}

}  // namespace
