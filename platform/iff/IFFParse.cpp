/*
 * Reads and writes nested IFF chunks over a replaceable byte stream, with a stack of contexts for
 * the chunks now open. When reading, ParseIFF enters and leaves chunks in a loop, consults the
 * registered handlers to decide where to stop and what to store, and ReadChunkBytes takes data
 * from the chunk on top. When writing, PushChunk, WriteChunkBytes and PopChunk build the outermost
 * chunk in memory, and it reaches the stream when that chunk is popped. A handle needs a stream
 * factory before OpenIFF, and CloseIFF clears the handlers along with the rest of the session.
 */
#include "platform/iff/IFFParse.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/iff/IFFStream.h"

namespace {

// Chunk sizes above this do not fit cn_Size with room for a pad byte.
constexpr uint32_t MAX_CHUNK_SIZE = 0x7FFFFFF0u;
constexpr size_t READ_BLOCK = 4096;
// A stored property grows in steps of at most this, so a lying size costs
// no more memory than the data that is really there.
constexpr size_t PROP_STEP = 1 << 20;

enum class HandlerKind { Stop, Prop, StopOnExit };

struct Handler {
    HandlerKind kind;
    ULONG type;
    ULONG id;
};

// sp points into data, so data must not be resized once sp is filled in. The Property sits behind
// a unique_ptr, which keeps its address fixed while the list around it grows.
struct Property {
    ULONG type;
    ULONG id;
    std::vector<UBYTE> data;
    StoredProperty sp;
};

// cn_Scan counts the body bytes used so far, including a group's type and its children's headers
// and pads. A FORM of size 16 holding a 3-byte chunk goes 4 (type), 12 (header), 15 (data), 16
// (pad), and is then done.
struct Context {
    ContextNode node;
    bool group;
    std::vector<std::unique_ptr<Property>> props;
    size_t sizeOffset;  // writing: where the size field lies in the buffer
    bool sizeKnown;     // writing: PushChunk was given a size
};

bool is_group(ULONG id)
{
    return id == ID_FORM || id == ID_LIST || id == ID_CAT || id == ID_PROP;
}

// Printable ASCII, no leading blank (trailing blanks are allowed: "CAT ").
bool is_valid_id(ULONG id)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        UBYTE c = UBYTE(id >> shift);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return UBYTE(id >> 24) != ' ';
}

}  // namespace

struct IFFHandlePrivate {
    IFFStreamFactory factory = nullptr;
    std::unique_ptr<IFFStream> stream;
    LONG mode = 0;
    std::vector<std::unique_ptr<Context>> stack;
    std::vector<Handler> handlers;
    // The popping is put off so that the caller can still ask for the chunk and its properties
    // after IFFERR_EOC.
    bool pendingPop = false;  // the top chunk was reported left; pop it next
    bool finished = false;    // the top-level chunk has been left
    // Reading.
    std::vector<UBYTE> in;
    size_t inPos = 0;
    size_t inLen = 0;
    bool streamError = false;
    LONG failed = 0;  // a parse error sticks: the position is lost
    // Writing.
    std::vector<UBYTE> out;
};

