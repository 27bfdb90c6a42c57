// The network server task: its pass, attaching requests, the connection
// step with delivery, completion and the owners' notifications, and the
// keep-alive pool.

#include "net/NetServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "core/Prefs.h"
#include "core/Time.h"
#include "include/PrefIds.h"
#include "net/ConnConnect.h"
#include "net/ConnStart.h"
#include "net/DnsServer.h"
#include "net/MemCache.h"
#include "net/NetRequest.h"
#include "net/NetShared.h"
#include "net/NetStatusBoard.h"
#include "net/TransferStatus.h"
#include "platform/tls/TlsContext.h"
#include "platform/base/Latin1.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/bsdsocket/WaitSelect.h"
#include "platform/dos/Comment.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/exec/Process.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"

namespace {

constexpr CONST_STRPTR SERVER_NAME = "T's Network & File Server";
constexpr int KEEPALIVE_SLOTS = 32;
constexpr LONG SELECT_SECONDS = 5;
constexpr CONST_STRPTR ABORT_BANNER =
    "></TABLE></TABLE></TABLE></TABLE><CENTER><HR><FONT SIZE=4><B>*** TRANSFER ABORTED ***";

struct KeepAliveSlot {
    LONG socket = -1;
    LONG statusSlot = -1;
    ULONG address = 0;  // 0: slot free
    LONG port = 0;
    LONG protocol = 0;
    uint64_t parked = 0;
    std::string directory;
    std::string host;
    std::string login;
};

struct ServerState {
    SignalSemaphore listLock;
    NetConnection *head = nullptr;
    NetConnection *tail = nullptr;
    // The list is idle memory-cache entries first, then from here on the
    // connections a pass steps (NULL: none).
    NetConnection *live = nullptr;
    // Connections waiting for a place under the limit, first come first;
    // out of the list so that a pass over thousands of them costs nothing.
    NetConnection *waitHead = nullptr;
    NetConnection *waitTail = nullptr;
    ULONG waitingCount = 0;
    std::atomic<bool> waitingChanged{false};  // a waiting one's request was closed or aborted
    std::atomic<MsgPort *> requestPort{nullptr};
    MsgPort *lookupPort = nullptr;
    std::atomic<Task *> task{nullptr};
    Process *process = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    // The request port exists until the task clears it; puts race with
    // that only under this lock.
    SignalSemaphore portLock;
    LONG openSockets = 0;
    LONG parkedSockets = 0;
    bool abortAll = false;
    uint64_t passTime = 0;
    LONG connectionLimit = 8;  // PREF_NET_MAXCONNECTIONS of this pass
    bool passDue = false;  // a notification is due at the next pass at once
    bool progressOwed = false;  // a Progress notice was held back for its interval
    KeepAliveSlot slots[KEEPALIVE_SLOTS];
    bool statusBusy[NETSTATUS_SLOTS] = {};
    LONG nextStatusSlot = 0;
    NetProtocolMachine machines[2] = {nullptr, nullptr};
    // The wait's sets, kept from pass to pass so their storage is reused
    // (server task only).
    bsdsocket::fd_set readSet, writeSet;
    // How many connections (listed or waiting) have a URL key of each hash:
    // a request for a URL no connection has starts its own without a walk
    // over thousands of them. Under the list lock.
    std::unordered_map<size_t, ULONG> keyCounts;
    ServerState()
    {
        InitSemaphore(&listLock);
        InitSemaphore(&portLock);
    }
};

ServerState &server()
{
    static ServerState state;
    return state;
}

void link_tail(NetConnection *conn)
{
    ServerState &s = server();
    conn->nc_Prev = s.tail;
    conn->nc_Next = nullptr;
    if (s.tail)
        s.tail->nc_Next = conn;
    else
        s.head = conn;
    s.tail = conn;
    if (!s.live)
        s.live = conn;
}

void unlink(NetConnection *conn)
{
    ServerState &s = server();
    bool waiting = conn->nc_Waiting.load();
    if (!waiting && conn == s.live)
        s.live = conn->nc_Next;
    conn->nc_Idle = false;
    NetConnection *&head = waiting ? s.waitHead : s.head;
    NetConnection *&tail = waiting ? s.waitTail : s.tail;
    (conn->nc_Prev ? conn->nc_Prev->nc_Next : head) = conn->nc_Next;
    (conn->nc_Next ? conn->nc_Next->nc_Prev : tail) = conn->nc_Prev;
    conn->nc_Next = conn->nc_Prev = nullptr;
    if (waiting) {
        conn->nc_Waiting.store(false);
        s.waitingCount--;
    }
}

// Puts an idle memory-cache entry at the end of the list's idle front.
void move_to_idle(NetConnection *conn)
{
    ServerState &s = server();
    if (conn == s.live) {
        s.live = conn->nc_Next;
    } else {
        unlink(conn);
        NetConnection *before = s.live;
        conn->nc_Next = before;
        conn->nc_Prev = before ? before->nc_Prev : s.tail;
        (conn->nc_Prev ? conn->nc_Prev->nc_Next : s.head) = conn;
        (before ? before->nc_Prev : s.tail) = conn;
    }
    conn->nc_Idle = true;
}

// An idle entry that has work again (a request joins it, a reload drops
// it) goes back among the connections a pass steps.
void move_to_live(NetConnection *conn)
{
    if (!conn->nc_Idle)
        return;
    unlink(conn);
    link_tail(conn);
}

// Takes waiting connections back into the list and steps them, first come
// first, while places are free (a parked link counts: the oldest is closed
// for a new one). Steps every one of them when asked to (aborts, closed
// requests): their step frees or fails them, or puts them back.
void admit_waiting(bool all)
{
    ServerState &s = server();
    for (ULONG left = s.waitingCount; s.waitHead && left > 0; left--) {
        if (!all && s.openSockets >= s.connectionLimit && s.parkedSockets == 0)
            return;
        NetConnection *conn = s.waitHead;
        unlink(conn);
        link_tail(conn);
        if (s.abortAll)
            conn->nc_Abort = true;
        ULONG waitingBefore = s.waitingCount;
        Conn_Step(conn);
        // Back in the queue: no place came of it after all.
        if (!all && s.waitingCount > waitingBefore)
            return;
    }
}

// "?{digits}" + 0xBF at the end of the text: the number, else 0.
LONG form_marker(const std::string &text, size_t *at)
{
    size_t question = text.rfind('?');
    if (question == std::string::npos || question + 1 >= text.size() || text[question + 1] != '{')
        return 0;
    size_t i = question + 2;
    LONG number = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9) {
        number = number * 10 + (text[i] - '0');
        i++;
        digits++;
    }
    if (digits == 0 || i + 2 != text.size() || text[i] != '}' || UBYTE(text[i + 1]) != 0xBF)
        return 0;
    *at = question;
    return number;
}

