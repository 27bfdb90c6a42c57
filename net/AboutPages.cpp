// about: pages.

#include "net/AboutPages.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "net/DiskCache.h"
#include "net/Dns.h"
#include "net/NetServer.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/library/Library.h"
#include "platform/tls/TlsSessionCache.h"

namespace {

// Builds the replies to about: addresses straight into the connection's page buffer.
// AboutPages_Start lower-cases the path, picks a builder by name and ends each route with one call
// of finish, which publishes size and state before it notifies the transfer. Table pages write
// their rows between frame_begin and frame_end; the DNS and disk cache pages also carry a small
// record through their row functions to add up totals. Pictures, the beta text and the default
// page come from functions of a separate library. The only state kept here is the TLS context
// pointer, set through AboutPages_SetTlsContext and read by the session page.
constexpr CONST_STRPTR VERSION_TEXT = "3.3.123 (2.4.2002)";
// about:cache: longer URLs or MIME types mark a broken entry.
constexpr ULONG ABOUT_CACHE_URL_MAX = 511;
constexpr ULONG ABOUT_CACHE_MIME_MAX = 255;
// Bytes for one ExAll call. Keep it a multiple of 8, because page_cache allocates it as 64-bit
// words: 8192 / 8 = 1024.
constexpr LONG ABOUT_CACHE_SCAN_BUFFER = 8192;
constexpr CONST_STRPTR FRAME_END =
    "<HR>\n<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n</BODY>\n</HTML>\n";

// Atomic, so setting the context and building a page may happen in different tasks. While it is
// nullptr the session page shows its empty text. The pointer is borrowed and not freed here.
std::atomic<TlsContext *> g_tlsContext{nullptr};

using PictureFunction = const UBYTE *(*)(ULONG *length);
using AboutFunction = CONST_STRPTR (*)(CONST_STRPTR version);
using TextFunction = CONST_STRPTR (*)();

// Call it once, after the last byte is written: the expected length is taken from the bytes used
// so far, so anything written later would not be counted.
void finish(NetConnection *conn)
{
    conn->nc_Expected = LONG(conn->nc_Used);
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
    // Comes last, so that whoever reacts to the end finds the length and the done state already
    // set.
    Transfer_NotifyEnd(Conn_Transfer(conn));
}

// Leaves the outer table's cell open for the page's content, so each call needs a matching
// frame_end. The title goes in twice, as page title and as heading, and is not escaped: pass plain
// literals only. The doubled percent sign is there because the text is a printf format.
void frame_begin(NetConnection *conn, CONST_STRPTR title)
{
    Conn_Printf(conn,
                "<HTML>\n<HEAD>\n<TITLE>%s</TITLE>\n</HEAD>\n\n<BODY BGCOLOR='White' TEXT='Black'>\n<CENTER>\n\n"
                "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=1 BGCOLOR='Black'><TR><TD>\n"
                "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=5 WIDTH='100%%' BGCOLOR='Black'><TR><TD>"
                "<FONT COLOR='White'><TT>%s</TT></FONT></TD></TR></TABLE>\n",
                title, title);
}

void frame_end(NetConnection *conn)
{
    Conn_WriteString(conn, "</TD></TR></TABLE>\n");
    Conn_WriteString(conn, FRAME_END);
}

// Calls the library function of the 1-based number; false when the library
// or the function is missing (the page is then "?about?").
bool library_page(NetConnection *conn, int number, CONST_STRPTR mime)
{
    Library *library = OpenLibrary(ABOUT_LIBRARY_NAME, ABOUT_LIBRARY_VERSION);
    if (!library)
        return false;
    // Vectors lie at falling offsets, one step apart: number 1 is the first vector itself, number
    // 3 lies two steps below it.
    LONG offset = LIBRARY_FIRST_VECTOR - LIBRARY_VECTOR_STEP * (number - 1);
    bool done = false;
    // The number also decides the function's signature: 1 takes the version text, 5 takes nothing,
    // and the others fill in a byte length. A new number has to go to the branch with the matching
    // type, or the call is made with wrong arguments.
    if (number == 1) {
        if (auto about = Library_VectorAs<AboutFunction>(library, offset)) {
            if (CONST_STRPTR text = about(VERSION_TEXT))
                Conn_WriteString(conn, text);
            // Set once the function was found, even if it answered no text. The page is then empty
            // rather than "?about?".
            done = true;
        }
    } else if (number == 5) {
        if (auto ibeta = Library_VectorAs<TextFunction>(library, offset)) {
            if (CONST_STRPTR text = ibeta())
                Conn_WriteString(conn, text);
            done = true;
        }
    } else if (auto picture = Library_VectorAs<PictureFunction>(library, offset)) {
        ULONG length = 0;
        const UBYTE *bytes = picture(&length);
        // The limit keeps the length positive when it is cast to LONG. A picture without bytes or
        // above the limit leaves an empty page that still counts as done.
        if (bytes && length < 0x7fffffff)
            Conn_Write(conn, bytes, LONG(length));
        done = true;
    }
    // Closed only after the answer has been written, because the text and picture pointers come
    // from the library.
    CloseLibrary(library);
    if (done)
        conn->nc_MimeType = mime;
    return done;
}

// Travels through Dns_WalkCache as the untyped context: dns_row writes to the page and adds to
// both totals.
struct DnsPage {
    NetConnection *conn;
    ULONG entries;
    ULONG bytes;
};

// Callback for Dns_WalkCache, run for a cache entry; the context must be a DnsPage. Both names
// must be non-null, since their lengths are taken below.
void dns_row(APTR context, const DnsHostEntry *entry, BOOL)
{
    auto *page = static_cast<DnsPage *>(context);
    std::string name = Conn_EscapeHTML(entry->dh_Name);
    std::string canonical = Conn_EscapeHTML(entry->dh_CanonicalName);
    Conn_Printf(page->conn,
                "<TR BGCOLOR='White'><TD VALIGN=TOP><A HREF='http://%s/'>%s</A><TD VALIGN=TOP>%s<TD VALIGN=TOP>%s"
                "<TD VALIGN=TOP>",
                name.c_str(), name.c_str(), canonical.c_str(), entry->dh_Http10Only.load() ? "F11" : "");
    for (ULONG i = 0; i < entry->dh_AddressCount; i++) {
        std::string address = HostLookup_FormatAddress(entry->dh_Addresses[i]);
        Conn_Printf(page->conn, "%s%s", i ? "<BR>" : "", address.c_str());
    }
    Conn_WriteString(page->conn, "</TR>\n");
    page->entries++;
    // An estimate of the entry's size: 4 bytes an address, both names unescaped, and 18 fixed
    // bytes. Two addresses with names of 11 and 15 characters give 8 + 11 + 15 + 18 = 52.
    page->bytes += 4 * entry->dh_AddressCount + ULONG(std::strlen(entry->dh_Name)) +
                   ULONG(std::strlen(entry->dh_CanonicalName)) + 18;
}

void page_dnscache(NetConnection *conn)
{
    frame_begin(conn, "DNS Cache List");
    Conn_WriteString(conn, "<TABLE BORDER=2 CELLSPACING=0 CELLPADDING=2>\n"
                           "<TR BGCOLOR='Silver'><TH>Name</TH><TH>CName</TH><TH>Flags</TH><TH>IPs</TH></TR>\n");
    // The totals start at zero and are complete only when the walk returns, so the footer row has
    // to follow it.
    DnsPage page{conn, 0, 0};
    Dns_WalkCache(dns_row, &page);
    Conn_Printf(conn, "<TR BGCOLOR='Silver'><TH COLSPAN=4>Total %u entries, %u bytes used</TH></TR>\n",
                unsigned(page.entries), unsigned(page.bytes));
    Conn_WriteString(conn, "</TABLE>\n\n");
    frame_end(conn);
}

void page_sslcache(NetConnection *conn)
{
    frame_begin(conn, "SSL Session Cache");
    Conn_WriteString(conn, "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=10>\n<TR>\n");
    std::vector<TlsSessionEntry> sessions;
    // Loaded once into a local, so the test and the call use the same pointer even if another task
    // replaces it meanwhile.
    if (TlsContext *context = g_tlsContext.load())
        Tls_ListSessions(context, sessions);
    if (sessions.empty()) {
        Conn_WriteString(conn, "<TD ALIGN=CENTER>(no SSL sessions yet)</TD>\n</TR>\n</TABLE>\n\n");
    } else {
        Conn_WriteString(conn, "<TH>Host</TH><TH>Port</TH><TH>Protocol</TH><TH>Cipher</TH><TH>Stored</TH>"
                               "<TH>Reuses</TH>\n</TR>\n");
        for (const TlsSessionEntry &session : sessions) {
            time_t when = time_t(session.time);
            // Times are shown in UTC. The stamp takes 19 characters and its zero for a four-digit
            // year, well within the 32 bytes.
            struct tm parts{};
            gmtime_r(&when, &parts);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
            Conn_WriteString(conn, "<TR><TD>");
            Conn_WriteEscaped(conn, session.host.c_str());
            Conn_Printf(conn, "<TD>%u<TD>", unsigned(session.port));
            Conn_WriteEscaped(conn, session.protocol.c_str());
            Conn_WriteString(conn, "<TD>");
            Conn_WriteEscaped(conn, session.cipher.c_str());
            Conn_Printf(conn, "<TD>%s<TD>%lu</TD></TR>\n", stamp, (unsigned long)session.reuses);
        }
        Conn_WriteString(conn, "</TABLE>\n\n");
    }
    frame_end(conn);
}

void page_cachestats(NetConnection *conn)
{
    frame_begin(conn, "Disk Cache Stats");
    // The casts make each argument match its format letter; a variadic call does not convert them
    // by itself.
    Conn_Printf(conn,
                "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=10>\n<TR>\n"
                "<TD ALIGN=RIGHT><TT><B>Total hits:<P>From cache:<P>Verified OK:<P>Not verified:<P>Stored after "
                "fetch:<P>Approximate size:</B></TT></TD>\n"
                "<TD><TT>%ld<P>%ld<P>%ld<P>%ld<P>%ld<P>%lld bytes</TD>\n</TR>\n</TABLE>\n\n",
                long(DiskCache_GetCounter(DISKCACHE_TOTAL_HITS)), long(DiskCache_GetCounter(DISKCACHE_FROM_CACHE)),
                long(DiskCache_GetCounter(DISKCACHE_VERIFIED_OK)), long(DiskCache_GetCounter(DISKCACHE_NOT_VERIFIED)),
                long(DiskCache_GetCounter(DISKCACHE_STORED)), (long long)DiskCache_TotalSize());
    frame_end(conn);
}

void page_verifylist(NetConnection *conn)
{
    frame_begin(conn, "Cache Verify List");
    Conn_WriteString(conn, "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=10>\n<TR><TD>"
                           "<B>Verified URLs in Cache</B><P>\n");
    for (const std::string &url : DiskCache_VerifiedURLs()) {
        // The login is removed before escaping, because AboutPages_HideLogin looks for the raw
        // delimiters of a URL, and escaping can put other characters in their place.
        std::string line = Conn_EscapeHTML(AboutPages_HideLogin(url).c_str());
        line += "<BR>\n";
        Conn_Write(conn, line.data(), LONG(line.size()));
    }
    Conn_WriteString(conn, "</TD></TR>\n</TABLE>\n\n");
    frame_end(conn);
}

void page_memcache(NetConnection *conn)
{
    frame_begin(conn, "Cache Verify List");
    Conn_WriteString(conn, "<TABLE BORDER=2 CELLSPACING=0 CELLPADDING=2>\n"
                           "<TR BGCOLOR='Silver'><TH>URL</TH><TH>State</TH><TH>Flags</TH><TH>Size</TH>"
                           "<TH>MIME</TH><TH>Realm</TH></TR>\n");
    long count = 0, bytes = 0;
    // Lists the server's whole connection chain, which includes the connection this page is being
    // written to.
    for (NetConnection *entry = NetServer_FirstConnection(); entry; entry = entry->nc_Next) {
        std::string url = Conn_EscapeHTML(AboutPages_HideLogin(entry->nc_WorkingURL).c_str());
        std::string mime = Conn_EscapeHTML(entry->nc_MimeType.c_str());
        std::string realm = Conn_EscapeHTML(entry->nc_Realm.c_str());
        // The page being built counts its own buffer as it is now.
        Conn_Printf(conn,
                    "<TR BGCOLOR='White'><TD NOWRAP>%s<TD NOWRAP>%ld/%ld<TD NOWRAP>%s%s%s<TD NOWRAP>%ld/%ld"
                    "<TD NOWRAP>%s<TD NOWRAP>%s</TD></TR>\n",
                    url.c_str(), long(entry->nc_State.load()), long(entry->nc_SubState),
                    entry->nc_Error ? " ERROR" : "", "", entry->nc_FormBody ? " POST" : "",
                    long(entry->nc_Expected.load()), long(entry->nc_Size), mime.c_str(), realm.c_str());
        count++;
        // Adds up the second number of the size column; the expected length before it does not
        // enter the total.
        bytes += long(entry->nc_Size);
    }
    Conn_Printf(conn, "<TR BGCOLOR='Silver'><TH COLSPAN=6>Total %ld entries, %ld bytes used</TH></TR>\n", count,
                bytes);
    Conn_WriteString(conn, "</TABLE>\n\n");
    frame_end(conn);
}

// Shared by the rows of all drawers. Only files that get a full row are counted, so a "nuked" row
// changes neither total.
struct CacheListing {
    NetConnection *conn;
    long entries;
    long bytes;
};

// One cache file of drawer dirName at path: a row, the "nuked" row, or
// nothing when its comment does not describe a cache file or it cannot be
// read.
void cache_row(CacheListing &listing, CONST_STRPTR dirName, const ExAllData *ed, const std::string &path)
{
    DiskCacheComment c;
    // The order of the tests matters: the comment must exist before its length is taken, and all
    // five fields must be parsed before they are used. The check number is worked out again from
    // the other four fields, so a comment that merely looks right is passed over without a row.
    if (!ed->ed_Comment || std::strlen(ed->ed_Comment) != DISKCACHE_COMMENT_LENGTH ||
        DiskCache_ParseComment(ed->ed_Comment, &c) != 5 ||
        c.dcc_Check != DiskCache_CheckNumber(c.dcc_BodySize, c.dcc_URLLength, c.dcc_MimeLength, c.dcc_Expiry))
        return;
    std::string row;
    // Tested before the buffer below is sized from these lengths, which keeps it to at most 511 +
    // 255 = 766 bytes. The branch only reports the entry and does nothing to the file.
    if (c.dcc_URLLength > ABOUT_CACHE_URL_MAX || c.dcc_MimeLength > ABOUT_CACHE_MIME_MAX) {
        row = "<TR BGCOLOR='White'><TD COLSPAN=6><FONT SIZE='-2' COLOR='Red'>Nuked cache entry: ";
        row += Conn_EscapeHTML(dirName);
        row += '/';
        row += Conn_EscapeHTML(ed->ed_Name);
        char lengths[64];
        std::snprintf(lengths, sizeof lengths, ", urllen %ld, mimelen %ld</FONT></TD></TR>\n",
                      long(c.dcc_URLLength), long(c.dcc_MimeLength));
        row += lengths;
        Conn_Write(listing.conn, row.data(), LONG(row.size()));
        return;
    }
    // URL and MIME type are the file's first bytes.
    std::string head(c.dcc_URLLength + c.dcc_MimeLength, '\0');
    BPTR lock = Lock(path.c_str(), SHARED_LOCK);
    BPTR file = lock ? OpenFromLock(lock) : 0;
    // On success OpenFromLock takes over the lock and closing the file frees it. Only after a
    // failed open is the lock still ours to release.
    if (!file)
        UnLock(lock);
    // A short read counts as a failure, because a partial head could not be split into URL and
    // MIME type.
    bool read = file && Read(file, head.data(), LONG(head.size())) == LONG(head.size());
    Close(file);
    if (!read)
        return;
    // The head has no separator, so it is cut by the stored lengths: with 20 and 9, bytes 0 to 19
    // are the URL and 20 to 28 the MIME type.
    std::string url = Conn_EscapeHTML(AboutPages_HideLogin(head.substr(0, c.dcc_URLLength)).c_str());
    std::string mime = Conn_EscapeHTML(head.substr(c.dcc_URLLength).c_str());
    DateStamp written{LONG(ed->ed_Days), LONG(ed->ed_Mins), LONG(ed->ed_Ticks)};
    std::string date = Time_FormatDateStamp(&written);
    // An expiry of 0 means that the entry has no end date.
    std::string expires = c.dcc_Expiry ? Time_Format(int64_t(c.dcc_Expiry)) : "(never)";
    char size[24];
    std::snprintf(size, sizeof size, "%ld", long(ed->ed_Size));
    row.reserve(2 * url.size() + mime.size() + path.size() + 256);
    row += "<TR BGCOLOR='White'><TD NOWRAP><FONT SIZE='-2'><A HREF='";
    row += url;
    row += "'>";
    row += url;
    row += "</A><TD><FONT SIZE='-2'>";
    row += size;
    row += "<TD NOWRAP><FONT SIZE='-2'>";
    row += date;
    row += "<TD NOWRAP><FONT SIZE='-2'>";
    row += expires;
    row += "<TD><FONT SIZE='-2'>";
    row += mime;
    row += "<TD><FONT SIZE='-2'>";
    row += Conn_EscapeHTML(path.c_str());
    row += "</TD></TR>\n";
    Conn_Write(listing.conn, row.data(), LONG(row.size()));
    listing.entries++;
    listing.bytes += long(ed->ed_Size);
}

// Every plain file of one drawer, in scan order; a scan error ends the
// drawer.
void cache_dir(CacheListing &listing, UBYTE index, const std::string &dirPath, APTR buffer, ExAllControl *control)
{
    BPTR lock = Lock(dirPath.c_str(), SHARED_LOCK);
    if (!lock)
        return;
    char dirName[7];
    DiskCache_DirName(index, dirName);
    // ExAll continues from this key. It must be 0 for a new scan, and the block may still hold the
    // position from the drawer before.
    control->eac_LastKey = 0;
    control->eac_Entries = 0;
    BOOL more;
    do {
        // ED_COMMENT also asks for all fields before it, so name, type, size and date are filled
        // in along with the comment that cache_row needs.
        more = ExAll(lock, buffer, ABOUT_CACHE_SCAN_BUFFER, ED_COMMENT, control);
        // ExAll answers FALSE at the end as well as on an error, and only IoErr tells them apart.
        // At a normal end this last batch may still hold entries, so it is processed before the
        // loop stops.
        if (!more && IoErr() != ERROR_NO_MORE_ENTRIES)
            break;
        // A call may bring no entries and still have more to come, so an empty batch is skipped
        // without ending the scan.
        ExAllData *ed = control->eac_Entries ? Dos_ExAllFirst(buffer) : nullptr;
        for (ULONG n = 0; ed && n < control->eac_Entries; ed = ed->ed_Next, n++)
            if (ed->ed_Type == ST_FILE)
                cache_row(listing, dirName, ed, dirPath + "/" + ed->ed_Name);
    } while (more);
    UnLock(lock);
}

void page_cache(NetConnection *conn)
{
    // Set before the scan starts, so the user can see what is going on while many files are being
    // read.
    Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_READING_CACHE_DIRECTORY]);
    frame_begin(conn, "Disk Cache");
    Conn_WriteString(conn, "<TABLE BORDER=2 CELLSPACING=0 CELLPADDING=2>\n"
                           "<TR BGCOLOR='Silver'><TH>URL</TH><TH>Size</TH><TH>Date</TH><TH>Expires</TH>"
                           "<TH>MIME</TH><TH>File</TH></TR>\n");
    CacheListing listing{conn, 0, 0};
    // Allocated as 64-bit words so that the ExAllData records, which hold pointers, are properly
    // aligned.
    auto buffer = std::unique_ptr<uint64_t[]>(new (std::nothrow) uint64_t[ABOUT_CACHE_SCAN_BUFFER / 8]);
    // AmigaDOS requires the control block to come from AllocDosObject. If it or the buffer cannot
    // be had, the page still comes out complete, with no rows and totals of 0.
    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    if (buffer && control) {
        for (ULONG i = 0; i < DISKCACHE_DIR_COUNT; i++) {
            std::string dirPath;
            // A drawer that cannot be entered is skipped and the listing goes on with the next.
            if (DiskCache_EnterDir(UBYTE(i), FALSE, dirPath))
                cache_dir(listing, UBYTE(i), dirPath, buffer.get(), control);
        }
    }
    FreeDosObject(DOS_EXALLCONTROL, control);
    Conn_Printf(conn, "<TR BGCOLOR='Silver'><TH COLSPAN=6>Total %ld entries, %ld bytes used</TH></TR>\n",
                listing.entries, listing.bytes);
    Conn_WriteString(conn, "</TABLE>\n\n");
    frame_end(conn);
}

}  // namespace