namespace {

IFFHandlePrivate *priv(IFFHandle *iff)
{
    return iff ? iff->iff_Private : nullptr;
}

void sync_depth(IFFHandle *iff)
{
    iff->iff_Depth = LONG(iff->iff_Private->stack.size());
}

// Reads exactly n bytes (dst may be NULL to skip); false when the stream
// ends or fails first.
bool stream_take(IFFHandlePrivate *p, void *dst, size_t n)
{
    // Spans refills: with 3 bytes buffered and 10 wanted, it copies 3, reads a new block and
    // copies 7. Bytes taken before a failure are gone, so callers must treat false as a lost
    // position. The stream is read a block at a time and may stand beyond the chunk being parsed.
    auto d = static_cast<UBYTE *>(dst);
    while (n > 0) {
        if (p->inPos == p->inLen) {
            if (p->streamError)
                return false;
            if (p->in.size() < READ_BLOCK)
                p->in.resize(READ_BLOCK);
            LONG got = p->stream->Read(p->in.data(), LONG(READ_BLOCK));
            // Only a failed read sticks here; a return of 0 means the end of the data.
            if (got < 0)
                p->streamError = true;
            if (got <= 0)
                return false;
            p->inPos = 0;
            p->inLen = size_t(got);
        }
        size_t step = p->inLen - p->inPos;
        if (step > n)
            step = n;
        if (d) {
            memcpy(d, p->in.data() + p->inPos, step);
            d += step;
        }
        p->inPos += step;
        n -= step;
    }
    return true;
}

// Tells a stream that failed from one that ended inside a chunk; valid right after stream_take
// gave false.
LONG short_read_error(IFFHandlePrivate *p)
{
    return p->streamError ? IFFERR_READ : IFFERR_MANGLED;
}

const Handler *find_handler(IFFHandlePrivate *p, HandlerKind kind, ULONG type, ULONG id)
{
    for (const auto &h : p->handlers)
        if (h.kind == kind && h.type == type && h.id == id)
            return &h;
    return nullptr;
}

LONG add_handler(IFFHandle *iff, HandlerKind kind, ULONG type, ULONG id)
{
    auto p = priv(iff);
    if (!p)
        return IFFERR_NOHOOK;
    try {
        p->handlers.push_back({kind, type, id});
    } catch (const std::bad_alloc &) {
        return IFFERR_NOMEM;
    }
    return 0;
}

// The group that keeps the properties found in the chunk on top: its
// parent, or for a PROP group the LIST around it.
Context *property_scope(IFFHandlePrivate *p)
{
    size_t n = p->stack.size();
    if (n < 2)
        return nullptr;
    Context *scope = p->stack[n - 2].get();
    // Properties in a PROP are kept by the LIST, since the PROP's own context is popped before the
    // FORMs that share them are parsed.
    if (scope->node.cn_ID == ID_PROP && n >= 3)
        scope = p->stack[n - 3].get();
    return scope;
}

// Reads the whole data chunk on top into its property scope, replacing an
// earlier property of the same type and id there.
LONG store_property(IFFHandlePrivate *p)
{
    Context *chunk = p->stack.back().get();
    Context *scope = property_scope(p);
    if (!scope)
        return IFFERR_SYNTAX;
    try {
        auto prop = std::make_unique<Property>();
        prop->type = chunk->node.cn_Type;
        prop->id = chunk->node.cn_ID;
        size_t want = size_t(chunk->node.cn_Size);
        while (prop->data.size() < want) {
            size_t have = prop->data.size();
            size_t step = want - have < PROP_STEP ? want - have : PROP_STEP;
            prop->data.resize(have + step);
            if (!stream_take(p, prop->data.data() + have, step))
                return short_read_error(p);
        }
        // Marks the body as used, so leave_chunk skips no data and ReadChunkBytes finds nothing
        // left.
        chunk->node.cn_Scan = chunk->node.cn_Size;
        // Set after the last resize, which may have moved the bytes.
        prop->sp.sp_Size = LONG(prop->data.size());
        prop->sp.sp_Data = prop->data.data();
        for (auto &old : scope->props)
            if (old->type == prop->type && old->id == prop->id) {
                // The later chunk wins. The old Property is destroyed here, so a pointer FindProp
                // gave for it ends with it.
                old = std::move(prop);
                return 0;
            }
        scope->props.push_back(std::move(prop));
    } catch (const std::bad_alloc &) {
        return IFFERR_NOMEM;
    }
    return 0;
}

// Reads a chunk header and pushes its context. At the top level only a
// group may stand; inside a group the chunk must fit what is left of it.
LONG enter_chunk(IFFHandlePrivate *p)
{
    Context *parent = p->stack.empty() ? nullptr : p->stack.back().get();
    UBYTE header[12];
    size_t got = 0;
    if (!parent) {
        // An empty stream holds nothing: the end, not damage.
        if (!stream_take(p, header, 1))
            return p->streamError ? IFFERR_READ : IFFERR_EOF;
        got = 1;
    } else if (parent->node.cn_Size - parent->node.cn_Scan < 8) {
        // The group has bytes left, but too few for an id and a size.
        return IFFERR_MANGLED;
    }
    if (!stream_take(p, header + got, 8 - got))
        return parent ? short_read_error(p) : IFFERR_NOTIFF;
    ULONG id = BE_Read32(header);
    uint32_t size = BE_Read32(header + 4);
    if (!parent && id != ID_FORM && id != ID_LIST && id != ID_CAT)
        return IFFERR_NOTIFF;
    if (!is_valid_id(id))
        return IFFERR_SYNTAX;
    if (size > MAX_CHUNK_SIZE)
        return IFFERR_MANGLED;
    if (parent) {
        // The header is booked first, so the size is compared with what is left after it: with 20
        // bytes left, a child may claim at most 12.
        parent->node.cn_Scan += 8;
        if (size > uint32_t(parent->node.cn_Size - parent->node.cn_Scan))
            return IFFERR_MANGLED;
        // LIST and CAT hold groups only; a PROP only stands in a LIST.
        ULONG pid = parent->node.cn_ID;
        if ((pid == ID_LIST || pid == ID_CAT) && !is_group(id))
            return IFFERR_SYNTAX;
        if (id == ID_PROP && pid != ID_LIST)
            return IFFERR_SYNTAX;
    }
    auto ctx = std::make_unique<Context>();
    ctx->node.cn_ID = id;
    ctx->node.cn_Size = LONG(size);
    ctx->node.cn_Scan = 0;
    ctx->group = is_group(id);
    ctx->sizeOffset = 0;
    ctx->sizeKnown = true;
    if (ctx->group) {
        // A group's size includes its 4-byte type.
        if (size < 4)
            return IFFERR_MANGLED;
        if (!stream_take(p, header + 8, 4))
            return parent ? short_read_error(p) : IFFERR_NOTIFF;
        ULONG type = BE_Read32(header + 8);
        if (!is_valid_id(type))
            return IFFERR_SYNTAX;
        ctx->node.cn_Type = type;
        ctx->node.cn_Scan = 4;
    } else {
        // A data chunk takes the type of its group. parent cannot be null here, because the ids
        // allowed at the top level are all groups.
        ctx->node.cn_Type = parent->node.cn_Type;
    }
    p->stack.push_back(std::move(ctx));
    return 0;
}

// Skips what is left of the top chunk and its pad byte and books it in its
// parent. The context stays on the stack.
LONG leave_chunk(IFFHandlePrivate *p)
{
    Context *top = p->stack.back().get();
    size_t rest = size_t(top->node.cn_Size - top->node.cn_Scan);
    if (!stream_take(p, nullptr, rest))
        return short_read_error(p);
    // Filled up before the pad is handled, as the pad is not part of the chunk's own size but is
    // counted in the parent.
    top->node.cn_Scan = top->node.cn_Size;
    LONG pad = top->node.cn_Size & 1;
    if (p->stack.size() >= 2) {
        Context *parent = p->stack[p->stack.size() - 2].get();
        parent->node.cn_Scan += top->node.cn_Size;
        // A pad byte the container has no room for is taken as left out.
        if (pad && parent->node.cn_Scan < parent->node.cn_Size) {
            if (!stream_take(p, nullptr, 1))
                return short_read_error(p);
            parent->node.cn_Scan += 1;
        }
    }
    return 0;
}

void pop_context(IFFHandle *iff)
{
    auto p = iff->iff_Private;
    p->stack.pop_back();
    // One top-level chunk is parsed per session; after it, ParseIFF answers IFFERR_EOF.
    if (p->stack.empty())
        p->finished = true;
    sync_depth(iff);
}

// A data chunk counts as done as soon as the parser comes back to it: the caller has had its
// chance to read, and leave_chunk skips the rest. A group is done when its children have used up
// its size.
bool chunk_is_done(const Context *c)
{
    return !c->group || c->node.cn_Scan >= c->node.cn_Size;
}

LONG parse_step(IFFHandle *iff, LONG control);

}  // namespace

