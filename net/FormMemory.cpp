/*
 * Keeps form values as byte strings in one map, where store and look-up build the same binary key,
 * so both must pass the numbers and URL alike.
 */
#include "net/FormMemory.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace {

// Key: the two numbers as 8 bytes, then the whole page URL.
std::unordered_map<std::string, std::string> g_values;

std::string make_key(CONST_STRPTR pageURL, ULONG elementNumber, ULONG formNumber)
{
    // The numbers take a fixed 8 bytes, so they cannot run into the URL.
    std::string key(8, '\0');
    memcpy(&key[0], &formNumber, 4);
    memcpy(&key[4], &elementNumber, 4);
    key += pageURL;
    return key;
}

}  // namespace

void FormMemory_Init() { g_values.clear(); }

BOOL FormMemory_Store(CONST_STRPTR pageURL, ULONG elementNumber, ULONG formNumber, CONST_APTR value,
                      LONG length)
{
    if (!pageURL)
        return FALSE;
    // "abc" with length -1 stores 4 bytes. Length 0 stores an empty value, which still counts as
    // remembered.
    size_t size = length < 0 ? (value ? strlen(static_cast<const char *>(value)) + 1 : 0) : size_t(length);
    if (size > 0 && !value)
        return FALSE;
    try {
        std::string bytes;
        if (size)
            bytes.assign(static_cast<const char *>(value), size);
        g_values[make_key(pageURL, elementNumber, formNumber)] = std::move(bytes);
    } catch (const std::bad_alloc &) {
        return FALSE;
    }
    return TRUE;
}

CONST_APTR FormMemory_Lookup(CONST_STRPTR pageURL, ULONG elementNumber, ULONG formNumber, ULONG *length)
{
    // Every control of a page asks as it is made: without a key to build.
    if (!pageURL || g_values.empty())
        return nullptr;
    auto it = g_values.find(make_key(pageURL, elementNumber, formNumber));
    if (it == g_values.end())
        return nullptr;
    if (length)
        *length = ULONG(it->second.size());
    // Not NULL even for an empty value. Adding other keys does not move it, but FormMemory_Init
    // frees it.
    return it->second.data();
}
