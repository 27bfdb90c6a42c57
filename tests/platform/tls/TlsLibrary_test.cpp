// Loading the TLS library by hand: every function of the table is found in
// the system's libssl and libcrypto, and a missing file or a library that
// lacks a function gives a reason and an empty table, never half a table.

#include "platform/tls/TlsLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names of the table's entries still empty.
std::vector<std::string> empty_entries(const TlsLibrary &lib)
{
  std::vector<std::string> names;
#define TREVANE_TLS_CHECK(name) \
  if (!lib.name) names.push_back(#name);
  TREVANE_SSL_FUNCTIONS(TREVANE_TLS_CHECK)
  TREVANE_CRYPTO_FUNCTIONS(TREVANE_TLS_CHECK)
#undef TREVANE_TLS_CHECK
  return names;
}

TEST(TlsLibrary, TheSystemLibrariesFillEveryEntry)
{
  TlsLibrary lib;
  std::string error;
  ASSERT_TRUE(TlsLibrary_Load(TLS_SSL_FILE, TLS_CRYPTO_FILE, lib, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(empty_entries(lib).empty());

  const TlsLibrary *loaded = TlsLibrary_Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(TlsLibrary_IfLoaded(), loaded);
  EXPECT_EQ(TlsLibrary_Get(), loaded);  // loaded once
  // Both tables reach the same library.
  EXPECT_EQ(loaded->TLS_client_method(), lib.TLS_client_method());
}

TEST(TlsLibrary, AFailedLoadNamesTheFileAndLeavesNoEntry)
{
  struct Case {
    const char *what;
    const char *ssl;
    const char *crypto;
    const char *reason;  // part of the error
  };
  const Case cases[] = {
      {"no ssl library", "libtrevane-no-such-ssl.so.3", TLS_CRYPTO_FILE, "cannot load libtrevane-no-such-ssl.so.3"},
      {"no crypto library", TLS_SSL_FILE, "libtrevane-no-such-crypto.so.3", "cannot load libtrevane-no-such-crypto.so.3"},
      // A library that is there but is not libssl: the first name it lacks.
      {"another library as ssl", "libc.so.6", TLS_CRYPTO_FILE, "libc.so.6 lacks SSL_CIPHER_get_name"},
      {"another library as crypto", TLS_SSL_FILE, "libc.so.6", "libc.so.6 lacks ASN1_TIME_print"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TlsLibrary lib;
    std::string error;
    EXPECT_FALSE(TlsLibrary_Load(c.ssl, c.crypto, lib, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(empty_entries(lib).size(), sizeof(TlsLibrary) / sizeof(void *));
  }
}

}  // namespace