IFFHandle *AllocIFF()
{
    auto iff = new (std::nothrow) IFFHandle{};
    if (!iff)
        return nullptr;
    iff->iff_Private = new (std::nothrow) IFFHandlePrivate;
    if (!iff->iff_Private) {
        delete iff;
        return nullptr;
    }
    return iff;
}

// Closes first, because CloseIFF works through iff_Private.
void FreeIFF(IFFHandle *iff)
{
    if (!iff)
        return;
    CloseIFF(iff);
    delete iff->iff_Private;
    delete iff;
}

void IFF_SetStreamFactory(IFFHandle *iff, IFFStreamFactory factory)
{
    if (auto p = priv(iff))
        p->factory = factory;
}

void InitIFFasDOS(IFFHandle *iff)
{
    IFF_SetStreamFactory(iff, IFF_MakeDosStream);
}

void InitIFFasClip(IFFHandle *iff)
{
    IFF_SetStreamFactory(iff, IFF_MakeClipStream);
}

LONG OpenIFF(IFFHandle *iff, LONG rwMode)
{
    auto p = priv(iff);
    // Mode 0 marks a closed handle, so a second OpenIFF without CloseIFF is refused.
    if (!p || !p->factory || p->mode != 0 || (rwMode != IFFF_READ && rwMode != IFFF_WRITE))
        return IFFERR_NOHOOK;
    try {
        p->stream = p->factory(iff, rwMode);
    } catch (const std::bad_alloc &) {
        return IFFERR_NOMEM;
    }
    if (!p->stream)
        return IFFERR_NOHOOK;
    p->mode = rwMode;
    iff->iff_Flags = ULONG(rwMode);
    iff->iff_Depth = 0;
    return 0;
}