bool is_local_url(CONST_STRPTR url)
{
    return Strnicmp(url, "file:", 5) == 0;
}

bool may_load_local(const NetRequest *request)
{
    return !request->nr_Referrer || is_local_url(request->nr_Referrer);
}

// A joiner must get the data: join only connections that keep their data in
// memory or have not decided yet, and a file: connection only when the new
// request may load local files itself.
bool may_join(const NetConnection *conn, const NetRequest *request)
{
    if (conn->nc_IsLocalURL && !may_load_local(request))
        return false;
    if (conn->nc_State == CONN_FAILED)
        return false;
    // A redirect is fetched anew, also while its link is still open (its
    // header known, its body coming): a redirect to the URL itself must
    // reach the server again, not get the same redirect back. So is a
    // finished answer that is no memory-cache entry (a page not to be cached).
    if (!conn->nc_FinalURL.empty() || (conn->nc_State == CONN_DONE && !conn->nc_KeepAsCache.load()))
        return false;
    return conn->nc_KeepInMemory || conn->nc_State < CONN_DATA;
}

size_t key_hash(std::string_view key)
{
    return std::hash<std::string_view>{}(key);
}

NetConnection *new_connection(NetRequest *request)
{
    auto *conn = new (std::nothrow) NetConnection;
    if (!conn)
        return nullptr;
    conn->nc_URLKey = request->nr_URL;
    server().keyCounts[key_hash(conn->nc_URLKey)]++;
    conn->nc_WorkingURL = request->nr_URL;
    conn->nc_Reload = (request->nr_Flags & NETREQF_RELOAD) != 0;
    conn->nc_Timeout = request->nr_Timeout;
    conn->nc_IsLocalURL = is_local_url(request->nr_URL);
    if (request->nr_Referrer) {
        conn->nc_RequestReferrer = request->nr_Referrer;
        if (!Prefs_GetInt(PREF_SECURITY_NOREFERER, 0)) {
            conn->nc_Referrer = request->nr_Referrer;
            size_t at;
            if (form_marker(conn->nc_Referrer, &at))
                conn->nc_Referrer.resize(at);
        }
    }
    size_t at;
    if (LONG body = form_marker(conn->nc_WorkingURL, &at)) {
        conn->nc_FormBody = body;
        conn->nc_WorkingURL.resize(at);
    }
    conn->nc_ParseCopy = conn->nc_WorkingURL;
    return conn;
}

LONG target_level(LONG state)
{
    switch (state) {
    case CONN_DECIDE: return 1;
    case CONN_DATA: return 2;
    case CONN_FAILED:
    case CONN_DONE: return 3;
    default: return 0;
    }
}

