#pragma once
// MUI_MakeObject: ready-made objects of the common kinds. Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

extern "C" {

// Kinds and their parameter words.
constexpr LONG MUIO_Label = 1;        // {label, MUIO_Label_ flags}: a right-aligned Text with a '_' shortcut
constexpr LONG MUIO_Button = 2;       // {label}: a framed, centred push button (release-verify)
constexpr LONG MUIO_Checkmark = 3;    // {label}
constexpr LONG MUIO_Cycle = 4;        // {label, entries}
constexpr LONG MUIO_Radio = 5;        // {label, entries}
constexpr LONG MUIO_Slider = 6;       // {label, min, max}
constexpr LONG MUIO_String = 7;       // {label, max length}
constexpr LONG MUIO_PopButton = 8;    // {image spec}
constexpr LONG MUIO_HSpace = 9;       // {space}: a filler of that fixed width (0: any)
constexpr LONG MUIO_VSpace = 10;      // {space}
constexpr LONG MUIO_HBar = 11;        // {space}: a horizontal bar with space above and below
constexpr LONG MUIO_VBar = 12;        // {space}: a vertical bar with space left and right
constexpr LONG MUIO_Menustrip = 13;   // {NewMenu table, flags}
constexpr LONG MUIO_Menuitem = 14;    // {title, shortcut, flags, user data}
constexpr LONG MUIO_BarTitle = 15;    // {title}: a horizontal bar with a title
constexpr LONG MUIO_MenustripNM = 16; // {NewMenu table, flags}

// Flags of MUIO_Label.
constexpr ULONG MUIO_Label_SingleFrame = 0x0100;  // as high as a framed one-line gadget
constexpr ULONG MUIO_Label_DoubleFrame = 0x0200;  // as high as a framed two-frame gadget (string)
constexpr ULONG MUIO_Label_LeftAligned = 0x0400;
constexpr ULONG MUIO_Label_Centered = 0x0800;
constexpr ULONG MUIO_Label_FreeVert = 0x1000;     // may grow in height

// The object, or NULL (MUI_Error says why: MUIE_MissingLibrary for kinds
// whose classes are not there yet, MUIE_OutOfMemory). Texts are copied by
// the objects.
[[nodiscard]] Object *MUI_MakeObjectA(LONG type, const IPTR *params);

}  // extern "C"

template <typename... Args>
[[nodiscard]] inline Object *MUI_MakeObject(LONG type, Args... params)
{
    IPTR words[] = {intuition_detail::to_word(params)..., 0};
    return MUI_MakeObjectA(type, words);
}
