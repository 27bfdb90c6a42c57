// about: pages.

#include "net/AboutPages.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "net/Dns.h"
#include "net/NetServer.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/library/Library.h"
#include "platform/tls/TlsSessionCache.h"

namespace {

constexpr CONST_STRPTR VERSION_TEXT = "3.3.123 (2.4.2002)";
constexpr CONST_STRPTR FRAME_END =
    "<HR>\n<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n</BODY>\n</HTML>\n";

std::atomic<TlsContext *> g_tlsContext{nullptr};

using PictureFunction = const UBYTE *(*)(ULONG *length);
using AboutFunction = CONST_STRPTR (*)(CONST_STRPTR version);
using TextFunction = CONST_STRPTR (*)();

void finish(NetConnection *conn)
{
    conn->nc_Expected = LONG(conn->nc_Used);
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
    Transfer_NotifyEnd(Conn_Transfer(conn));
}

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
    LONG offset = LIBRARY_FIRST_VECTOR - LIBRARY_VECTOR_STEP * (number - 1);
    bool done = false;
    if (number == 1) {
        if (auto about = Library_VectorAs<AboutFunction>(library, offset)) {
            if (CONST_STRPTR text = about(VERSION_TEXT))
                Conn_WriteString(conn, text);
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
        if (bytes && length < 0x7fffffff)
            Conn_Write(conn, bytes, LONG(length));
        done = true;
    }
    CloseLibrary(library);
    if (done)
        conn->nc_MimeType = mime;
    return done;
}

struct DnsPage {
    NetConnection *conn;
    ULONG entries;
    ULONG bytes;
};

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
    page->bytes += 4 * entry->dh_AddressCount + ULONG(std::strlen(entry->dh_Name)) +
                   ULONG(std::strlen(entry->dh_CanonicalName)) + 18;
}

void page_dnscache(NetConnection *conn)
{
    frame_begin(conn, "DNS Cache List");
    Conn_WriteString(conn, "<TABLE BORDER=2 CELLSPACING=0 CELLPADDING=2>\n"
                           "<TR BGCOLOR='Silver'><TH>Name</TH><TH>CName</TH><TH>Flags</TH><TH>IPs</TH></TR>\n");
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
    if (TlsContext *context = g_tlsContext.load())
        Tls_ListSessions(context, sessions);
    if (sessions.empty()) {
        Conn_WriteString(conn, "<TD ALIGN=CENTER>(no SSL sessions yet)</TD>\n</TR>\n</TABLE>\n\n");
    } else {
        Conn_WriteString(conn, "<TH>Host</TH><TH>Port</TH><TH>Protocol</TH><TH>Cipher</TH><TH>Stored</TH>"
                               "<TH>Reuses</TH>\n</TR>\n");
        for (const TlsSessionEntry &session : sessions) {
            time_t when = time_t(session.time);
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
    // The disk cache is not part of the program yet: every counter is 0.
    Conn_Printf(conn,
                "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=10>\n<TR>\n"
                "<TD ALIGN=RIGHT><TT><B>Total hits:<P>From cache:<P>Verified OK:<P>Not verified:<P>Stored after "
                "fetch:<P>Approximate size:</B></TT></TD>\n"
                "<TD><TT>%ld<P>%ld<P>%ld<P>%ld<P>%ld<P>%ld bytes</TD>\n</TR>\n</TABLE>\n\n",
                0L, 0L, 0L, 0L, 0L, 0L);
    frame_end(conn);
}

void page_verifylist(NetConnection *conn)
{
    frame_begin(conn, "Cache Verify List");
    Conn_WriteString(conn, "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=10>\n<TR><TD>"
                           "<B>Verified URLs in Cache</B><P>\n");
    // No disk cache yet, so no URL was verified.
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
        bytes += long(entry->nc_Size);
    }
    Conn_Printf(conn, "<TR BGCOLOR='Silver'><TH COLSPAN=6>Total %ld entries, %ld bytes used</TH></TR>\n", count,
                bytes);
    Conn_WriteString(conn, "</TABLE>\n\n");
    frame_end(conn);
}

void page_cache(NetConnection *conn)
{
    frame_begin(conn, "Disk Cache");
    Conn_WriteString(conn, "<TABLE BORDER=2 CELLSPACING=0 CELLPADDING=2>\n"
                           "<TR BGCOLOR='Silver'><TH>URL</TH><TH>Size</TH><TH>Date</TH><TH>Expires</TH>"
                           "<TH>MIME</TH><TH>File</TH></TR>\n");
    // The disk cache drawer is read by its own module, not part of the
    // program yet.
    Conn_Printf(conn, "<TR BGCOLOR='Silver'><TH COLSPAN=6>Total %ld entries, %ld bytes used</TH></TR>\n", 0L, 0L);
    Conn_WriteString(conn, "</TABLE>\n\n");
    frame_end(conn);
}

}  // namespace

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
    size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

void AboutPages_Start(NetConnection *conn)
{
    conn->nc_Protocol = PROTO_INTERNAL;
    Conn_BeginPage(conn, "text/html");
    std::string name = conn->nc_Parts.path ? conn->nc_Parts.path : "";
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');

    static const struct { CONST_STRPTR name; int function; CONST_STRPTR mime; } pictures[] = {
        {"zelmologo", 2, "image/jpeg"}, {"t3logo", 6, "image/jpeg"}, {"flashlogo", 7, "image/jpeg"},
        {"pnglogo", 3, "image/gif"},    {"ssllogo", 4, "image/gif"},  {"ibeta", 5, "text/html"}};
    static const struct { CONST_STRPTR name; void (*build)(NetConnection *); } tables[] = {
        {"dnscache", page_dnscache},   {"sslcache", page_sslcache}, {"cachestats", page_cachestats},
        {"verifylist", page_verifylist}, {"memcache", page_memcache}, {"cache", page_cache}};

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
