// The session cache: a second connection to the same server resumes the
// session, and the list for the about: page shows it; the list may be read
// by another thread while connections are made.

#include "platform/tls/TlsSessionCache.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "TlsTestPki.h"

using namespace tlstest;

namespace {

// Connects to local servers and checks which sessions a context remembers, when a connection
// resumes one, and what the list reports. Connections live in inner scopes, so each is closed
// before its context is deleted. Most of them also echo a line, because a TLS 1.3 session reaches
// the client only through a read after the handshake. The parameterised test runs one sequence for
// both protocols; the others cover a refused certificate, a full cache and listing from a second
// thread.
struct ReuseCase {
  const char *name;
  // Extra s_server switches; with none, the two sides are expected to settle on TLS 1.3.
  std::vector<std::string> serverFlags;
  const char *protocol;
};

class TlsSessionCacheTest : public ::testing::TestWithParam<ReuseCase> {};

// The steps build on each other: a full handshake, a resumed one, a second host name, a flush of
// one host, then a flush of everything.
TEST_P(TlsSessionCacheTest, SecondConnectionResumesAndIsListed)
{
  const ReuseCase &c = GetParam();
  ASSERT_TRUE(pki().ok());
  OpenSslServer server;
  ASSERT_TRUE(server.start(pki().dir(), pki().cert("good"), pki().key("good"), c.serverFlags)) << server.error();
  TlsContext *context = trusting_context();
  ASSERT_NE(context, nullptr);
  std::vector<TlsSessionEntry> list;
  // Whole seconds, so an entry stored within the same second has an equal time; hence the check
  // for greater or equal below.
  int64_t before = static_cast<int64_t>(time(nullptr));
  {
    Client first(context, server.port(), "localhost");
    ASSERT_EQ(first.handshake(), TLS_OK) << Tls_GetErrorText(first.tls);
    EXPECT_FALSE(Tls_SessionReused(first.tls));
    // A TLS 1.3 server sends its session after the handshake; a read takes it.
    EXPECT_EQ(first.echo("one"), reversed("one") + "\n");
  }
  Tls_ListSessions(context, list);
  // One entry for the host and port, even though a TLS 1.3 server may send several tickets on one
  // connection.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].host, "localhost");
  EXPECT_EQ(list[0].port, server.port());
  EXPECT_EQ(list[0].protocol, c.protocol);
  EXPECT_FALSE(list[0].cipher.empty());
  EXPECT_GE(list[0].time, before);
  EXPECT_EQ(list[0].reuses, 0u);
  {
    Client second(context, server.port(), "localhost");
    ASSERT_EQ(second.handshake(), TLS_OK) << Tls_GetErrorText(second.tls);
    EXPECT_TRUE(Tls_SessionReused(second.tls));
    EXPECT_EQ(second.echo("two"), reversed("two") + "\n");
  }
  Tls_ListSessions(context, list);
  ASSERT_EQ(list.size(), 1u);
  // Resuming raises the counter of the existing entry. Any new ticket from the second connection
  // must neither add an entry nor reset the count.
  EXPECT_EQ(list[0].reuses, 1u);
  {
    // Another host name of the same server has no session of its own yet.
    Client byAddress(context, server.port(), "127.0.0.1");
    ASSERT_EQ(byAddress.handshake(), TLS_OK);
    EXPECT_FALSE(Tls_SessionReused(byAddress.tls));
    EXPECT_EQ(byAddress.echo("three"), reversed("three") + "\n");
  }
  Tls_ListSessions(context, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].host, "127.0.0.1");  // most recent first

  // The host is matched without regard to case, and only its entry goes; the call without a host
  // below empties the cache.
  Tls_FlushSessions(context, "LocalHost", static_cast<UWORD>(server.port()));
  Tls_ListSessions(context, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].host, "127.0.0.1");
  Tls_FlushSessions(context);
  Tls_ListSessions(context, list);
  EXPECT_TRUE(list.empty());
  {
    Client fresh(context, server.port(), "localhost");
    ASSERT_EQ(fresh.handshake(), TLS_OK);
    EXPECT_FALSE(Tls_SessionReused(fresh.tls));
  }
  Tls_DeleteContext(context);
}

