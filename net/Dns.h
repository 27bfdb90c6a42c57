#pragma once
// The host cache shared by the name resolvers, the network server and the
// about: pages: one entry per looked-up name, newest first, with its
// addresses (IPv4 or IPv6) and canonical name. Seeded with "localhost".
//
// Entries are never freed before Dns_Cleanup, so a pointer to an entry stays
// valid for the whole session (connections keep them). A successful entry
// serves look-ups for DNS_MAX_AGE seconds, a failed look-up is remembered
// for DNS_FAILURE_AGE seconds; after that the name is looked up again and
// the new entry goes in front of the old one.
//
// Threads and locks: any thread may call everything between Dns_Init and
// Dns_Cleanup. One semaphore guards the list and its pool: readers take it
// shared, Dns_AddHost / Dns_AddFailure exclusive. Entries are immutable
// after creation except dh_Http10Only, an atomic.

#include <atomic>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/bsdsocket/HostLookup.h"

// How long an entry serves look-ups, in seconds.
constexpr int64_t DNS_MAX_AGE = 30 * 60;
// How long a name that could not be resolved is answered as not found
// without asking again, in seconds.
constexpr int64_t DNS_FAILURE_AGE = 60;
// Marks an entry that never expires (the seeded "localhost").
constexpr int64_t DNS_NEVER = INT64_MAX;

// One cache entry: a single pool block holding the addresses, the entry and
// both names.
struct DnsHostEntry {
    DnsHostEntry *dh_Next;             // the next older entry, NULL at the end
    const HostAddress *dh_Addresses;   // dh_AddressCount addresses, in the resolver's order
    ULONG dh_AddressCount;             // 0 only for a remembered failure
    UWORD dh_NameLength;               // strlen(dh_Name)
    std::atomic<UBYTE> dh_Http10Only;  // set by the HTTP client: the host speaks HTTP/1.0 only
    int64_t dh_Expires;                // clock second at which it stops serving, or DNS_NEVER
    CONST_STRPTR dh_Name;              // the name as looked up
    CONST_STRPTR dh_CanonicalName;     // the resolver's official name ("" for a failure)
};

// The cache's clock: seconds on a clock that never goes back.
using DnsClock = int64_t (*)();

// Makes the cache (pool, semaphore, the "localhost" entry at 127.0.0.1).
// FALSE when the pool cannot be made; then every look-up misses and nothing
// is added. Calling it while the cache exists changes nothing (TRUE).
// Call it before the resolvers start.
[[nodiscard]] BOOL Dns_Init();

// Frees every entry and the pool. Only after the resolvers have stopped
// and no connection holds an entry any more. Without a cache, nothing.
void Dns_Cleanup();

// The newest entry whose name has the same length and equals name without
// regard to case and that has not expired and is not a failure; NULL
// otherwise (also for NULL, "" or without a cache).
[[nodiscard]] DnsHostEntry *Dns_FindHost(CONST_STRPTR name);

// TRUE when the newest unexpired entry of name is a remembered failure.
[[nodiscard]] BOOL Dns_FindFailure(CONST_STRPTR name);

// Adds an entry for name with every address of result (copied) and its
// canonical name (the name itself when the result has none), flag 0, in
// front of the list. NULL when result holds no address, the name is empty
// or longer than 65535 bytes, there is no cache or memory is out.
[[nodiscard]] DnsHostEntry *Dns_AddHost(CONST_STRPTR name, const HostLookupResult &result);

// Remembers that name could not be resolved (an entry without addresses
// that lives DNS_FAILURE_AGE seconds). FALSE when nothing was added.
BOOL Dns_AddFailure(CONST_STRPTR name);

// Calls visit for every entry, newest first, expired and failed ones too,
// under the shared lock: visit must not add to the cache. The entries stay
// valid after the walk. Returns the number of entries visited.
using DnsVisit = void (*)(APTR context, const DnsHostEntry *entry, BOOL expired);
ULONG Dns_WalkCache(DnsVisit visit, APTR context);

// The cache's current second (the clock below).
[[nodiscard]] int64_t Dns_Now();

// Replaces the clock (tests); NULL restores the monotonic system clock.
void Dns_SetClock(DnsClock clock);
