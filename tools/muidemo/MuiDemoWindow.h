/*
 * Builds two trees of toolkit objects from the leaves up: gadgets go into groups, a root group
 * goes into each window, and the windows belong to one application object. CreateApplication has
 * to run first, because CreateOutsideWindow adds its window to the application it is handed. Both
 * leave their windows closed, so the caller opens them by setting MUIA_Window_Open. Ownership
 * follows the tree, so disposing of the application also frees the windows and gadgets attached to
 * it. Tables handed to the objects are static, since the objects outlive the functions that build
 * them. The return id kQuitId is what tells the caller's input loop to end.
 */
#pragma once
// The toolkit demo's windows: a sample of every built-in class a person can
// look at (texts, buttons, images, gadgets, lists, pages, a scrolled virtual
// group, a balance, menus), and a second window of the outside classes and
// the pop-up gadgets (a tool bar in a tear-off panel, a column list, a
// tree, the bookmark manager, the busy bar, placeholder and hot-key fields,
// numbers, scale, colours, file, list and object pop-ups). Shared by the
// demo program and its screenshot test. Main task only; the display and
// intuition must be open.

#include "platform/asl/AslRequest.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/CManagerClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/ListtreeClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/NListClass.h"
#include "platform/mui/SpeedBarClass.h"
#include "platform/mui/WindowClass.h"

#include <cstdio>

namespace muidemo {

// Must not be 0: MUIM_Application_NewInput returns 0 when no id is waiting, and menu items without
// an action carry a null user data pointer.
constexpr IPTR kQuitId = 1;  // the return id of Quit and of the close gadget

// Puts two to four objects side by side. The first two are required; c and d may be left out.
inline Object *hgroup(Object *a, Object *b, Object *c = nullptr, Object *d = nullptr)
{
    // TAG_IGNORE makes the tag reader skip the pair, so a missing c or d adds no child tag at all,
    // rather than a child tag with a null object. With two arguments the list holds just a and b.
    return MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, a, MUIA_Group_Child, b,
                         c ? MUIA_Group_Child : TAG_IGNORE, c, d ? MUIA_Group_Child : TAG_IGNORE, d, TAG_DONE);
}

// Wraps one object in a group whose only job is to carry the titled frame; the group then owns the
// contents.
inline Object *framed(const char *title, Object *contents)
{
    return MUI_NewObject("Group.mui", MUIA_Frame, MUIV_Frame_Group, MUIA_FrameTitle, title, MUIA_Group_Child,
                         contents, TAG_DONE);
}

// The left column: texts, buttons, images and simple gadgets.
inline Object *gadgets_column()
{
    // The null entry ends the list, as no count is passed. Static storage keeps the array valid
    // after this function returns, while the gadget still refers to it.
    static const char *cycles[] = {"First", "Second", "Third", nullptr};
    static const char *radios[] = {"Red", "Green", "Blue", nullptr};
    // The escape codes in the text are toolkit formatting: \033c centres the line, b, i and u
    // switch on bold, italic and underline, and n goes back to normal, so each style covers one
    // word only.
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
    // The active entry counts from 0, so 1 selects "Green".
    Object *radio = MUI_NewObject("Radio.mui", MUIA_Radio_Entries, radios, MUIA_Radio_Active, 1, TAG_DONE);
    Object *slider = MUI_NewObject("Slider.mui", MUIA_Slider_Min, 0, MUIA_Slider_Max, 100, MUIA_Slider_Level, 40,
                                   TAG_DONE);
    // The info text is a format string filled with the current value: 65 is shown as "65 %", the
    // doubled sign giving one percent sign.
    Object *gauge = MUI_NewObject("Gauge.mui", MUIA_Frame, MUIV_Frame_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max,
                                  100, MUIA_Gauge_Current, 65, MUIA_Gauge_InfoText, "%ld %%", MUIA_FixHeight, 14,
                                  TAG_DONE);
    // MUIA_CycleChain puts the field in the chain of objects the Tab key steps through.
    Object *string = MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_Inkline_Contents,
                                   "String.mui field", MUIA_CycleChain, TRUE, TAG_DONE);
    Object *secret = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_Inkline_Secret, TRUE,
                                   MUIA_Inkline_Contents, "password", MUIA_CycleChain, TRUE, TAG_DONE);
    // Of 100 entries 25 are visible from entry 30 on, so the knob covers a quarter of the bar and
    // stands for entries 30 to 54. The first entry can go no higher than 75.
    Object *prop = MUI_NewObject("Scrollbar.mui", MUIA_Prop_Horiz, TRUE, MUIA_Prop_Entries, 100, MUIA_Prop_Visible,
                                 25, MUIA_Prop_First, 30, TAG_DONE);
    // Each colour part is 32 bits wide, made by repeating one byte four times: 40404040 is 0x40 of
    // red, followed by 0x80 of green and 0xc0 of blue.
    Object *coloured = MUI_NewObject("Rectangle.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Background,
                                     "2:40404040,80808080,c0c0c0c0", MUIA_FixHeight, 12, TAG_DONE);
    // A group without MUIA_Group_Horiz stacks its children, so the order of the tags is the order
    // on screen from top to bottom.
    return MUI_NewObject("Group.mui", MUIA_Group_Child, text, MUIA_Group_Child, images, MUIA_Group_Child, buttons,
                         MUIA_Group_Child, MUI_MakeObject(MUIO_HBar, 2), MUIA_Group_Child, framed("Radio.mui", radio),
                         MUIA_Group_Child, slider, MUIA_Group_Child, gauge, MUIA_Group_Child, string,
                         MUIA_Group_Child, secret, MUIA_Group_Child, prop, MUIA_Group_Child, coloured, TAG_DONE);
}

