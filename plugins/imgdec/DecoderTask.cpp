/*
 * Loads and decodes pictures on one background thread and tells the host how they progress.
 * DecoderTask_Open joins or creates the entry for a URL and wakes the thread; task_turn() then
 * moves each running transfer on through step() and feed(), publishes the result, notifies the
 * handles and frees what nobody needs. The thread changes a picture's work outside the state lock,
 * while the getters read shown under it. Where the notify lock and the state lock are both held,
 * the notify lock is taken first. DecoderTask_Init must succeed before a picture can be opened.
 */
#include "plugins/imgdec/DecoderTask.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugins/imgdec/Codec.h"
#include "plugins/imgdec/ImgDecURL.h"
#include "plugins/imgdec/Picture.h"

namespace {

// At most this many redirections are followed for one picture.
constexpr int kMaxHops = 20;
// The task looks at its transfers at least this often, woken or not.
constexpr auto kPollInterval = std::chrono::milliseconds(200);
// At most this much of a transfer is decoded in one turn, so a large file
// cannot hold back the notifications of the others.
constexpr size_t kFeedSlice = 256 * 1024;

// Belongs to the task while the entry is busy, so step() and feed() use it without the state lock.
struct Fetch {
    void *request = nullptr;
    std::string url;
    // open_request() leaves this count alone while it resets the request, the bytes and the
    // decoder, so a chain of redirections adds up.
    int hops = 0;
    size_t fed = 0;                // bytes handed to the decoder (or kept for sniffing)
    std::vector<uint8_t> head;     // the first bytes, until the format is known
    std::unique_ptr<Decoder> decoder;
    bool opened = false;
};

// One picture with its transfer, shared by as many handles as refs says. While the task runs, an
// entry is freed only when refs is 0 and busy is false.
struct Entry {
    std::unique_ptr<Picture> picture;
    std::unique_ptr<Fetch> fetch;  // NULL once the transfer is over
    std::string referrer;
    int refs = 0;
    bool kept = true;              // later opens of the URL may share it
    bool stopRequested = false;
    bool busy = false;             // the task works on it outside the lock
    uint64_t lastUse = 0;
};

// One open of a picture. The flags and bandSerial record what the host has already been told, so
// collect() can work out what is new for this handle even when others joined the same entry
// earlier.
struct Handle {
    Entry *entry;
    void *object;
    bool stopped = false;
    bool headerSent = false;
    bool failSent = false;
    bool doneSent = false;
    uint32_t bandSerial = 0;
};

// DecoderTask_Init fills this by position, so the order of the members must match the order of its
// list.
struct Host {
    ImgDecHost_NetRequestOpen open;
    ImgDecHost_NetRequestGetState getState;
    ImgDecHost_NetRequestAction close;
    ImgDecHost_NetRequestText getData;
    ImgDecHost_NetRequestGetReceived getReceived;
    ImgDecHost_NetRequestAction complete;
    ImgDecHost_NetRequestText getURL;
    ImgDecHost_NetRequestText getFinalURL;
    ImgDecHost_Lock lock;
    ImgDecHost_Lock unlock;
    ImgDecHost_NotifyHeader notifyHeader;
    ImgDecHost_NotifyRows notifyRows;
    ImgDecHost_NotifyDone notifyDone;
    ImgDecHost_Forget forget;
    ImgDecHost_NetRequestAction dontKeep;
    ImgDecHost_NetRequestText getErrorText;
};

struct State {
    std::mutex lock;
    // Held for a whole round of host callbacks. Taking it and letting it go, as
    // DecoderTask_Release does, waits for a round under way to end.
    std::mutex notifyLock;
    // Guards only woken and quit, so waking the task never waits for the state lock.
    std::mutex wakeLock;
    std::condition_variable wakeUp;
    bool woken = false;
    bool quit = false;
    std::thread task;
    bool running = false;
    Host host{};
    CodecOptions options;
    std::vector<Entry *> entries;
    std::vector<Handle *> handles;
    uint64_t clock = 0;
};

State &state()
{
    // The thread object lives in here, and destroying a std::thread that was not joined ends the
    // program; DecoderTask_Exit has to run before the statics are destroyed.
    static State s;
    return s;
}

template <typename F>
F word(const IPTR *table, ULONG index)
{
    return reinterpret_cast<F>(table[index]);
}

// Needs the state lock. The pointer is only compared, never followed, so null or a handle already
// released simply gives null.
Handle *find_handle(void *handle)
{
    auto &handles = state().handles;
    auto it = std::find(handles.begin(), handles.end(), static_cast<Handle *>(handle));
    return it == handles.end() ? nullptr : *it;
}

// Frees an entry the task no longer works on. Called without the state
// lock, after the entry left the list.
void free_entry(Entry *entry)
{
    Host &host = state().host;
    if (entry->fetch && entry->fetch->request)
        host.close(entry->fetch->request);
    // The host's forget function goes along here, so the host table must still be filled in when
    // entries are freed, also at exit.
    entry->picture->FreeFrames(host.forget);
    delete entry;
}

// ---- the task's side of a transfer (no state lock held) -------------------

void fail_work(Entry *entry, const std::string &why)
{
    Picture &picture = *entry->picture;
    // The first outcome stands: a later, more general reason does not replace the first one, and a
    // completed picture cannot fail afterwards.
    if (picture.work.failed || picture.work.complete)
        return;
    picture.failure = why.empty() ? "the picture cannot be decoded" : why;
    picture.work.failed = true;
}

bool open_request(Entry *entry, const std::string &url)
{
    Host &host = state().host;
    Fetch &fetch = *entry->fetch;
    // On a redirection the old request is closed before the new one starts, and all that was read
    // from it is dropped, including a decoder.
    if (fetch.request)
        host.close(fetch.request);
    fetch.request = nullptr;
    fetch.url = url;
    fetch.fed = 0;
    fetch.head.clear();
    fetch.decoder.reset();
    // Redirections come through here as well, so each new target is checked against the page just
    // as the first URL was.
    if (!ImgDecURL_Allowed(entry->referrer.empty() ? nullptr : entry->referrer.c_str(), url)) {
        fail_work(entry, "a page from the network may not show local files");
        return false;
    }
    fetch.request = host.open(url.c_str(), entry->referrer.empty() ? nullptr : entry->referrer.c_str(),
                              IMGDEC_REQUEST_OWNER, nullptr, nullptr, 0, 0);
    if (!fetch.request) {
        fail_work(entry, "the picture could not be requested");
        return false;
    }
    // The decoder takes every answer into memory.
    host.complete(fetch.request);
    return true;
}

// Hands bytes to the decoder, first finding the format from the first ones.
CodecStatus feed(Entry *entry, const uint8_t *data, size_t size, bool final)
{
    Fetch &fetch = *entry->fetch;
    // While the format is unknown the bytes gather in head. If 3 bytes do not settle it and 500
    // more do, the new decoder gets all 503 in one call.
    if (!fetch.decoder) {
        fetch.head.insert(fetch.head.end(), data, data + size);
        CodecKind kind = Codec_Sniff(fetch.head.data(), fetch.head.size());
        if (kind == CodecKind::Unknown) {
            // Too few bytes are no failure yet, unless the transfer is over and no more can come.
            if (!final && fetch.head.size() < CODEC_SNIFF_BYTES)
                return CodecStatus::More;
            fail_work(entry, "not a picture of a known kind");
            return CodecStatus::Failed;
        }
        fetch.decoder = Codec_Create(kind, *entry->picture, state().options);
        if (!fetch.decoder) {
            fail_work(entry, "not enough memory");
            return CodecStatus::Failed;
        }
        std::vector<uint8_t> head;
        // Empties fetch.head and keeps the bytes alive in the local vector for the call below;
        // later turns go straight to the decoder.
        head.swap(fetch.head);
        return fetch.decoder->Feed(head.data(), head.size(), final);
    }
    return fetch.decoder->Feed(data, size, final);
}

// One turn of one transfer: follow a redirection, take the new bytes,
// decode them, and end the transfer when it is over. Returns true when
// more bytes than one slice were waiting.
bool step(Entry *entry)
{
    Host &host = state().host;
    Fetch &fetch = *entry->fetch;
    Picture &picture = *entry->picture;
    if (!fetch.opened) {
        // Set before the request is tried, so a refused URL is not tried again on the next turn.
        fetch.opened = true;
        if (!open_request(entry, picture.url))
            return false;
    }
    if (!fetch.request)
        return false;
    // The state is read before the byte count further down, so an end seen here is never paired
    // with a count older than it.
    LONG status = host.getState(fetch.request);
    // The final URL is set with the answer's header, before the first byte
    // or the end is counted: it is read only once one of them shows, so
    // that neither a header still being read nor a redirection's own body
    // reaches the decoder.
    if (fetch.fed == 0 && (status != 0 || host.getReceived(fetch.request) > 0)) {
        const char *requested = host.getURL(fetch.request);
        const char *final = host.getFinalURL(fetch.request);
        if (final && requested && *requested && std::strcmp(final, requested) != 0) {
            // With a limit of 20, the twentieth redirection is still followed and the next one
            // fails the picture.
            if (++fetch.hops > kMaxHops) {
                fail_work(entry, "too many redirections");
                return false;
            }
            // A copy, because the text came from the request that open_request() closes before it
            // uses the URL.
            std::string next = final;
            (void)open_request(entry, next);
            return false;
        }
    }
    if (status < 0) {
        const char *text = host.getErrorText(fetch.request);
        fail_work(entry, text && *text ? std::string("the picture could not be loaded: ") + text
                                       : "the picture could not be loaded");
        host.dontKeep(fetch.request);
        return false;
    }
    std::vector<uint8_t> bytes;
    // The bytes are copied out under the host's lock and decoded after it is released, so decoding
    // does not hold up the host's network side.
    host.lock();
    ULONG received = host.getReceived(fetch.request);
    const char *data = host.getData(fetch.request);
    if (data && received > fetch.fed) {
        // With 600 KiB waiting, three turns take 256, 256 and 88 KiB. The first two leave behind
        // true, which brings the task back without a pause.
        size_t take = std::min<size_t>(received - fetch.fed, kFeedSlice);
        bytes.assign(data + fetch.fed, data + fetch.fed + take);
    }
    host.unlock();
    fetch.fed += bytes.size();
    // The decoder hears of the end only with the last slice, not as soon as the transfer itself
    // has finished.
    bool final = status == 1 && fetch.fed >= received;
    bool behind = fetch.fed < received;
    // An ended transfer goes on even without new bytes, so that the decoder can report a picture
    // that was cut short.
    if (bytes.empty() && !final)
        return false;
    CodecStatus result = feed(entry, bytes.data(), bytes.size(), final);
    if (result == CodecStatus::Failed) {
        // Without a decoder, feed() has already recorded the reason and this call changes nothing.
        fail_work(entry, fetch.decoder ? fetch.decoder->Error() : picture.failure);
        host.dontKeep(fetch.request);
    } else if (result == CodecStatus::Done) {
        // Examined before it is marked complete; the getters for transparency trust their answers
        // only once the picture is complete.
        picture.Examine();
        picture.work.complete = true;
    } else if (final) {
        // The decoder still wants more although the transfer has ended.
        fail_work(entry, "the picture data end early");
    }
    return behind && result == CodecStatus::More;
}

// Everything the task wants to tell one handle, taken under the state lock.
struct Pending {
    Handle *handle;
    void *object;
    bool fail = false;
    bool header = false;
    bool rows = false;
    bool done = false;
    IPTR bitmap = 0, mask = 0, frames = 0;
    IPTR width = 0, height = 0;
    long first = 0, last = 0;
    uint32_t serial = 0;
};

// Needs the state lock. It copies all that the callbacks will need, so notify_all() can make the
// calls without that lock. The sent flags are not changed here but after the calls.
void collect(Handle *handle, std::vector<Pending> &out)
{
    if (handle->stopped || handle->failSent)
        return;
    Picture &picture = *handle->entry->picture;
    const Picture::Progress &shown = picture.shown;
    Pending p{handle, handle->object};
    // A failure replaces all other news, and failSent then keeps the handle silent for good.
    if (shown.failed) {
        p.fail = true;
    } else {
        if (shown.headerReady && !handle->headerSent) {
            p.header = true;
            p.bitmap = IPTR(picture.FirstBitMap());
            p.mask = IPTR(picture.FirstMask());
            p.frames = IPTR(&picture.frames);
            p.width = shown.width;
            p.height = shown.height;
        }
        if ((shown.headerReady || handle->headerSent) && shown.bandSerial != handle->bandSerial &&
            shown.allFirst >= 0) {
            // A handle that saw the previous band gets the new one; any
            // other gets everything decoded so far.
            bool next = handle->bandSerial + 1 == shown.bandSerial;
            p.rows = true;
            p.first = next ? shown.bandFirst : shown.allFirst;
            p.last = next ? shown.bandLast : shown.allLast;
            p.serial = shown.bandSerial;
        }
        p.done = shown.complete && shown.headerReady && !handle->doneSent;
    }
    if (p.fail || p.header || p.rows || p.done)
        out.push_back(p);
}

// Works in three steps: collect under the state lock, call the host without it, then record under
// the lock what was sent. Callbacks may therefore use the getters, but a callback that calls
// DecoderTask_Release would wait for the notify lock its own thread holds.
void notify_all()
{
    State &s = state();
    std::lock_guard<std::mutex> notifying(s.notifyLock);
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        for (Handle *handle : s.handles)
            collect(handle, pending);
    }
    for (const Pending &p : pending) {
        if (p.fail) {
            s.host.notifyHeader(p.object, IPTR(IMGDEC_BITMAP_FAILED), 0, 0, 0, 0);
            continue;
        }
        // The order matters to the receiver: a handle learns the bitmap and size first, then the
        // rows, then the end, even when all three fall into one turn.
        if (p.header)
            s.host.notifyHeader(p.object, p.bitmap, p.width, p.height, p.mask, p.frames);
        if (p.rows)
            s.host.notifyRows(p.object, IPTR(p.first), IPTR(p.last));
        if (p.done)
            s.host.notifyDone(p.object);
    }
    std::lock_guard<std::mutex> hold(s.lock);
    for (const Pending &p : pending) {
        // Looked up again, since the handle may have been released while the host was being
        // called.
        Handle *handle = find_handle(p.handle);
        if (!handle)
            continue;
        handle->failSent = handle->failSent || p.fail;
        handle->headerSent = handle->headerSent || p.header;
        handle->doneSent = handle->doneSent || p.done;
        if (p.rows)
            handle->bandSerial = p.serial;
    }
}

