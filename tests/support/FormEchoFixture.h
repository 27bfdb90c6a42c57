#pragma once
// The form echo server (tests/support/form_echo.py, Python's standard
// library only) on a free 127.0.0.1 port: it answers every GET and POST with
// what it received, parsed by the library's own urlencoded and multipart
// parsers, as JSON with one key a line. Stopped by its process id in Stop
// or the destructor.
//
// Threads: one thread makes, starts, uses and stops a fixture.

#include <string>

#include "tests/support/ChildProcess.h"

class FormEchoFixture {
public:
    FormEchoFixture() = default;
    ~FormEchoFixture() { Stop(); }
    FormEchoFixture(const FormEchoFixture &) = delete;
    FormEchoFixture &operator=(const FormEchoFixture &) = delete;

    // Starts the server; true once it accepts links (at most about 15
    // seconds). False with Error() telling why.
    [[nodiscard]] bool Start();
    void Stop() { process_.Stop(); }

    const std::string &Error() const { return error_; }
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by path.
    std::string URL(const std::string &path) const;

    // The value of one key of an answer ("" when it has none): the JSON text
    // after "key": on its line, without the separating comma.
    static std::string Key(const std::string &answer, const std::string &key);

private:
    std::string error_;
    ChildProcess process_;
    int port_ = 0;
};

// A text as Python's json.dumps writes it (ASCII only: \uXXXX beyond).
std::string FormEcho_JSONString(const std::string &text);
