/*
 * Keeps 256 in-memory byte stores and gives IFF handles a stream onto one of them. A stream opened
 * for reading takes its bytes once, from the system hook for unit 0 or else from the store; a
 * first block written to unit 0 is offered to the hook as UTF-8 if it is text, and goes into the
 * store too. One mutex guards the stores and the hook table, and is released before a hook runs.
 */
#include "platform/iff/Clipboard.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/iff/IFFParse.h"
#include "platform/iff/IFFStream.h"

namespace {

constexpr LONG UNIT_COUNT = 256;

struct Units {
    std::mutex lock;
    std::vector<UBYTE> data[UNIT_COUNT];
    ClipboardSystemHooks hooks{};
    bool hooked = false;
};

Units &units()
{
    static Units all;
    return all;
}

// Copies the table under the lock so the caller can run a hook after releasing it; the mutex is
// not recursive, so a hook that came back into these functions would otherwise deadlock.
bool get_hooks(ClipboardSystemHooks *out)
{
    Units &u = units();
    std::lock_guard<std::mutex> guard(u.lock);
    *out = u.hooks;
    return u.hooked;
}

// The text of a FORM FTXT: its CHRS chunks joined. False when the bytes are
// not one well-formed FORM FTXT.
bool ftxt_text(const std::vector<UBYTE> &iff, std::string *text)
{
    if (iff.size() < 12 || BE_Read32(iff.data()) != ID_FORM ||
        BE_Read32(iff.data() + 8) != ID_FTXT)
        return false;
    size_t end = 8 + size_t(BE_Read32(iff.data() + 4));
    if (end > iff.size())
        return false;
    size_t pos = 12;
    while (pos + 8 <= end) {
        ULONG id = BE_Read32(iff.data() + pos);
        size_t size = BE_Read32(iff.data() + pos + 4);
        // The loop test guarantees end - pos >= 8, so this subtraction cannot wrap, while adding
        // size to pos could where size_t has 32 bits.
        if (size > end - pos - 8)
            return false;
        if (id == ID_CHRS)
            text->append(reinterpret_cast<const char *>(iff.data() + pos + 8), size);
        pos += 8 + size + (size & 1);
    }
    return true;
}

// Wraps the text as one CHRS chunk in a FORM. For "abc", n is 3 and pad 1: 24 bytes in all, a FORM
// size of 16 (type, chunk header, text, pad) and a CHRS size of 3, which leaves the pad out.
std::vector<UBYTE> ftxt_form(const std::string &latin1)
{
    size_t n = latin1.size();
    size_t pad = n & 1;
    std::vector<UBYTE> out(20 + n + pad, 0);
    BE_Write32(out.data(), ID_FORM);
    BE_Write32(out.data() + 4, ULONG(12 + n + pad));
    BE_Write32(out.data() + 8, ID_FTXT);
    BE_Write32(out.data() + 12, ID_CHRS);
    BE_Write32(out.data() + 16, ULONG(n));
    memcpy(out.data() + 20, latin1.data(), n);
    return out;
}

class ClipStream : public IFFStream {
public:
    explicit ClipStream(LONG unit) : unit_(unit) {}

    // Reading works on a copy taken at open: a writer on another handle
    // cannot change the bytes under the parse.
    bool Load()
    {
        ClipboardSystemHooks hooks;
        if (unit_ == 0 && get_hooks(&hooks) && hooks.getText) {
            std::string utf8;
            if (hooks.getText(hooks.context, &utf8)) {
                std::string latin1 = Clipboard_Utf8ToLatin1(utf8.data(), utf8.size());
                // Leaves room for the headers, so both size fields stay within a signed LONG.
                if (latin1.size() > 0x7FFFFF00u)
                    return false;
                data_ = ftxt_form(latin1);
                return true;
            }
        }
        Units &u = units();
        std::lock_guard<std::mutex> guard(u.lock);
        data_ = u.data[unit_];
        return true;
    }

    // Gives at most what is left of the copy, then 0, which the parser takes as the end of the
    // stream.
    LONG Read(void *buffer, LONG n) override
    {
        size_t rest = data_.size() - pos_;
        size_t step = size_t(n) < rest ? size_t(n) : rest;
        if (step)
            memcpy(buffer, data_.data() + pos_, step);
        pos_ += step;
        return LONG(step);
    }