// Leaves the factory in place, so the handle can be opened again. Chunks still being written are
// dropped, because the buffer goes to the stream when the outermost chunk is popped and not here.
void CloseIFF(IFFHandle *iff)
{
    auto p = priv(iff);
    if (!p || p->mode == 0)
        return;
    p->stream.reset();
    p->stack.clear();
    p->handlers.clear();
    p->pendingPop = false;
    p->finished = false;
    p->in.clear();
    p->in.shrink_to_fit();
    p->inPos = p->inLen = 0;
    p->streamError = false;
    p->failed = 0;
    p->out.clear();
    p->out.shrink_to_fit();
    p->mode = 0;
    iff->iff_Flags = 0;
    iff->iff_Depth = 0;
}

LONG StopChunk(IFFHandle *iff, ULONG type, ULONG id)
{
    return add_handler(iff, HandlerKind::Stop, type, id);
}

LONG PropChunk(IFFHandle *iff, ULONG type, ULONG id)
{
    return add_handler(iff, HandlerKind::Prop, type, id);
}

LONG StopOnExit(IFFHandle *iff, ULONG type, ULONG id)
{
    return add_handler(iff, HandlerKind::StopOnExit, type, id);
}

LONG ParseIFF(IFFHandle *iff, LONG control)
{
    auto p = priv(iff);
    if (!p || p->mode != IFFF_READ)
        return IFFERR_NOHOOK;
    if (control != IFFPARSE_SCAN && control != IFFPARSE_STEP && control != IFFPARSE_RAWSTEP)
        return IFFERR_SYNTAX;
    if (p->failed)
        return p->failed;
    LONG result = parse_step(iff, control);
    // The end of a chunk or of the data is a normal answer. Other errors are kept and returned by
    // later calls, since a header may be half read.
    if (result != 0 && result != IFFERR_EOC && result != IFFERR_EOF)
        p->failed = result;
    return result;
}

namespace {

// Each turn finishes a delayed pop, then either leaves the chunk on top or enters the next one.
// SCAN keeps going until a handler matches, STEP returns at each entry and exit, and RAWSTEP does
// the same without looking at handlers.
LONG parse_step(IFFHandle *iff, LONG control)
{
    auto p = iff->iff_Private;
    bool raw = control == IFFPARSE_RAWSTEP;
    for (;;) {
        if (p->pendingPop) {
            p->pendingPop = false;
            pop_context(iff);
        }
        if (p->finished)
            return IFFERR_EOF;

        if (!p->stack.empty() && chunk_is_done(p->stack.back().get())) {
            LONG err = leave_chunk(p);
            if (err)
                return err;
            const ContextNode &n = p->stack.back()->node;
            bool stop = !raw && find_handler(p, HandlerKind::StopOnExit, n.cn_Type, n.cn_ID);
            // The step modes report each exit, so StopOnExit makes a difference to SCAN alone.
            if (control != IFFPARSE_SCAN || stop) {
                p->pendingPop = true;
                return IFFERR_EOC;
            }
            pop_context(iff);
            continue;
        }

        LONG err;
        try {
            err = enter_chunk(p);
        } catch (const std::bad_alloc &) {
            err = IFFERR_NOMEM;
        }
        if (err)
            return err;
        sync_depth(iff);
        if (raw)
            return 0;
        Context *top = p->stack.back().get();
        const ContextNode &n = top->node;
        // Prop is tested before Stop, so a data chunk registered for both is stored and does not
        // stop a SCAN. Groups are not stored. In STEP the call still returns at a stored chunk,
        // with its bytes already used.
        if (!top->group && find_handler(p, HandlerKind::Prop, n.cn_Type, n.cn_ID)) {
            err = store_property(p);
            if (err)
                return err;
        } else if (find_handler(p, HandlerKind::Stop, n.cn_Type, n.cn_ID)) {
            return 0;
        }
        if (control == IFFPARSE_STEP)
            return 0;
    }
}

}  // namespace

