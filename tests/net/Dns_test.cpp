// The host cache and the four resolver processes: hits and misses, case,
// numeric and IPv6 hosts, remembered failures, expiry on a clock the tests
// set, concurrent look-ups from several tasks, and stop with look-ups
// pending. No test asks a real name server: names that are not numeric go
// to a look-up function of the tests.

#include "net/Dns.h"
#include "net/DnsServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Latin1.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"

namespace {

// The time the cache sees, through test_clock. It is atomic because tests set it while the
// resolver processes may be reading it. SetUp puts it back to 1000, which is why expiry checks are
// written as 1000 plus an age.
std::atomic<int64_t> g_now{1000};
int64_t test_clock()
{
    return g_now.load();
}

// What the tests' look-up function knows, and what it was asked.
std::mutex g_fakeLock;
// Signalled in both directions: fake_lookup announces that another look-up is blocked, and a test
// announces that the gate is open. Waiters therefore test a predicate, and notify_all is used so
// that the right one wakes.
std::condition_variable g_fakeChanged;
// Keyed by the exact spelling asked for, so "known.test" and "KNOWN.test" have separate counts
// although the cache treats them as one name.
std::map<std::string, int> g_calls;  // name -> times asked
std::set<std::string> g_askingTasks; // resolver names that asked
bool g_gateOpen = true;              // "block*" names wait for it
int g_blocked = 0;                   // look-ups waiting at the gate

HostAddress address_of(const char *text)
{
    HostAddress address;
    EXPECT_TRUE(HostLookup_Numeric(text, address)) << text;
    return address;
}

// Runs on the resolver that asks, which is how FindTask yields the resolver's name. g_fakeLock is
// held for the whole call except while waiting at the gate, so the counters stay consistent across
// the four. The special names must be tested before the general ".test" rule, because they end in
// ".test" too.
LONG fake_lookup(CONST_STRPTR host, HostLookupResult &out)
{
    std::string name(host);
    std::unique_lock<std::mutex> lock(g_fakeLock);
    g_calls[name]++;
    g_askingTasks.insert(FindTask(nullptr)->tc_Node.ln_Name);
    if (name.rfind("block", 0) == 0) {
        g_blocked++;
        g_fakeChanged.notify_all();
        // Waiting releases g_fakeLock, so other resolvers can reach the gate and the test can open
        // it. The time limit lets a resolver go on if a test ends early with the gate still
        // closed. Afterwards a name such as "block1.test" falls through to the ordinary ".test"
        // answer.
        g_fakeChanged.wait_for(lock, std::chrono::seconds(10), [] { return g_gateOpen; });
        g_blocked--;
    }
    if (name == "unknown.test")
        return HOSTLOOKUP_NOT_FOUND;
    if (name == "flaky.test")
        return HOSTLOOKUP_TRY_AGAIN;
    if (name == "v6only.test") {
        out.canonicalName = "v6only.test";
        out.addresses.push_back(address_of("2001:db8::1"));
        return HOSTLOOKUP_OK;
    }
    // The last five characters must be ".test" with something before them: "known.test" has 10, so
    // positions 5 to 9 are compared. The IPv4 address goes in first, and that is the one
    // first_address reports.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".test") == 0) {
        out.canonicalName = "canonical." + name;
        out.addresses.push_back(address_of("192.0.2.7"));
        out.addresses.push_back(address_of("2001:db8::7"));
        return HOSTLOOKUP_OK;
    }
    // Reached by names that should have been answered without a look-up, such as a numeric or an
    // empty host, so a resolver that passes one on fails the test.
    ADD_FAILURE() << "unexpected look-up of " << name;
    return HOSTLOOKUP_FAILED;
}

// Takes g_fakeLock itself, and std::mutex is not recursive, so the caller must not hold it. Uses
// find rather than [] so that asking adds no entry.
int calls_of(const std::string &name)
{
    std::lock_guard<std::mutex> lock(g_fakeLock);
    auto it = g_calls.find(name);
    return it == g_calls.end() ? 0 : it->second;
}

// A missing entry and one without addresses both give "", so tables of cases can write "" for no
// result.
std::string first_address(const DnsHostEntry *entry)
{
    return entry && entry->dh_AddressCount ? HostLookup_FormatAddress(entry->dh_Addresses[0]) : "";
}

class DnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000;
        Dns_SetClock(test_clock);
        {
            std::lock_guard<std::mutex> lock(g_fakeLock);
            g_calls.clear();
            g_askingTasks.clear();
            g_gateOpen = true;
            g_blocked = 0;
        }
        Dns_SetLookupFunction(fake_lookup);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(Dns_Init());
    }
    void TearDown() override
    {
        // The resolvers must be gone before the cache they use is freed and before the test's
        // look-up function and clock are taken away. This also runs for tests that started no
        // servers or have already stopped them.
        Dns_StopServers();
        Dns_Cleanup();
        Dns_SetLookupFunction(nullptr);
        Dns_SetClock(nullptr);
    }
};

// Sends look-ups from the calling task and collects the replies (bounded).
class Asker {
public:
    Asker() : port_(CreateMsgPort()) {}
    // Every message sent must be back by now: the reply port goes first, then messages_ frees the
    // messages themselves.
    ~Asker() { DeleteMsgPort(port_); }

    // Returns without waiting. The message keeps the pointer, not a copy of the text, so the host
    // string must outlive the reply and any later reading of dl_Host.
    DnsLookupMsg *send(const char *host)
    {
        auto &message = messages_.emplace_back(new DnsLookupMsg{});
        message->dl_Message.mn_ReplyPort = port_;
        message->dl_Host = host;
        // Not null, so a test expecting nullptr passes only if the result was really written.
        message->dl_Result = reinterpret_cast<DnsHostEntry *>(IPTR(1));  // must be overwritten
        Dns_SendRequest(message.get());
        return message.get();
    }

    // Waits until every message sent came back; FALSE after 10 seconds.
    bool wait_all()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (replies_ < messages_.size() && std::chrono::steady_clock::now() < deadline) {
            // Set anew for each wait, since the call gets the mask by address.
            ULONG signals = 1u << port_->mp_SigBit;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
            // One signal can stand for several messages, so the port is emptied after each wait.
            while (GetMsg(port_))
                replies_++;
        }
        // Both counts run over the Asker's whole life, so it can send again after a wait. Equality
        // also fails on more replies than messages.
        return replies_ == messages_.size();
    }

    // Sends one message and waits for it, along with any others of this Asker still outstanding.
    DnsHostEntry *lookup(const char *host)
    {
        DnsLookupMsg *message = send(host);
        EXPECT_TRUE(wait_all()) << host;
        EXPECT_TRUE(Message_IsReplied(&message->dl_Message));
        return message->dl_Result;
    }

    // Held by pointer so that a message keeps its address while the vector grows and a resolver
    // still has it. Public because tests go through the results after wait_all.
    std::vector<std::unique_ptr<DnsLookupMsg>> messages_;

private:
    MsgPort *port_;
    size_t replies_ = 0;
};

TEST_F(DnsTest, TheCacheStartsWithLocalhostAndMatchesWholeNamesWithoutCase)
{
    struct Case {
        const char *name;
        // A name cut short, one with a trailing dot and the entry's own address all miss: the
        // whole name is compared, and nothing is searched by address.
        bool hit;
    } cases[] = {{"localhost", true}, {"LocalHost", true}, {"localhos", false},
                 {"localhost.", false}, {"", false}, {"127.0.0.1", false}};
    for (const Case &c : cases) {
        DnsHostEntry *entry = Dns_FindHost(c.name);
        EXPECT_EQ(entry != nullptr, c.hit) << c.name;
        if (entry) {
            EXPECT_STREQ(entry->dh_CanonicalName, "localhost");
            EXPECT_EQ(first_address(entry), "127.0.0.1");
            EXPECT_EQ(entry->dh_AddressCount, 1u);
        }
    }
    EXPECT_EQ(Dns_FindHost(nullptr), nullptr);
    g_now = DNS_NEVER - 1;
    EXPECT_NE(Dns_FindHost("localhost"), nullptr) << "the seeded entry never expires";
}