void notify_requests(NetConnection *conn)
{
    LONG target = target_level(conn->nc_State);
    ULONG received = conn->nc_Received.load();
    bool owed = false;
    for (NetRequest *request : conn->nc_Requests) {
        if (request->nr_Closed.load())
            continue;
        UBYTE mode = request->nr_CompletionMode.load();
        if (request->nr_Level == 1 && mode == NETREQ_UNDECIDED)
            continue;
        ULONG position = received + request->nr_StartOffset.load();
        if (request->nr_Level == 2 && conn->nc_ReportNow && target == 2) {
            owed = !NetRequest_NotifyProgress(request, position) || owed;
            continue;
        }
        while (request->nr_Level < target) {
            request->nr_Level++;
            NetRequest_Notify(request, request->nr_Level, position);
            if (request->nr_Level == 1 && request->nr_CompletionMode.load() == NETREQ_UNDECIDED)
                break;
            if (request->nr_Level == 2 && conn->nc_ReportNow && target == 3) {
                server().passDue = true;  // Done follows at the next pass
                break;
            }
        }
    }
    // A Progress notice held back for its interval goes at a later pass,
    // which must come even when no more data does.
    conn->nc_ReportNow = owed;
    if (owed)
        server().progressOwed = true;
}

void release_closed(NetConnection *conn)
{
    auto &list = conn->nc_Requests;
    for (size_t i = 0; i < list.size();) {
        if (list[i]->nr_Closed.load()) {
            NetRequest_Free(list[i]);
            list.erase(list.begin() + LONG(i));
        } else {
            i++;
        }
    }
}

// A memory-cache entry that no request uses: its step would do nothing
// (it is freed only when its keep flag goes, by a reload, which steps it
// then, or by the memory limit). Thousands of them cost a pass little.
bool idle_cache_entry(const NetConnection *conn)
{
    return conn->nc_Requests.empty() && conn->nc_State == CONN_DONE && conn->nc_Data && conn->nc_Error == 0 &&
           conn->nc_KeepAsCache.load() && !conn->nc_Abort.load() && conn->nc_CompletionRequests.load() == 0 &&
           conn->nc_ControlSocket < 0 && conn->nc_DataSocket < 0 && !conn->nc_LocalFile && !conn->nc_CacheLock;
}

void abort_connection(NetConnection *conn)
{
    if (conn->nc_MimeType.empty())
        conn->nc_MimeType = "text/html";
    // The banner goes only into a shown document, never into save files.
    if (conn->nc_KeepInMemory && Strnicmp(conn->nc_MimeType.c_str(), "text/", 5) == 0)
        Conn_WriteString(conn, ABORT_BANNER);
    conn->nc_State = CONN_FAILED;
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_CloseSockets(conn);
}

void set_done_comment(CONST_STRPTR path, const std::string &url)
{
    std::string comment = url.substr(0, DOS_COMMENT_MAX);
    SetComment(path, comment.c_str());
}

// A local file that ended before its known length (it shrank after it was
// opened): what came is no whole document.
bool ended_short(const NetConnection *conn, ULONG skipped)
{
    LONG expected = conn->nc_Expected.load();
    return expected >= 0 && uint64_t(conn->nc_Received.load()) + skipped < uint64_t(expected);
}

constexpr CONST_STRPTR FILE_SHORT_TEXT = "The file ended before its length";

// A local file copied into a save file in 512-byte pieces.
void copy_local_to_file(NetConnection *conn, NetRequest *request)
{
    UBYTE piece[512];
    for (;;) {
        LONG got = Read(conn->nc_LocalFile, piece, sizeof piece);
        if (got < 0 || (got > 0 && !Conn_Write(conn, piece, got))) {
            Conn_MarkFailed(conn, "Write to file failed");
            break;
        }
        if (got == 0) {
            // The bytes before the range offset were skipped by a seek.
            if (ended_short(conn, conn->nc_RangeOffset))
                Conn_MarkFailed(conn, FILE_SHORT_TEXT);
            break;
        }
    }
    Close(conn->nc_LocalFile);
    conn->nc_LocalFile = 0;
    if (request->nr_SaveFile) {
        // The last buffered bytes are written by the close.
        if (!Close(request->nr_SaveFile) && conn->nc_State != CONN_FAILED)
            Conn_MarkFailed(conn, "Write to file failed");
        request->nr_SaveFile = 0;
    }
    Transfer_NotifyEnd(Conn_Transfer(conn));
    if (conn->nc_State != CONN_FAILED) {
        set_done_comment(conn->nc_SavePath.c_str(), conn->nc_WorkingURL);
        request->nr_CompletionMode = NETREQ_DELIVERED;
        conn->nc_State = CONN_DONE;
        conn->nc_ReportNow = true;
    }
}