// Does not take ownership: the caller must keep the context alive for as long as a page may still
// read it. Passing nullptr makes the session page show its empty text.
void AboutPages_SetTlsContext(TlsContext *context)
{
    g_tlsContext.store(context);
}

std::string AboutPages_HideLogin(const std::string &url)
{
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    size_t hostStart = scheme + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    // Searches backwards from the end of the host part, so an '@' in the path is ignored and, with
    // several before the host, all up to the last one go.
    size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    // Without a login the backward search may run on into the text before the host, so a hit there
    // does not count.
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

void AboutPages_Start(NetConnection *conn)
{
    conn->nc_Protocol = PROTO_INTERNAL;
    Conn_BeginPage(conn, "text/html");
    // A missing path becomes the empty name, which matches no table and so ends up at the default
    // page.
    std::string name = conn->nc_Parts.path ? conn->nc_Parts.path : "";
    // Only ASCII letters are folded, independent of the locale: "DNSCache" finds "dnscache".
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');

    // The numbers are those library_page takes, so they also select the function signature used
    // there.
    static const struct { CONST_STRPTR name; int function; CONST_STRPTR mime; } pictures[] = {
        {"zelmologo", 2, "image/jpeg"}, {"t3logo", 6, "image/jpeg"}, {"flashlogo", 7, "image/jpeg"},
        {"pnglogo", 3, "image/gif"},    {"ssllogo", 4, "image/gif"},  {"ibeta", 5, "text/html"}};
    static const struct { CONST_STRPTR name; void (*build)(NetConnection *); } tables[] = {
        {"dnscache", page_dnscache},   {"sslcache", page_sslcache}, {"cachestats", page_cachestats},
        {"verifylist", page_verifylist}, {"memcache", page_memcache}, {"cache", page_cache}};

    // These names give an empty HTML page, which still has to be finished so that the transfer
    // ends.
    if (name == "blank" || name == "owner") {
        finish(conn);
        return;
    }
    if (name == "compile") {
        Conn_WriteString(conn, "<HTML>\n<BODY BGCOLOR=#ffffff><PRE>3.3.123 (2.4.2002) Apr  2 2002 14:13:45\n</HTML>");
        finish(conn);
        return;
    }
    for (const auto &table : tables) {
        if (name == table.name) {
            table.build(conn);
            finish(conn);
            return;
        }
    }
    // Any name not matched so far keeps function 1, the library's about text, so a mistyped
    // address shows that page instead of an error.
    int function = 1;
    CONST_STRPTR mime = "text/html";
    for (const auto &picture : pictures) {
        if (name == picture.name) {
            function = picture.function;
            mime = picture.mime;
        }
    }
    if (!library_page(conn, function, mime)) {
        conn->nc_MimeType = "text/html";
        Conn_WriteString(conn, "?about?");
    }
    finish(conn);
}
