// file: documents and drawer listings.

#include "net/FileProto.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CatalogStrings.h"
#include "include/CatalogIds.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/dos/DateStamp.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/toolkit/MimeType.h"

namespace {

// Stored in nc_Error by fail() for every local failure; the DOS error code itself appears only in
// the message text.
constexpr LONG LOCAL_ERROR = -4;
// Width of the name column in a listing, counted in characters of the name plus its dots.
constexpr size_t FILLER_COLUMNS = 39;
constexpr CONST_STRPTR FOOTER_ADDRESS = "<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n";

// The common end of every failed request. The connection's fields are filled in before Conn_Fail
// runs, so whatever it does sees the final state. A failure is marked not cacheable because the
// file may exist or be readable at the next try.
void fail(NetConnection *conn, CONST_STRPTR text)
{
    Conn_SetText(conn, text);
    conn->nc_Error = LOCAL_ERROR;
    conn->nc_State = CONN_FAILED;
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_Fail(conn);
}

// Builds the message from the path, the numeric DOS code and its fault text, in the order the
// catalog string expects. snprintf cuts a long path to CONN_TEXT_MAX characters. Callers must
// fetch code from IoErr before they make other DOS calls.
void fail_open(NetConnection *conn, const std::string &path, LONG code)
{
    char fault[65];
    Fault(code, nullptr, fault, sizeof fault);
    char text[CONN_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, CatalogStrings[MSG_ERROR_FAILED_TO_OPEN], path.c_str(), unsigned(code), fault);
    fail(conn, text);
}

// The Linux or assign path a file: URL names: a path starting with an
// assign ("PROGDIR:x") keeps it, any other is absolute.
std::string local_path(CONST_STRPTR urlPath)
{
    std::string path = urlPath ? urlPath : "";
    // A colon counts as an assign only when no slash comes before it. "PROGDIR:a/b" is kept, while
    // "tmp/a:b" has its slash first and becomes "/tmp/a:b". An empty path becomes "/".
    size_t colon = path.find(':');
    size_t slash = path.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return path;
    return "/" + path;
}

}  // namespace