// Drops what nobody needs: finished or abandoned transfers of pictures no
// handle shows that may not be kept, and the oldest kept pictures past the
// bound. Returns the entries to free (outside the lock).
std::vector<Entry *> sweep_locked()
{
    State &s = state();
    std::vector<Entry *> drop;
    uint64_t keptBytes = 0;
    std::vector<Entry *> idle;
    for (Entry *entry : s.entries) {
        // A busy entry is in use by the task outside the lock, and one with handles is still
        // shown; neither may be freed.
        if (entry->refs > 0 || entry->busy)
            continue;
        const Picture::Progress &shown = entry->picture->shown;
        if (!entry->kept || shown.failed || !shown.complete) {
            drop.push_back(entry);
        } else {
            keptBytes += entry->picture->Bytes();
            idle.push_back(entry);
        }
    }
    // Oldest use first. If the bound were 100 and the idle pictures had 50, 40 and 30 bytes in
    // that order, the total of 120 would drop the first and stop at 70.
    std::sort(idle.begin(), idle.end(), [](Entry *a, Entry *b) { return a->lastUse < b->lastUse; });
    for (Entry *entry : idle) {
        if (keptBytes <= DECODER_KEEP_BYTES)
            break;
        keptBytes -= entry->picture->Bytes();
        drop.push_back(entry);
    }
    for (Entry *entry : drop)
        s.entries.erase(std::find(s.entries.begin(), s.entries.end(), entry));
    return drop;
}