// A local file read whole into the buffer.
void load_local_file(NetConnection *conn)
{
    LONG expected = conn->nc_Expected.load();
    if (expected > 0) {
        NetShared_Lock();
        LONG grown = Conn_ResizeBuffer(conn, ULONG(expected) + 1);
        NetShared_Unlock();
        if (grown != 0) {
            Conn_MarkFailed(conn, "Out of memory");
            return;
        }
    }
    UBYTE piece[65536];
    for (;;) {
        LONG got = Read(conn->nc_LocalFile, piece, sizeof piece);
        if (got < 0) {
            Conn_MarkFailed(conn, Dos_ErrorText(IoErr()));
            break;
        }
        if (got == 0) {
            if (ended_short(conn, 0))
                Conn_MarkFailed(conn, FILE_SHORT_TEXT);
            break;
        }
        if (!Conn_Write(conn, piece, got)) {
            Conn_MarkFailed(conn, "Out of memory");
            break;
        }
    }
    Close(conn->nc_LocalFile);
    conn->nc_LocalFile = 0;
    Transfer_NotifyEnd(Conn_Transfer(conn));
    if (conn->nc_State != CONN_FAILED) {
        conn->nc_State = CONN_DONE;
        conn->nc_ReportNow = true;
    }
}

void deliver_file(NetConnection *conn, NetRequest *request)
{
    if (!conn->nc_Text.empty()) {
        conn->nc_ReportNow = true;
        conn->nc_State = CONN_FAILED;
        return;
    }
    ULONG start = request->nr_StartOffset.load();
    // A file is appended to only when the answer goes on at its end (a 206
    // from the start offset); an answer from the first byte rewrites it.
    if (start && conn->nc_Protocol == PROTO_HTTP && conn->nc_RangeOffset != start) {
        start = 0;
        request->nr_StartOffset = 0;
    }
    // A save file left open by an earlier delivery of this transfer is
    // opened again below (for appending when there is a start offset).
    if (request->nr_SaveFile) {
        Close(request->nr_SaveFile);
        request->nr_SaveFile = 0;
    }
    if (conn->nc_RangeOffset != 0 && conn->nc_LocalFile)
        (void)Seek(conn->nc_LocalFile, start, OFFSET_CURRENT);
    STRPTR path = request->nr_SavePath.load();
    BPTR file = 0;
    if (path) {
        file = Open(path, start ? MODE_READWRITE : MODE_NEWFILE);
        if (file && start)
            (void)Seek(file, 0, OFFSET_END);
    }
    if (!file) {
        Conn_MarkFailed(conn, "Unable to open the file to save to");
        return;
    }
    request->nr_SaveFile = file;
    conn->nc_SavePath = path;
    std::string comment = "failed: " + conn->nc_WorkingURL.substr(0, 71);
    SetComment(path, comment.c_str());
    conn->nc_State = CONN_DATA;
    if (conn->nc_LocalFile)
        copy_local_to_file(conn, request);
}

void conn_deliver(NetConnection *conn)
{
    NetRequest *decided = nullptr;
    for (NetRequest *request : conn->nc_Requests) {
        if (!request->nr_Closed.load() && request->nr_CompletionMode.load() != NETREQ_UNDECIDED) {
            decided = request;
            break;
        }
    }
    if (!decided)
        return;
    if (conn->nc_Protocol == PROTO_LOCAL && !conn->nc_LocalFile) {
        // A drawer answered with its final URL: nothing to read.
        conn->nc_KeepInMemory = true;
        conn->nc_State = CONN_DONE;
        conn->nc_ReportNow = true;
        return;
    }
    if (conn->nc_RangeOffset == 0 && conn->nc_RangeState != RANGE_REQUESTED)
        conn->nc_RangeOffset = decided->nr_StartOffset.load();
    // Data that go only to the decided request's file would never reach
    // the other requests joined here: with others the document is kept in
    // memory, and the completion writes each save file from it.
    bool others = false;
    for (NetRequest *request : conn->nc_Requests)
        others = others || (request != decided && !request->nr_Closed.load());
    if (decided->nr_CompletionMode.load() == NETREQ_FILE && !(others && decided->nr_StartOffset.load() == 0)) {
        deliver_file(conn, decided);
        return;
    }
    conn->nc_State = CONN_DATA;
    conn->nc_KeepInMemory = true;
    if (conn->nc_LocalFile)
        load_local_file(conn);
}

void conn_complete(NetConnection *conn)
{
    if (conn->nc_CompletionRequests.load() == 0)
        return;
    conn->nc_CompletionRequests = 0;
    for (NetRequest *request : conn->nc_Requests) {
        UBYTE mode = request->nr_CompletionMode.load();
        if (mode == NETREQ_UNDECIDED || mode == NETREQ_DELIVERED || request->nr_Closed.load())
            continue;
        STRPTR path = request->nr_SavePath.load();
        // A save file that cannot be written whole fails this request, not
        // the transfer the others share.
        bool saved = true;
        if (request->nr_SaveFile) {
            saved = Close(request->nr_SaveFile) != FALSE;
            request->nr_SaveFile = 0;
        } else if (mode == NETREQ_FILE && path) {
            BPTR file = Open(path, MODE_NEWFILE);
            saved = file != 0;
            if (file) {
                NetShared_Lock();
                LONG length = LONG(conn->nc_Used);
                LONG written = conn->nc_Data ? Write(file, conn->nc_Data, length) : 0;
                NetShared_Unlock();
                saved = Close(file) != FALSE && written == length;
            }
        }
        if (!saved)
            request->nr_SaveFailed = 1;
        else if (path)
            set_done_comment(path, conn->nc_WorkingURL);
        request->nr_CompletionMode = NETREQ_DELIVERED;
    }
}

