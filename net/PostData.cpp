/*
 * Keeps submitted form bodies in memory and names each by a number that can travel inside a URL. A
 * body is copied into a block of its own, and its place in a table gives the number.
 * PostData_MarkerURL appends that number to a URL, PostData_FindMarker reads it back, and
 * PostData_Fetch turns it into the bytes. Blocks are freed only by PostData_Init, so no fetched
 * pointer may be in use when that runs.
 */
#include "net/PostData.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// One stored body; the bytes follow the header in the same allocation.
struct PostBody {
    ULONG pb_Length;
    ULONG pb_Number;
    UBYTE pb_Multipart;
    // The three bytes are part of sizeof(PostBody), so allocating the header plus the length
    // leaves them over as the zeros at the end. calloc clears them.
    UBYTE pb_Data[3];  // pb_Length bytes, then three zero bytes
};

// Numbers are consecutive from 1, so body n is at index n - 1.
std::mutex g_lock;
std::vector<PostBody *> g_bodies;

void free_bodies()
{
    for (PostBody *body : g_bodies)
        free(body);
    g_bodies.clear();
}

}  // namespace

void PostData_Init()
{
    std::lock_guard<std::mutex> guard(g_lock);
    free_bodies();
}

ULONG PostData_Store(CONST_APTR bytes, LONG length, BOOL multipart)
{
    size_t size = length < 0 ? (bytes ? strlen(static_cast<const char *>(bytes)) : 0) : size_t(length);
    if (size > 0 && !bytes)
        return 0;
    // Keeps the length within pb_Length and the size of the whole block within 32 bits.
    if (size > 0xFFFFFFFFu - sizeof(PostBody))
        return 0;
    auto *body = static_cast<PostBody *>(calloc(1, sizeof(PostBody) + size));
    if (!body)
        return 0;
    body->pb_Length = ULONG(size);
    body->pb_Multipart = multipart ? 1 : 0;
    if (size)
        memcpy(body->pb_Data, bytes, size);
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_bodies.size() >= 0xFFFFFFFFu) {
        free(body);
        return 0;
    }
    // The table may fail to grow. The block is not in it yet, so it is freed here and the caller
    // gets 0 instead of an exception.
    try {
        g_bodies.push_back(body);
    } catch (const std::bad_alloc &) {
        free(body);
        return 0;
    }
    // Still under the lock, so the body has its number before another task can find it.
    body->pb_Number = ULONG(g_bodies.size());
    return body->pb_Number;
}

const UBYTE *PostData_Fetch(ULONG number, ULONG *length, BOOL *multipart)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (number == 0 || number > g_bodies.size())
        return nullptr;
    const PostBody *body = g_bodies[number - 1];
    if (length)
        *length = body->pb_Length;
    if (multipart)
        *multipart = body->pb_Multipart ? TRUE : FALSE;
    // Used by the caller after the lock is gone: a growing table moves only its pointers, not the
    // blocks.
    return body->pb_Data;
}

std::string PostData_MarkerURL(CONST_STRPTR actionURL, ULONG number)
{
    std::string url = actionURL ? actionURL : "";
    url += "?{";
    url += std::to_string(number);
    url += '}';
    url += char(POSTDATA_MARKER_END);
    return url;
}

BOOL PostData_FindMarker(CONST_STRPTR url, ULONG *number, size_t *start)
{
    if (!url)
        return FALSE;
    // Only the last "?" counts, so a query in the action URL does no harm: "/a?x=1?{12}" and the
    // end byte give number 12 and start 6.
    const char *question = strrchr(url, '?');
    if (!question || question[1] != '{')
        return FALSE;
    const char *p = question + 2;
    uint64_t value = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + ULONG(*p - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however many digits follow;
        // 4294967296 is refused.
        if (value > 0xFFFFFFFFu)
            return FALSE;
        p++;
    }
    // The order matters: p[1] is read only after a "}", and p[2] only after the end byte, so the
    // test never passes the closing zero. "?{}" fails for want of a digit.
    if (p == digits || p[0] != '}' || UBYTE(p[1]) != POSTDATA_MARKER_END || p[2] != 0)
        return FALSE;
    if (number)
        *number = ULONG(value);
    if (start)
        *start = size_t(question - url);
    return TRUE;
}
