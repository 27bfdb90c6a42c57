#pragma once
// The attribute slots of the tag a tokenizer read last, and typed questions
// about them. The slots belong to a tokenizer state (HTMLTokState): each
// document being parsed has its own, so two documents can be parsed at once.
// Every tag read with a state by HTMLTok_NextToken (or HTMLTok_ParseAttributes)
// fills its slots anew, so a caller copies out what it needs before it reads
// the next token; a pointer returned here is valid until then.
// A state is used by one thread at a time (the main task); no locks.

#include "platform/base/Types.h"

constexpr ULONG HTMLTOK_MAXATTRS = 16;   // further attributes of a tag are skipped
constexpr ULONG HTMLTOK_NAMECHARS = 32;  // characters of a name that are kept
constexpr ULONG HTMLTOK_VALUEBUFFER = 1536;  // first size of a value buffer; values grow past it

struct HTMLTokAttr {
    TEXT name[HTMLTOK_NAMECHARS + 1];  // upper-cased first 32 characters, zero-terminated
    ULONG nameLength;                  // length of the name as written (also beyond 32)
    BOOL decoded;                      // references in value are already decoded
    STRPTR value;                      // the slot's own buffer, zero-terminated, never NULL after Init
    ULONG valueLength;                 // characters in value
    ULONG capacity;                    // bytes of the value buffer
};

// The slots of one tokenizer: what the last tag read with it carried. The
// value buffers belong to the state and are freed with it.
struct HTMLTokState {
    HTMLTokAttr slots[HTMLTOK_MAXATTRS] = {};
    ULONG count = 0;                      // slots the current tag filled
    CONST_STRPTR currentName = nullptr;   // value of its last NAME attribute

    HTMLTokState() = default;
    ~HTMLTokState();
    HTMLTokState(const HTMLTokState &) = delete;
    HTMLTokState &operator=(const HTMLTokState &) = delete;
};

// Gives each slot of the state its first value buffer (zero-filled); FALSE
// when memory is short (the slots then get buffers on first use). Calling it
// again does nothing.
[[nodiscard]] BOOL HTMLTok_Init(HTMLTokState *tok);

// Parses the attribute list at text into the slots of tok (the position behind a tag name) into the
// slots. Result: the position behind the closing '>', or NULL when the text
// (zero-terminated) ends first; the slots hold what was read either way.
// Values are kept whole, however long.
CONST_STRPTR HTMLTok_ParseAttributes(HTMLTokState *tok, CONST_STRPTR text);

// The value of the first slot whose name is exactly name (upper case, same
// length), or NULL. With decode, the value has its character references
// decoded in place on first request and every white-space character turned
// into a blank; later calls return the same decoded text.
CONST_STRPTR HTMLTok_GetAttr(HTMLTokState *tok, CONST_STRPTR name, BOOL decode);

// Typed getters on the current tag, all with decoding:
// the value, or NULL when absent.
CONST_STRPTR HTMLTok_GetAttrString(HTMLTokState *tok, CONST_STRPTR name);
// the value, or NULL when absent or empty.
CONST_STRPTR HTMLTok_GetAttrNonEmpty(HTMLTokState *tok, CONST_STRPTR name);
// absent: def; present: the larger of 0 and HTMLTok_ParseInt of the value.
LONG HTMLTok_GetAttrUInt(HTMLTokState *tok, CONST_STRPTR name, LONG def);
// absent: def; present: HTMLTok_ParseInt of the value clamped to minimum..maximum.
LONG HTMLTok_GetAttrClamped(HTMLTokState *tok, CONST_STRPTR name, LONG def, LONG minimum, LONG maximum);
// "0" and "no" (any case) FALSE, "1", "yes" (any case) and an empty value
// TRUE; absent or anything else def.
BOOL HTMLTok_GetAttrBool(HTMLTokState *tok, CONST_STRPTR name, BOOL def);

// The leading integer of text with automatic base: 0x hexadecimal, a leading
// 0 octal, else decimal; leading white space and a sign are allowed. Values
// beyond the 32-bit range give the nearest limit; NULL or no digits give 0.
LONG HTMLTok_ParseInt(CONST_STRPTR text);

// The (undecoded) value of the last NAME attribute of the current tag, or
// NULL when it has none.
CONST_STRPTR HTMLTok_CurrentName(const HTMLTokState *tok);

// The number of slots the current tag filled (0..16), and slot index of them
// (NULL past the count).
ULONG HTMLTok_AttrCount(const HTMLTokState *tok);
const HTMLTokAttr *HTMLTok_Attr(const HTMLTokState *tok, ULONG index);
