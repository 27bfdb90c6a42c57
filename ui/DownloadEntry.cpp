// The download record's text rules.

#include "ui/DownloadEntry.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "include/CatalogIds.h"
#include "net/URL.h"
#include "net/URLParts.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

namespace {

// Turns URLs, times, sizes and paths into the texts and names a download shows or saves under. The
// functions keep no state and can be called in any order; only Download_FreePath looks at the
// disk.
constexpr size_t NAME_MAX_BYTES = 255;
constexpr size_t SHOWN_URL_MAX = 66;
constexpr int64_t HOURS_MAX = 9999;

// A lock that cannot be had for any reason counts as "not there".
bool exists(const std::string &path)
{
    BPTR lock = Lock(path.c_str(), SHARED_LOCK);
    if (!lock)
        return false;
    UnLock(lock);
    return true;
}

}  // namespace

CONST_STRPTR DownloadEntry::fileName() const
{
    return FilePart(targetPath.c_str());
}

BOOL Download_NameFromURL(CONST_STRPTR url, std::string &name)
{
    name.clear();
    if (!url)
        return FALSE;
    // URL_Parse gets a writable buffer, and the parts point into it, so copy must outlive their
    // use.
    std::vector<char> copy(url, url + std::strlen(url) + 1);
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    if (!parts.path || !*parts.path)
        return FALSE;
    const char *slash = std::strrchr(parts.path, '/');
    // A path ending in "/" leaves an empty part and so gives no name.
    std::string part = slash ? slash + 1 : parts.path;
    if (part.empty())
        return FALSE;
    std::vector<char> decoded(part.begin(), part.end());
    decoded.push_back(0);
    LONG length = URL_Unescape(decoded.data());
    if (size_t(length) != std::strlen(decoded.data()))
        return FALSE;  // "%00": no name may hold a zero byte
    // A decoded "/" or "\" would lead out of the drawer: only the last part counts.
    std::string text(decoded.data());
    // Done after decoding: "a%2F..%2Fb.txt" becomes "a/../b.txt" and then "b.txt".
    size_t cut = text.find_last_of("/\\");
    if (cut != std::string::npos)
        text.erase(0, cut + 1);
    // Leading dots and spaces go, so ".." gives no name at all and "..config" gives "config".
    size_t start = text.find_first_not_of(". ");
    if (start == std::string::npos)
        return FALSE;
    text.erase(0, start);
    // Control characters in both ranges and the colon, which ends a device name, become "_"; the
    // length stays the same.
    for (char &c : text)
        if (UBYTE(c) < 0x20 || UBYTE(c) == 0x7F || (UBYTE(c) >= 0x80 && UBYTE(c) < 0xA0) || c == ':')
            c = '_';
    if (text.size() > NAME_MAX_BYTES)
        text.resize(NAME_MAX_BYTES);
    name = text;
    return TRUE;
}

std::string Download_ShownURL(CONST_STRPTR url)
{
    std::string shown = url ? url : "";
    // A password in the user part never shows.
    size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        size_t authority = scheme + 3;
        size_t end = shown.find_first_of("/?#", authority);
        size_t at = shown.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= authority) {
            size_t colon = shown.find(':', authority);
            if (colon != std::string::npos && colon < at)
                shown.erase(colon, at - colon);
        }
    }
    // Cut after the password is gone, to at most 66 bytes and three dots.
    if (shown.size() > SHOWN_URL_MAX)
        shown = shown.substr(0, SHOWN_URL_MAX) + "...";
    return shown;
}

std::string Download_Clock(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    char text[40];
    // Hours are not padded or wrapped: 3725 gives "1:02:05", 90000 gives "25:00:00".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(seconds / 3600),
                  (long long)(seconds / 60 % 60), (long long)(seconds % 60));
    return text;
}

std::string Download_Estimate(int64_t seconds)
{
    if (seconds <= 0)
        return "--:--:--";
    // From 10000 hours on the hours are replaced by "XX", which keeps the text short.
    if (seconds / 3600 > HOURS_MAX) {
        char text[32];
        std::snprintf(text, sizeof text, "XX:%02lld:%02lld", (long long)(seconds / 60 % 60),
                      (long long)(seconds % 60));
        return text;
    }
    return Download_Clock(seconds);
}

ULONG Download_ExistsComment(BOOL lengthKnown, int64_t localSize, int64_t remoteSize, BOOL remoteDate,
                             int64_t localDate, int64_t remoteTime)
{
    // "Newer" means the remote date is earlier than the local one.
    const bool localNewer = remoteDate && remoteTime < localDate;
    // A smaller local file gets no size text of its own and falls through to the dates; without a
    // remote date the result is 0, no comment.
    if (lengthKnown && localSize > remoteSize)
        return !remoteDate ? MSG_LOCAL_FILE_IS_BIGGER : localNewer ? MSG_LOCAL_FILE_IS_BIGGER_659
                                                                   : MSG_LOCAL_FILE_IS_BIGGER_660;
    if (lengthKnown && localSize == remoteSize)
        return !remoteDate ? MSG_LOCAL_FILE_SIZE_IS_663 : localNewer ? MSG_LOCAL_FILE_SIZE_IS
                                                                     : MSG_LOCAL_FILE_SIZE_IS_662;
    if (!remoteDate)
        return 0;
    return localNewer ? MSG_LOCAL_FILE_IS_NEWER : MSG_REMOTE_FILE_IS_NEWER;
}

std::string Download_FreePath(const std::string &path, bool (*taken)(const std::string &, APTR), APTR context)
{
    // Numbered candidates must be free on disk as well, unlike the path asked for.
    auto used = [&](const std::string &candidate) {
        return exists(candidate) || (taken && taken(candidate, context));
    };
    // A file on disk alone is the file-exists question's; another download's
    // target is not, it is still being written.
    if (!taken || !taken(path, context))
        return path;
    const std::string name = FilePart(path.c_str());
    const std::string drawer = path.substr(0, path.size() - name.size());
    // The number goes before the last dot: "a.tar.gz" becomes "a.tar-1.gz". A name without a dot,
    // or with only a leading one, gets it at the end, as in ".profile-1".
    size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos)
        dot = name.size();
    for (int n = 1; n < 10000; n++) {
        std::string candidate = drawer + name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
        if (!used(candidate))
            return candidate;
    }
    // With all 9999 numbers used the path comes back unchanged, so a caller cannot take the result
    // as free.
    return path;
}
