#pragma once
// A real FTP peer: vsftpd from the system (/usr/sbin/vsftpd), started as an
// ordinary process on a free 127.0.0.1 port with passive ports on loopback,
// a configuration, files and a protocol log of its own in a temporary
// directory, and stopped by its process id in Stop or the destructor. It
// runs as the launching user (no chroot, no change of ids, nothing under
// /etc is read or written): anonymous logins, also under the user name
// "ftp" with any password, serve the directory Root().
//
// What it serves (paths below the login directory):
//   small.txt          SmallText()
//   binary.bin         BinaryBody(): every byte value, 70000 bytes
//   big.bin            BigSize() bytes (only when that is not 0): each
//                      4-byte word its own index (little-endian), so a lost,
//                      doubled or moved block shows; or zeros when sparse
//   names/             a .message (two welcome lines) and files whose names
//                      hold blanks, quotes, "<", "&" and a Latin-1 letter
//                      (NameList()), and a directory "sub dir"
//   empty/             nothing
// The protocol log (Commands) records every command a client sent, with
// the password of a login masked.
//
// Threads: one thread makes, starts, uses and stops a fixture.

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

class VsftpdFixture {
public:
    static constexpr const char *WELCOME_FIRST = "Welcome to the names drawer";
    static constexpr const char *WELCOME_SECOND = "Names <here> & there";

    // A sparse big.bin holds zeros only (benchmarks: made at once).
    explicit VsftpdFixture(unsigned long long bigSize = 0, bool sparse = false);
    ~VsftpdFixture();
    VsftpdFixture(const VsftpdFixture &) = delete;
    VsftpdFixture &operator=(const VsftpdFixture &) = delete;

    // Writes everything and starts vsftpd; true once it accepts links (at
    // most about 10 seconds); a port taken meanwhile is retried with new
    // ports. False with Error() telling why (vsftpd missing among them).
    [[nodiscard]] bool Start();
    void Stop();

    const std::string &Error() const { return error_; }
    int Port() const { return port_; }
    // "ftp://127.0.0.1:<port>/" + path (path as it stands: escape it).
    std::string URL(const std::string &path, const std::string &login = "") const;
    // The login directory, as PWD names it.
    std::string Root() const { return dir_ + "/anon"; }
    // The commands sent since the start, "USER anonymous", "PASS <password>",
    // ..., each with the number of its session ("3 RETR small.txt").
    std::vector<std::string> Commands() const;
    // The anonymous passwords given, in order.
    std::vector<std::string> AnonymousPasswords() const;
    // The number of sessions (control links) seen so far.
    int Sessions() const;

    static std::string SmallText();
    static std::string BinaryBody();
    static std::vector<std::string> NameList();  // the file names in names/
    unsigned long long BigSize() const { return bigSize_; }
    // The bytes of big.bin as they are on disk.
    std::string BigBody() const;

private:
    bool write_files();
    bool write_configuration(int passiveBase);
    bool wait_until_accepting();

    unsigned long long bigSize_;
    bool sparse_;
    std::string vsftpd_, dir_, error_;
    ChildProcess process_;
    int port_ = 0;
};
