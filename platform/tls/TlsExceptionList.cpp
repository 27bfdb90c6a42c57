// Exceptions the user granted: host, port and certificate fingerprint.

#include "platform/tls/TlsExceptionList.h"

#include <cstring>

#include "platform/tls/TlsInternal.h"

namespace {

// Reduces host, port and certificate fingerprint to one canonical string and keeps such strings in
// a set behind a mutex, so different spellings of the same exception meet in one entry. Adding,
// asking and removing first build the key with make_key, outside the lock, and answer false when
// it comes back empty. The list's own methods take any string as it is, so the check for an empty
// key rests with their callers.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "AB:CD:...": 32 pairs, upper case; "" when it is not of that form.
std::string normal_fingerprint(const char *text)
{
  // 32 pairs of two digits and 31 colons between them make 95 characters.
  if (!text || strlen(text) != 32 * 3 - 1) return "";
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    // Raised before the test because is_hex knows upper case only; "ab:" passes as "AB:".
    out[i] = ascii_upper(out[i]);
    if (i % 3 == 2 ? out[i] != ':' : !is_hex(out[i])) return "";
  }
  return out;
}

}  // namespace

std::string TlsExceptionList::make_key(const char *host, uint16_t port, const char *fingerprint)
{
  if (!host || !*host) return "";
  std::string fp = normal_fingerprint(fingerprint);
  if (fp.empty()) return "";
  std::string h;
  for (const char *p = host; *p; ++p) h += ascii_lower(*p);
  // "[::1]" and "::1" give the same key; a bare "[]" is too short and stays as it is.
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  // A newline cannot be part of a host name, so the parts cannot run together.
  return h + "\n" + std::to_string(port) + "\n" + fp;
}

bool TlsExceptionList::add(const std::string &key)
{
  std::lock_guard<std::mutex> guard(lock_);
  // The set ignores a key it already holds, so a repeated add also answers true.
  keys_.insert(key);
  return true;
}

bool TlsExceptionList::has(const std::string &key)
{
  std::lock_guard<std::mutex> guard(lock_);
  return keys_.count(key) != 0;
}

bool TlsExceptionList::remove(const std::string &key)
{
  std::lock_guard<std::mutex> guard(lock_);
  return keys_.erase(key) != 0;
}

void TlsExceptionList::clear()
{
  std::lock_guard<std::mutex> guard(lock_);
  keys_.clear();
}

bool Tls_AddException(TlsContext *context, CONST_STRPTR host, UWORD port, CONST_STRPTR fingerprint)
{
  if (!context) return false;
  std::string key = TlsExceptionList::make_key(host, port, fingerprint);
  return !key.empty() && context->exceptions.add(key);
}

bool Tls_HasException(TlsContext *context, CONST_STRPTR host, UWORD port, CONST_STRPTR fingerprint)
{
  if (!context) return false;
  std::string key = TlsExceptionList::make_key(host, port, fingerprint);
  return !key.empty() && context->exceptions.has(key);
}

bool Tls_RemoveException(TlsContext *context, CONST_STRPTR host, UWORD port, CONST_STRPTR fingerprint)
{
  if (!context) return false;
  std::string key = TlsExceptionList::make_key(host, port, fingerprint);
  return !key.empty() && context->exceptions.remove(key);
}

void Tls_ClearExceptions(TlsContext *context)
{
  if (context) context->exceptions.clear();
}
