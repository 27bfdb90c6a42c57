/*
 * Splits the text behind a tag name into attribute slots and answers typed questions about them.
 * HTMLTok_ParseAttributes refills the slots from the first one for each tag, with upper-cased
 * names and raw values; the getters then find a slot by name and decode its value in place when
 * decoding is first asked for. Value buffers stay with their slots from tag to tag and only grow.
 * A slot with capacity 0 owns no heap memory, and growing, freeing and initialising all depend on
 * that rule.
 */
#include "document/HTMLTokAttr.h"

#include <cstdlib>
#include <cstring>

#include "document/HTMLTokenizer.h"
#include "platform/base/Latin1.h"

namespace {

// Stands in for a value buffer that could not be had at all (never written:
// a value stored there is empty, and its zero is the array's own).
TEXT empty_value[1];

// Makes room for needed bytes; FALSE when memory is short (the buffer stays).
bool ensure_capacity(HTMLTokAttr &slot, ULONG needed)
{
    if (slot.capacity >= needed)
        return true;
    // Doubling keeps repeated growth rare: a need of 4000 bytes takes 1536 to 3072 and then to
    // 6144.
    size_t capacity = slot.capacity ? slot.capacity : HTMLTOK_VALUEBUFFER;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > 0xFFFFFFFFu)
        return false;
    // With capacity 0 the value may point to the shared empty_value, which realloc must not be
    // given, so a new block is asked for instead.
    void *grown = std::realloc(slot.capacity ? slot.value : nullptr, capacity);
    if (!grown)
        return false;
    slot.value = static_cast<STRPTR>(grown);
    slot.capacity = static_cast<ULONG>(capacity);
    return true;
}

void store_value(HTMLTokAttr &slot, const UBYTE *from, size_t length)
{
    // The extra byte is for the closing zero; the first test keeps length + 1 from wrapping to 0.
    if (length >= 0xFFFFFFFFu || !ensure_capacity(slot, static_cast<ULONG>(length + 1))) {
        // Out of memory: keep as much as the buffer we have holds.
        if (slot.capacity == 0) {
            slot.value = empty_value;
            slot.valueLength = 0;
            return;
        } else {
            // The old buffer survives a failed growth, so the value is cut to fit it: 1536 bytes
            // keep 1535 characters and the zero.
            length = slot.capacity - 1;
        }
    }
    std::memcpy(slot.value, from, length);
    slot.value[length] = 0;
    slot.valueLength = static_cast<ULONG>(length);
}

const UBYTE *skip_space(const UBYTE *p)
{
    while (HTMLTok_IsSpace(*p))
        ++p;
    return p;
}

bool is_name_slot(const HTMLTokAttr &slot) { return slot.nameLength == 4 && std::memcmp(slot.name, "NAME", 4) == 0; }

// Of several attributes with the same name the first one wins. The full lengths must agree, but
// only the first 32 characters are compared, so longer names of equal length that differ further
// on count as the same.
HTMLTokAttr *find_slot(HTMLTokState *tok, CONST_STRPTR name)
{
    if (!name)
        return nullptr;
    size_t length = std::strlen(name);
    size_t compared = length < HTMLTOK_NAMECHARS ? length : HTMLTOK_NAMECHARS;
    for (ULONG i = 0; i < tok->count; ++i) {
        HTMLTokAttr &slot = tok->slots[i];
        if (slot.nameLength == length && std::memcmp(slot.name, name, compared) == 0)
            return &slot;
    }
    return nullptr;
}

// Decoding can write over its own input because a reference shrinks to one character, so writing
// never overtakes reading. White space is replaced afterwards, which also catches white space that
// came from a reference, and the length is counted anew because the text may be shorter.
void decode_slot(HTMLTokAttr &slot)
{
    HTMLTok_DecodeEntities(slot.value, slot.value);
    ULONG length = 0;
    for (UBYTE *p = reinterpret_cast<UBYTE *>(slot.value); *p; ++p, ++length) {
        if (HTMLTok_IsSpace(*p))
            *p = ' ';
    }
    slot.valueLength = length;
    slot.decoded = TRUE;
}