// Runs the state machine until it rests.
void run_states(NetConnection *conn)
{
    for (int round = 0; round < 32; round++) {
        LONG before = conn->nc_State;
        switch (before) {
        case CONN_NEW: Conn_Start(conn); break;
        case CONN_LOOKUP: Conn_DnsDone(conn); break;
        case CONN_CONNECT: Conn_Connect(conn); break;
        case CONN_CONNECTING: Conn_CheckConnect(conn); break;
        case CONN_PROTOCOL:
        case CONN_DATA:
            if (NetProtocolMachine machine = NetServer_ProtocolMachine(conn->nc_Protocol))
                machine(conn);
            break;
        case CONN_DECIDE: conn_deliver(conn); break;
        case CONN_DONE: conn_complete(conn); break;
        default: break;
        }
        if (conn->nc_State == before)
            break;
    }
    if (conn->nc_State == CONN_DONE && !conn->nc_Finished) {
        conn->nc_Finished = true;
        if (!conn->nc_Reload && !conn->nc_NotCacheable && conn->nc_KeepInMemory && conn->nc_Error == 0)
            conn->nc_KeepAsCache = true;
    }
}

void close_parked(KeepAliveSlot &slot)
{
    ServerState &s = server();
    CloseSocket(slot.socket);
    if (slot.statusSlot >= 0) {
        TransferConnection view;
        view.tc_StatusSlot = slot.statusSlot;
        Transfer_SetLamp(&view, TRANSFER_LAMP_OFF);
        NetStatus_ClearSlot(slot.statusSlot);
        NetServer_FreeStatusSlot(slot.statusSlot);
    }
    slot = KeepAliveSlot{};
    s.openSockets--;
    s.parkedSockets--;
}

LONG build_sets(bsdsocket::fd_set *readSet, bsdsocket::fd_set *writeSet)
{
    ServerState &s = server();
    LONG highest = -1;
    auto add = [&](LONG fd, bsdsocket::fd_set *set) {
        FD_SET(fd, set);
        highest = std::max(highest, fd);
    };
    for (NetConnection *conn = s.live; conn; conn = conn->nc_Next) {
        if (conn->nc_ControlSocket >= 0) {
            if (conn->nc_Interest & CONN_CONTROL_READ)
                add(conn->nc_ControlSocket, readSet);
            if (conn->nc_Interest & CONN_CONTROL_WRITE)
                add(conn->nc_ControlSocket, writeSet);
        }
        if (conn->nc_DataSocket >= 0) {
            if (conn->nc_Interest & CONN_DATA_READ)
                add(conn->nc_DataSocket, readSet);
            if (conn->nc_Interest & CONN_DATA_WRITE)
                add(conn->nc_DataSocket, writeSet);
        }
    }
    for (KeepAliveSlot &slot : s.slots)
        if (slot.address)
            add(slot.socket, readSet);
    return highest + 1;
}

void mark_ready(const bsdsocket::fd_set *readSet, const bsdsocket::fd_set *writeSet)
{
    ServerState &s = server();
    for (NetConnection *conn = s.live; conn; conn = conn->nc_Next) {
        if (conn->nc_ControlSocket >= 0) {
            if (FD_ISSET(conn->nc_ControlSocket, readSet))
                conn->nc_Ready |= CONN_CONTROL_READ;
            if (FD_ISSET(conn->nc_ControlSocket, writeSet))
                conn->nc_Ready |= CONN_CONTROL_WRITE;
        }
        if (conn->nc_DataSocket >= 0) {
            if (FD_ISSET(conn->nc_DataSocket, readSet))
                conn->nc_Ready |= CONN_DATA_READ;
            if (FD_ISSET(conn->nc_DataSocket, writeSet))
                conn->nc_Ready |= CONN_DATA_WRITE;
        }
    }
    // A parked link that is readable was closed or spoken on by its server.
    for (KeepAliveSlot &slot : s.slots)
        if (slot.address && FD_ISSET(slot.socket, readSet))
            close_parked(slot);
}

