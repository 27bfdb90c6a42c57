// Ready-made objects built from the toolkit classes.

#include "platform/mui/MakeObject.h"

#include <cctype>
#include <cstring>

#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIFrame.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"

namespace {

CONST_STRPTR text_of(IPTR word) { return reinterpret_cast<CONST_STRPTR>(word); }

// The key of a label: the letter after its '_' (lower case), or 0.
IPTR label_key(CONST_STRPTR label)
{
    // Only the first '_' counts: "_Open" gives 'o', while a NULL label, one without '_' or one
    // ending in it gives 0. The cast to unsigned char is needed because tolower is undefined for
    // negative values other than EOF.
    const char *mark = label ? std::strchr(label, '_') : nullptr;
    return mark && mark[1] ? static_cast<IPTR>(std::tolower(static_cast<unsigned char>(mark[1]))) : 0;
}

Object *make_label(CONST_STRPTR label, ULONG flags)
{
    // Centred wins when both alignment flags are set, and right is the default. The escape and its
    // letter are separate literals because "\x1bc" would be read as one longer hexadecimal escape;
    // the others are split in the same way.
    CONST_STRPTR align = (flags & MUIO_Label_Centered)      ? "\x1b" "c"
                         : (flags & MUIO_Label_LeftAligned) ? "\x1b" "l"
                                                            : "\x1b" "r";
    // A label beside a framed gadget gets the gadget's frame and inner
    // spacing as its own top and bottom spacing, so the texts line up.
    LONG spacing = 0;
    // The double frame takes the String entry, 1 + 1 = 2 pixels, and the single frame the Button
    // entry, 1 + 2 = 3. The double flag wins when both are set. innerTop serves for the bottom as
    // well, which holds as long as both table entries have equal top and bottom spacing.
    if (flags & (MUIO_Label_DoubleFrame | MUIO_Label_SingleFrame)) {
        const MUI_FrameSpec *frame =
            MUI_FrameOf((flags & MUIO_Label_DoubleFrame) ? MUIV_Frame_String : MUIV_Frame_Button);
        spacing = frame->border + frame->innerTop;
    }
    return MUI_NewObject("Text.mui", MUIA_Text_Contents, label, MUIA_Text_PreParse, align, MUIA_Text_HiCharIdx, '_',
                         MUIA_Text_SetMax, TRUE, MUIA_Text_SetVMax, (flags & MUIO_Label_FreeVert) ? FALSE : TRUE,
                         MUIA_InnerTop, spacing, MUIA_InnerBottom, spacing, TAG_DONE);
}

Object *make_button(CONST_STRPTR label)
{
    // The whole label is displayed here, so '_' is passed as the marker to look for. The kinds
    // that do not display their label get only the key from label_key.
    return MUI_NewObject("Text.mui", MUIA_Text_Contents, label, MUIA_Text_PreParse, "\x1b" "c", MUIA_Text_HiCharIdx,
                         '_', MUIA_Frame, MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack, MUIA_Font,
                         MUIV_Font_Button, MUIA_InputMode, MUIV_InputMode_RelVerify, TAG_DONE);
}

Object *make_bar(bool horizontal, LONG space, CONST_STRPTR title)
{
    // The title reaches horizontal bars only. The zero weight lies across the bar, so it stays
    // thin when the group hands out spare room, yet can stretch along its length.
    if (horizontal)
        return MUI_NewObject("Rectangle.mui", MUIA_Rectangle_HBar, TRUE, MUIA_Rectangle_BarTitle, title,
                             MUIA_InnerTop, space, MUIA_InnerBottom, space, MUIA_VertWeight, 0, TAG_DONE);
    return MUI_NewObject("Rectangle.mui", MUIA_Rectangle_VBar, TRUE, MUIA_InnerLeft, space, MUIA_InnerRight, space,
                         MUIA_HorizWeight, 0, TAG_DONE);
}

Object *make_space(bool horizontal, LONG space)
{
    // Zero means a filler of any size, so the tag is left out. Passing it with 0 would fix the
    // size at nothing.
    if (!space)
        return MUI_NewObject("Rectangle.mui", TAG_DONE);
    return MUI_NewObject("Rectangle.mui", horizontal ? MUIA_FixWidth : MUIA_FixHeight, space, TAG_DONE);
}

}  // namespace

