#pragma once
// Simple requesters: a title, a text and a row of buttons ("Retry|Cancel").
// The answer is the button's number: the rightmost is 0, the others count
// 1, 2, ... from the left. Until a requester hook is set (the toolkit sets
// one that draws the requester) the question is written to standard error
// and answered 0, the rightmost button, which is the cautious choice in
// every question the program asks this way. Texts are ISO-8859-1.
//
// Threads: the main task only.

#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct Window;

struct EasyStruct {
    ULONG es_StructSize;          // sizeof(EasyStruct)
    ULONG es_Flags;               // 0
    CONST_STRPTR es_Title;        // NULL: "Request"
    CONST_STRPTR es_TextFormat;   // printf-like: %s %d %ld %u %lu %x %lx %c %%, with width and '-', '0'
    CONST_STRPTR es_GadgetFormat; // the buttons separated by '|', formatted after the text
};

// What a requester hook gets as its message (object: the window or NULL).
// The texts are formatted and stay valid during the call. The hook answers a
// button number; one outside 0..gadgetCount-1 counts as 0.
struct EasyRequestMsg {
    CONST_STRPTR title;
    CONST_STRPTR body;
    CONST_STRPTR gadgets;  // "A|B|C"
    ULONG gadgetCount;
    ULONG *idcmp;          // the caller's IDCMP pointer, or NULL
};

// Formats the text and buttons with args (one word per conversion, text
// first) and asks. idcmp is accepted; no IDCMP class ends the request here.
LONG EasyRequestArgs(Window *window, const EasyStruct *easy, ULONG *idcmp, const IPTR *args);

template <typename... Args>
inline LONG EasyRequest(Window *window, const EasyStruct *easy, ULONG *idcmp, Args... args)
{
    const IPTR words[] = {intuition_detail::to_word(args)..., 0};
    return EasyRequestArgs(window, easy, idcmp, words);
}

// Sets the hook that asks (NULL: standard error, answer 0); returns the
// previous one.
Hook *Intuition_SetEasyRequestHook(Hook *hook);

// Formats like the requester texts, taking one word of *args per
// conversion (*args is advanced). For the toolkit's requesters. A %s word of
// 0 prints "(null)".
std::string Intuition_FormatArgs(CONST_STRPTR format, const IPTR **args);
