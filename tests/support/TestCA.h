#pragma once
// A certificate authority made for one test run with the `openssl` program:
// its own key and CA certificate, and server certificates in four kinds,
// each with its key, in a temporary directory that the destructor removes.
//
//   good        signed by the CA, names "localhost" and 127.0.0.1, valid now
//   expired     signed by the CA, same names, valid only in January 2020
//   wrong host  signed by the CA, valid now, names only "wrong.invalid"
//   self-signed its own issuer, names "localhost" and 127.0.0.1, valid now
//
// Keys are EC P-256 (quick to make). The CA file is PEM: copy it into the
// certificate drawer a TLS context reads (platform/tls/TlsContext.h).
//
// Threads: one thread makes and uses a TestCA.

#include <initializer_list>
#include <string>

class TestCA {
public:
    enum Kind { Good = 0, Expired, WrongHost, SelfSigned, KindCount };
    struct Pair {
        std::string certificate;  // PEM file
        std::string key;          // PEM file, unencrypted
    };

    TestCA() = default;
    ~TestCA();
    TestCA(const TestCA &) = delete;
    TestCA &operator=(const TestCA &) = delete;

    // Makes everything in a new temporary directory (mode 0700). False with
    // Error() telling the step and the openssl output when a step failed
    // (among them: no openssl program).
    [[nodiscard]] bool Make();

    const std::string &Error() const { return error_; }
    const std::string &Directory() const { return dir_; }
    const std::string &CAFile() const { return caFile_; }
    const Pair &Server(Kind kind) const { return pairs_[kind]; }

private:
    bool run(const char *step, std::initializer_list<std::string> args);
    bool sign_with_ca(const std::string &name, const std::string &commonName, const std::string &names,
                      const char *start, const char *end);

    std::string openssl_, dir_, caFile_, caKey_, error_;
    Pair pairs_[KindCount];
};
