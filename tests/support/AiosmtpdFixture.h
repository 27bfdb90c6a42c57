#pragma once
// A real SMTP peer: aiosmtpd (Python, from the system's packages) on a free
// 127.0.0.1 port, storing every message it takes in a Maildir of its own
// temporary directory; Messages() has them parsed by Python's email library
// (tests/fixtures/mail/parse_maildir.py). Stopped by its process id in Stop
// or the destructor.
//
// Threads: one thread makes, starts, uses and stops a fixture.

#include <map>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

class AiosmtpdFixture {
public:
    // One message as the email library read it: the header fields by name
    // (decoded, RFC 2047 words included), "Body" (the decoded text), "Charset",
    // "DateParsed" ("yes"/"no"), "Defects" (a count), "X-MailFrom" and
    // "X-RcptTo" (the envelope), "Raw" (the bytes as stored).
    using Message = std::map<std::string, std::string>;

    AiosmtpdFixture() = default;
    ~AiosmtpdFixture();
    AiosmtpdFixture(const AiosmtpdFixture &) = delete;
    AiosmtpdFixture &operator=(const AiosmtpdFixture &) = delete;

    // Starts the server; true once it accepts links (at most about 15
    // seconds). False with Error() telling why (python3 or aiosmtpd missing).
    [[nodiscard]] bool Start();
    void Stop();

    const std::string &Error() const { return error_; }
    int Port() const { return port_; }
    // Every message taken so far, oldest first.
    std::vector<Message> Messages() const;

private:
    std::string python_, dir_, error_;
    ChildProcess process_;
    int port_ = 0;
};
