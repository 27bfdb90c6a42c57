// Host look-up: names from the hosts file, numeric forms of both families,
// bracketed IPv6 literals, and a connection over ::1 from a looked-up host.

#include "platform/bsdsocket/HostLookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "platform/bsdsocket/BsdSocket.h"
#include "tests/platform/bsdsocket/SocketTestSupport.h"

// Checks that host text turns into socket addresses and back, starting with literals, going on to
// the resolver and ending with a real connection. HostLookup_Numeric fills one address and answers
// true or false, while HostLookup_Resolve fills a list with a canonical name and returns a status.
// Addresses are often compared as formatted text, so a wrong family or byte order shows as a
// different string. The last test passes a resolved address through HostLookup_ToSockaddr into
// connect and needs a machine with ::1.
TEST(HostLookup, NumericHostsNeedNoNameServer)
{
    // Both look-up routes must agree on these rows. In "10.1" the last part fills the remaining 24
    // bits, which gives 10.0.0.1.
    struct Case {
        const char *host;
        LONG family;
        const char *text;
    } cases[] = {
        {"127.0.0.1", AF_INET, "127.0.0.1"}, {"10.1", AF_INET, "10.0.0.1"},   {"::1", AF_INET6, "::1"},
        {"[::1]", AF_INET6, "::1"},           {"[2001:db8::5]", AF_INET6, "2001:db8::5"},
    };
    for (const Case &c : cases) {
        HostAddress address;
        ASSERT_TRUE(HostLookup_Numeric(c.host, address)) << c.host;
        EXPECT_EQ(address.family, c.family) << c.host;
        EXPECT_EQ(HostLookup_FormatAddress(address), c.text) << c.host;

        HostLookupResult result;
        // AF_UNSPEC leaves the family to the literal, and the list must hold exactly one entry.
        ASSERT_EQ(HostLookup_Resolve(c.host, AF_UNSPEC, result), HOSTLOOKUP_OK) << c.host;
        ASSERT_EQ(result.addresses.size(), 1u) << c.host;
        EXPECT_EQ(HostLookup_FormatAddress(result.addresses[0]), c.text);
        EXPECT_EQ(result.canonicalName, HostLookup_StripBrackets(c.host));
    }
    // A name, a space, empty brackets and a bracket without its partner are not numeric addresses.
    // The stray brackets in "[::1" and "::1]" must not be dropped silently.
    for (const char *host : {"", "[]", "local host", "[::1", "::1]", "example"}) {
        HostAddress address;
        EXPECT_FALSE(HostLookup_Numeric(host, address)) << host;
    }
    HostAddress address;
    EXPECT_FALSE(HostLookup_Numeric(nullptr, address));
}

TEST(HostLookup, FamilyMismatchAndEmptyNamesAreNotFound)
{
    HostLookupResult result;
    EXPECT_EQ(HostLookup_Resolve("127.0.0.1", AF_INET6, result), HOSTLOOKUP_NOT_FOUND);
    EXPECT_TRUE(result.addresses.empty());
    EXPECT_EQ(HostLookup_Resolve("[::1]", AF_INET, result), HOSTLOOKUP_NOT_FOUND);
    EXPECT_EQ(HostLookup_Resolve("", AF_UNSPEC, result), HOSTLOOKUP_NOT_FOUND);
    EXPECT_EQ(HostLookup_Resolve(nullptr, AF_UNSPEC, result), HOSTLOOKUP_NOT_FOUND);
}

TEST(HostLookup, LocalhostResolvesToLoopback)
{
    HostLookupResult result;
    ASSERT_EQ(HostLookup_Resolve("localhost", AF_INET, result), HOSTLOOKUP_OK);
    ASSERT_FALSE(result.addresses.empty());
    EXPECT_FALSE(result.canonicalName.empty());
    for (const HostAddress &a : result.addresses) {
        EXPECT_EQ(a.family, AF_INET);
        // Testing the first byte alone lets the hosts file name another loopback address, such as
        // 127.0.1.1.
        EXPECT_EQ(a.bytes[0], 127);  // 127.0.0.0/8
    }
    // Starting j at i + 1 compares each pair once, so an address listed twice fails here.
    for (size_t i = 0; i < result.addresses.size(); ++i)
        for (size_t j = i + 1; j < result.addresses.size(); ++j)
            EXPECT_NE(HostLookup_FormatAddress(result.addresses[i]), HostLookup_FormatAddress(result.addresses[j]));
}

