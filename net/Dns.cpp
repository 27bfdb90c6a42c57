// The host cache: a list of pool blocks under one shared/exclusive
// semaphore. See Dns.h.

#include "net/Dns.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <new>

#include "platform/base/Latin1.h"
#include "platform/exec/Pool.h"
#include "platform/exec/SignalSemaphore.h"

namespace {

// Keeps resolved host names and failed lookups in memory as one linked list, newest first, so that
// repeated requests can be answered from it. Adding builds an entry in a single pool block and
// links it at the head under the exclusive lock; lookups walk the list under the shared lock and
// stop at the first unexpired match. Entries are not freed one by one: expired ones stay linked
// but are skipped, and the whole pool goes at cleanup. Dns_Init must succeed first, since the
// other cache calls return empty-handed until the ready flag is set.
struct HostCache {
    DnsHostEntry *head = nullptr;
    APTR pool = nullptr;
    SignalSemaphore lock;
};

HostCache g_cache;
// Set once Dns_Init made the pool; cleared by Dns_Cleanup (which runs only
// when no other task uses the cache).
std::atomic<bool> g_ready{false};
std::atomic<DnsClock> g_clock{nullptr};

int64_t monotonic_seconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// The length test keeps a prefix from matching: "example.co" is rejected against "example.com"
// before any text is compared. Letter case is ignored.
bool same_name(const DnsHostEntry *entry, CONST_STRPTR name, size_t length)
{
    return entry->dh_NameLength == length && Strnicmp(entry->dh_Name, name, LONG(length)) == 0;
}

// The newest entry of the name that has not expired, expired or not a
// failure; caller holds the lock.
const DnsHostEntry *find_fresh(CONST_STRPTR name, int64_t now)
{
    size_t length = strlen(name);
    // The first unexpired match wins, whether it holds addresses or a failure. A newer failure
    // therefore hides older addresses until it expires; after that the older entry is found again
    // if it is still fresh.
    for (const DnsHostEntry *entry = g_cache.head; entry; entry = entry->dh_Next)
        if (same_name(entry, name, length) && entry->dh_Expires > now)
            return entry;
    return nullptr;
}

IPTR round_up(IPTR size)
{
    // Rounds up to a multiple of 16: 20 becomes 32, while 0 and 16 stay as they are.
    return (size + 15) & ~IPTR(15);
}

// Builds one block: addresses, entry, name, canonical name. Caller holds
// the lock exclusively.
DnsHostEntry *add_entry(CONST_STRPTR name, const HostAddress *addresses, ULONG count,
                        CONST_STRPTR canonical, int64_t expires)
{
    size_t nameLength = strlen(name);
    size_t canonicalLength = strlen(canonical);
    // The length is stored in a UWORD, so longer names would be truncated there and no longer
    // match.
    if (nameLength == 0 || nameLength > 0xFFFF)
        return nullptr;
    IPTR addressBytes = round_up(IPTR(count) * sizeof(HostAddress));
    IPTR entryBytes = round_up(sizeof(DnsHostEntry));
    IPTR size = addressBytes + entryBytes + nameLength + 1 + canonicalLength + 1;
    auto *block = static_cast<UBYTE *>(AllocPooled(g_cache.pool, size));
    if (!block)
        return nullptr;
    auto *copies = reinterpret_cast<HostAddress *>(block);
    for (ULONG i = 0; i < count; i++)
        new (&copies[i]) HostAddress(addresses[i]);
    auto *text = reinterpret_cast<char *>(block + addressBytes + entryBytes);
    memcpy(text, name, nameLength + 1);
    memcpy(text + nameLength + 1, canonical, canonicalLength + 1);

    // With no addresses addressBytes is 0, so the entry sits at the very start of the block.
    auto *entry = new (block + addressBytes) DnsHostEntry{};
    entry->dh_Addresses = count ? copies : nullptr;
    entry->dh_AddressCount = count;
    entry->dh_NameLength = UWORD(nameLength);
    entry->dh_Http10Only.store(0, std::memory_order_relaxed);
    entry->dh_Expires = expires;
    entry->dh_Name = text;
    entry->dh_CanonicalName = text + nameLength + 1;
    entry->dh_Next = g_cache.head;
    // Linked last, once every field and text is in place.
    g_cache.head = entry;
    return entry;
}

int64_t expiry(int64_t now, int64_t age)
{
    // Tests by subtraction because now + age could overflow. Near the limit the result is
    // DNS_NEVER - 1.
    return now > DNS_NEVER - age ? DNS_NEVER - 1 : now + age;
}

}  // namespace