int digit_value(UBYTE c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than any base in use, so the digit loop of HTMLTok_ParseInt ends here, also at the
    // closing zero.
    return 99;
}

}  // namespace

HTMLTokState::~HTMLTokState()
{
    for (HTMLTokAttr &slot : slots) {
        if (slot.capacity)
            std::free(slot.value);
    }
}

BOOL HTMLTok_Init(HTMLTokState *tok)
{
    BOOL ok = TRUE;
    for (HTMLTokAttr &slot : tok->slots) {
        // A slot that has a buffer is left alone, so a second call neither leaks it nor clears its
        // value.
        if (slot.capacity)
            continue;
        void *buffer = std::calloc(1, HTMLTOK_VALUEBUFFER);
        if (!buffer) {
            ok = FALSE;
            continue;
        }
        slot.value = static_cast<STRPTR>(buffer);
        slot.capacity = HTMLTOK_VALUEBUFFER;
    }
    return ok;
}

CONST_STRPTR HTMLTok_ParseAttributes(HTMLTokState *tok, CONST_STRPTR text)
{
    const UBYTE *p = skip_space(reinterpret_cast<const UBYTE *>(text));
    ULONG &slot_count = tok->count;
    slot_count = 0;
    tok->currentName = nullptr;

    // Each pass moves forward even on a stray '=': the name is then empty and the '=' is consumed
    // as the start of a value.
    while (slot_count < HTMLTOK_MAXATTRS && *p && *p != '>') {
        HTMLTokAttr &slot = tok->slots[slot_count];
        const UBYTE *name = p;
        while (*p && *p != '>' && *p != '=' && !HTMLTok_IsSpace(*p))
            ++p;
        size_t nameLength = static_cast<size_t>(p - name);
        ULONG kept = nameLength < HTMLTOK_NAMECHARS ? static_cast<ULONG>(nameLength) : HTMLTOK_NAMECHARS;
        for (ULONG i = 0; i < kept; ++i)
            slot.name[i] = static_cast<TEXT>(ToUpper(name[i]));
        slot.name[kept] = 0;
        slot.nameLength = nameLength > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(nameLength);
        p = skip_space(p);

        // Without a '=' the value stays empty but the slot still counts, so a bare NOSHADE is
        // found by the getters as an empty string and not as NULL.
        const UBYTE *value = p;
        size_t valueLength = 0;
        if (*p == '=') {
            p = skip_space(p + 1);
            if (*p == '"' || *p == '\'') {
                // Inside quotes '>' and white space belong to the value. If the closing quote is
                // missing, the value runs to the end of the text and the result is NULL.
                UBYTE quote = *p++;
                value = p;
                while (*p && *p != quote)
                    ++p;
                valueLength = static_cast<size_t>(p - value);
                if (*p)
                    ++p;
            } else {
                value = p;
                while (*p && *p != '>' && !HTMLTok_IsSpace(*p))
                    ++p;
                valueLength = static_cast<size_t>(p - value);
            }
        }
        store_value(slot, value, valueLength);
        slot.decoded = FALSE;
        ++slot_count;
        p = skip_space(p);
    }
    if (slot_count == HTMLTOK_MAXATTRS) {
        while (*p && *p != '>')
            ++p;
    }

    // Later slots overwrite earlier ones, so the last NAME wins here while the getters return the
    // first. The pointer leads into the slot's buffer, so decoding that slot later changes the
    // text seen through it.
    for (ULONG i = 0; i < slot_count; ++i) {
        if (is_name_slot(tok->slots[i]))
            tok->currentName = tok->slots[i].value;
    }
    return *p == '>' ? reinterpret_cast<CONST_STRPTR>(p + 1) : nullptr;
}