void server_pass(ULONG portSignals)
{
    ServerState &s = server();
    bsdsocket::fd_set &readSet = s.readSet, &writeSet = s.writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    ObtainSemaphore(&s.listLock);
    LONG nfds = build_sets(&readSet, &writeSet);
    bool due = s.passDue;
    bool owed = s.progressOwed;
    s.passDue = false;
    s.progressOwed = false;
    ReleaseSemaphore(&s.listLock);

    // Always bounded by the select time-out, so an abort is seen in time
    // even while no socket is open.
    timeval timeout{due || owed ? 0 : SELECT_SECONDS, 0};
    if (owed && !due)
        timeout.tv_usec = suseconds_t(NETREQ_PROGRESS_INTERVAL_MS * 1000);
    ULONG signals = portSignals | SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D;
    LONG result = WaitSelect(nfds, &readSet, &writeSet, nullptr, &timeout, &signals);
    if (result < 0 || (signals & SIGBREAKF_CTRL_C))
        s.abortAll = true;
    // A quiet wait looks through the queue too (a close that raced with a
    // connection going into it).
    if (result == 0 && !due && !owed && signals == 0)
        s.waitingChanged.store(true);

    s.passTime = Time_SecondsSinceStart();
    s.connectionLimit = Prefs_GetInt(PREF_NET_MAXCONNECTIONS, 8);
    ObtainSemaphore(&s.listLock);
    if (result > 0)
        mark_ready(&readSet, &writeSet);
    LONG active = 0;
    for (int round = 0; round < 16; round++) {
        LONG socketsBefore = s.openSockets;
        active = 0;
        for (NetConnection *conn = s.live; conn;) {
            NetConnection *next = conn->nc_Next;
            if (s.abortAll)
                conn->nc_Abort = true;
            if (idle_cache_entry(conn))
                move_to_idle(conn);
            else
                Conn_Step(conn);
            conn = next;
        }
        admit_waiting(s.abortAll || s.waitingChanged.exchange(false));
        // Counted only for the abort-all mode, which ends when none is left.
        if (s.abortAll) {
            for (NetConnection *conn = s.head; conn; conn = conn->nc_Next)
                if (conn->nc_State != CONN_FAILED && conn->nc_State != CONN_DONE)
                    active++;
            active += LONG(s.waitingCount);
        }
        if (s.openSockets >= socketsBefore)
            break;
    }
    if (s.abortAll && active == 0)
        s.abortAll = false;
    if (MemCache_TakeFlushRequest())
        MemCache_FlushHeld();
    MemCache_ApplyLimit(ULONG(std::max<LONG>(Prefs_GetInt(PREF_CACHE_MEMSIZE, 1024), 0)) * 1024u);
    if (MsgPort *port = s.requestPort.load())
        while (Message *message = GetMsg(port))
            NetServer_HandleRequest(reinterpret_cast<NetRequest *>(message));
    ReleaseSemaphore(&s.listLock);
    if (s.lookupPort)
        while (GetMsg(s.lookupPort)) {
        }
}

LONG server_main()
{
    ServerState &s = server();
    MsgPort *requestPort = CreateMsgPort();
    s.lookupPort = CreateMsgPort();
    if (!requestPort || !s.lookupPort) {
        DeleteMsgPort(requestPort);
        DeleteMsgPort(s.lookupPort);
        s.lookupPort = nullptr;
        return 20;
    }
    s.task = FindTask(nullptr);
    // Every socket of a former run was closed at its end.
    s.openSockets = 0;
    s.parkedSockets = 0;
    // The status slots too: only links parked by a former run hold one.
    std::fill(std::begin(s.statusBusy), std::end(s.statusBusy), false);
    s.nextStatusSlot = 0;
    for (KeepAliveSlot &slot : s.slots)
        if (slot.address) {
            s.openSockets++;
            s.parkedSockets++;
            if (slot.statusSlot >= 0 && ULONG(slot.statusSlot) < NETSTATUS_SLOTS)
                s.statusBusy[slot.statusSlot] = true;
        }
    s.requestPort = requestPort;
    ULONG portSignals = (1u << requestPort->mp_SigBit) | (1u << s.lookupPort->mp_SigBit);
    while (!s.stop.load())
        server_pass(portSignals);

    ObtainSemaphore(&s.portLock);
    s.requestPort = nullptr;
    ReleaseSemaphore(&s.portLock);
    ObtainSemaphore(&s.listLock);
    while (Message *message = GetMsg(requestPort))
        NetRequest_Free(reinterpret_cast<NetRequest *>(message));
    while (s.waitHead)
        NetServer_FreeConnection(s.waitHead);
    while (s.head)
        NetServer_FreeConnection(s.head);
    for (KeepAliveSlot &slot : s.slots)
        if (slot.address)
            close_parked(slot);
    ReleaseSemaphore(&s.listLock);
    DeleteMsgPort(requestPort);
    DeleteMsgPort(s.lookupPort);
    s.lookupPort = nullptr;
    s.task = nullptr;
    // The digests and TLS of this task kept state of their own for it.
    Tls_ThreadEnd();
    return 0;
}

}  // namespace