// One turn of the task over every running transfer. Returns true when a
// transfer has more bytes waiting than one slice took.
bool task_turn()
{
    State &s = state();
    // A list of its own lets the lock go during loading and decoding. The entries stay valid
    // because each one is marked busy before the lock is released.
    std::vector<std::pair<Entry *, bool>> work;  // entry, abandoned
    {
        std::lock_guard<std::mutex> hold(s.lock);
        for (Entry *entry : s.entries) {
            if (!entry->fetch)
                continue;
            // Nobody waits for it any more: the transfer ends here and the
            // picture stays unfinished.
            bool abandon = entry->stopRequested || entry->refs == 0;
            // Keeps a new open of the same URL from joining a transfer that is about to end; it
            // gets a fresh entry.
            if (abandon)
                entry->kept = false;
            entry->busy = true;
            work.emplace_back(entry, abandon);
        }
    }
    bool behind = false;
    for (auto [entry, abandon] : work) {
        // The call stands first in the expression, so each transfer gets its turn even when an
        // earlier one is already behind.
        if (!abandon)
            behind = step(entry) || behind;
        const Picture::Progress &progress = entry->picture->work;
        bool over = abandon || progress.failed || progress.complete;
        // The request is closed before the lock is taken, so the host is not called with the state
        // lock held.
        if (over && entry->fetch && entry->fetch->request) {
            s.host.close(entry->fetch->request);
            entry->fetch->request = nullptr;
        }
        std::lock_guard<std::mutex> hold(s.lock);
        Picture &picture = *entry->picture;
        // Must come before the fetch is dropped, since the decoder lives in it. A small picture
        // that finishes in one turn still gets its header and description this way.
        if (!picture.work.headerReady && entry->fetch && entry->fetch->decoder &&
            entry->fetch->decoder->HeaderReady()) {
            picture.info = entry->fetch->decoder->Describe();
            picture.work.headerReady = true;
        }
        // Done under the lock because DecoderTask_Stop tests this pointer from other threads.
        if (over)
            entry->fetch.reset();
        // Called with the lock held, as other threads read shown under it.
        picture.Publish();
        entry->busy = false;
    }
    notify_all();
    std::vector<Entry *> drop;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Comes after the notifications, so entries dropped here had no handle left to tell.
        drop = sweep_locked();
    }
    for (Entry *entry : drop)
        free_entry(entry);
    return behind;
}

