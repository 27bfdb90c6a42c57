/*
 * Resolves OpenSSL functions at run time into a table of pointers and shares one such table across
 * the process. TlsLibrary_Get fills it once through TlsLibrary_Load and then publishes its address
 * in g_loaded, which TlsLibrary_IfLoaded reads without starting a load.
 */
#include "platform/tls/TlsLibrary.h"

#include <atomic>
#include <cstdio>

#include "platform/library/SystemLibrary.h"

namespace {

std::atomic<const TlsLibrary *> g_loaded{nullptr};

}  // namespace

bool TlsLibrary_Load(const char *sslFile, const char *cryptoFile, TlsLibrary &lib, std::string &error)
{
  error.clear();
  lib = TlsLibrary{};
  void *crypto = SystemLibrary_Open(cryptoFile, error);
  void *ssl = crypto ? SystemLibrary_Open(sslFile, error) : nullptr;
  if (!ssl) {
    if (crypto) dlclose(crypto);
    return false;
  }
  bool ok = true;
// The lookup stands before "&& ok", so the remaining names are still looked up after one has
// failed, while ok stays false.
#define TREVANE_SSL_RESOLVE(name) ok = SystemLibrary_Find(ssl, sslFile, #name, lib.name, error) && ok;
#define TREVANE_CRYPTO_RESOLVE(name) ok = SystemLibrary_Find(crypto, cryptoFile, #name, lib.name, error) && ok;
  TREVANE_SSL_FUNCTIONS(TREVANE_SSL_RESOLVE)
  TREVANE_CRYPTO_FUNCTIONS(TREVANE_CRYPTO_RESOLVE)
#undef TREVANE_SSL_RESOLVE
#undef TREVANE_CRYPTO_RESOLVE
  if (!ok) {
    dlclose(ssl);
    dlclose(crypto);
    lib = TlsLibrary{};
  }
  return ok;
}

const TlsLibrary *TlsLibrary_Get()
{
  static TlsLibrary lib{};
  // The outcome is kept either way: a failed load is not tried again.
  static const bool loaded = [] {
    std::string error;
    bool ok = TlsLibrary_Load(TLS_SSL_FILE, TLS_CRYPTO_FILE, lib, error);
    if (ok)
      g_loaded.store(&lib, std::memory_order_release);
    else
      std::fprintf(stderr, "tls: %s\n", error.c_str());
    return ok;
  }();
  return loaded ? &lib : nullptr;
}

const TlsLibrary *TlsLibrary_IfLoaded() { return g_loaded.load(std::memory_order_acquire); }