TEST(HostLookup, IPv4FormsConvert)
{
    // The argument is in network order: c0.a8.00.01 reads as 192.168.0.1.
    HostAddress a = HostLookup_FromIPv4(htonl(0xc0a80001u));
    EXPECT_EQ(HostLookup_FormatAddress(a), "192.168.0.1");
    EXPECT_EQ(HostLookup_ToIPv4(a), htonl(0xc0a80001u));
    HostAddress six;
    ASSERT_TRUE(HostLookup_Numeric("::1", six));
    // An IPv6 address has no IPv4 value, and 0 stands for that.
    EXPECT_EQ(HostLookup_ToIPv4(six), 0u);

    sockaddr_storage storage;
    // The port is given in host order and must come back as 8080 below.
    LONG length = HostLookup_ToSockaddr(a, 8080, &storage);
    EXPECT_EQ(length, static_cast<LONG>(sizeof(sockaddr_in)));
    HostAddress back;
    UWORD port = 0;
    ASSERT_TRUE(HostLookup_FromSockaddr(reinterpret_cast<sockaddr *>(&storage), back, &port));
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(HostLookup_FormatAddress(back), "192.168.0.1");
    EXPECT_EQ(HostLookup_StripBrackets("[fe80::1]"), "fe80::1");
    EXPECT_EQ(HostLookup_StripBrackets("host"), "host");
    EXPECT_EQ(HostLookup_StripBrackets(nullptr), "");
}

TEST(HostLookup, ConnectsOverIPv6LoopbackFromABracketedHost)
{
    sockettest::Listener listener(AF_INET6);
    // Listener sets fd to -1 when bind or listen fails, so a system without ::1 stops here.
    ASSERT_GE(listener.fd, 0) << "no IPv6 loopback";
    HostLookupResult result;
    ASSERT_EQ(HostLookup_Resolve("[::1]", AF_UNSPEC, result), HOSTLOOKUP_OK);
    ASSERT_EQ(result.addresses.size(), 1u);
    const HostAddress &target = result.addresses[0];
    ASSERT_EQ(target.family, AF_INET6);

    LONG s = bsdsocket::socket(target.family, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_storage storage;
    LONG length = HostLookup_ToSockaddr(target, listener.port, &storage);
    EXPECT_EQ(length, static_cast<LONG>(sizeof(sockaddr_in6)));
    ASSERT_EQ(bsdsocket::connect(s, reinterpret_cast<sockaddr *>(&storage), length), 0) << Errno();
    sockaddr_storage peer;
    LONG peer_length = sizeof peer;
    // connect has already succeeded, so the connection is waiting in the queue and accept can run
    // on the same thread.
    LONG accepted = bsdsocket::accept(listener.fd, reinterpret_cast<sockaddr *>(&peer), &peer_length);
    ASSERT_GE(accepted, 0);
    HostAddress from;
    ASSERT_TRUE(HostLookup_FromSockaddr(reinterpret_cast<sockaddr *>(&peer), from, nullptr));
    EXPECT_EQ(HostLookup_FormatAddress(from), "::1");

    ASSERT_EQ(bsdsocket::send(s, "six", 3, 0), 3);
    char buffer[8] = {};
    // One byte of the zeroed buffer is held back, so the text stays terminated for the string
    // comparison.
    EXPECT_EQ(bsdsocket::recv(accepted, buffer, sizeof buffer - 1, 0), 3);
    EXPECT_STREQ(buffer, "six");
    CloseSocket(accepted);
    CloseSocket(s);
}