void task_main()
{
    State &s = state();
    for (;;) {
        {
            std::unique_lock<std::mutex> waiting(s.wakeLock);
            s.wakeUp.wait_for(waiting, kPollInterval, [&] { return s.woken || s.quit; });
            if (s.quit)
                return;
            // Cleared before the turn, not after it: a wake that arrives during the turn stays set
            // and starts another one at once.
            s.woken = false;
        }
        // More data may be waiting behind a slice: come back at once.
        if (task_turn())
            DecoderTask_Wake();
    }
}

bool host_is_ours(const IPTR *table)
{
    if (!table)
        return false;
    if (table[IMGDEC_HOST_VERSION] != 3 || table[IMGDEC_HOST_REVISION] != 3 ||
        table[IMGDEC_HOST_BUILD] != 123 || table[IMGDEC_HOST_TABLE_REV] != 1)
        return false;
    // Each slot below the version word is taken as a function and must be filled, since the
    // callers do not test the pointers.
    for (ULONG i = 0; i < IMGDEC_HOST_VERSION; ++i)
        if (!table[i])
            return false;
    return true;
}

template <typename T, typename F>
T with_handle(void *handle, T none, F read)
{
    // The lock is held while read runs, so it must not call anything that takes the state lock
    // again. An unknown handle gives none.
    std::lock_guard<std::mutex> hold(state().lock);
    Handle *h = find_handle(handle);
    return h ? read(*h, *h->entry->picture) : none;
}

}  // namespace

