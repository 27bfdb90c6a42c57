#pragma once
// What the page view tests share: the page engine, a transfer the test
// drives by hand, and reading a fixture file.

#include <cstring>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <string>

#include "net/Http.h"
#include "net/NetConnection.h"
#include "net/NetRequest.h"
#include "net/NetServer.h"
#include "browser/PageViewClass.h"
#include "document/LayoutGroupClass.h"
#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "tools/pagedump/PageDumpHost.h"

namespace pageview_test {

// A transfer the test drives by hand: its bytes arrive when told.

struct HandTransfer {
    NetConnection conn;
    NetRequest request{};
    std::string url, fullURL, referrer;
    std::string body;
    std::string buffer;  // what has arrived, zero-terminated as the server keeps it

    HandTransfer(const std::string &fullURLText, const std::string &mime, std::string bytes)
        : fullURL(fullURLText), body(std::move(bytes))
    {
        url = fullURL.substr(0, fullURL.find('#'));
        request.nr_URL = url.data();
        request.nr_FullURL = fullURL.data();
        request.nr_Connection = &conn;
        conn.nc_MimeType = mime;
        conn.nc_Protocol = url.rfind("file:", 0) == 0 ? PROTO_LOCAL : PROTO_HTTP;
        buffer.assign(body.size() + 1, '\0');
        conn.nc_Data = reinterpret_cast<UBYTE *>(buffer.data());
        conn.nc_Size = ULONG(buffer.size());
        conn.nc_State = CONN_NEW;
    }
    ~HandTransfer() { conn.nc_Data = nullptr; }
    HandTransfer(const HandTransfer &) = delete;
    HandTransfer &operator=(const HandTransfer &) = delete;
    void Arrive(ULONG bytes)
    {
        std::memcpy(buffer.data(), body.data(), bytes);
        buffer[bytes] = 0;
        conn.nc_Used = bytes;
        conn.nc_Received = bytes;
    }
    void End(bool ok)
    {
        Arrive(ULONG(body.size()));
        conn.nc_State = ok ? CONN_DONE : CONN_FAILED;
    }
};

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The page engine with the network, started once for the whole program.
// The network server is stopped before the program's statics go, so its
// task never runs while its state is destroyed.
inline bool EnsureHost()
{
    static bool host = [] {
        bool started = PageDumpHost_Init(true);
        if (started)
            std::atexit([] {
                NetServer_Stop();
                Http_Cleanup();
            });
        return started;
    }();
    return host;
}

// A headless screen with the page engine and the page view class, for a
// test suite; false when something cannot start.
inline bool OpenScreen()
{
    return Display_Open(DisplayBackendKind::Headless) && Intuition_Open() && EnsureHost() && PageViewClass_Create();
}

inline void CloseScreen()
{
    PageViewClass_Delete();
    Intuition_Close();
    Display_Close();
}

// The first line piece of a link in a group, or NULL.
inline const LineFragment *FirstLinkPiece(Object *group)
{
    for (const LineFragment *f = LayoutGroup_FirstFragment(group); f; f = LayoutGroup_NextFragment(f))
        if (f->item->link)
            return f;
    return nullptr;
}

}  // namespace pageview_test