TEST_F(DnsTest, AddedEntriesHoldEveryAddressAndExpireAfterTheirAge)
{
    HostLookupResult result{"Canonical.Example", {address_of("192.0.2.1"), address_of("::1")}};
    DnsHostEntry *entry = Dns_AddHost("Mixed.Example", result);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->dh_AddressCount, 2u);
    EXPECT_EQ(HostLookup_FormatAddress(entry->dh_Addresses[1]), "::1");
    EXPECT_EQ(entry->dh_Addresses[1].family, AF_INET6);
    EXPECT_STREQ(entry->dh_Name, "Mixed.Example");
    EXPECT_EQ(entry->dh_NameLength, strlen("Mixed.Example"));
    EXPECT_EQ(entry->dh_Http10Only.load(), 0);
    EXPECT_EQ(Dns_FindHost("mixed.example"), entry);

    // The age ends exclusively: added at 1000, the entry is found up to 1000 + DNS_MAX_AGE - 1 and
    // is gone one step later.
    g_now = 1000 + DNS_MAX_AGE - 1;
    EXPECT_EQ(Dns_FindHost("mixed.example"), entry);
    g_now = 1000 + DNS_MAX_AGE;
    EXPECT_EQ(Dns_FindHost("mixed.example"), nullptr);

    // A fresh look-up goes in front; the old entry stays valid for holders.
    DnsHostEntry *renewed = Dns_AddHost("mixed.example", {"", {address_of("192.0.2.2")}});
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(Dns_FindHost("MIXED.EXAMPLE"), renewed);
    EXPECT_STREQ(renewed->dh_CanonicalName, "mixed.example") << "no canonical name: the name itself";
    EXPECT_STREQ(entry->dh_CanonicalName, "Canonical.Example");

    struct Seen {
        std::vector<std::pair<std::string, bool>> rows;
    } seen;
    // The callback captures nothing, so it converts to a plain function pointer; the rows reach it
    // through the context argument.
    ULONG count = Dns_WalkCache(
        [](APTR context, const DnsHostEntry *e, BOOL expired) {
            static_cast<Seen *>(context)->rows.emplace_back(e->dh_Name, expired != 0);
        },
        &seen);
    ASSERT_EQ(count, 3u);
    std::vector<std::pair<std::string, bool>> expected = {
        {"mixed.example", false}, {"Mixed.Example", true}, {"localhost", false}};
    EXPECT_EQ(seen.rows, expected) << "newest first, expired ones marked";
}

TEST_F(DnsTest, RefusedAdditionsAndAMissingCache)
{
    EXPECT_EQ(Dns_AddHost("empty.example", HostLookupResult{}), nullptr);
    EXPECT_EQ(Dns_AddHost("", {"", {address_of("192.0.2.1")}}), nullptr);
    EXPECT_EQ(Dns_AddHost(std::string(70000, 'a').c_str(), {"", {address_of("192.0.2.1")}}), nullptr);
    // With the cache gone, finding, adding and walking must give null or 0. The later Dns_Init
    // shows that a new cache is seeded again.
    Dns_Cleanup();
    EXPECT_EQ(Dns_FindHost("localhost"), nullptr);
    EXPECT_EQ(Dns_AddHost("x.example", {"", {address_of("192.0.2.1")}}), nullptr);
    EXPECT_EQ(Dns_WalkCache([](APTR, const DnsHostEntry *, BOOL) {}, nullptr), 0u);
    ASSERT_TRUE(Dns_Init());
    EXPECT_NE(Dns_FindHost("localhost"), nullptr);
}

TEST_F(DnsTest, FailuresAreRememberedForTheirAgeOnly)
{
    ASSERT_TRUE(Dns_AddFailure("gone.example"));
    // A remembered failure is not a host entry: Dns_FindHost still gives null, and only
    // Dns_FindFailure tells it from a name not seen before.
    EXPECT_EQ(Dns_FindHost("gone.example"), nullptr);
    EXPECT_TRUE(Dns_FindFailure("GONE.example"));
    g_now = 1000 + DNS_FAILURE_AGE;
    EXPECT_FALSE(Dns_FindFailure("gone.example"));
    EXPECT_FALSE(Dns_FindFailure("localhost"));
}