StoredProperty *FindProp(IFFHandle *iff, ULONG type, ULONG id)
{
    auto p = priv(iff);
    if (!p)
        return nullptr;
    // Searches from the innermost group outwards, so a FORM's own property hides one of the same
    // type and id shared by the LIST around it. The result lives until its group is popped or a
    // later chunk replaces it.
    for (size_t i = p->stack.size(); i-- > 0;)
        for (auto &prop : p->stack[i]->props)
            if (prop->type == type && prop->id == id)
                return &prop->sp;
    return nullptr;
}

ContextNode *CurrentChunk(IFFHandle *iff)
{
    auto p = priv(iff);
    if (!p || p->stack.empty())
        return nullptr;
    return &p->stack.back()->node;
}

LONG ReadChunkBytes(IFFHandle *iff, APTR buffer, LONG n)
{
    auto p = priv(iff);
    if (!p || p->mode != IFFF_READ)
        return IFFERR_NOHOOK;
    // After IFFERR_EOC the chunk is still on the stack, but its bytes have been skipped.
    if (p->stack.empty() || p->pendingPop)
        return IFFERR_NOSCOPE;
    Context *top = p->stack.back().get();
    if (top->group)
        return IFFERR_SYNTAX;
    if (n < 0)
        return IFFERR_SYNTAX;
    LONG rest = top->node.cn_Size - top->node.cn_Scan;
    if (n > rest)
        n = rest;
    // Comes before the buffer test, so a read of nothing, or at the end of the chunk, gives 0 even
    // with a null buffer.
    if (n == 0)
        return 0;
    if (!buffer)
        return IFFERR_SYNTAX;
    if (p->failed)
        return p->failed;
    if (!stream_take(p, buffer, size_t(n)))
        return p->failed = short_read_error(p);
    top->node.cn_Scan += n;
    return n;
}

LONG PushChunk(IFFHandle *iff, ULONG type, ULONG id, LONG size)
{
    auto p = priv(iff);
    if (!p || p->mode != IFFF_WRITE)
        return IFFERR_NOHOOK;
    Context *parent = p->stack.empty() ? nullptr : p->stack.back().get();
    bool group = is_group(id);
    if (!is_valid_id(id) || (size < 0 && size != IFFSIZE_UNKNOWN))
        return IFFERR_SYNTAX;
    if (!parent && id != ID_FORM && id != ID_LIST && id != ID_CAT)
        return IFFERR_NOTIFF;
    if (parent) {
        ULONG pid = parent->node.cn_ID;
        if (!parent->group || ((pid == ID_LIST || pid == ID_CAT) && !group) ||
            (id == ID_PROP && pid != ID_LIST))
            return IFFERR_SYNTAX;
    }
    if (group && !is_valid_id(type))
        return IFFERR_SYNTAX;
    if (group && size != IFFSIZE_UNKNOWN && size < 4)
        return IFFERR_SYNTAX;
    // Checked early when both sizes are known; otherwise PopChunk finds out. In a parent of size
    // 16 with 4 used, a 3-byte child ends at 4 + 8 + 3 + 1 = 16 and fits, a 5-byte one does not.
    // The sum is 64-bit because it can pass the range of LONG.
    if (parent && parent->sizeKnown && size != IFFSIZE_UNKNOWN &&
        int64_t(parent->node.cn_Scan) + 8 + size + (size & 1) > parent->node.cn_Size)
        return IFFERR_SYNTAX;
    try {
        auto ctx = std::make_unique<Context>();
        ctx->node.cn_ID = id;
        // For a data chunk the type argument is ignored and the group's type is used.
        ctx->node.cn_Type = group ? type : (parent ? parent->node.cn_Type : 0);
        ctx->node.cn_Size = size == IFFSIZE_UNKNOWN ? 0 : size;
        ctx->node.cn_Scan = 0;
        ctx->group = group;
        ctx->sizeKnown = size != IFFSIZE_UNKNOWN;
        UBYTE header[12];
        BE_Write32(header, id);
        BE_Write32(header + 4, ULONG(ctx->node.cn_Size));
        // An offset and not a pointer, since the buffer moves as it grows. It is taken before the
        // header goes in, and the size follows the 4-byte id.
        ctx->sizeOffset = p->out.size() + 4;
        p->out.insert(p->out.end(), header, header + 8);
        if (group) {
            BE_Write32(header + 8, type);
            p->out.insert(p->out.end(), header + 8, header + 12);
            ctx->node.cn_Scan = 4;
        }
        p->stack.push_back(std::move(ctx));
    } catch (const std::bad_alloc &) {
        return IFFERR_NOMEM;
    }
    sync_depth(iff);
    return 0;
}

