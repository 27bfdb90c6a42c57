/*
 * Starts a Python HTTP server for form tests and picks values out of its answers. Start() hands
 * the script a file path, polls that file for the port number and then tries the port, which URL()
 * builds on. Key() returns a value as raw JSON text, quotes and escapes included, and
 * FormEcho_JSONString() spells a plain string in that form, so the two can be compared without a
 * JSON parser.
 */
#include "tests/support/FormEchoFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/LoopbackPort.h"

namespace {

constexpr int ACCEPT_WAIT_MS = 15000;

}  // namespace

bool FormEchoFixture::Start()
{
    std::string python = ChildProcess_Find("python3");
    if (python.empty()) {
        error_ = "no python3";
        return false;
    }
    // The script lies beside this file; it takes a port of its own choice
    // (no other peer can take it in between) and writes its number.
    std::string here = __FILE__;
    std::string script = here.substr(0, here.rfind('/') + 1) + "form_echo.py";
    char pattern[] = "/tmp/trevane-form-echo-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) {
        error_ = "cannot make the port file";
        return false;
    }
    // mkstemp serves only to get a unique name; the empty file goes away before the script starts.
    close(fd);
    std::string portFile = pattern;
    std::remove(portFile.c_str());
    if (!process_.Start({python, script, portFile})) {
        error_ = "cannot start the form echo server";
        return false;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ACCEPT_WAIT_MS);
    while (std::chrono::steady_clock::now() < end && process_.Running()) {
        std::string text = ChildProcess_ReadFile(portFile);
        // A file that is absent and one that is still empty both read as "", so polling goes on
        // until there is text.
        if (!text.empty()) {
            // Text without a leading number gives port 0, which ends the wait at once as a
            // failure, as does a port that does not accept.
            port_ = std::atoi(text.c_str());
            std::remove(portFile.c_str());
            if (port_ > 0 && LoopbackPort_Accepts(port_))
                return true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::remove(portFile.c_str());
    process_.Stop();
    error_ = "the form echo server did not come up";
    return false;
}

std::string FormEchoFixture::URL(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string FormEchoFixture::Key(const std::string &answer, const std::string &key)
{
    // The key and its value must share a line, with one space after the colon. For the key name,
    // the line "name": "x", gives "x" with its quotes but without the comma.
    std::string head = "\"" + key + "\": ";
    size_t at = answer.find(head);
    if (at == std::string::npos)
        return "";
    at += head.size();
    size_t end = answer.find('\n', at);
    std::string value = answer.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!value.empty() && value.back() == ',')
        value.pop_back();
    // Only for this key is a closing brace taken off, so 3} becomes 3; under another key it stays
    // part of the value.
    if (!value.empty() && value.back() == '}' && key == "errors")
        value.pop_back();
    return value;
}

std::string FormEcho_JSONString(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20 || c >= 0x80) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}
