// The User-Agent text. A file of its own so that what needs only the text
// (the script engine's navigator) does not link the whole HTTP client.

#include <cstdio>
#include <mutex>

#include "core/Prefs.h"
#include "core/System.h"
#include "include/PrefIds.h"
#include "net/Http.h"

namespace {

constexpr size_t USER_AGENT_MAX = 127;

std::mutex g_agentLock;
std::string g_userAgent;

}  // namespace

void Http_BuildUserAgent()
{
    LONG spoof = Prefs_GetInt(PREF_NET_SPOOF, 0);
    std::string text;
    if (spoof >= 1 && spoof <= 3) {
        Prefs_CopyString(ULONG(PREF_NET_SPOOFAGENT + spoof - 1), "(none)", text);
    } else {
        char buffer[USER_AGENT_MAX + 1];
        std::snprintf(buffer, sizeof buffer, "AmigaTrevane/3.3.123 (%s/%s)", System_OSName(),
                      System_ProcessorText());
        text = buffer;
    }
    if (text.size() > USER_AGENT_MAX)
        text.resize(USER_AGENT_MAX);
    std::lock_guard<std::mutex> hold(g_agentLock);
    g_userAgent = text;
}

std::string Http_UserAgent()
{
    {
        std::lock_guard<std::mutex> hold(g_agentLock);
        if (!g_userAgent.empty())
            return g_userAgent;
    }
    Http_BuildUserAgent();
    std::lock_guard<std::mutex> hold(g_agentLock);
    return g_userAgent;
}