LONG WriteChunkBytes(IFFHandle *iff, CONST_APTR buffer, LONG n)
{
    auto p = priv(iff);
    if (!p || p->mode != IFFF_WRITE)
        return IFFERR_NOHOOK;
    if (p->stack.empty())
        return IFFERR_NOSCOPE;
    Context *top = p->stack.back().get();
    if (top->group || n < 0 || (n > 0 && !buffer))
        return IFFERR_SYNTAX;
    // Computed in 64 bits so that two large counts cannot overflow before the limit is tested.
    int64_t end = int64_t(top->node.cn_Scan) + n;
    if (top->sizeKnown ? end > top->node.cn_Size : end > int64_t(MAX_CHUNK_SIZE))
        return IFFERR_SYNTAX;
    try {
        auto b = static_cast<const UBYTE *>(buffer);
        p->out.insert(p->out.end(), b, b + n);
    } catch (const std::bad_alloc &) {
        return IFFERR_NOMEM;
    }
    top->node.cn_Scan = LONG(end);
    return n;
}

LONG PopChunk(IFFHandle *iff)
{
    auto p = priv(iff);
    if (!p || p->mode != IFFF_WRITE)
        return IFFERR_NOHOOK;
    if (p->stack.empty())
        return IFFERR_NOSCOPE;
    Context *top = p->stack.back().get();
    // A size promised to PushChunk must be met exactly; too few bytes leave the chunk open.
    if (top->sizeKnown && top->node.cn_Scan != top->node.cn_Size)
        return IFFERR_MANGLED;
    LONG size = top->node.cn_Scan;
    LONG pad = size & 1;
    Context *parent = p->stack.size() >= 2 ? p->stack[p->stack.size() - 2].get() : nullptr;
    int64_t parentEnd = parent ? int64_t(parent->node.cn_Scan) + 8 + size + pad : 0;
    // Tested before the buffer or the stack changes, so a chunk that does not fit stays open.
    if (parent && (parent->sizeKnown ? parentEnd > parent->node.cn_Size
                                     : parentEnd > int64_t(MAX_CHUNK_SIZE)))
        return IFFERR_MANGLED;
    // Replaces the 0 written for an unknown size; a known size is written again unchanged. The pad
    // byte is not counted.
    BE_Write32(p->out.data() + top->sizeOffset, ULONG(size));
    if (pad) {
        try {
            p->out.push_back(0);
        } catch (const std::bad_alloc &) {
            return IFFERR_NOMEM;
        }
    }
    p->stack.pop_back();
    sync_depth(iff);
    if (parent) {
        // The parent grows at the pop and not at the push, as the child's size is final now. The
        // pointer survives pop_back because contexts are allocated separately.
        parent->node.cn_Scan = LONG(parentEnd);
        return 0;
    }
    // The outermost chunk goes out in one call, so the stream gets it whole with its sizes filled
    // in; the clipboard stream relies on this to recognise a FORM FTXT. The buffer is emptied even
    // if the write fails, so the pop cannot be tried again.
    bool ok = p->stream->Write(p->out.data(), p->out.size());
    p->out.clear();
    return ok ? 0 : IFFERR_WRITE;
}