LONG DecoderTask_Init(const IPTR *table)
{
    State &s = state();
    if (!host_is_ours(table))
        return 0;
    // A second call while the task runs succeeds and leaves the first host table in place.
    if (s.running)
        return 1;
    // Several neighbours share a type, so two swapped lines would still compile and call the wrong
    // function.
    s.host = Host{
        word<ImgDecHost_NetRequestOpen>(table, IMGDEC_HOST_NETREQUEST_OPEN),
        word<ImgDecHost_NetRequestGetState>(table, IMGDEC_HOST_NETREQUEST_GETSTATE),
        word<ImgDecHost_NetRequestAction>(table, IMGDEC_HOST_NETREQUEST_CLOSE),
        word<ImgDecHost_NetRequestText>(table, IMGDEC_HOST_NETREQUEST_GETDATA),
        word<ImgDecHost_NetRequestGetReceived>(table, IMGDEC_HOST_NETREQUEST_GETRECEIVED),
        word<ImgDecHost_NetRequestAction>(table, IMGDEC_HOST_NETREQUEST_COMPLETE),
        word<ImgDecHost_NetRequestText>(table, IMGDEC_HOST_NETREQUEST_GETURL),
        word<ImgDecHost_NetRequestText>(table, IMGDEC_HOST_NETREQUEST_GETFINALURL),
        word<ImgDecHost_Lock>(table, IMGDEC_HOST_NETSHARED_LOCK),
        word<ImgDecHost_Lock>(table, IMGDEC_HOST_NETSHARED_UNLOCK),
        word<ImgDecHost_NotifyHeader>(table, IMGDEC_HOST_NOTIFY_HEADER),
        word<ImgDecHost_NotifyRows>(table, IMGDEC_HOST_NOTIFY_ROWS),
        word<ImgDecHost_NotifyDone>(table, IMGDEC_HOST_NOTIFY_DONE),
        word<ImgDecHost_Forget>(table, IMGDEC_HOST_IMAGEBUFFER_FORGET),
        word<ImgDecHost_NetRequestAction>(table, IMGDEC_HOST_NETREQUEST_DONTKEEP),
        word<ImgDecHost_NetRequestText>(table, IMGDEC_HOST_NETREQUEST_GETERRORTEXT),
    };
    // The table and both flags are set before the thread starts, as it reads them from its first
    // turn on.
    s.quit = false;
    s.woken = false;
    try {
        s.task = std::thread(task_main);
    } catch (const std::system_error &) {
        return 0;
    }
    s.running = true;
    return 1;
}

