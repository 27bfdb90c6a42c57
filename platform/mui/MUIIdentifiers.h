#pragma once
// The toolkit's identifiers: methods (MUIM_), attributes (MUIA_), and the
// special values some of them take (MUIV_). The method and attribute values
// come from MUIIdentifiers.def; see README.md for the ranges.

#include "platform/base/Types.h"

#define MUI_ID(name, value) constexpr IPTR name = static_cast<IPTR>(value##u);
#include "platform/mui/MUIIdentifiers.def"
#undef MUI_ID

extern "C" {

struct MUI_IdentifierEntry {
    CONST_STRPTR name;
    IPTR value;
};

// Every method and attribute identifier with its name, ending in {NULL, 0}.
// Static data; any thread may read it.
const MUI_IdentifierEntry *MUI_Identifiers(void);

// The name of a method or attribute identifier, or NULL when the toolkit
// does not define it. Static text; any thread.
CONST_STRPTR MUI_IdentifierName(IPTR value);

// TRUE when the method identifier is one of the toolkit's own (root methods
// included): Group.mui hands only other methods on to its children.
BOOL MUI_IsToolkitMethod(IPTR value);

}  // extern "C"

// Notification: trigger values and targets (MUIM_Notify).
constexpr IPTR MUIV_EveryTime = 0x7E5A0001u;          // trigger value: any value
constexpr IPTR MUIV_TriggerValue = 0x7E5A0002u;       // argument: the value that triggered
constexpr IPTR MUIV_NotTriggerValue = 0x7E5A0003u;    // argument: its logical negation
constexpr IPTR MUIV_Notify_Self = 0x7E5A0010u;        // target: the notifying object
constexpr IPTR MUIV_Notify_Window = 0x7E5A0011u;      // target: its window object
constexpr IPTR MUIV_Notify_Application = 0x7E5A0012u; // target: its application object
constexpr IPTR MUIV_Notify_Parent = 0x7E5A0013u;      // target: its parent (group, family, window)

// Group.mui
constexpr IPTR MUIV_Group_ActivePage_First = 0;
constexpr IPTR MUIV_Group_ActivePage_Last = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Group_ActivePage_Prev = static_cast<IPTR>(-2);
constexpr IPTR MUIV_Group_ActivePage_Next = static_cast<IPTR>(-3);
constexpr IPTR MUIV_Group_ActivePage_Advance = static_cast<IPTR>(-4);

// Area.mui: input modes (the numbers the program passes).
constexpr IPTR MUIV_InputMode_None = 0;
constexpr IPTR MUIV_InputMode_RelVerify = 1;
constexpr IPTR MUIV_InputMode_Immediate = 2;
constexpr IPTR MUIV_InputMode_Toggle = 3;

// Area.mui: frame kinds (MUIA_Frame; the program passes 1 and 2 as numbers).
constexpr IPTR MUIV_Frame_None = 0;
constexpr IPTR MUIV_Frame_Button = 1;
constexpr IPTR MUIV_Frame_ImageButton = 2;
constexpr IPTR MUIV_Frame_Text = 3;
constexpr IPTR MUIV_Frame_String = 4;
constexpr IPTR MUIV_Frame_ReadList = 5;
constexpr IPTR MUIV_Frame_InputList = 6;
constexpr IPTR MUIV_Frame_Prop = 7;
constexpr IPTR MUIV_Frame_Gauge = 8;
constexpr IPTR MUIV_Frame_Group = 9;
constexpr IPTR MUIV_Frame_PopUp = 10;
constexpr IPTR MUIV_Frame_Virtual = 11;
constexpr IPTR MUIV_Frame_Slider = 12;
constexpr IPTR MUIV_Frame_Count = 13;

// Area.mui: font presets (MUIA_Font); other values are TextFont pointers.
constexpr IPTR MUIV_Font_Inherit = 0;
constexpr IPTR MUIV_Font_Normal = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Font_List = static_cast<IPTR>(-2);
constexpr IPTR MUIV_Font_Tiny = static_cast<IPTR>(-3);
constexpr IPTR MUIV_Font_Fixed = static_cast<IPTR>(-4);
constexpr IPTR MUIV_Font_Title = static_cast<IPTR>(-5);
constexpr IPTR MUIV_Font_Big = static_cast<IPTR>(-6);
constexpr IPTR MUIV_Font_Button = static_cast<IPTR>(-7);

// Background images (MUIA_Background; the program passes 2 for buttons).
constexpr IPTR MUII_WindowBack = 0;
constexpr IPTR MUII_RequesterBack = 1;
constexpr IPTR MUII_ButtonBack = 2;
constexpr IPTR MUII_ListBack = 3;
constexpr IPTR MUII_TextBack = 4;
constexpr IPTR MUII_PropBack = 5;
constexpr IPTR MUII_PopupBack = 6;
constexpr IPTR MUII_SelectedBack = 7;
constexpr IPTR MUII_ListCursor = 8;
constexpr IPTR MUII_ListSelect = 9;
constexpr IPTR MUII_ListSelCur = 10;
constexpr IPTR MUII_ArrowUp = 11;
constexpr IPTR MUII_ArrowDown = 12;
constexpr IPTR MUII_ArrowLeft = 13;
constexpr IPTR MUII_ArrowRight = 14;
constexpr IPTR MUII_CheckMark = 15;   // stated by the program
constexpr IPTR MUII_RadioButton = 16; // stated by the program
constexpr IPTR MUII_Cycle = 17;
constexpr IPTR MUII_PopUp = 18;
constexpr IPTR MUII_PopFile = 19;
constexpr IPTR MUII_PopDrawer = 20;
constexpr IPTR MUII_PropKnob = 21;
constexpr IPTR MUII_Drawer = 22;
constexpr IPTR MUII_HardDisk = 23;
constexpr IPTR MUII_Disk = 24;
constexpr IPTR MUII_Chip = 25;
constexpr IPTR MUII_Volume = 26;
constexpr IPTR MUII_RegisterBack = 27;
constexpr IPTR MUII_Fill = 28;
constexpr IPTR MUII_Shine = 29;
constexpr IPTR MUII_Shadow = 30;
constexpr IPTR MUII_GroupBack = 31;
constexpr IPTR MUII_PageBack = 32;
constexpr IPTR MUII_BACKGROUND = 33;
constexpr IPTR MUII_Count = 34;

// The largest size an object may grow to.
constexpr LONG MUI_MAXMAX = 10000;
