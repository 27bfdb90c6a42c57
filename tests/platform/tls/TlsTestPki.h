#pragma once
// The certificates every TLS test uses, made once per test program in a
// private directory:
//   ca          the test authority (ca.pem, ca.der); drawer "trusted/" holds ca.pem
//   good        localhost and 127.0.0.1, signed by ca
//   expired     localhost and 127.0.0.1, signed by ca, validity over yesterday
//   wronghost   other.example only, signed by ca
//   selfsigned  localhost and 127.0.0.1, signed by itself
//   selfsigned2 the same names, another key (a swapped certificate)
//   stranger    localhost and 127.0.0.1, signed by an authority nobody trusts
// Each server certificate X is X.pem with its key X.key.

#include <string>

#include "TlsTestSupport.h"

namespace tlstest {

class Pki {
 public:
  Pki()
  {
    Identity ca = make_identity({"Trevane Test CA", "", -1, 365, true}, nullptr);
    Identity otherCa = make_identity({"Unknown Test CA", "", -1, 365, true}, nullptr);
    ok_ = !dir_.path().empty() && write_pem(dir_.file("ca.pem"), ca.certificate) &&
          write_der(dir_.file("ca.der"), ca.certificate);
    const std::string both = "DNS:localhost,IP:127.0.0.1";
    save("good", make_identity({"localhost", both, -1, 30, false}, &ca));
    save("expired", make_identity({"localhost", both, -30, -1, false}, &ca));
    save("wronghost", make_identity({"other.example", "DNS:other.example", -1, 30, false}, &ca));
    save("selfsigned", make_identity({"localhost", both, -1, 30, false}, nullptr));
    save("selfsigned2", make_identity({"localhost", both, -1, 30, false}, nullptr));
    save("stranger", make_identity({"localhost", both, -1, 30, false}, &otherCa));
    std::error_code ignored;
    fs::create_directory(dir_.file("trusted"), ignored);
    fs::copy_file(dir_.file("ca.pem"), dir_.file("trusted/ca.pem"), ignored);
    ok_ = ok_ && fs::exists(dir_.file("trusted/ca.pem"));
  }

  bool ok() const { return ok_; }
  const TempDir &dir() const { return dir_; }
  std::string cert(const std::string &name) const { return dir_.file(name + ".pem"); }
  std::string key(const std::string &name) const { return dir_.file(name + ".key"); }
  std::string file(const std::string &name) const { return dir_.file(name); }
  // The drawer that trusts the test authority.
  std::string trusted() const { return dir_.file("trusted"); }

 private:
  void save(const std::string &name, const Identity &id)
  {
    ok_ = ok_ && write_pem(cert(name), id.certificate) && write_key(key(name), id.key);
  }

  TempDir dir_;
  bool ok_ = false;
};

inline const Pki &pki()
{
  static Pki instance;
  return instance;
}

// A context that trusts the test authority (and the system's), with options.
inline TlsContext *trusting_context(TlsContextOptions options = {})
{
  std::string drawer = pki().trusted();
  options.certificateDrawer = drawer.c_str();
  return Tls_CreateContext(&options);
}

}  // namespace tlstest