void DecoderTask_Exit()
{
    State &s = state();
    if (!s.running)
        return;
    {
        // Set under the wake lock so that the task cannot check quit, miss the change and then go
        // to sleep.
        std::lock_guard<std::mutex> waking(s.wakeLock);
        s.quit = true;
    }
    s.wakeUp.notify_all();
    // Waits for the turn under way. After it no entry is busy, so all of them can be freed
    // whatever their counts say.
    s.task.join();
    s.running = false;
    std::vector<Entry *> entries;
    std::vector<Handle *> handles;
    {
        std::lock_guard<std::mutex> notifying(s.notifyLock);
        std::lock_guard<std::mutex> hold(s.lock);
        entries.swap(s.entries);
        handles.swap(s.handles);
    }
    for (Handle *handle : handles)
        delete handle;
    for (Entry *entry : entries)
        free_entry(entry);
}

LONG DecoderTask_SetOptions(LONG dctMethod)
{
    std::lock_guard<std::mutex> hold(state().lock);
    // Values outside 0 to 2 fall back to 0, so both -1 and 3 store 0.
    state().options.dctMethod = dctMethod >= 0 && dctMethod <= 2 ? dctMethod : 0;
    return 1;
}

void *DecoderTask_Open(const char *url, void *object, const char *base)
{
    State &s = state();
    if (!s.running || !url)
        return nullptr;
    std::string absolute = ImgDecURL_Join(base, url);
    // The fragment is cut off, so a.png#x and a.png share one entry.
    size_t hash = absolute.find('#');
    if (hash != std::string::npos)
        absolute.resize(hash);
    auto *handle = new (std::nothrow) Handle{nullptr, object};
    if (!handle)
        return nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Entry *entry = nullptr;
        // Failed, stopped or flushed pictures are passed over, so opening such a URL again starts
        // a new transfer.
        for (Entry *e : s.entries)
            if (e->kept && !e->stopRequested && !e->picture->shown.failed && e->picture->url == absolute)
                entry = e;
        if (!entry) {
            entry = new (std::nothrow) Entry{};
            if (entry) {
                entry->picture.reset(new (std::nothrow) Picture(absolute));
                entry->fetch.reset(new (std::nothrow) Fetch{});
                entry->referrer = base ? base : "";
            }
            if (!entry || !entry->picture || !entry->fetch) {
                // Deleted directly: free_entry() follows the picture pointer, which may be null
                // here, and no request exists yet.
                delete entry;
                delete handle;
                return nullptr;
            }
            s.entries.push_back(entry);
        }
        entry->refs++;
        entry->lastUse = ++s.clock;
        // Set before the handle enters the list, because whoever finds it there follows entry
        // without a test.
        handle->entry = entry;
        s.handles.push_back(handle);
    }
    DecoderTask_Wake();
    return handle;
}

void DecoderTask_Release(void *handle)
{
    State &s = state();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Handle *h = find_handle(handle);
        if (!h)
            return;
        // Once out of the list, the handle is no longer collected for new notifications; the
        // memory has to wait for those already collected.
        s.handles.erase(std::find(s.handles.begin(), s.handles.end(), h));
        h->entry->refs--;
        h->entry->lastUse = ++s.clock;
    }
    // A notification under way for it ends before this returns.
    { std::lock_guard<std::mutex> notifying(s.notifyLock); }
    delete static_cast<Handle *>(handle);
    // Nothing is freed here; the task's next sweep decides whether the picture is kept.
    DecoderTask_Wake();
}