// The right column: a register of a list, wrapped text and a scrolled
// virtual group.
inline Object *pages_column()
{
    // Titles and pages are matched by position: the order here must be that of the
    // MUIA_Group_Child tags of the register below, list, floattext, scroll, editor. A page added
    // there needs its title at the same place here.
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
    // The lines are added by method after the group is made, because a loop cannot extend the
    // fixed tag list of the constructor.
    for (int i = 0; i < 12; ++i)
        DoMethod(inside, OM_ADDMEMBER,
                 MUI_NewObject("Text.mui", MUIA_Text_Contents, "A line of a Virtgroup.mui in a Scrollgroup.mui",
                               TAG_DONE));
    // The virtual group may be smaller on screen than its contents, which is what gives the scroll
    // group around it something to scroll.
    Object *virt = MUI_NewObject("Virtgroup.mui", MUIA_Frame, MUIV_Frame_Virtual, MUIA_Group_Child, inside, TAG_DONE);
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, virt, TAG_DONE);
    Object *editor = MUI_NewObject("Inklinescroll.mcc", MUIA_Inkline_Contents,
                                   "Inklinescroll.mcc: a multi-line editor.\nType, mark and paste here.", TAG_DONE);
    Object *reg = MUI_NewObject("Register.mui", MUIA_Register_Titles, titles, MUIA_Group_Child, list,
                                MUIA_Group_Child, floattext, MUIA_Group_Child, scroll, MUIA_Group_Child, editor,
                                TAG_DONE);
    return reg;
}

// A tool bar of text buttons in a tear-off panel, in a bay above a page.
inline Object *toolbar_bay()
{
    // The table carries no count, so the entry with MUIV_SpeedBar_End must stay last. The spacer
    // entry separates the two pairs of buttons, and "Forward" starts out disabled.
    static MUIS_SpeedBar_Button buttons[] = {
        {0, "Back", "SpeedBar.mcc button", 0, nullptr, nullptr},
        {0, "Forward", nullptr, MUIV_SpeedBar_Flag_Disabled, nullptr, nullptr},
        {MUIV_SpeedBar_Spacer, nullptr, nullptr, 0, nullptr, nullptr},
        {0, "Reload", nullptr, 0, nullptr, nullptr},
        {0, "Home", nullptr, 0, nullptr, nullptr},
        {MUIV_SpeedBar_End, nullptr, nullptr, 0, nullptr, nullptr},
    };
    Object *bar =
        MUI_NewObject("SpeedBar.mcc", MUIA_SpeedBar_Buttons, buttons, MUIA_SpeedBar_Look, MUIV_SpeedButton_Look_Text,
                      MUIA_SpeedBar_Raised, TRUE, MUIA_Group_Horiz, TRUE, TAG_DONE);
    // The empty rectangle can grow, so it takes the spare width and the buttons keep to the left.
    Object *row = hgroup(bar, MUI_NewObject("Rectangle.mui", TAG_DONE));
    Object *panel = MUI_NewObject("TearOffPanel.mcc", MUIA_TearOffPanel_Label, "Navigation", MUIA_TearOffPanel_Contents,
                                  row, MUIA_TearOffPanel_Horizontal, TRUE, MUIA_InnerTop, 1, MUIA_InnerBottom, 1,
                                  TAG_DONE);
    Object *status = MUI_NewObject("TearOffPanel.mcc", MUIA_TearOffPanel_Label, "Status", MUIA_TearOffPanel_Contents,
                                   MUI_NewObject("Text.mui", MUIA_Text_Contents,
                                                 "TearOffBay.mcc: drag a panel's grip out of the window", TAG_DONE),
                                   MUIA_TearOffPanel_Horizontal, TRUE, TAG_DONE);
    // A vertical weight of 0 holds the bay at its smallest height, so extra window height goes to
    // the page below it.
    return MUI_NewObject("TearOffBay.mcc", MUIA_VertWeight, 0, MUIA_Group_Child, panel, MUIA_Group_Child, status,
                         TAG_DONE);
}

