#include "platform/tls/TlsLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace {

template <typename Pointer>
bool resolve(void *library, const char *file, const char *name, Pointer &out, std::string &error)
{
  out = reinterpret_cast<Pointer>(dlsym(library, name));
  if (!out && error.empty()) error = std::string(file) + " lacks " + name;
  return out != nullptr;
}

std::atomic<const TlsLibrary *> g_loaded{nullptr};

}  // namespace

bool TlsLibrary_Load(const char *sslFile, const char *cryptoFile, TlsLibrary &lib, std::string &error)
{
  error.clear();
  lib = TlsLibrary{};
  void *crypto = dlopen(cryptoFile, RTLD_NOW | RTLD_LOCAL);
  void *ssl = crypto ? dlopen(sslFile, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!ssl) {
    const char *why = dlerror();
    error = std::string("cannot load ") + (crypto ? sslFile : cryptoFile) + ": " + (why ? why : "unknown error");
    if (crypto) dlclose(crypto);
    return false;
  }
  bool ok = true;
#define TREVANE_SSL_RESOLVE(name) ok = resolve(ssl, sslFile, #name, lib.name, error) && ok;
#define TREVANE_CRYPTO_RESOLVE(name) ok = resolve(crypto, cryptoFile, #name, lib.name, error) && ok;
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