    // The first chunk of a session replaces the unit's contents; later ones
    // of the same session are appended.
    bool Write(const void *buffer, size_t n) override
    {
        auto b = static_cast<const UBYTE *>(buffer);
        std::vector<UBYTE> chunk(b, b + n);
        ClipboardSystemHooks hooks;
        std::string text;
        // A refusal by the system returns before the unit is touched, so its old contents stay.
        if (unit_ == 0 && !wrote_ && get_hooks(&hooks) && hooks.setText && ftxt_text(chunk, &text)) {
            std::string utf8 = Clipboard_Latin1ToUtf8(text.data(), text.size());
            if (!hooks.setText(hooks.context, utf8.data(), utf8.size()))
                return false;
        }
        Units &u = units();
        std::lock_guard<std::mutex> guard(u.lock);
        if (!wrote_)
            u.data[unit_].swap(chunk);
        else
            u.data[unit_].insert(u.data[unit_].end(), chunk.begin(), chunk.end());
        wrote_ = true;
        return true;
    }

private:
    LONG unit_;
    bool wrote_ = false;
    std::vector<UBYTE> data_;
    size_t pos_ = 0;
};

}  // namespace

ClipboardHandle *OpenClipboard(LONG unit)
{
    if (unit < 0 || unit >= UNIT_COUNT)
        return nullptr;
    auto clip = new (std::nothrow) ClipboardHandle;
    if (clip)
        clip->cbh_Unit = unit;
    return clip;
}

void CloseClipboard(ClipboardHandle *clip)
{
    delete clip;
}

void Clipboard_SetSystemHooks(const ClipboardSystemHooks *hooks)
{
    Units &u = units();
    std::lock_guard<std::mutex> guard(u.lock);
    u.hooked = hooks != nullptr;
    u.hooks = hooks ? *hooks : ClipboardSystemHooks{};
}

// The range is checked again because cbh_Unit is a public field that indexes the array. The stream
// keeps the unit number, not the handle.
std::unique_ptr<IFFStream> IFF_MakeClipStream(IFFHandle *iff, LONG mode)
{
    auto clip = reinterpret_cast<ClipboardHandle *>(iff->iff_Stream);
    if (!clip || clip->cbh_Unit < 0 || clip->cbh_Unit >= UNIT_COUNT)
        return nullptr;
    auto stream = std::make_unique<ClipStream>(clip->cbh_Unit);
    if (mode == IFFF_READ && !stream->Load())
        return nullptr;
    return stream;
}

std::string Clipboard_Latin1ToUtf8(const char *latin1, size_t length)
{
    std::string out;
    out.reserve(length + length / 4);
    for (size_t i = 0; i < length; ++i) {
        auto c = UBYTE(latin1[i]);
        if (c < 0x80) {
            out += char(c);
        } else {
            // Two bytes are enough up to 0xFF: 0xE9 gives 0xC3 0xA9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Clipboard_Utf8ToLatin1(const char *utf8, size_t length)
{
    std::string out;
    out.reserve(length);
    auto s = reinterpret_cast<const UBYTE *>(utf8);
    size_t i = 0;
    while (i < length) {
        UBYTE c = s[i];
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // Length of the sequence from its lead byte; 0 for a stray byte.
        size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        size_t k = 1;
        // Stops at the first byte that does not continue the sequence, so E2 82 41 gives one "?"
        // and then "A".
        while (n && k < n && i + k < length && (s[i + k] & 0xC0) == 0x80) {
            cp = cp << 6 | (s[i + k] & 0x3F);
            ++k;
        }
        bool whole = n && k == n;
        // Overlong forms are refused: C0 80 decodes to 0, which fits one byte, and becomes "?".
        bool shortest = whole && ((n == 2 && cp >= 0x80) || (n == 3 && cp >= 0x800) ||
                                  (n == 4 && cp >= 0x10000));
        out += shortest && cp <= 0xFF ? char(cp) : '?';
        i += k;
    }
    return out;
}
