// Simple requesters: formatting, and asking through the hook or on
// standard error.

#include "platform/intuition/EasyRequest.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/intuition/IntuitionState.h"

namespace {

std::atomic<Hook *> g_requestHook{nullptr};

// Appends piece padded to at least width characters; a longer piece is never cut. Left alignment
// wins over zero fill and pads with spaces.
void pad_to(std::string *out, const std::string &piece, int width, bool left, char fill)
{
    int missing = width - static_cast<int>(piece.size());
    if (missing <= 0 || left) {
        *out += piece;
        if (missing > 0)
            out->append(static_cast<size_t>(missing), ' ');
        return;
    }
    // Zero padding goes after a sign.
    if (fill == '0' && !piece.empty() && piece[0] == '-') {
        *out += '-';
        // -42 in a width of 6 lacks 3 characters and becomes -00042, not 000-42.
        out->append(static_cast<size_t>(missing), '0');
        out->append(piece, 1, std::string::npos);
        return;
    }
    out->append(static_cast<size_t>(missing), fill);
    *out += piece;
}

// One more than the separators, so an empty text still counts as one button and the result is at
// least 1.
ULONG count_gadgets(const std::string &gadgets)
{
    ULONG n = 1;
    for (char c : gadgets)
        if (c == '|')
            ++n;
    return n;
}

}  // namespace

std::string Intuition_FormatArgs(CONST_STRPTR format, const IPTR **args)
{
    std::string out;
    for (const char *p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char *start = p++;
        bool left = false;
        char fill = ' ';
        for (; *p == '-' || *p == '0'; ++p) {
            if (*p == '-')
                left = true;
            else
                fill = '0';
        }
        int width = 0;
        // The cap applies after each digit, which keeps the multiplication from overflowing on a
        // long digit string.
        for (; *p >= '0' && *p <= '9'; ++p)
            width = std::min(width * 10 + (*p - '0'), 4096);
        // Every argument is one IPTR word whatever its length modifier, so an l is skipped without
        // effect.
        if (*p == 'l')
            ++p;
        char buffer[32];
        std::string piece;
        switch (*p) {
        // Continues the outer loop, so %% takes no argument word and is not padded.
        case '%': out += '%'; continue;
        case 's': {
            auto s = reinterpret_cast<CONST_STRPTR>(*(*args)++);
            piece = s ? s : "(null)";
            break;
        }
        case 'd':
        case 'i':
            // The word is cut to LONG before it is widened for printf, so a negative value keeps
            // its sign.
            std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(static_cast<LONG>(*(*args)++)));
            piece = buffer;
            break;
        case 'u':
            std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(static_cast<ULONG>(*(*args)++)));
            piece = buffer;
            break;
        case 'x':
        case 'X':
            std::snprintf(buffer, sizeof buffer, *p == 'x' ? "%lx" : "%lX",
                          static_cast<unsigned long>(static_cast<ULONG>(*(*args)++)));
            piece = buffer;
            break;
        case 'c': piece = std::string(1, static_cast<char>(*(*args)++)); break;
        default:
            // Not a conversion: kept as written.
            out.append(start, static_cast<size_t>(p - start) + (*p ? 1 : 0));
            // The format ended inside a conversion; the loop's ++p would step past the terminator.
            if (!*p)
                return out;
            continue;
        }
        pad_to(&out, piece, width, left, fill);
    }
    return out;
}

LONG EasyRequestArgs(Window *window, const EasyStruct *easy, ULONG *idcmp, const IPTR *args)
{
    if (!easy)
        return 0;
    // Without arguments every conversion reads 0.
    std::vector<IPTR> zeros;
    if (!args) {
        // Counting every % in both formats gives at least as many zero words as there are
        // conversions; %% merely adds spare ones.
        size_t n = 1;
        for (CONST_STRPTR f : {easy->es_TextFormat, easy->es_GadgetFormat})
            for (const char *p = f; p && *p; ++p)
                n += *p == '%';
        zeros.assign(n, 0);
    }
    const IPTR *cursor = args ? args : zeros.data();
    std::string title = easy->es_Title ? easy->es_Title : "Request";
    std::string body = Intuition_FormatArgs(easy->es_TextFormat, &cursor);
    // Goes on from the cursor the text left behind: with "Delete %s?" and "%s|Cancel", the text
    // takes word 0 and the button word 1.
    std::string gadgets = Intuition_FormatArgs(easy->es_GadgetFormat ? easy->es_GadgetFormat : "OK", &cursor);
    ULONG count = count_gadgets(gadgets);

    if (Hook *hook = g_requestHook.load()) {
        // The message borrows the three local strings, which outlive the hook call.
        EasyRequestMsg msg{title.c_str(), body.c_str(), gadgets.c_str(), count, idcmp};
        auto answer = static_cast<LONG>(CallHookPkt(hook, window, &msg));
        // With three buttons, 0 to 2 pass through, while 3 or -1 becomes 0.
        return answer >= 0 && static_cast<ULONG>(answer) < count ? answer : 0;
    }
    // The text after the last separator, which is the button that answer 0 stands for:
    // "Retry|Cancel" gives "Cancel".
    std::string last = gadgets.substr(gadgets.rfind('|') == std::string::npos ? 0 : gadgets.rfind('|') + 1);
    std::fprintf(stderr, "%s: %s [%s] -> %s\n", Intuition_Latin1ToUtf8(title.c_str()).c_str(),
                 Intuition_Latin1ToUtf8(body.c_str()).c_str(), Intuition_Latin1ToUtf8(gadgets.c_str()).c_str(),
                 Intuition_Latin1ToUtf8(last.c_str()).c_str());
    return 0;
}

// The previous hook comes back from the same atomic swap, so a caller can put it back later.
Hook *Intuition_SetEasyRequestHook(Hook *hook) { return g_requestHook.exchange(hook); }