TEST_F(DnsTest, ResolversAnswerFromTheCacheNumericHostsAndTheLookUp)
{
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    Asker asker;
    struct Case {
        const char *host;
        const char *address;  // "" for no result
        const char *canonical;
        int lookUps;          // calls of the look-up function for this host afterwards
    } cases[] = {
        {"localhost", "127.0.0.1", "localhost", 0},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1", 0},
        {"::1", "::1", "::1", 0},
        {"[::1]", "::1", "[::1]", 0},
        {"known.test", "192.0.2.7", "canonical.known.test", 1},
        {"KNOWN.test", "192.0.2.7", "canonical.known.test", 0},  // a hit on the entry above
        {"v6only.test", "2001:db8::1", "v6only.test", 1},
        {"unknown.test", "", "", 1},
        {"", "", "", 0},
    };
    // The rows share one cache and depend on their order: "KNOWN.test" needs no look-up because
    // the row before it stored the entry.
    for (const Case &c : cases) {
        DnsHostEntry *entry = asker.lookup(c.host);
        EXPECT_EQ(first_address(entry), c.address) << c.host;
        if (entry) {
            EXPECT_STREQ(entry->dh_CanonicalName, c.canonical) << c.host;
        }
        EXPECT_EQ(calls_of(c.host), c.lookUps) << c.host;
    }
    // Numeric hosts are cached like names.
    EXPECT_NE(Dns_FindHost("127.0.0.1"), nullptr);
    // The brackets are dropped for parsing the address but stay in the name under which the entry
    // is cached.
    EXPECT_NE(Dns_FindHost("[::1]"), nullptr);
    EXPECT_EQ(asker.lookup("known.test"), Dns_FindHost("known.test"));
    EXPECT_EQ(calls_of("known.test"), 1);
}

TEST_F(DnsTest, ResolversRememberUnknownNamesButAskAgainAfterATemporaryFailure)
{
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    Asker asker;
    EXPECT_EQ(asker.lookup("unknown.test"), nullptr);
    EXPECT_EQ(asker.lookup("unknown.test"), nullptr);
    EXPECT_EQ(calls_of("unknown.test"), 1);
    // The failure was stored at 1000, so at this time it has just lapsed and the name is asked for
    // a second time.
    g_now = 1000 + DNS_FAILURE_AGE;
    EXPECT_EQ(asker.lookup("unknown.test"), nullptr);
    EXPECT_EQ(calls_of("unknown.test"), 2);

    EXPECT_EQ(asker.lookup("flaky.test"), nullptr);
    EXPECT_EQ(asker.lookup("flaky.test"), nullptr);
    // A temporary failure is not stored, so both requests reach the look-up function with the
    // clock unchanged.
    EXPECT_EQ(calls_of("flaky.test"), 2);
}

TEST_F(DnsTest, AnExpiredEntryIsLookedUpAgain)
{
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    Asker asker;
    DnsHostEntry *first = asker.lookup("aging.test");
    ASSERT_NE(first, nullptr);
    g_now = 1000 + DNS_MAX_AGE - 1;
    EXPECT_EQ(asker.lookup("aging.test"), first);
    g_now = 1000 + DNS_MAX_AGE;
    DnsHostEntry *second = asker.lookup("aging.test");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(calls_of("aging.test"), 2);
    EXPECT_EQ(asker.lookup("127.0.0.1"), asker.lookup("127.0.0.1"));
}

TEST_F(DnsTest, TwoLookUpsOfOneNewNameSentTogetherAskOnce)
{
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    Asker asker;
    DnsLookupMsg *a = asker.send("twice.test");
    asker.send("other.test");
    DnsLookupMsg *b = asker.send("Twice.Test");
    ASSERT_TRUE(asker.wait_all());
    ASSERT_NE(a->dl_Result, nullptr);
    EXPECT_EQ(a->dl_Result, b->dl_Result);
    // The counts are kept by spelling, so both are added; otherwise a second look-up under the
    // other spelling would go unnoticed.
    EXPECT_EQ(calls_of("twice.test") + calls_of("Twice.Test"), 1);
}

