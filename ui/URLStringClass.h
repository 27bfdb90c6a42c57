#pragma once
// URLStringClass (Inkline.mcc): the location field of a browser window.
//
// - Completion: after each typed character (not Return), once the contents
//   hold a ".": without a scheme, "http://" (or "ftp://" before "ftp.") is
//   put in front; with one, the shortest URL of the URL history that begins
//   with the text is offered, its added part marked (URLHistory_Complete).
// - It can be dragged as a URL (MA_Drag_URL = the contents, MA_Drag_Title)
//   and takes drops of any other object answering MA_Drag_URL: the contents
//   become that URL and MUIA_String_Acknowledge is set to it, as if it had
//   been typed. A dropped "javascript:" URL is shown, not acknowledged.
// - Its label (MA_URLString_Label, a TextLabelClass object, or NULL) reads
//   "Location:" while the field is inactive and "Goto:" while it is active.
//
// Made with MUIA_Frame string frame, MUIA_String_MaxLen 256 and
// MUIA_Draggable TRUE, then the caller's tags. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr ULONG URLSTRING_MAXLEN = 256;

[[nodiscard]] BOOL URLString_CreateClass();
void URLString_DeleteClass();
[[nodiscard]] MUI_CustomClass *URLString_GetClass();

/// What the field shows after a character was typed into contents (the
/// completion rules above, history included): changed is false when the
/// field stays as it is; else text is the new contents and markStart ..
/// markEnd the part to mark (equal: none; the cursor goes to markStart).
struct URLStringCompletion {
    bool changed;
    char text[URLSTRING_MAXLEN];
    ULONG markStart;
    ULONG markEnd;
};
[[nodiscard]] URLStringCompletion URLString_Complete(CONST_STRPTR contents);