void DecoderTask_Stop(void *handle)
{
    State &s = state();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Handle *h = find_handle(handle);
        if (!h)
            return;
        // Marked before the loop so that this handle counts as stopped. With two handles on one
        // picture, stopping the first only silences it, and stopping the second ends the transfer.
        h->stopped = true;
        Entry *entry = h->entry;
        bool everyone = true;
        for (Handle *other : s.handles)
            everyone = everyone && (other->entry != entry || other->stopped);
        // A finished picture has no fetch and stays open to sharing.
        if (everyone && entry->fetch)
            entry->stopRequested = true;
    }
    DecoderTask_Wake();
}

void DecoderTask_Flush()
{
    State &s = state();
    std::vector<Entry *> drop;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Pictures still shown survive the sweep below, but can no longer be shared and go once
        // their last handle is released.
        for (Entry *entry : s.entries)
            entry->kept = false;
        drop = sweep_locked();
    }
    for (Entry *entry : drop)
        free_entry(entry);
}

void DecoderTask_Wake()
{
    State &s = state();
    {
        std::lock_guard<std::mutex> waking(s.wakeLock);
        s.woken = true;
    }
    s.wakeUp.notify_one();
}

LONG DecoderTask_IsComplete(void *handle)
{
    return with_handle<LONG>(handle, 0, [](Handle &, Picture &p) { return LONG(p.shown.complete); });
}

LONG DecoderTask_GetSize(void *handle, BitMap **bitmap, LONG *width, LONG *height)
{
    return with_handle<LONG>(handle, 0, [&](Handle &, Picture &p) {
        // Failure also returns 1, told apart by the bitmap value; width and height are left
        // untouched.
        if (p.shown.failed) {
            if (bitmap)
                *bitmap = IMGDEC_BITMAP_FAILED;
            return LONG(1);
        }
        // Returns 0 and writes nothing until the header is known.
        if (!p.shown.headerReady)
            return LONG(0);
        if (bitmap)
            *bitmap = p.FirstBitMap();
        if (width)
            *width = LONG(p.shown.width);
        if (height)
            *height = LONG(p.shown.height);
        return LONG(1);
    });
}

BitMap *DecoderTask_GetMask(void *handle)
{
    return with_handle<BitMap *>(handle, nullptr, [](Handle &, Picture &p) {
        return p.shown.headerReady && !p.shown.failed ? p.FirstMask() : nullptr;
    });
}

// The list is part of the picture, so the pointer is good only while the caller keeps its handle.
MinList *DecoderTask_GetFrames(void *handle)
{
    return with_handle<MinList *>(handle, nullptr, [](Handle &, Picture &p) {
        return p.shown.headerReady && !p.shown.failed ? &p.frames : nullptr;
    });
}

LONG DecoderTask_GetLoopCount(void *handle)
{
    return with_handle<LONG>(handle, 1, [](Handle &, Picture &p) { return LONG(p.shown.loopCount); });
}

void DecoderTask_GetInfo(void *handle, char *buffer64)
{
    if (!buffer64)
        return;
    // Copied under the lock, since the task may still be working on the picture.
    std::string info = with_handle<std::string>(handle, "", [](Handle &, Picture &p) {
        return p.shown.headerReady ? p.info : std::string();
    });
    // At most 63 characters and the terminator fit; longer text is cut. An unknown handle or a
    // missing header gives an empty string.
    std::snprintf(buffer64, 64, "%s", info.c_str());
}

// The text belongs to the picture and lasts only as long as the handle is held. The result is null
// unless the picture has failed.
const char *DecoderTask_GetFailure(void *handle)
{
    return with_handle<const char *>(handle, nullptr, [](Handle &, Picture &p) {
        return p.shown.failed ? p.failure.c_str() : nullptr;
    });
}

LONG DecoderTask_IsFullyTransparent(void *handle)
{
    // Says no until the picture is complete, since rows still to come may be visible.
    return with_handle<LONG>(handle, 0, [](Handle &, Picture &p) {
        return LONG(p.shown.complete && p.shown.fullyTransparent);
    });
}

LONG DecoderTask_UsesTransparency(void *handle)
{
    return with_handle<LONG>(handle, 0, [](Handle &, Picture &p) {
        // Until the picture is complete nobody knows: say yes.
        return LONG(!p.shown.complete || p.shown.usesAlpha);
    });
}