int64_t Dns_Now()
{
    DnsClock clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock() : monotonic_seconds();
}

void Dns_SetClock(DnsClock clock)
{
    // NULL brings back the monotonic clock. Stored expiry times are not converted, so entries
    // already present are judged by the new clock.
    g_clock.store(clock, std::memory_order_release);
}

BOOL Dns_Init()
{
    if (g_ready.load(std::memory_order_acquire))
        return TRUE;
    InitSemaphore(&g_cache.lock);
    g_cache.head = nullptr;
    g_cache.pool = CreatePool(0, 2048, 1024);
    if (!g_cache.pool)
        return FALSE;
    HostAddress loopback = HostLookup_FromIPv4(htonl(INADDR_LOOPBACK));
    // On failure the pool is deleted and the ready flag stays clear, so Dns_Init can be called
    // again.
    if (!add_entry("localhost", &loopback, 1, "localhost", DNS_NEVER)) {
        DeletePool(g_cache.pool);
        g_cache.pool = nullptr;
        return FALSE;
    }
    g_ready.store(true, std::memory_order_release);
    return TRUE;
}

void Dns_Cleanup()
{
    // The exchange lets just one call do the teardown. Entry pointers handed out earlier become
    // invalid with the pool.
    if (!g_ready.exchange(false, std::memory_order_acq_rel))
        return;
    ObtainSemaphore(&g_cache.lock);
    g_cache.head = nullptr;
    DeletePool(g_cache.pool);
    g_cache.pool = nullptr;
    ReleaseSemaphore(&g_cache.lock);
}

DnsHostEntry *Dns_FindHost(CONST_STRPTR name)
{
    if (!name || !*name || !g_ready.load(std::memory_order_acquire))
        return nullptr;
    int64_t now = Dns_Now();
    ObtainSemaphoreShared(&g_cache.lock);
    const DnsHostEntry *entry = find_fresh(name, now);
    // The entry remains usable after the release because nothing unlinks or frees it before
    // Dns_Cleanup.
    ReleaseSemaphore(&g_cache.lock);
    // Callers get a mutable entry for its HTTP/1.0 flag only.
    return entry && entry->dh_AddressCount ? const_cast<DnsHostEntry *>(entry) : nullptr;
}

BOOL Dns_FindFailure(CONST_STRPTR name)
{
    if (!name || !*name || !g_ready.load(std::memory_order_acquire))
        return FALSE;
    int64_t now = Dns_Now();
    ObtainSemaphoreShared(&g_cache.lock);
    const DnsHostEntry *entry = find_fresh(name, now);
    BOOL failed = entry && entry->dh_AddressCount == 0;
    ReleaseSemaphore(&g_cache.lock);
    return failed;
}

DnsHostEntry *Dns_AddHost(CONST_STRPTR name, const HostLookupResult &result)
{
    if (!name || result.addresses.empty() || result.addresses.size() > 0xFFFF ||
        !g_ready.load(std::memory_order_acquire))
        return nullptr;
    CONST_STRPTR canonical = result.canonicalName.empty() ? name : result.canonicalName.c_str();
    int64_t expires = expiry(Dns_Now(), DNS_MAX_AGE);
    ObtainSemaphore(&g_cache.lock);
    DnsHostEntry *entry = add_entry(name, result.addresses.data(), ULONG(result.addresses.size()),
                                    canonical, expires);
    ReleaseSemaphore(&g_cache.lock);
    return entry;
}

BOOL Dns_AddFailure(CONST_STRPTR name)
{
    if (!name || !g_ready.load(std::memory_order_acquire))
        return FALSE;
    int64_t expires = expiry(Dns_Now(), DNS_FAILURE_AGE);
    ObtainSemaphore(&g_cache.lock);
    // An address count of 0 is what marks a failure. An empty name is refused by add_entry and
    // gives FALSE.
    DnsHostEntry *entry = add_entry(name, nullptr, 0, "", expires);
    ReleaseSemaphore(&g_cache.lock);
    return entry != nullptr;
}

ULONG Dns_WalkCache(DnsVisit visit, APTR context)
{
    if (!visit || !g_ready.load(std::memory_order_acquire))
        return 0;
    int64_t now = Dns_Now();
    ULONG count = 0;
    ObtainSemaphoreShared(&g_cache.lock);
    // Expired entries and failures are visited too. The callback runs under the shared lock, so a
    // slow one holds up additions.
    for (const DnsHostEntry *entry = g_cache.head; entry; entry = entry->dh_Next, count++)
        visit(context, entry, entry->dh_Expires <= now);
    ReleaseSemaphore(&g_cache.lock);
    return count;
}
