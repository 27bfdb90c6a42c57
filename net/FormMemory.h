#pragma once
// The form memory: values the user entered into form controls, kept by the
// page's URL, the form's number within the page and the control's number
// within its form, so that a page shown again gets its fields back. A
// value is any byte string: a text with its zero, or a 4-byte selected
// state of a radio button or checkbox.
//
// The page URL is the document's real URL (never one a BASE element gave),
// compared whole: pages that share a long prefix never see each other's
// values.
//
// Threads: main task only; there is no lock.

#include "platform/base/Types.h"

// Remembers a value: length bytes at value, or with a negative length the
// zero-terminated text at value stored with its zero (length counted as
// text length + 1). A value stored before under the same page URL, form and
// element number is replaced. FALSE when memory is out (the old value is
// then kept) or pageURL is NULL, or value is NULL with a length above 0.
BOOL FormMemory_Store(CONST_STRPTR pageURL, ULONG elementNumber, ULONG formNumber, CONST_APTR value,
                      LONG length);

// The remembered value of a control (owned by the memory; valid until the
// same key is stored again), with *length filled in when length is not
// NULL; NULL when nothing is remembered for it.
[[nodiscard]] CONST_APTR FormMemory_Lookup(CONST_STRPTR pageURL, ULONG elementNumber, ULONG formNumber,
                                           ULONG *length);

// Forgets every value (start-up; FormStore_Init calls it).
void FormMemory_Init();