extern "C" {

Object *MUI_MakeObjectA(LONG type, const IPTR *params)
{
    // Stands in for NULL params, so every word reads as 0. It has four entries because
    // MUIO_Menuitem reads up to params[3]; a kind that reads further needs a longer array. The
    // length of a caller's own array is not checked, so it must hold all the words its kind reads.
    static const IPTR none[4] = {0, 0, 0, 0};
    if (!params)
        params = none;
    switch (type) {
    case MUIO_Label: return make_label(text_of(params[0]), static_cast<ULONG>(params[1]));
    case MUIO_Button: return make_button(text_of(params[0]));
    case MUIO_HBar: return make_bar(true, static_cast<LONG>(params[0]), nullptr);
    case MUIO_VBar: return make_bar(false, static_cast<LONG>(params[0]), nullptr);
    case MUIO_BarTitle: return make_bar(true, 0, text_of(params[0]));
    case MUIO_HSpace: return make_space(true, static_cast<LONG>(params[0]));
    case MUIO_VSpace: return make_space(false, static_cast<LONG>(params[0]));
    case MUIO_Checkmark:
        // The label is for the caller's own Label object beside it.
        return MUI_NewObject("Image.mui", MUIA_Image_Spec, MUII_CheckMark, MUIA_InputMode, MUIV_InputMode_Toggle,
                             MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Background, MUII_ButtonBack,
                             MUIA_ShowSelState, FALSE, MUIA_Image_FontMatchHeight, TRUE, MUIA_CycleChain, TRUE,
                             TAG_DONE);
    case MUIO_Cycle:
        // The label supplies only the shortcut key; its text is not shown, so the caller places a
        // label object beside the gadget. Slider, Radio and String below work the same way.
        return MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, params[1], MUIA_ControlChar, label_key(text_of(params[0])),
                             MUIA_CycleChain, TRUE, TAG_DONE);
    case MUIO_Slider:
        // The minimum is also the starting value: {label, 3, 10} gives a slider from 3 to 10 that
        // starts at 3.
        return MUI_NewObject("Slider.mui", MUIA_Numeric_Min, params[1], MUIA_Numeric_Max, params[2], MUIA_Numeric_Value,
                             params[1], MUIA_ControlChar, label_key(text_of(params[0])), MUIA_CycleChain, TRUE,
                             TAG_DONE);
    case MUIO_Radio:
        return MUI_NewObject("Radio.mui", MUIA_Radio_Entries, params[1], MUIA_ControlChar, label_key(text_of(params[0])),
                             TAG_DONE);
    case MUIO_String:
        return MUI_NewObject("String.mui", MUIA_String_MaxLen, params[1], MUIA_ControlChar, label_key(text_of(params[0])),
                             MUIA_CycleChain, TRUE, TAG_DONE);
    case MUIO_PopButton:
        return MUI_NewObject("Image.mui", MUIA_Image_Spec, params[0], MUIA_InputMode, MUIV_InputMode_RelVerify,
                             MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Background, MUII_ButtonBack, TAG_DONE);
    case MUIO_Menustrip:
    // Both kinds build the same strip from the table in the first word; the flags word is not
    // read.
    case MUIO_MenustripNM: return MUI_MakeMenustrip(reinterpret_cast<const NewMenu *>(params[0]));
    case MUIO_Menuitem: {
        // A local entry that only names and narrows the words; the flags keep their low 16 bits.
        // Its members are passed on by value, so it may go out of scope on return. Flags of 0 give
        // an enabled item without a check mark, since enabled is the absence of NM_ITEMDISABLED.
        NewMenu entry{NM_ITEM, text_of(params[0]), text_of(params[1]), static_cast<UWORD>(params[2]), 0,
                      reinterpret_cast<APTR>(params[3])};
        return MUI_NewObject("Menuitem.mui", MUIA_Menuitem_Title, entry.nm_Label, MUIA_Menuitem_Shortcut,
                             entry.nm_CommKey, MUIA_Menuitem_Checkit, (entry.nm_Flags & CHECKIT) != 0,
                             MUIA_Menuitem_Checked, (entry.nm_Flags & CHECKED) != 0, MUIA_Menuitem_Toggle,
                             (entry.nm_Flags & MENUTOGGLE) != 0, MUIA_Menuitem_Enabled,
                             (entry.nm_Flags & NM_ITEMDISABLED) == 0, MUIA_UserData, entry.nm_UserData, TAG_DONE);
    }
    default:
        MUI_SetError(MUIE_MissingLibrary);
        return nullptr;
    }
}

}  // extern "C"
