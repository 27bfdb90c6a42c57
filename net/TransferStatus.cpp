// Transfer status helpers: display calls through the method queue, with
// texts that live until the main task has run them. See TransferStatus.h.

#include "net/TransferStatus.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/CatalogStrings.h"
#include "core/MethodQueue.h"
#include "core/Time.h"
#include "platform/intuition/Object.h"

namespace {

// A text carried by queued calls; freed by the release call queued behind
// them, or by TransferStatus_Cleanup when the queue dropped that call.
struct TextBlock {
    // Links of a circular list: both neighbours are at hand, so free_text can unlink a block
    // without searching for it.
    TextBlock *prev;
    TextBlock *next;
    // The text runs on past the struct: make_text allocates offsetof(text) + length + 1 bytes, so
    // a 5-character text gets 6 bytes from here on.
    char text[1];
};

std::mutex g_textLock;  // guards the list of blocks and the count
// The list head is a static node that points to itself when the list is empty, so linking and
// unlinking need no NULL checks. It carries no text and must never be passed to free.
TextBlock g_texts = {&g_texts, &g_texts, {0}};
ULONG g_textCount = 0;

IClass *g_releaseClass = nullptr;  // main task only
std::atomic<Object *> g_releaser{nullptr};
std::atomic<uint64_t (*)()> g_clock{nullptr};
std::atomic<TransferLampFunction> g_lamp{nullptr};

// Returns a zero-terminated copy linked at the tail of g_texts, or NULL without memory. length
// excludes the terminator.
TextBlock *make_text(const char *text, size_t length)
{
    auto *block = static_cast<TextBlock *>(malloc(offsetof(TextBlock, text) + length + 1));
    if (!block)
        return nullptr;
    memcpy(block->text, text, length);
    block->text[length] = 0;
    // Allocating and copying come first, so the lock covers just the linking and the count.
    std::lock_guard<std::mutex> lock(g_textLock);
    block->next = &g_texts;
    block->prev = g_texts.prev;
    g_texts.prev->next = block;
    g_texts.prev = block;
    g_textCount++;
    return block;
}

// The block must still be linked, and each block may come here once: a second call would unlink
// through freed memory.
void free_text(TextBlock *block)
{
    {
        std::lock_guard<std::mutex> lock(g_textLock);
        block->prev->next = block->next;
        block->next->prev = block->prev;
        g_textCount--;
    }
    free(block);
}

IPTR release_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_TransferText_Release) {
        // The message is read as an array of IPTR words: word 0 is the method, word 1 the block,
        // just as send_text_call queues them.
        free_text(reinterpret_cast<TextBlock *>(reinterpret_cast<IPTR *>(msg)[1]));
        return 0;
    }
    // Everything else, creation and disposal included, is left to the root class; without this
    // NewObject would get no object.
    return DoSuperMethodA(cl, obj, msg);
}

void walk(const TransferConnection *connection, TransferVisit visit, APTR context)
{
    // Without a connection or a walk function there are no visits, so callers see the same as for
    // an empty request list.
    if (connection && connection->tc_Walk)
        connection->tc_Walk(connection->tc_Connection, visit, context);
}

// One call {method} to every open request's progress display.
void to_progress_displays(const TransferConnection *connection, ULONG method)
{
    walk(
        connection,
        [](APTR context, const TransferRequestView &request) {
            // The lambda captures nothing so that it converts to a plain TransferVisit pointer;
            // the method therefore arrives through context.
            if (!request.closed && request.progressDisplay)
                MethodQueue_Push(request.progressDisplay, 1, *static_cast<ULONG *>(context));
        },
        &method);
}

// A text call to the displays of one kind: the text is copied at the first
// display found and released behind the last call.
struct TextCall {
    bool status;          // status displays, else progress displays
    // 2 for {method, text}, 4 for {method, maximum, current, text}; words has room for no more
    // than 4.
    LONG count;           // method words (the text is the last one)
    IPTR words[4];
    const char *source;
    size_t length;
    TextBlock *block = nullptr;
};