// Works byte by byte, so "a b&c" gives "a%20b%26c". Quotes, "&", "<" and ">" are not in the plain
// set, so a file name cannot end the HREF attribute early. strchr would also match a zero byte,
// but the loop stops before one.
std::string FileProto_EncodeHref(CONST_STRPTR name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (CONST_STRPTR p = name; *p; p++) {
        UBYTE c = UBYTE(*p);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("-._~/!$()*+,;=:@", c);
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

void day_month_year(const DateStamp &date, long *day, long *month, long *year)
{
    time_t seconds = time_t(Dos_DateStampToUnix(&date));
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 124 become March 2024. The date is
    // shown in local time.
    struct tm parts{};
    localtime_r(&seconds, &parts);
    *day = parts.tm_mday;
    *month = parts.tm_mon + 1;
    *year = parts.tm_year + 1900;
}

}  // namespace

// Compares only the major type, without regard to case: "text/html" gives "text", and a type
// outside the five rows gives "unknown". The result completes the image name "internal-gopher-%s"
// in a listing line and is a string literal, so it is never freed.
CONST_STRPTR FileProto_IconOf(CONST_STRPTR name)
{
    std::string type;
    if (!MimeType_Lookup(name, type))
        return "unknown";
    static const struct { CONST_STRPTR prefix; CONST_STRPTR icon; } icons[] = {
        {"application/", "bin"}, {"text/", "text"}, {"image/", "image"}, {"audio/", "audio"}, {"video/", "video"}};
    for (const auto &row : icons)
        if (Strnicmp(type.c_str(), row.prefix, LONG(std::strlen(row.prefix))) == 0)
            return row.icon;
    return "unknown";
}

namespace {

// Dots that pad a name to the column: 9 characters get 30 dots, 39 or more get none. It must be
// given the raw name, since an escaped "&amp;" is five characters long but shows as one.
std::string filler(CONST_STRPTR name)
{
    size_t length = std::strlen(name);
    return length >= FILLER_COLUMNS ? std::string() : std::string(FILLER_COLUMNS - length, '.');
}

// Opens the file and hands it to the connection. The lock serves only to read the size and stays
// the caller's. On FALSE no field of the connection has changed, so the caller can report IoErr or
// go on to a listing.
BOOL open_document(NetConnection *conn, const std::string &path, BPTR lock)
{
    FileInfoBlock info{};
    if (!Examine(lock, &info))
        return FALSE;
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    if (!file)
        return FALSE;
    conn->nc_LocalFile = file;
    // A size that does not fit a LONG is passed on as -1.
    conn->nc_Expected = info.fib_Size > 0x7fffffff ? -1 : LONG(info.fib_Size);
    std::string type;
    conn->nc_MimeType = MimeType_Lookup(path.c_str(), type) ? type.substr(0, CONN_SHORT_MAX) : "text/plain";
    conn->nc_State = CONN_DECIDE;
    return TRUE;
}

}  // namespace

// Picks the largest unit that the size reaches, then adds one less than that unit before shifting,
// which rounds up. 1023 gives "1023b", 1025 gives "2K", and one byte below 1 MiB gives "1024K".
// The width pads the number only, and 0 means no padding.
std::string FileProto_FormatSize(uint64_t bytes, int width)
{
    char unit = 'b';
    uint64_t value = bytes;
    if (bytes >= (uint64_t(1) << 30)) {
        value = (bytes + (uint64_t(1) << 30) - 1) >> 30;
        unit = 'G';
    } else if (bytes >= (uint64_t(1) << 20)) {
        value = (bytes + (uint64_t(1) << 20) - 1) >> 20;
        unit = 'M';
    } else if (bytes >= 1024) {
        value = (bytes + 1023) >> 10;
        unit = 'K';
    }
    char text[32];
    std::snprintf(text, sizeof text, "%*llu%c", width, (unsigned long long)value, unit);
    return text;
}

// Turns the URL into a path, refuses what may not be opened, then locks the object and branches on
// its type. A file is opened; a drawer gets its final "/", its index.html or a listing, in that
// order. Each exit releases the locks taken here.
void FileProto_Start(NetConnection *conn)
{
    conn->nc_Protocol = PROTO_LOCAL;
    std::string urlPath = conn->nc_Parts.path ? conn->nc_Parts.path : "";
    // Decodes in place. A decoded zero byte makes strlen stop short of the returned length, and
    // such a path is refused because DOS calls would see only its first part.
    LONG length = URL_Unescape(urlPath.data());
    if (length < 0 || size_t(length) != std::strlen(urlPath.c_str())) {
        fail_open(conn, urlPath.c_str(), ERROR_INVALID_COMPONENT_NAME);  // "%00" in the path
        return;
    }
    // Drops the bytes left over from decoding: "a%20b" shrinks from 5 to 3.
    urlPath.resize(size_t(length));
    std::string path = local_path(urlPath.c_str());
    // The upper-case copy is only for the test below, which finds the device name in any case and
    // anywhere in the path; the path itself keeps its case.
    std::string upper = path;
    for (char &c : upper)
        c = char(ToUpper(UBYTE(c)));
    if (upper.find("PIPE:") != std::string::npos) {
        fail_open(conn, path, ERROR_INVALID_COMPONENT_NAME);
        return;
    }
    // An empty referrer passes.
    if (!conn->nc_RequestReferrer.empty() && Strnicmp(conn->nc_RequestReferrer.c_str(), "file:", 5) != 0) {
        fail(conn, "Access to file denied");
        return;
    }

    BPTR lock = Lock(path.c_str(), SHARED_LOCK);
    // The path is tried as written first, so a file whose name really contains a backslash is
    // found. Only then are backslashes read as separators, and the changed path is used from here
    // on.
    if (!lock && path.find('\\') != std::string::npos) {
        for (char &c : path)
            if (c == '\\')
                c = '/';
        lock = Lock(path.c_str(), SHARED_LOCK);
    }
    if (!lock) {
        fail_open(conn, path, IoErr());
        return;
    }
    FileInfoBlock info{};
    if (!Examine(lock, &info)) {
        // Read before UnLock, which could replace the error code.
        LONG code = IoErr();
        UnLock(lock);
        fail_open(conn, path, code);
        return;
    }
    if (info.fib_DirEntryType == ST_SPECIAL) {
        // Devices, fifos and sockets would block or never end.
        UnLock(lock);
        fail_open(conn, path, ERROR_OBJECT_WRONG_TYPE);
        return;
    }
    if (info.fib_DirEntryType < 0) {
        BOOL opened = open_document(conn, path, lock);
        LONG code = IoErr();
        UnLock(lock);
        if (!opened)
            fail_open(conn, path, code);
        return;
    }
    const std::string &url = conn->nc_WorkingURL;
    if (url.empty() || (url.back() != '/' && url.back() != ':')) {
        UnLock(lock);
        conn->nc_FinalURL = url + "/";
        conn->nc_MimeType = "text/html";
        conn->nc_Expected = 0;
        conn->nc_State = CONN_DECIDE;
        return;
    }
    std::string index = path;
    if (index.back() != '/' && index.back() != ':')
        index += '/';
    index += "index.html";
    // An index page that is missing or cannot be opened is no error; the drawer is listed instead.
    BPTR indexLock = Lock(index.c_str(), SHARED_LOCK);
    if (indexLock) {
        BOOL opened = open_document(conn, index, indexLock);
        UnLock(indexLock);
        if (opened) {
            UnLock(lock);
            return;
        }
    }
    FileProto_ListDirectory(conn, lock);
    UnLock(lock);
}

void FileProto_ListDirectory(NetConnection *conn, BPTR lock)
{
    Conn_BeginPage(conn, "text/html");
    Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_READING_LOCAL_DIR]);
    std::string path = Conn_EscapeHTML(Dos_LockPath(lock));
    Conn_Printf(conn, "<HEAD><TITLE>Local directory %s</TITLE><BODY><H2>Local directory <B>%s</B></H2><HR><PRE>",
                path.c_str(), path.c_str());

    // The root has no parent and gets no such line. If Examine fails, the zeroed fields print as
    // 00.00.0000 and the link still works.
    if (BPTR parent = ParentDir(lock)) {
        FileInfoBlock info{};
        long day = 0, month = 0, year = 0;
        if (Examine(parent, &info))
            day_month_year(info.fib_Date, &day, &month, &year);
        CONST_STRPTR parentPath = Dos_LockPath(parent);
        while (*parentPath == '/')
            parentPath++;
        std::string href = Conn_EscapeHTML(FileProto_EncodeHref(parentPath).c_str());
        std::string comment = Conn_EscapeHTML(info.fib_Comment);
        Conn_Printf(conn,
                    "<IMG SRC=internal-gopher-menu WIDTH=13 HEIGHT=17 ALT=[DIR]> <A HREF=\"file:///%s\">[Parent "
                    "Directory]</A>.....................  [%02ld.%02ld.%04ld] %s\n",
                    href.c_str(), day, month, year, comment.c_str());
        UnLock(parent);
    }

    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    auto *buffer = new (std::nothrow) UBYTE[2048];
    ULONG directories = 0, files = 0;
    uint64_t total = 0;
    // Without memory the page is still completed, with totals of zero, so the connection ends
    // normally.
    if (!control || !buffer) {
        Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_NOT_ENOUGH_MEMORY_FOR]);
    } else {
        BOOL more;
        do {
            // ExAll fills the buffer with as many entries as fit and returns FALSE with the last
            // batch, which may still hold entries. That batch is therefore printed before the loop
            // ends. ERROR_NO_MORE_ENTRIES is the normal end; after another error the lines already
            // written stay.
            more = ExAll(lock, buffer, 2048, ED_COMMENT, control);
            LONG error = more ? 0 : IoErr();
            if (!more && error != ERROR_NO_MORE_ENTRIES)
                Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_DIRECTORY_LISTING_FAILED]);
            ExAllData *entry = control->eac_Entries ? Dos_ExAllFirst(buffer) : nullptr;
            for (; entry; entry = entry->ed_Next) {
                DateStamp date{LONG(entry->ed_Days), LONG(entry->ed_Mins), LONG(entry->ed_Ticks)};
                long day, month, year;
                day_month_year(date, &day, &month, &year);
                std::string href = Conn_EscapeHTML(FileProto_EncodeHref(entry->ed_Name).c_str());
                std::string name = Conn_EscapeHTML(entry->ed_Name);
                std::string comment = Conn_EscapeHTML(entry->ed_Comment ? entry->ed_Comment : "");
                std::string dots = filler(entry->ed_Name);
                // Positive types are drawers. Their link ends in "/", so following it skips the
                // step in FileProto_Start that adds one.
                if (entry->ed_Type > 0) {
                    Conn_Printf(conn,
                                "<IMG SRC=internal-gopher-menu WIDTH=13 HEIGHT=17 ALT=[DIR]> <A HREF=\"%s/\">%s</A>%s  "
                                "[%02ld.%02ld.%04ld] %s\n",
                                href.c_str(), name.c_str(), dots.c_str(), day, month, year, comment.c_str());
                    directories++;
                } else {
                    std::string size = FileProto_FormatSize(entry->ed_Size, 5);
                    Conn_Printf(conn,
                                "<IMG SRC=internal-gopher-%s WIDTH=13 HEIGHT=17 ALT=[DIR]> <A HREF=\"%s\">%s</A>%s  "
                                "[%02ld.%02ld.%04ld] %s %s\n",
                                FileProto_IconOf(entry->ed_Name), href.c_str(), name.c_str(), dots.c_str(), day, month, year,
                                size.c_str(), comment.c_str());
                    files++;
                    total += entry->ed_Size;
                }
            }
        } while (more);
    }
    delete[] buffer;
    FreeDosObject(DOS_EXALLCONTROL, control);
    std::string totalText = FileProto_FormatSize(total, 0);
    Conn_Printf(conn, "<HR></PRE><FONT SIZE=-1>Total %u %s, %u files (%s)<HR>\n%s</BODY>\n</HTML>\n",
                unsigned(directories), directories == 1 ? "directory" : "directories", unsigned(files),
                totalText.c_str(), FOOTER_ADDRESS);
    // Taken after the last Conn_Printf, so the expected size equals the finished page. The state
    // is set before Transfer_NotifyEnd for the same reason.
    conn->nc_Expected = LONG(conn->nc_Used);
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
    Transfer_NotifyEnd(Conn_Transfer(conn));
}
