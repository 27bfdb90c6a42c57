// The session cache: one session per server, the oldest dropped when full.

#include "platform/tls/TlsSessionCache.h"

#include <algorithm>
#include <ctime>

#include "platform/tls/TlsContext.h"
#include "platform/tls/TlsInternal.h"

namespace {

int64_t now() { return static_cast<int64_t>(time(nullptr)); }

// The last second still counts as valid: a session made at 1000 with a timeout of 300 is expired
// from 1301 on.
bool expired(SSL_SESSION *session)
{
  const TlsLibrary &lib = Tls_Lib();
  return static_cast<int64_t>(lib.SSL_SESSION_get_time(session)) + static_cast<int64_t>(lib.SSL_SESSION_get_timeout(session)) <
         now();
}

// Changes ASCII letters only, whatever the locale; a null text gives an empty string.
std::string lower(const char *text)
{
  std::string out(text ? text : "");
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string Tls_SessionKey(const std::string &host, uint16_t port) { return host + ":" + std::to_string(port); }

// Each slot owns one reference to its session. No lock is taken here, so no other thread may still
// be using the cache.
TlsSessionCache::~TlsSessionCache()
{
  for (auto &slot : slots_) Tls_Lib().SSL_SESSION_free(slot.second.session);
}

// The caller gets a reference of its own and must free it. It is taken under the lock, so a store
// or remove on another thread cannot free the session first. Expiry is checked only here; until
// such a lookup, a stale session can still be listed.
SSL_SESSION *TlsSessionCache::find(const std::string &key)
{
  std::lock_guard<std::mutex> guard(lock_);
  auto it = slots_.find(key);
  if (it == slots_.end()) return nullptr;
  if (expired(it->second.session)) {
    Tls_Lib().SSL_SESSION_free(it->second.session);
    slots_.erase(it);
    return nullptr;
  }
  Tls_Lib().SSL_SESSION_up_ref(it->second.session);
  return it->second.session;
}

// Takes over the caller's reference: the count is not raised here, and the cache frees the session
// later.
void TlsSessionCache::store(const std::string &key, const std::string &host, uint16_t port, SSL_SESSION *session)
{
  const SSL_CIPHER *cipher = Tls_Lib().SSL_SESSION_get0_cipher(session);
  int version = Tls_Lib().SSL_SESSION_get_protocol_version(session);
  const char *protocol = version == TLS1_3_VERSION   ? "TLSv1.3"
                         : version == TLS1_2_VERSION ? "TLSv1.2"
                                                     : "unknown";
  std::lock_guard<std::mutex> guard(lock_);
  // An unknown key gets a new slot here; a known one keeps its slot, and its old session is
  // released before the new one goes in.
  Slot &slot = slots_[key];
  ULONG reuses = slot.entry.reuses;
  if (slot.session) Tls_Lib().SSL_SESSION_free(slot.session);
  slot.session = session;
  slot.entry.host = host;
  slot.entry.port = port;
  slot.entry.protocol = protocol;
  slot.entry.cipher = cipher ? Tls_Lib().SSL_CIPHER_get_name(cipher) : "";
  slot.entry.time = now();
  slot.entry.reuses = reuses;  // a resumed session brings a fresh ticket: keep counting
  slot.sequence = ++sequence_;

  // The entry just stored has the highest sequence, so it is the last candidate. With a capacity
  // of 2 and sequences 5, 3 and 6, the entry with 3 goes.
  while (slots_.size() > capacity_) {
    auto oldest = std::min_element(slots_.begin(), slots_.end(), [](const auto &a, const auto &b) {
      return a.second.sequence < b.second.sequence;
    });
    Tls_Lib().SSL_SESSION_free(oldest->second.session);
    slots_.erase(oldest);
  }
}

// A resumption also makes the entry the newest for eviction, which find alone does not. A missing
// key is ignored, since the entry may have been dropped after find handed out its session.
void TlsSessionCache::note_reuse(const std::string &key)
{
  std::lock_guard<std::mutex> guard(lock_);
  auto it = slots_.find(key);
  if (it == slots_.end()) return;
  it->second.entry.reuses++;
  it->second.entry.time = now();
  it->second.sequence = ++sequence_;
}

void TlsSessionCache::remove(const std::string &key)
{
  std::lock_guard<std::mutex> guard(lock_);
  auto it = slots_.find(key);
  if (it == slots_.end()) return;
  Tls_Lib().SSL_SESSION_free(it->second.session);
  slots_.erase(it);
}

void TlsSessionCache::list(std::vector<TlsSessionEntry> &out)
{
  std::vector<std::pair<uint64_t, TlsSessionEntry>> rows;
  {
    std::lock_guard<std::mutex> guard(lock_);
    rows.reserve(slots_.size());
    for (const auto &slot : slots_) rows.emplace_back(slot.second.sequence, slot.second.entry);
  }
  // Sorts the copies after the lock is released. The sequence separates entries of the same
  // second, which entry.time cannot.
  std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  out.clear();
  out.reserve(rows.size());
  for (auto &row : rows) out.push_back(std::move(row.second));
}

// A null host matches every entry and the port is then ignored.
void TlsSessionCache::flush(const std::string *host, uint16_t port)
{
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = slots_.begin(); it != slots_.end();) {
    if (!host || (it->second.entry.host == *host && it->second.entry.port == port)) {
      Tls_Lib().SSL_SESSION_free(it->second.session);
      it = slots_.erase(it);
    } else {
      ++it;
    }
  }
}

void Tls_ListSessions(TlsContext *context, std::vector<TlsSessionEntry> &out)
{
  if (!context) {
    out.clear();
    return;
  }
  context->sessions.list(out);
}

void Tls_FlushSessions(TlsContext *context, CONST_STRPTR host, UWORD port)
{
  if (!context) return;
  if (!host) {
    context->sessions.flush(nullptr, 0);
    return;
  }
  std::string h = lower(host);
  // Hosts are compared exactly, so the brackets of an IPv6 literal are taken off: "[::1]" becomes
  // "::1", while "[]" stays as it is.
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  context->sessions.flush(&h, port);
}