// Display hook of the fruit list: fills the array of column texts for one entry. A null entry is
// the list's request for the title row. The cells only point at static strings, so nothing has to
// be freed.
inline IPTR show_fruit(Hook *, APTR array, APTR entry)
{
    static const char *titles[] = {"\ebFruit", "\ebColour", "\ebPrice"};
    auto **cells = static_cast<const char **>(array);
    auto *row = static_cast<const char *const *>(entry);
    // The loop writes one cell for each of the three columns in the list's format. The "Banana"
    // row gives "Banana", "yellow", "0.25"; a null entry gives the three bold titles.
    for (int i = 0; i < 3; ++i)
        cells[i] = row ? row[i] : titles[i];
    return 0;
}

// NList.mcc with three columns and a title row, in an NListview.mcc.
inline Object *column_list()
{
    // The list keeps calling through this hook whenever it draws, so the hook must outlive this
    // function.
    static Hook display{show_fruit, nullptr};
    // The entries of the list are the addresses of these rows, which show_fruit casts back to
    // arrays of three strings. That is why the rows are static and each has exactly three texts.
    static const char *rows[][3] = {{"Apple", "red", "0.40"},  {"Banana", "yellow", "0.25"},
                                    {"Cherry", "red", "3.10"}, {"Lime", "green", "0.30"},
                                    {"Plum", "blue", "1.20"}};
    // The commas divide the format into three columns: two with a bar behind them and a last one
    // with default settings. A column added here also needs a longer loop in show_fruit, a title
    // and a text in each row.
    Object *list = MUI_NewObject("NList.mcc", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_Format, "BAR,BAR,",
                                 MUIA_List_Title, TRUE, MUIA_List_DisplayHook, &display, MUIA_NList_MinColSortable, 0,
                                 TAG_DONE);
    for (auto &row : rows)
        DoMethod(list, MUIM_List_InsertSingle, row, MUIV_List_Insert_Bottom);
    return MUI_NewObject("NListview.mcc", MUIA_Listview_List, list, TAG_DONE);
}

// Listtree.mcc with an open branch; nodes can be dragged about.
inline Object *tree_list()
{
    Object *tree = MUI_NewObject("Listtree.mcc", MUIA_Frame, MUIV_Frame_InputList, MUIA_Listtree_DragDropSort, TRUE,
                                 TAG_DONE);
    // Stop here when the class is missing, since the inserts below need a tree to talk to.
    if (!tree)
        return nullptr;
    // Appends a node behind its parent's other children and returns the new node, which later
    // calls pass as their parent. A branch must therefore be inserted before its leaves.
    auto insert = [tree](const char *name, IPTR parent, IPTR flags) {
        return DoMethod(tree, MUIM_Listtree_Insert, name, nullptr, parent, MUIV_Listtree_Insert_Tail, flags);
    };
    IPTR menu = insert("Listtree.mcc", MUIV_Listtree_Root, TNF_LIST | TNF_OPEN);
    insert("Open link", menu, 0);
    IPTR sub = insert("Save as", menu, TNF_LIST | TNF_OPEN);
    insert("Text", sub, 0);
    insert("HTML", sub, 0);
    // TNF_LIST without TNF_OPEN makes a branch that starts closed; it has no children here.
    insert("Closed branch", MUIV_Listtree_Root, TNF_LIST);
    return MUI_NewObject("Listview.mui", MUIA_Listview_List, tree, TAG_DONE);
}