// The generated names become part of the test names, where dots are not allowed; that is why the
// case is called tls13 and not TLSv1.3.
INSTANTIATE_TEST_SUITE_P(Protocols, TlsSessionCacheTest,
                         ::testing::Values(ReuseCase{"tls13", {}, "TLSv1.3"},
                                           ReuseCase{"tls12", {"-tls1_2"}, "TLSv1.2"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A failed certificate leaves no session behind.
TEST(TlsSessionCache, UntrustedServersAreNotCached)
{
  ASSERT_TRUE(pki().ok());
  OpenSslServer server;
  // In TLS 1.2 the session belongs to the handshake itself, so the empty list is not just due to a
  // ticket that was never read.
  ASSERT_TRUE(server.start(pki().dir(), pki().cert("expired"), pki().key("expired"), {"-tls1_2"})) << server.error();
  TlsContext *context = trusting_context();
  {
    Client client(context, server.port(), "localhost");
    ASSERT_EQ(client.handshake(), TLS_VERIFY_FAILED);
  }
  std::vector<TlsSessionEntry> list;
  Tls_ListSessions(context, list);
  EXPECT_TRUE(list.empty());
  Tls_DeleteContext(context);
}

// Both servers share the host name and differ only in port, so they need two entries while the
// cache has room for one.
TEST(TlsSessionCache, OldestSessionMakesRoom)
{
  ASSERT_TRUE(pki().ok());
  OpenSslServer a, b;
  ASSERT_TRUE(a.start(pki().dir(), pki().cert("good"), pki().key("good"))) << a.error();
  ASSERT_TRUE(b.start(pki().dir(), pki().cert("good"), pki().key("good"))) << b.error();
  TlsContextOptions options;
  options.sessionCacheSize = 1;
  // The helper replaces only the drawer in its copy of the options; the cache size is kept.
  TlsContext *context = trusting_context(options);
  for (OpenSslServer *s : {&a, &b}) {
    Client client(context, s->port(), "localhost");
    ASSERT_EQ(client.handshake(), TLS_OK);
    // The read makes sure that the session of a has arrived before b is contacted, which fixes
    // their order.
    EXPECT_EQ(client.echo("x"), "x\n");
  }
  std::vector<TlsSessionEntry> list;
  Tls_ListSessions(context, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].port, b.port());
  Tls_DeleteContext(context);
}

// The main task lists while the network thread connects.
TEST(TlsSessionCache, ListingWhileAnotherThreadConnects)
{
  ASSERT_TRUE(pki().ok());
  OpenSslServer server;
  ASSERT_TRUE(server.start(pki().dir(), pki().cert("good"), pki().key("good"))) << server.error();
  TlsContext *context = trusting_context();
  std::atomic<bool> done{false};
  std::atomic<int> good{0};
  std::thread network([&] {
    for (int i = 0; i < 6; ++i) {
      Client client(context, server.port(), i % 2 ? "localhost" : "127.0.0.1");
      // Successes are only counted here and judged on the main thread after the join.
      if (client.handshake() == TLS_OK && client.echo("ab") == "ba\n") good++;
    }
    done = true;
  });
  std::vector<TlsSessionEntry> list;
  // Lists until the thread reports that it is done; the bound keeps the loop finite if it never
  // does.
  for (int i = 0; i < 200000 && !done; ++i) {
    Tls_ListSessions(context, list);
    for (const auto &e : list) EXPECT_FALSE(e.host.empty());
  }
  // The thread uses the context and locals of this test by reference, so it must end before they
  // go.
  network.join();
  EXPECT_EQ(good.load(), 6);
  Tls_ListSessions(context, list);
  // Six connections alternate between two host names, three each, and leave one entry per name.
  EXPECT_EQ(list.size(), 2u);
  Tls_DeleteContext(context);
}

}  // namespace