// The source need only live until this returns, since the queued calls point into the block's
// copy.
void send_text_call(const TransferConnection *connection, TextCall &call)
{
    // Loaded once, before any text is made: without a releaser no queued call could free the
    // block. The same object then gets the release call.
    Object *releaser = g_releaser.load(std::memory_order_acquire);
    if (!releaser)
        return;
    walk(
        connection,
        [](APTR context, const TransferRequestView &request) {
            auto &call = *static_cast<TextCall *>(context);
            Object *display = call.status ? request.statusDisplay : request.progressDisplay;
            if (request.closed || !display)
                return;
            // When memory is short this display gets no call, and the next display tries the
            // allocation again.
            if (!call.block && !(call.block = make_text(call.source, call.length)))
                return;
            // All displays share the one block, so its address goes into the last word before each
            // push.
            call.words[call.count - 1] = IPTR(call.block->text);
            MethodQueue_PushA(display, call.count, call.words);
        },
        &call);
    // Must stay behind the walk: queued earlier, it would free the text before the later displays
    // have read it. No block means no call was queued, so there is nothing to release.
    if (call.block)
        MethodQueue_Push(releaser, 2, MM_TransferText_Release, call.block);
}

// Whether an open request has a display of the kind (status, else
// progress): texts nobody shows are not made.
bool has_display(const TransferConnection *connection, bool status)
{
    struct Search {
        bool status;
        bool found;
    } search{status, false};
    // A walk cannot be stopped early, so found is only ever set and never reset by a later
    // request.
    walk(
        connection,
        [](APTR context, const TransferRequestView &request) {
            auto &search = *static_cast<Search *>(context);
            if (!request.closed && (search.status ? request.statusDisplay : request.progressDisplay))
                search.found = true;
        },
        &search);
    return search.found;
}

unsigned clamp_unsigned(uint64_t value)
{
    return value > UINT_MAX ? UINT_MAX : unsigned(value);
}

}  // namespace

BOOL TransferStatus_Init()
{
    if (g_releaser.load())
        return TRUE;
    // The class may be left from an earlier attempt whose NewObject failed, or from a cleanup that
    // could not free it; it is then used again.
    if (!g_releaseClass) {
        g_releaseClass = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        if (!g_releaseClass)
            return FALSE;
        // Must come before NewObject, whose creation message already passes through the
        // dispatcher.
        SetClassDispatcher(g_releaseClass, release_dispatch);
    }
    Object *releaser = NewObject(g_releaseClass, nullptr, TAG_DONE);
    if (!releaser)
        return FALSE;
    g_releaser.store(releaser, std::memory_order_release);
    return TRUE;
}

void TransferStatus_Cleanup()
{
    // The object goes before its class, because FreeClass fails while instances exist. Clearing
    // the pointer first makes send_text_call queue nothing more.
    if (Object *releaser = g_releaser.exchange(nullptr))
        DisposeObject(releaser);
    if (g_releaseClass && FreeClass(g_releaseClass))
        g_releaseClass = nullptr;
    std::lock_guard<std::mutex> lock(g_textLock);
    // A release call run after this would free its block twice. Only next is kept up while
    // emptying; prev is set right behind the loop.
    while (g_texts.next != &g_texts) {
        TextBlock *block = g_texts.next;
        g_texts.next = block->next;
        free(block);
    }
    g_texts.prev = &g_texts;
    g_textCount = 0;
}

ULONG TransferStatus_PendingTexts()
{
    std::lock_guard<std::mutex> lock(g_textLock);
    return g_textCount;
}

uint64_t Transfer_Now()
{
    uint64_t (*clock)() = g_clock.load(std::memory_order_acquire);
    return clock ? clock() : Time_SecondsSinceStart();
}

void Transfer_SetClock(uint64_t (*clock)())
{
    g_clock.store(clock, std::memory_order_release);
}

void Transfer_SetLampFunction(TransferLampFunction function)
{
    g_lamp.store(function, std::memory_order_release);
}

