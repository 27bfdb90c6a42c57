/*
 * Plays a list of steps on each accepted link, in the thread of that link, and gives up on a
 * script as soon as a step fails. Bytes read beyond one request stay in a buffer local to the run,
 * so the next Expect step finds a request that was sent early. The recorded requests and the count
 * of finished scripts are shared by all links and guarded by the lock.
 */
#include "tests/support/ScriptedServer.h"

#include <algorithm>
#include <cstdlib>

#include <strings.h>

namespace {

constexpr int STEP_TIME_LIMIT_MS = 10000;

// The Content-Length of a request header, 0 when there is none.
size_t content_length(const std::string &header)
{
    size_t at = 0;
    // The search begins behind the first line end, so the request line itself is never taken for a
    // field.
    while ((at = header.find('\n', at)) != std::string::npos) {
        at++;
        static const char name[] = "content-length:";
        // sizeof counts the terminating zero, hence the - 1. strtoull skips the space after the
        // colon and stops at the CR, so "Content-Length: 12" gives 12.
        if (header.size() - at > sizeof name - 1 && strncasecmp(header.c_str() + at, name, sizeof name - 1) == 0)
            return size_t(std::strtoull(header.c_str() + at + sizeof name - 1, nullptr, 10));
    }
    return 0;
}

}  // namespace

Script Script_Answer(const std::string &answer)
{
    return {ScriptStep::ExpectRequest(), ScriptStep::SendText(answer), ScriptStep::CloseLink()};
}

bool ScriptedServer::Start()
{
    if (scripts_.empty())
        return false;
    return server_.Start([this](int &fd, int index) { run(fd, index); });
}

std::string ScriptedServer::URL(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

std::vector<std::string> ScriptedServer::Requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

int ScriptedServer::Finished() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return finished_;
}

void ScriptedServer::run(int &fd, int index)
{
    // Links past the list are clamped to the last script: with three scripts, link 7 runs
    // scripts_[2].
    const Script &script = scripts_[std::min(size_t(index), scripts_.size() - 1)];
    std::string pending;
    for (const ScriptStep &step : script) {
        switch (step.kind) {
        case ScriptStep::Expect: {
            std::string header;
            if (!server_.ReadHeader(fd, pending, header, STEP_TIME_LIMIT_MS))
                return;
            size_t body = content_length(header);
            // The wait is for at most 16 MiB (1 << 24 bytes), so a huge announced length does not
            // ask for unlimited buffering.
            bool whole = body == 0 || server_.ReadBytes(fd, pending, std::min(body, size_t(1) << 24), STEP_TIME_LIMIT_MS);
            {
                std::lock_guard<std::mutex> guard(lock_);
                // A request whose body stays incomplete is still recorded, by its header alone,
                // before the script ends.
                requests_.push_back(whole ? header + pending.substr(0, body) : header);
            }
            if (!whole)
                return;
            // Only the body is removed; bytes behind it belong to the next request.
            pending.erase(0, body);
            break;
        }
        case ScriptStep::Send:
            if (!server_.SendAll(fd, step.bytes.data(), step.bytes.size(), STEP_TIME_LIMIT_MS))
                return;
            break;
        case ScriptStep::Drip:
            // A count below 1 is raised to 1, since a step of 0 would never advance. Ten bytes
            // with count 4 go out as 4, 4 and 2, with a pause after each piece, the last included.
            for (size_t at = 0; at < step.bytes.size(); at += size_t(std::max(step.count, 1))) {
                size_t size = std::min(size_t(std::max(step.count, 1)), step.bytes.size() - at);
                if (!server_.SendAll(fd, step.bytes.data() + at, size, STEP_TIME_LIMIT_MS) ||
                    !server_.Pause(step.intervalMs))
                    return;
            }
            break;
        case ScriptStep::Pause:
            if (!server_.Pause(step.intervalMs))
                return;
            break;
        case ScriptStep::Close:
            server_.CloseGracefully(fd);
            break;
        case ScriptStep::Reset:
            LoopbackServer::Reset(fd);
            break;
        }
        // Once a step leaves the descriptor negative, the remaining steps are skipped. This break
        // still reaches the count below, unlike the returns above.
        if (fd < 0)
            break;
    }
    if (fd >= 0)
        server_.CloseGracefully(fd);  // the end of a script closes in order
    // Counting comes after the close, so a test that sees the number rise knows that the script is
    // done with its link.
    std::lock_guard<std::mutex> guard(lock_);
    finished_++;
}