// CManager.mcc showing two bookmarks (kept in memory only).
inline Object *bookmarks()
{
    Object *manager = MUI_NewObject("CManager.mcc", MUIA_CManager_Path, "T:muidemo-bookmarks", TAG_DONE);
    if (!manager)
        return nullptr;
    const char *sample[][2] = {{"CManager.mcc bookmark", "http://www.example.org/"},
                               {"Files", "ftp.example.org/pub"}};
    // The first sample becomes a web entry and the second an FTP entry. If an entry cannot be
    // allocated, only that bookmark is left out.
    for (int i = 0; i < 2; ++i) {
        CManager_Entry *entry = CManager_AllocEntry(i == 0 ? CMENTRY_WEB : CMENTRY_FTP);
        if (!entry)
            continue;
        // The texts are copied into the entry's own fixed arrays, cut to fit and always
        // terminated, so the sample table can be an ordinary local.
        std::snprintf(entry->name, sizeof entry->name, "%s", sample[i][0]);
        std::snprintf(entry->address, sizeof entry->address, "%s", sample[i][1]);
        DoMethod(manager, MUIM_CManager_Add, entry, 1);
    }
    return manager;
}

inline Object *pop_button(IPTR image) { return MUI_MakeObject(MUIO_PopButton, image); }

// Makes a new string field on each call, because every pop-up below needs one of its own: an
// object can have only one parent.
inline Object *field(const char *text)
{
    return MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_String_Contents, text, TAG_DONE);
}

// The small outside classes and the pop-up gadgets, with labels.
inline Object *gadget_rows()
{
    static const char *placeholders[] = {"%u|the address", "%t|the title", nullptr};
    static const char *fruits[] = {"Apple", "Banana", "Cherry", nullptr};
    // Red, green and blue as 32-bit values with one byte repeated: 0x90909090 stands for 0x90 of
    // green.
    static ULONG rgb[3] = {0x20202020, 0x90909090, 0xd0d0d0d0};
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_SourceArray, fruits, TAG_DONE);
    // With two columns the children fill the grid row by row, so labels and gadgets must be added
    // strictly in turn.
    Object *rows = MUI_NewObject("Group.mui", MUIA_Group_Columns, 2, TAG_DONE);
    // Adds the label and its gadget as a pair, which keeps the later rows in their columns. Use it
    // for new rows instead of adding a single object.
    auto row = [rows](const char *label, Object *gadget) {
        DoMethod(rows, OM_ADDMEMBER, MUI_MakeObject(MUIO_Label, label, 0));
        DoMethod(rows, OM_ADDMEMBER, gadget);
    };
    row("Busy.mcc", MUI_NewObject("Busy.mcc", MUIA_Frame, MUIV_Frame_Gauge, MUIA_FixHeight, 12, MUIA_FixWidth, 160,
                                  TAG_DONE));
    row("Popplaceholder.mcc", MUI_NewObject("Popplaceholder.mcc", MUIA_Popplaceholder_Array, placeholders,
                                            MUIA_String_Contents, "mailto %u", TAG_DONE));
    row("Pophotkey.mcc", MUI_NewObject("Pophotkey.mcc", MUIA_String_Contents, "ctrl shift f1", TAG_DONE));
    row("Numeric.mui", MUI_NewObject("Numeric.mui", MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 10, MUIA_Numeric_Value, 7,
                                     MUIA_Frame, MUIV_Frame_Text, TAG_DONE));
    // The gauge and the scale share one cell; a spacing of 0 puts the scale directly under the bar
    // it measures.
    row("Gauge/Scale.mui",
        MUI_NewObject("Group.mui", MUIA_Group_Spacing, 0, MUIA_Group_Child,
                      MUI_NewObject("Gauge.mui", MUIA_Frame, MUIV_Frame_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max,
                                    100, MUIA_Gauge_Current, 30, MUIA_FixHeight, 10, TAG_DONE),
                      MUIA_Group_Child, MUI_NewObject("Scale.mui", MUIA_Scale_Horiz, TRUE, TAG_DONE), TAG_DONE));
    row("Colorfield.mui", MUI_NewObject("Colorfield.mui", MUIA_Colorfield_RGB, rgb, MUIA_Frame, MUIV_Frame_Text,
                                        MUIA_FixHeight, 14, MUIA_FixWidth, 160, TAG_DONE));
    row("Poppen.mui", MUI_NewObject("Poppen.mui", MUIA_Pendisplay_Spec, "rd0d0d0d0,30303030,30303030", MUIA_FixHeight,
                                    16, TAG_DONE));
    // The ASL tag is meant for the file requester that the gadget opens, whose title it sets.
    row("Popasl.mui", MUI_NewObject("Popasl.mui", MUIA_Popstring_String, field("RAM:file.html"), MUIA_Popstring_Button,
                                    pop_button(MUII_PopFile), ASLFR_TitleText, "Popasl.mui", TAG_DONE));
    row("Poplist.mui", MUI_NewObject("Poplist.mui", MUIA_Popstring_String, field("Banana"), MUIA_Popstring_Button,
                                     pop_button(MUII_PopUp), MUIA_Poplist_Array, fruits, TAG_DONE));
    // The list view is not shown in this grid: it is the content of the pop-up window, while the
    // string field and the button stand in the row.
    row("Popobject.mui",
        MUI_NewObject("Popobject.mui", MUIA_Popstring_String, field("Cherry"), MUIA_Popstring_Button,
                      pop_button(MUII_PopUp), MUIA_Popobject_Object,
                      MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE), TAG_DONE));
    return rows;
}

