/*
 * Builds a small certificate authority by running the openssl program in a new temporary
 * directory. Make works strictly in order: the directory, the database files, the CA's own key and
 * certificate, three server certificates signed with them, and last a self-signed one. The first
 * failure ends it, with the step and the program's output kept in the error text. What was written
 * up to then stays until the destructor removes the directory.
 */
#include "tests/support/TestCA.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

constexpr int OPENSSL_TIME_LIMIT_MS = 30000;

}  // namespace

TestCA::~TestCA()
{
    // An empty name means that Make never got a directory. The overload with an error code keeps a
    // failed removal from throwing out of the destructor.
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool TestCA::run(const char *step, std::initializer_list<std::string> args)
{
    std::vector<std::string> argv{openssl_};
    argv.insert(argv.end(), args);
    std::string log = dir_ + "/openssl.log";
    std::error_code ignored;
    // The log of the step before is removed first, so the error text cannot quote output that
    // belongs to another step.
    std::filesystem::remove(log, ignored);
    int status = ChildProcess_Run(argv, OPENSSL_TIME_LIMIT_MS, log);
    if (status == 0)
        return true;
    error_ = std::string("openssl ") + step + " failed (" + std::to_string(status) + "): " + ChildProcess_ReadFile(log);
    return false;
}

// A key, a request and a certificate signed by the CA through `openssl ca`,
// which takes explicit validity dates (YYYYMMDDHHMMSSZ; "" = from now for
// two days).
bool TestCA::sign_with_ca(const std::string &name, const std::string &commonName, const std::string &names,
                          const char *start, const char *end)
{
    // Everything for one certificate shares this stem: "good" gives good.key, good.csr, good.ext
    // and good.pem.
    std::string base = dir_ + "/" + name;
    if (!run("req (server)", {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                              "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + commonName}))
        return false;
    std::string extensions = base + ".ext";
    // The names go in when the CA signs and not with the request, because `openssl ca` ignores
    // extensions in a request unless its configuration asks to copy them, and ca.cnf does not.
    if (!ChildProcess_WriteFile(extensions, "subjectAltName=" + names + "\nbasicConstraints=CA:FALSE\n")) {
        error_ = "cannot write " + extensions;
        return false;
    }
    std::vector<std::string> dates;
    // Only start is tested, so a caller gives both dates or neither; an end without a start would
    // be ignored.
    if (*start)
        dates = {"-startdate", start, "-enddate", end};
    else
        dates = {"-days", "2"};
    // The number of arguments depends on the dates, which the fixed list taken by run cannot
    // express, so the command is put together here. -batch keeps openssl from asking for
    // confirmation and waiting for an answer.
    std::vector<std::string> argv{openssl_, "ca", "-config", dir_ + "/ca.cnf", "-batch", "-notext",
                                  "-cert", caFile_, "-keyfile", caKey_, "-in", base + ".csr",
                                  "-out", base + ".pem", "-extfile", extensions};
    argv.insert(argv.end(), dates.begin(), dates.end());
    std::string log = dir_ + "/openssl.log";
    if (ChildProcess_Run(argv, OPENSSL_TIME_LIMIT_MS, log) != 0) {
        error_ = "openssl ca failed for " + name + ": " + ChildProcess_ReadFile(log);
        return false;
    }
    return true;
}

bool TestCA::Make()
{
    openssl_ = ChildProcess_Find("openssl");
    if (openssl_.empty()) {
        error_ = "no openssl program (install the packages of scripts/packages/peers.txt)";
        return false;
    }
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/trevane-ca-XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "cannot make a temporary directory";
        return false;
    }
    dir_ = pattern;
    caFile_ = dir_ + "/ca.pem";
    caKey_ = dir_ + "/ca.key";

    // The small database `openssl ca` keeps, with absolute paths: nothing
    // here depends on the working directory.
    std::string config = "[ca]\ndefault_ca = test_ca\n[test_ca]\n"
                         "database = " + dir_ + "/index.txt\n"
                         "new_certs_dir = " + dir_ + "\n"
                         "serial = " + dir_ + "/serial\n"
                         "default_md = sha256\npolicy = any\nunique_subject = no\n"
                         "[any]\ncommonName = supplied\n";
    // `openssl ca` needs the index to exist even when it is empty, and takes the next serial
    // number, in hexadecimal, from the serial file. The setting unique_subject = no matters
    // because good and expired share the subject CN=localhost, and the second would otherwise be
    // refused.
    if (!ChildProcess_WriteFile(dir_ + "/ca.cnf", config) || !ChildProcess_WriteFile(dir_ + "/index.txt", "") ||
        !ChildProcess_WriteFile(dir_ + "/serial", "1000\n")) {
        error_ = "cannot write the CA database";
        return false;
    }
    // CA:TRUE and keyCertSign are what let a verifier accept this certificate as an issuer. Its
    // three days outlast the two days of the certificates signed below.
    if (!run("req (CA)", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                          "-keyout", caKey_, "-out", caFile_, "-days", "3", "-subj", "/CN=Trevane Test CA",
                          "-addext", "basicConstraints=critical,CA:TRUE",
                          "-addext", "keyUsage=critical,keyCertSign,cRLSign"}))
        return false;

    const std::string local = "DNS:localhost,IP:127.0.0.1";
    // Each bad certificate differs from the good one in one respect, the dates or the names, so a
    // client's refusal can be traced to that cause.
    if (!sign_with_ca("good", "localhost", local, "", "") ||
        !sign_with_ca("expired", "localhost", local, "20200101000000Z", "20200102000000Z") ||
        !sign_with_ca("wronghost", "wrong.invalid", "DNS:wrong.invalid", "", ""))
        return false;
    // The pairs are filled in only after all three signatures succeeded; until then Server returns
    // empty paths.
    pairs_[Good] = {dir_ + "/good.pem", dir_ + "/good.key"};
    pairs_[Expired] = {dir_ + "/expired.pem", dir_ + "/expired.key"};
    pairs_[WrongHost] = {dir_ + "/wronghost.pem", dir_ + "/wronghost.key"};

    std::string self = dir_ + "/selfsigned";
    // With -x509 the request is signed by its own key at once, so neither the CA nor its database
    // takes part. That is why the names are passed with -addext here and not through an extension
    // file.
    if (!run("req (self-signed)", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                   "-keyout", self + ".key", "-out", self + ".pem", "-days", "2",
                                   "-subj", "/CN=localhost", "-addext", "subjectAltName=" + local}))
        return false;
    pairs_[SelfSigned] = {self + ".pem", self + ".key"};
    return true;
}
