#pragma once
// The toolkit demo's window: a sample of every built-in class a person can
// look at (texts, buttons, images, gadgets, lists, pages, a scrolled virtual
// group, a balance, menus). Shared by the demo program and its screenshot
// test. Main task only; the display and intuition must be open.

#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/WindowClass.h"

namespace muidemo {

constexpr IPTR kQuitId = 1;  // the return id of Quit and of the close gadget

inline Object *hgroup(Object *a, Object *b, Object *c = nullptr, Object *d = nullptr)
{
    return MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, a, MUIA_Group_Child, b,
                         c ? MUIA_Group_Child : TAG_IGNORE, c, d ? MUIA_Group_Child : TAG_IGNORE, d, TAG_DONE);
}

inline Object *framed(const char *title, Object *contents)
{
    return MUI_NewObject("Group.mui", MUIA_Frame, MUIV_Frame_Group, MUIA_FrameTitle, title, MUIA_Group_Child,
                         contents, TAG_DONE);
}

// The left column: texts, buttons, images and simple gadgets.
inline Object *gadgets_column()
{
    static const char *cycles[] = {"First", "Second", "Third", nullptr};
    static const char *radios[] = {"Red", "Green", "Blue", nullptr};
    Object *text = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Background, MUII_TextBack,
                                 MUIA_Text_Contents, "\033cText.mui: \033bbold\033n, \033iitalic\033n, \033uunder\033n",
                                 TAG_DONE);
    Object *images = hgroup(MUI_NewObject("Image.mui", MUIA_Image_Spec, MUII_ArrowUp, TAG_DONE),
                            MUI_NewObject("Image.mui", MUIA_Image_Spec, MUII_CheckMark, TAG_DONE),
                            MUI_NewObject("Image.mui", MUIA_Image_Spec, MUII_PopFile, TAG_DONE),
                            MUI_MakeObject(MUIO_PopButton, MUII_PopFile));
    Object *buttons = hgroup(MUI_MakeObject(MUIO_Button, "_Button"), MUI_MakeObject(MUIO_Checkmark, "Check"),
                             MUI_MakeObject(MUIO_Label, "Label", 0),
                             MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, cycles, TAG_DONE));
    Object *radio = MUI_NewObject("Radio.mui", MUIA_Radio_Entries, radios, MUIA_Radio_Active, 1, TAG_DONE);
    Object *slider = MUI_NewObject("Slider.mui", MUIA_Slider_Min, 0, MUIA_Slider_Max, 100, MUIA_Slider_Level, 40,
                                   TAG_DONE);
    Object *gauge = MUI_NewObject("Gauge.mui", MUIA_Frame, MUIV_Frame_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max,
                                  100, MUIA_Gauge_Current, 65, MUIA_Gauge_InfoText, "%ld %%", MUIA_FixHeight, 14,
                                  TAG_DONE);
    Object *string = MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_Inkline_Contents,
                                   "String.mui field", MUIA_CycleChain, TRUE, TAG_DONE);
    Object *secret = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_Inkline_Secret, TRUE,
                                   MUIA_Inkline_Contents, "password", MUIA_CycleChain, TRUE, TAG_DONE);
    Object *prop = MUI_NewObject("Scrollbar.mui", MUIA_Prop_Horiz, TRUE, MUIA_Prop_Entries, 100, MUIA_Prop_Visible,
                                 25, MUIA_Prop_First, 30, TAG_DONE);
    Object *coloured = MUI_NewObject("Rectangle.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Background,
                                     "2:40404040,80808080,c0c0c0c0", MUIA_FixHeight, 12, TAG_DONE);
    return MUI_NewObject("Group.mui", MUIA_Group_Child, text, MUIA_Group_Child, images, MUIA_Group_Child, buttons,
                         MUIA_Group_Child, MUI_MakeObject(MUIO_HBar, 2), MUIA_Group_Child, framed("Radio.mui", radio),
                         MUIA_Group_Child, slider, MUIA_Group_Child, gauge, MUIA_Group_Child, string,
                         MUIA_Group_Child, secret, MUIA_Group_Child, prop, MUIA_Group_Child, coloured, TAG_DONE);
}

// The right column: a register of a list, wrapped text and a scrolled
// virtual group.
inline Object *pages_column()
{
    static const char *titles[] = {"List", "Floattext", "Scrolled", "Editor", nullptr};
    static const char *entries[] = {"List.mui entry one", "entry two", "entry three", "entry four", nullptr};
    Object *list = MUI_NewObject("Listview.mui", MUIA_Listview_List,
                                 MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_ReadList, MUIA_List_SourceArray,
                                               entries, TAG_DONE),
                                 TAG_DONE);
    Object *floattext = MUI_NewObject(
        "Floattext.mui", MUIA_Frame, MUIV_Frame_ReadList, MUIA_Floattext_Text,
        "Floattext.mui wraps its text at spaces to the width it gets, and shows it as it stands.", TAG_DONE);
    Object *inside = MUI_NewObject("Group.mui", TAG_DONE);
    for (int i = 0; i < 12; ++i)
        DoMethod(inside, OM_ADDMEMBER,
                 MUI_NewObject("Text.mui", MUIA_Text_Contents, "A line of a Virtgroup.mui in a Scrollgroup.mui",
                               TAG_DONE));
    Object *virt = MUI_NewObject("Virtgroup.mui", MUIA_Frame, MUIV_Frame_Virtual, MUIA_Group_Child, inside, TAG_DONE);
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, virt, TAG_DONE);
    Object *editor = MUI_NewObject("Inklinescroll.mcc", MUIA_Inkline_Contents,
                                   "Inklinescroll.mcc: a multi-line editor.\nType, mark and paste here.", TAG_DONE);
    Object *reg = MUI_NewObject("Register.mui", MUIA_Register_Titles, titles, MUIA_Group_Child, list,
                                MUIA_Group_Child, floattext, MUIA_Group_Child, scroll, MUIA_Group_Child, editor,
                                TAG_DONE);
    return reg;
}

// The application with the demo window (not yet open); NULL on failure.
inline Object *CreateApplication(Object **windowOut)
{
    static const NewMenu menus[] = {
        {NM_TITLE, "Project", nullptr, 0, 0, nullptr},
        {NM_ITEM, "About", "?", 0, 0, nullptr},
        {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
        {NM_ITEM, "Quit", "Q", 0, 0, reinterpret_cast<APTR>(kQuitId)},
        {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Checkable", nullptr, CHECKIT | MENUTOGGLE, 0, nullptr},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    Object *balance = MUI_NewObject("Balance.mui", TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, gadgets_column(),
                                 MUIA_Group_Child, balance, MUIA_Group_Child, pages_column(), TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Toolkit demo", MUIA_Window_LeftEdge, 0,
                                   MUIA_Window_TopEdge, 0, MUIA_Window_Width, 600, MUIA_Window_Height, 440,
                                   MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, menus, 0),
                                   MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Title, "muidemo", MUIA_Application_Base,
                                "MUIDEMO", MUIA_Application_Window, window, TAG_DONE);
    if (!app)
        return nullptr;
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2,
             MUIM_Application_ReturnID, kQuitId);
    DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, kQuitId, MUIV_Notify_Application, 2,
             MUIM_Application_ReturnID, kQuitId);
    *windowOut = window;
    return app;
}

}  // namespace muidemo