ULONG Transfer_FormatProgress(int64_t expected, uint64_t received, uint64_t elapsedSeconds, STRPTR out,
                              ULONG size, IPTR *maximum, IPTR *current)
{
    // Zero seconds count as one, which keeps the division below valid.
    uint64_t elapsed = elapsedSeconds ? elapsedSeconds : 1;
    unsigned rate = clamp_unsigned(received / elapsed);
    int length;
    if (expected > 0) {
        uint64_t total = uint64_t(expected);
        // 64-bit products: the percentage of a file past 42 MB stays right.
        uint64_t percent = received > UINT64_MAX / 100 ? received / total * 100 : received * 100 / total;
        // Rounded up to whole kilobytes: 1024 bytes give 1, 1025 give 2.
        long kilobytes = long(total / 1024 + (total % 1024 ? 1 : 0));
        length = snprintf(out, size, CatalogStrings[MSG_OF_K_AT_BYTES_487], clamp_unsigned(percent), kilobytes,
                          rate);
        *maximum = IPTR(total);
        *current = IPTR(received);
    } else {
        uint64_t kilobytes = received / 1024 + (received % 1024 ? 1 : 0);
        length = snprintf(out, size, CatalogStrings[MSG_K_AT_BYTES_S_488], clamp_unsigned(kilobytes), rate);
        *maximum = 0;
        *current = 0;
    }
    // snprintf returns the untruncated length, so the result can be size or more when out was too
    // small; an error gives 0.
    return length > 0 ? ULONG(length) : 0;
}

void Transfer_NotifyStart(const TransferConnection *connection)
{
    to_progress_displays(connection, MM_TransferGauge_Busy);
}

void Transfer_NotifyEnd(const TransferConnection *connection)
{
    to_progress_displays(connection, MM_TransferGauge_Idle);
}

void Transfer_ReportProgress(const TransferConnection *connection)
{
    // Spares reading the clock and formatting when no open request has a gauge.
    if (!connection || !has_display(connection, false))
        return;
    TextCall call{};
    call.status = false;
    char text[128];
    if (connection->tc_Stalled) {
        call.count = 2;
        call.words[0] = MM_TransferGauge_Text;
        call.source = CatalogStrings[MSG_STALLED];
    } else {
        uint64_t now = Transfer_Now();
        // With start 100, now 103 gives 3. A clock at or before the start gives 1, so the unsigned
        // subtraction cannot wrap.
        uint64_t elapsed = now > connection->tc_StartTime ? now - connection->tc_StartTime : 1;
        IPTR maximum = 0;
        IPTR current = 0;
        Transfer_FormatProgress(connection->tc_Expected, connection->tc_Received, elapsed, text, sizeof text,
                                &maximum, &current);
        call.count = 4;
        call.words[0] = MM_TransferGauge_Progress;
        call.words[1] = maximum;
        call.words[2] = current;
        call.source = text;
    }
    call.length = strlen(call.source);
    send_text_call(connection, call);
}

void Transfer_SetStatus(const TransferConnection *connection, CONST_STRPTR text)
{
    // An empty text is not dropped: it is sent as a text of length 0.
    if (!connection || !text)
        return;
    TextCall call{};
    call.status = true;
    call.count = 2;
    call.words[0] = MM_Browser_SetStatus;
    call.source = text;
    call.length = strlen(text);
    send_text_call(connection, call);
}

void Transfer_VStatusPrintf(const TransferConnection *connection, CONST_STRPTR format, va_list args)
{
    if (!connection || !format || !has_display(connection, true))
        return;
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets the copy and args stays fresh for
    // a second pass.
    va_copy(copy, args);
    char small[256];
    int length = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    // A length of 255 still fits with its terminator; from 256 on the text is formatted again at
    // full length.
    if (size_t(length) < sizeof small) {
        Transfer_SetStatus(connection, small);
        return;
    }
    std::string text(size_t(length), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with zero again.
    vsnprintf(text.data(), text.size() + 1, format, args);
    Transfer_SetStatus(connection, text.c_str());
}

void Transfer_StatusPrintf(const TransferConnection *connection, CONST_STRPTR format, ...)
{
    va_list args;
    va_start(args, format);
    Transfer_VStatusPrintf(connection, format, args);
    va_end(args);
}

void Transfer_SetLamp(const TransferConnection *connection, LONG state)
{
    if (!connection || connection->tc_StatusSlot < 0)
        return;
    // Loaded once, so the pointer tested is the one called even if another task replaces it
    // meanwhile. The call runs directly in the caller's task.
    if (TransferLampFunction lamp = g_lamp.load(std::memory_order_acquire))
        lamp(connection->tc_StatusSlot, state);
}