CONST_STRPTR HTMLTok_GetAttr(HTMLTokState *tok, CONST_STRPTR name, BOOL decode)
{
    HTMLTokAttr *slot = find_slot(tok, name);
    if (!slot)
        return nullptr;
    if (decode && !slot->decoded)
        decode_slot(*slot);
    return slot->value;
}

CONST_STRPTR HTMLTok_GetAttrString(HTMLTokState *tok, CONST_STRPTR name) { return HTMLTok_GetAttr(tok, name, TRUE); }

CONST_STRPTR HTMLTok_GetAttrNonEmpty(HTMLTokState *tok, CONST_STRPTR name)
{
    CONST_STRPTR value = HTMLTok_GetAttr(tok, name, TRUE);
    return value && *value ? value : nullptr;
}

LONG HTMLTok_ParseInt(CONST_STRPTR text)
{
    if (!text)
        return 0;
    const UBYTE *p = skip_space(reinterpret_cast<const UBYTE *>(text));
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int base = 10;
    // The prefix counts only with a hexadecimal digit behind it: "0x1F" gives 31, while "0x" is
    // read as octal and stops at the x with 0. "010" gives 8, and "08" gives 0 because 8 is no
    // octal digit.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    // Saturates one past the largest magnitude, so -2147483648 stays exact.
    constexpr int64_t limit = int64_t{1} << 31;
    // 64 bits hold the limit times 16 plus a digit, so a step cannot overflow before the value is
    // capped again.
    int64_t value = 0;
    for (; digit_value(*p) < base; ++p) {
        value = value * base + digit_value(*p);
        if (value > limit)
            value = limit;
    }
    if (negative)
        return static_cast<LONG>(-value);
    return value >= limit ? 0x7FFFFFFF : static_cast<LONG>(value);
}

LONG HTMLTok_GetAttrUInt(HTMLTokState *tok, CONST_STRPTR name, LONG def)
{
    CONST_STRPTR value = HTMLTok_GetAttr(tok, name, TRUE);
    if (!value)
        return def;
    LONG number = HTMLTok_ParseInt(value);
    // A present value without digits gives 0, not def; "-5" gives 0 as well.
    return number > 0 ? number : 0;
}

LONG HTMLTok_GetAttrClamped(HTMLTokState *tok, CONST_STRPTR name, LONG def, LONG minimum, LONG maximum)
{
    CONST_STRPTR value = HTMLTok_GetAttr(tok, name, TRUE);
    if (!value)
        return def;
    // An empty value reads as 0 and is then clamped, so with a range of 1 to 100 it gives 1. The
    // default is returned unclamped.
    LONG number = HTMLTok_ParseInt(value);
    if (number < minimum)
        return minimum;
    if (number > maximum)
        return maximum;
    return number;
}

BOOL HTMLTok_GetAttrBool(HTMLTokState *tok, CONST_STRPTR name, BOOL def)
{
    CONST_STRPTR value = HTMLTok_GetAttr(tok, name, TRUE);
    if (!value)
        return def;
    // The empty value comes first because an attribute written without '=' is meant as switched
    // on.
    if (*value == 0 || std::strcmp(value, "1") == 0 || Stricmp(value, "yes") == 0)
        return TRUE;
    if (std::strcmp(value, "0") == 0 || Stricmp(value, "no") == 0)
        return FALSE;
    return def;
}

CONST_STRPTR HTMLTok_CurrentName(const HTMLTokState *tok) { return tok->currentName; }

ULONG HTMLTok_AttrCount(const HTMLTokState *tok) { return tok->count; }

const HTMLTokAttr *HTMLTok_Attr(const HTMLTokState *tok, ULONG index)
{
    // Slots past the count may still hold attributes of an earlier tag, so they are not handed
    // out.
    return index < tok->count ? &tok->slots[index] : nullptr;
}
