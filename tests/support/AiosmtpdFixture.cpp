/*
 * Runs a Python mail server as a child process and turns the mail it stored into maps of text.
 * Start() finds the interpreter, makes the directory and polls the server's port until it accepts;
 * Messages() needs both of these and runs a second Python program over the stored mail. The
 * directory outlives Stop(), so mail can still be read once the server has ended.
 */
#include "tests/support/AiosmtpdFixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/LoopbackPort.h"

namespace {

constexpr int START_ATTEMPTS = 3;
constexpr int ACCEPT_WAIT_MS = 15000;

std::string from_hex(const std::string &hex)
{
    std::string out;
    // Two hex digits make one byte, so "4869" gives "Hi"; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

AiosmtpdFixture::~AiosmtpdFixture()
{
    // The server must end first, or it could still write into the directory while it is being
    // removed.
    Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool AiosmtpdFixture::Start()
{
    python_ = ChildProcess_Find("python3");
    if (python_.empty() || ChildProcess_Run({python_, "-c", "import aiosmtpd"}, 30000) != 0) {
        error_ = "no python3 with aiosmtpd (install the packages of scripts/packages/peers.txt)";
        return false;
    }
    // A second Start() keeps the directory, so mail from an earlier run still shows up in
    // Messages().
    if (dir_.empty()) {
        char pattern[] = "/tmp/trevane-smtp-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = "cannot make a temporary directory";
            return false;
        }
        dir_ = pattern;
    }
    // Another process can take the free port before the server binds it, so each attempt asks for
    // a new one.
    for (int attempt = 0; attempt < START_ATTEMPTS; attempt++) {
        port_ = LoopbackPort_Free();
        std::string listen = "127.0.0.1:" + std::to_string(port_);
        if (!process_.Start({python_, "-m", "aiosmtpd", "-n", "-l", listen, "-c", "aiosmtpd.handlers.Mailbox",
                             dir_ + "/maildir"},
                            dir_ + "/aiosmtpd.out")) {
            error_ = "cannot start aiosmtpd";
            return false;
        }
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ACCEPT_WAIT_MS);
        // Running() ends the wait early when the server has exited, for instance because its port
        // was taken.
        while (std::chrono::steady_clock::now() < end && process_.Running()) {
            if (LoopbackPort_Accepts(port_))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        process_.Stop();
    }
    error_ = "aiosmtpd did not come up: " + ChildProcess_ReadFile(dir_ + "/aiosmtpd.out");
    return false;
}

void AiosmtpdFixture::Stop()
{
    process_.Stop();
}

std::vector<AiosmtpdFixture::Message> AiosmtpdFixture::Messages() const
{
    std::vector<Message> messages;
    std::string out = dir_ + "/parsed.out";
    // ChildProcess_Run appends to its log, so results of an earlier call would be read again as
    // extra messages.
    std::remove(out.c_str());
    // The parser lies beside this file's folder, in the test fixtures.
    std::string script =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures/mail/parse_maildir.py").string();
    if (ChildProcess_Run({python_, script, dir_ + "/maildir"}, 30000, out) != 0)
        return messages;
    std::istringstream lines(ChildProcess_ReadFile(out));
    std::string line;
    Message current;
    // The line "Body 4869" sets current["Body"] to "Hi", and "--" closes the message. Lines
    // without a blank are skipped.
    while (std::getline(lines, line)) {
        if (line == "--") {
            messages.push_back(current);
            current.clear();
            continue;
        }
        size_t blank = line.find(' ');
        if (blank != std::string::npos)
            current[line.substr(0, blank)] = from_hex(line.substr(blank + 1));
    }
    return messages;
}