BOOL NetServer_Start()
{
    ServerState &s = server();
    if (s.running.load())
        return TRUE;
    if (!NetRequest_InitRelayClass())
        return FALSE;
    if (Dns_StartServers() != DNS_SERVER_COUNT) {
        Dns_StopServers();
        NetRequest_FreeRelayClass();
        return FALSE;
    }
    s.stop = false;
    const TagItem tags[] = {{NP_Entry, IPTR(server_main)},
                            {NP_Name, IPTR(SERVER_NAME)},
                            {NP_Priority, 0},
                            {NP_Joinable, TRUE},
                            {TAG_DONE, 0}};
    s.process = CreateNewProc(tags);
    if (!s.process) {
        Dns_StopServers();
        NetRequest_FreeRelayClass();
        return FALSE;
    }
    while (!s.requestPort.load()) {
        if (Process_HasEnded(s.process)) {
            WaitForProcess(s.process);
            s.process = nullptr;
            Dns_StopServers();
            NetRequest_FreeRelayClass();
            return FALSE;
        }
        // A millisecond, not a tick: the port is there within microseconds,
        // and every start (netfetch's too) would wait a whole tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s.running = true;
    return TRUE;
}

void NetServer_Stop()
{
    ServerState &s = server();
    if (!s.running.load())
        return;
    // The resolvers first: every look-up still out is replied.
    Dns_StopServers();
    s.stop = true;
    Signal(s.task.load(), SIGBREAKF_CTRL_C);
    WaitForProcess(s.process);
    s.process = nullptr;
    s.running = false;
    NetRequest_FreeRelayClass();
}

BOOL NetServer_IsRunning()
{
    return server().running.load() ? TRUE : FALSE;
}

BOOL NetServer_IsServerTask()
{
    Task *task = server().task.load();
    return task && task == FindTask(nullptr) ? TRUE : FALSE;
}

BOOL NetServer_PutRequest(NetRequest *request)
{
    ServerState &s = server();
    ObtainSemaphoreShared(&s.portLock);
    MsgPort *port = s.requestPort.load();
    if (port)
        PutMsg(port, &request->nr_Message);
    ReleaseSemaphore(&s.portLock);
    return port ? TRUE : FALSE;
}

void NetServer_SetProtocolMachine(LONG protocol, NetProtocolMachine machine)
{
    if (protocol == PROTO_HTTP || protocol == PROTO_FTP)
        server().machines[protocol] = machine;
}

NetProtocolMachine NetServer_ProtocolMachine(LONG protocol)
{
    return protocol == PROTO_HTTP || protocol == PROTO_FTP ? server().machines[protocol] : nullptr;
}

void NetServer_AddOpenSockets(LONG delta)
{
    server().openSockets += delta;
}

void NetServer_WaitForPlace(NetConnection *conn)
{
    ServerState &s = server();
    if (conn->nc_Waiting.load())
        return;
    unlink(conn);
    conn->nc_Prev = s.waitTail;
    conn->nc_Next = nullptr;
    (s.waitTail ? s.waitTail->nc_Next : s.waitHead) = conn;
    s.waitTail = conn;
    conn->nc_Waiting.store(true);
    s.waitingCount++;
}

void NetServer_NoteWaitingChange()
{
    server().waitingChanged.store(true);
}

LONG NetServer_ConnectionLimit()
{
    return server().connectionLimit;
}

LONG NetServer_OpenSockets()
{
    return server().openSockets;
}

MsgPort *NetServer_LookupPort()
{
    return server().lookupPort;
}

void NetServer_Wake()
{
    Signal(server().task.load(), SIGBREAKF_CTRL_D);
}

SignalSemaphore *NetServer_ListLock()
{
    return &server().listLock;
}

NetConnection *NetServer_FirstConnection()
{
    return server().head;
}

void NetServer_FreeConnection(NetConnection *conn)
{
    // A replied look-up may still sit at the reply port: take it off first.
    if (conn->nc_LookupOut && server().lookupPort)
        while (GetMsg(server().lookupPort)) {
        }
    unlink(conn);
    auto counted = server().keyCounts.find(key_hash(conn->nc_URLKey));
    if (counted != server().keyCounts.end() && --counted->second == 0)
        server().keyCounts.erase(counted);
    Conn_Free(conn);
}

ULONG NetServer_ConnectionCount()
{
    ServerState &s = server();
    ObtainSemaphore(&s.listLock);
    ULONG count = s.waitingCount;
    for (NetConnection *conn = s.head; conn; conn = conn->nc_Next)
        count++;
    ReleaseSemaphore(&s.listLock);
    return count;
}

void NetServer_HandleRequest(NetRequest *request)
{
    ServerState &s = server();
    std::string_view url(request->nr_URL);
    bool known = s.keyCounts.count(key_hash(url)) != 0;
    for (NetConnection *conn = known ? (s.head ? s.head : s.waitHead) : nullptr; conn;
         conn = conn->nc_Next ? conn->nc_Next : (conn->nc_Waiting.load() ? nullptr : s.waitHead)) {
        if (conn->nc_URLKey.size() != url.size() || conn->nc_URLKey != url)
            continue;
        if (!(request->nr_Flags & NETREQF_RELOAD) && may_join(conn, request)) {
            move_to_live(conn);
            conn->nc_Requests.insert(conn->nc_Requests.begin(), request);
            request->nr_Connection.store(conn, std::memory_order_release);
            Conn_Step(conn);
            return;
        }
        if (request->nr_Flags & NETREQF_RELOAD) {
            conn->nc_KeepAsCache = false;
            move_to_live(conn);  // its next step frees it
        }
        break;
    }
    NetConnection *conn = new_connection(request);
    if (!conn) {
        // No record for it: the request is kept closed-free only by its
        // owner; nothing can be reported without a connection.
        if (request->nr_Closed.load())
            NetRequest_Free(request);
        return;
    }
    conn->nc_Requests.push_back(request);
    request->nr_Connection.store(conn, std::memory_order_release);
    link_tail(conn);
    Conn_Step(conn);
}

void Conn_Step(NetConnection *conn)
{
    if (conn->nc_State != CONN_LOOKUP)
        release_closed(conn);
    if (conn->nc_Abort.load() && conn->nc_State != CONN_FAILED && conn->nc_State != CONN_DONE) {
        abort_connection(conn);
    } else if (conn->nc_Requests.empty() && !(conn->nc_LookupOut && !Message_IsReplied(&conn->nc_Lookup.dl_Message)) &&
               (!conn->nc_Data || conn->nc_Error != 0 || !conn->nc_KeepAsCache.load() ||
                (conn->nc_State != CONN_DONE && conn->nc_State != CONN_FAILED))) {
        NetServer_FreeConnection(conn);
        return;
    } else {
        run_states(conn);
        if (conn->nc_Timeout)
            Conn_CheckTimeout(conn, ULONG(Time_SecondsSinceStart()));
    }
    notify_requests(conn);
    if (!conn->nc_Idle && !conn->nc_Waiting.load() && idle_cache_entry(conn))
        move_to_idle(conn);
}

void KeepAlive_Park(NetConnection *conn, ULONG address, CONST_STRPTR host, LONG port, LONG protocol,
                    CONST_STRPTR directory)
{
    ServerState &s = server();
    // Slots are keyed by an IPv4 word (0 marks a free slot): links to IPv6
    // addresses are closed rather than parked.
    for (KeepAliveSlot &slot : s.slots) {
        if (slot.address || !address)
            continue;
        slot.socket = conn->nc_ControlSocket;
        slot.statusSlot = conn->nc_StatusSlot;
        slot.address = address;
        slot.port = port;
        slot.protocol = protocol;
        slot.parked = Time_SecondsSinceStart();
        slot.directory = directory ? std::string(directory).substr(0, 239) : "";
        slot.host = host ? std::string(host).substr(0, 251) : "";
        slot.login = conn->nc_LoginKey;
        NetStatus_SetIdle(conn->nc_StatusSlot);
        conn->nc_ControlSocket = -1;
        conn->nc_StatusSlot = -1;
        s.parkedSockets++;
        Conn_CloseSockets(conn);
        return;
    }
    Conn_CloseSockets(conn);
}

LONG KeepAlive_Take(ULONG address, CONST_STRPTR host, LONG port, LONG protocol, std::string *directory,
                    const std::string &login, LONG *statusSlot)
{
    ServerState &s = server();
    if (s.parkedSockets == 0)
        return -1;
    for (KeepAliveSlot &slot : s.slots) {
        if (!slot.address || slot.address != address || slot.port != port || slot.protocol != protocol ||
            slot.host != (host ? host : "") || slot.login != login)
            continue;
        LONG socket = slot.socket;
        if (directory)
            *directory = slot.directory;
        if (statusSlot)
            *statusSlot = slot.statusSlot;
        else if (slot.statusSlot >= 0)
            NetServer_FreeStatusSlot(slot.statusSlot);
        slot = KeepAliveSlot{};
        s.parkedSockets--;
        return socket;
    }
    return -1;
}

LONG NetServer_TakeStatusSlot()
{
    ServerState &s = server();
    const LONG count = std::clamp<LONG>(s.connectionLimit, 1, LONG(NETSTATUS_SLOTS));
    for (LONG i = 0; i < count; i++) {
        LONG slot = (s.nextStatusSlot + i) % count;
        if (!s.statusBusy[slot]) {
            s.statusBusy[slot] = true;
            s.nextStatusSlot = slot;
            return slot;
        }
    }
    return -1;
}

void NetServer_FreeStatusSlot(LONG slot)
{
    if (slot >= 0 && ULONG(slot) < NETSTATUS_SLOTS)
        server().statusBusy[slot] = false;
}

BOOL KeepAlive_CloseOldest()
{
    ServerState &s = server();
    if (s.parkedSockets == 0)
        return FALSE;
    KeepAliveSlot *oldest = nullptr;
    for (KeepAliveSlot &slot : s.slots)
        if (slot.address && (!oldest || slot.parked < oldest->parked))
            oldest = &slot;
    if (!oldest)
        return FALSE;
    close_parked(*oldest);
    return TRUE;
}