TEST_F(DnsTest, FourResolversServeLookUpsFromSeveralTasksAtOnce)
{
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    {
        // New names sent one after another go round the four resolvers.
        Asker asker;
        // Makes sure each resolver asks at least once, which the check of g_askingTasks at the end
        // relies on; the mixed load below does not promise it.
        for (const char *host : {"share1.test", "share2.test", "share3.test", "share4.test"})
            asker.send(host);
        ASSERT_TRUE(asker.wait_all());
    }
    constexpr int kTasks = 4;
    constexpr int kPerTask = 40;
    constexpr int kNames = 12;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; i++)
        names.push_back("host" + std::to_string(i) + ".test");
    names.push_back("localhost");
    names.push_back("::1");
    names.push_back("unknown.test");

    std::atomic<int> wrong{0};
    std::atomic<int> unanswered{0};
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; t++) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // Asker is made inside the thread, so its reply port signals the task that waits on it.
        tasks.emplace_back([&, t] {
            Asker asker;
            for (int i = 0; i < kPerTask; i++)
                asker.send(names[(t * 7 + i) % names.size()].c_str());
            if (!asker.wait_all())
                unanswered++;
            for (auto &message : asker.messages_) {
                std::string host = message->dl_Host;
                DnsHostEntry *entry = message->dl_Result;
                bool good = host == "unknown.test" ? entry == nullptr
                                                   : entry && Stricmp(entry->dh_Name, host.c_str()) == 0;
                if (!good)
                    wrong++;
            }
        });
    }
    for (std::thread &task : tasks)
        task.join();
    EXPECT_EQ(unanswered.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    for (int i = 0; i < kNames; i++) {
        int calls = calls_of(names[i]);
        EXPECT_GE(calls, 1) << names[i];
        EXPECT_LE(calls, DNS_SERVER_COUNT) << names[i] << ": each resolver asks at most once";
    }
    // Locked only after the last calls_of, which takes the same mutex.
    std::lock_guard<std::mutex> lock(g_fakeLock);
    EXPECT_EQ(g_askingTasks.size(), size_t(DNS_SERVER_COUNT)) << "every resolver took a share";
    for (const std::string &name : g_askingTasks)
        EXPECT_EQ(name.rfind("T's DNS Server ", 0), 0u) << name;
}

TEST_F(DnsTest, StopRepliesEveryPendingLookUpAndLaterOnesAtOnce)
{
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    {
        std::lock_guard<std::mutex> lock(g_fakeLock);
        g_gateOpen = false;
    }
    Asker asker;
    // One blocking look-up per resolver (distinct names go round the four),
    // then more queued behind them.
    const char *blocking[] = {"block1.test", "block2.test", "block3.test", "block4.test"};
    for (const char *host : blocking)
        asker.send(host);
    std::vector<std::string> queued;
    for (int i = 0; i < 20; i++)
        queued.push_back("queued" + std::to_string(i) + ".test");
    // A separate loop, after all strings are in place: growing the vector moves them and could
    // invalidate pointers from c_str already sent.
    for (const std::string &host : queued)
        asker.send(host.c_str());
    {
        // Once all four resolvers are held at the gate, the stop is sure to meet look-ups in
        // progress with others queued behind them.
        std::unique_lock<std::mutex> lock(g_fakeLock);
        ASSERT_TRUE(g_fakeChanged.wait_for(lock, std::chrono::seconds(10),
                                           [] { return g_blocked == DNS_SERVER_COUNT; }));
    }

    std::atomic<bool> stopped{false};
    // Needs its own thread, because Dns_StopServers does not return until the gate opens, and this
    // thread has to open it.
    std::thread stopper([&] {
        Dns_StopServers();
        stopped = true;
    });
    // The stop waits for the look-ups in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped.load());
    {
        std::lock_guard<std::mutex> lock(g_fakeLock);
        g_gateOpen = true;
    }
    g_fakeChanged.notify_all();
    stopper.join();
    EXPECT_TRUE(stopped.load());

    ASSERT_TRUE(asker.wait_all());
    for (auto &message : asker.messages_) {
        EXPECT_TRUE(Message_IsReplied(&message->dl_Message)) << message->dl_Host;
        DnsHostEntry *entry = message->dl_Result;
        // A queued look-up may be answered or dropped by the stop, so null is accepted, but an
        // entry must belong to the name asked for.
        EXPECT_TRUE(entry == nullptr || Stricmp(entry->dh_Name, message->dl_Host) == 0)
            << message->dl_Host;
    }
    for (const char *host : blocking)
        EXPECT_EQ(calls_of(host), 1) << host;

    // After the stop nothing is queued any more.
    DnsLookupMsg *late = asker.send("late.test");
    // Checked before any waiting: the reply must have been made by the time send returns. The
    // wait_all below still has to collect it to keep the Asker's count right.
    EXPECT_TRUE(Message_IsReplied(&late->dl_Message));
    EXPECT_EQ(late->dl_Result, nullptr);
    ASSERT_TRUE(asker.wait_all());
    EXPECT_EQ(calls_of("late.test"), 0);

    // The servers start again after a stop.
    ASSERT_EQ(Dns_StartServers(), DNS_SERVER_COUNT);
    // The clock has not moved, so this also shows that the look-up refused after the stop was not
    // remembered as a failure.
    EXPECT_NE(asker.lookup("late.test"), nullptr);
}

}  // namespace