// The second window: the outside classes (not yet open); NULL on failure.
inline Object *CreateOutsideWindow(Object *app)
{
    Object *top = toolbar_bay();
    // This bay starts without panels and runs vertically, along the left side of the page.
    Object *left = MUI_NewObject("TearOffBay.mcc", MUIA_TearOffBay_Horizontal, FALSE, TAG_DONE);
    // The link refers to an existing object, so it can be set only when both bays have been made.
    if (top && left)
        SetAttrs(top, MUIA_TearOffBay_LinkedBay, left, TAG_DONE);
    Object *lists = MUI_NewObject("Group.mui", MUIA_Group_Child, framed("NList.mcc", column_list()), MUIA_Group_Child,
                                  framed("Listtree.mcc", tree_list()), MUIA_Group_Child, bookmarks(), TAG_DONE);
    Object *page = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, left, MUIA_Group_Child, lists,
                                 MUIA_Group_Child, gadget_rows(), TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, top, MUIA_Group_Child, page, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Toolkit demo: outside classes",
                                   MUIA_Window_LeftEdge, 20, MUIA_Window_TopEdge, 20, MUIA_Window_Width, 760,
                                   MUIA_Window_Height, 520, MUIA_Window_RootObject, root, TAG_DONE);
    if (!window || !DoMethod(app, OM_ADDMEMBER, window)) {
        MUI_DisposeObject(window ? window : root);
        return nullptr;
    }
    // The close gadget of this window only closes it and the program runs on; the window stays a
    // member of the application and is freed with it. The 3 counts what follows: the method, the
    // attribute and the value.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_Window_Open,
             FALSE);
    return window;
}

// The application with the demo window (not yet open); NULL on failure.
inline Object *CreateApplication(Object **windowOut)
{
    // The last field is the item's user data, reported when it is picked. Only "Quit" carries one,
    // so the other items do not match the notification on kQuitId below.
    static const NewMenu menus[] = {
        {NM_TITLE, "Project", nullptr, 0, 0, nullptr},
        {NM_ITEM, "About", "?", 0, 0, nullptr},
        {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
        {NM_ITEM, "Quit", "Q", 0, 0, reinterpret_cast<APTR>(kQuitId)},
        {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Checkable", nullptr, CHECKIT | MENUTOGGLE, 0, nullptr},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    // Standing between the two columns, the balance lets the user drag the border and share out
    // the width.
    Object *balance = MUI_NewObject("Balance.mui", TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, gadgets_column(),
                                 MUIA_Group_Child, balance, MUIA_Group_Child, pages_column(), TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Toolkit demo", MUIA_Window_LeftEdge, 0,
                                   MUIA_Window_TopEdge, 0, MUIA_Window_Width, 600, MUIA_Window_Height, 440,
                                   MUIA_Window_Menustrip, MUI_MakeObject(MUIO_MenustripNM, menus, 0),
                                   MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Title, "muidemo", MUIA_Application_Base,
                                "MUIDEMO", MUIA_Application_Window, window, TAG_DONE);
    // On failure *windowOut is left untouched, so the caller must test the returned application
    // before using the window.
    if (!app)
        return nullptr;
    // Unlike the second window, closing this one ends the program: the id is queued at the
    // application and comes out of the caller's next MUIM_Application_NewInput. The 2 counts the
    // method and its one argument.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 2,
             MUIM_Application_ReturnID, kQuitId);
    // MUIA_Application_MenuAction takes the user data of the picked item, so this fires for "Quit"
    // alone and sends the same id as the close gadget; the caller has one value to test for both.
    DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, kQuitId, MUIV_Notify_Application, 2,
             MUIM_Application_ReturnID, kQuitId);
    *windowOut = window;
    return app;
}

}  // namespace muidemo
