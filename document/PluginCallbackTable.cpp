// The network and colour entries of the plug-ins' callback table: thin
// wrappers that give the C ABI its plain types.

#include "document/PluginCallbackTable.h"

#include <cstring>
#include <string>

#include "core/PluginHost.h"
#include "document/Color.h"
#include "net/NetRequest.h"
#include "net/NetShared.h"
#include "net/URL.h"

namespace {

// The cast cannot check anything, so the pointer must be one that open_request returned and that
// has not been closed since.
NetRequest *request_of(void *request)
{
    return static_cast<NetRequest *>(request);
}

const char *text_of(CONST_STRPTR text)
{
    return reinterpret_cast<const char *>(text);
}

// A null address gives a null request, while a null referrer is passed on. The flag is reduced to
// 0 or 1, so a plug-in that passes 5 is treated like one that passes 1.
void *open_request(const char *url, const char *referrer, Object *owner, LONG flag)
{
    if (!url)
        return nullptr;
    return NetRequest_Open(reinterpret_cast<CONST_STRPTR>(url), reinterpret_cast<CONST_STRPTR>(referrer), owner,
                           nullptr, nullptr, 0, flag ? 1 : 0);
}

// The wrappers from here to get_url accept a null request, so a plug-in may pass on the result of
// a failed open. The answer is then -1 for the state and the expected length, 0 for the bytes
// received and null for texts; the actions do nothing.
LONG get_state(void *request) { return request ? NetRequest_GetState(request_of(request)) : -1; }
void close_request(void *request) { if (request) NetRequest_Close(request_of(request)); }
const char *get_mime_type(void *request) { return request ? text_of(NetRequest_GetMimeType(request_of(request))) : nullptr; }
const char *get_data(void *request) { return request ? text_of(NetRequest_GetData(request_of(request))) : nullptr; }
ULONG get_received(void *request) { return request ? NetRequest_GetReceived(request_of(request)) : 0; }
LONG get_expected(void *request) { return request ? NetRequest_GetExpectedLength(request_of(request)) : -1; }
void complete(void *request) { if (request) NetRequest_Complete(request_of(request)); }
void abort_request(void *request) { if (request) NetRequest_Abort(request_of(request)); }
const char *get_final_url(void *request) { return request ? text_of(NetRequest_GetFinalURL(request_of(request))) : nullptr; }
const char *get_url(void *request) { return request ? text_of(NetRequest_GetURL(request_of(request))) : nullptr; }

void save_to_file(void *request, const char *path, ULONG startOffset)
{
    if (request && path)
        NetRequest_SaveToFile(request_of(request), reinterpret_cast<CONST_STRPTR>(path), startOffset);
}

// The caller says how big its buffer is; the answer is the whole length,
// so a short buffer is noticed rather than overrun.
ULONG join_url(const char *base, const char *relative, char *out, ULONG size)
{
    std::string joined = URL_Join(reinterpret_cast<CONST_STRPTR>(base ? base : ""),
                                  reinterpret_cast<CONST_STRPTR>(relative ? relative : ""));
    // A null buffer or a size of 0 only asks for the length. The size test also keeps size - 1
    // below from wrapping round.
    if (out && size) {
        // One byte is kept for the terminator. A result of 20 characters with a size of 8 copies
        // 7, ends the text at out[7] and still returns 20, so a return value of size or more means
        // the text was cut.
        size_t n = std::min<size_t>(joined.size(), size - 1);
        std::memcpy(out, joined.data(), n);
        out[n] = 0;
    }
    return ULONG(joined.size());
}

ULONG parse_color(const char *text, UBYTE *red, UBYTE *green, UBYTE *blue)
{
    // Null text is parsed as an empty string. The channels lie in the order red, green, blue from
    // the high end: 0x336699 gives 0x33, 0x66 and 0x99. Each output pointer may be null when the
    // caller does not want that channel.
    ULONG rgb = Color_Parse(reinterpret_cast<CONST_STRPTR>(text ? text : ""));
    if (red)
        *red = UBYTE(rgb >> 16);
    if (green)
        *green = UBYTE(rgb >> 8);
    if (blue)
        *blue = UBYTE(rgb);
    return rgb & 0xFF;
}

}  // namespace

void PluginCallbackTable_Install()
{
    // Starts zeroed, so an entry not assigned below is null. The table is a local, and its address
    // is good only for the duration of the Plugin_InstallCallbacks call.
    PluginCallbacks table{};
    table.pc_Open = open_request;
    table.pc_GetState = get_state;
    table.pc_Close = close_request;
    table.pc_GetMimeType = get_mime_type;
    table.pc_GetData = get_data;
    table.pc_GetReceived = get_received;
    table.pc_GetExpectedLength = get_expected;
    table.pc_Complete = complete;
    table.pc_SaveToFile = save_to_file;
    table.pc_GetFinalURL = get_final_url;
    table.pc_GetURL = get_url;
    table.pc_Lock = NetShared_Lock;
    table.pc_Unlock = NetShared_Unlock;
    table.pc_Abort = abort_request;
    table.pc_GetFinalURL2 = get_final_url;
    table.pc_JoinURL = join_url;
    table.pc_ParseColor = parse_color;
    Plugin_InstallCallbacks(&table);
}
