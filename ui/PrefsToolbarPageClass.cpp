// The Toolbar page: the look of the browser windows' buttons, a preview
// of the bar, and an editor for the chosen button (image, label, hotkey
// and its action).

#include "ui/PrefsToolbarPageClass.h"

#include <string>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/SpeedButtonClass.h"
#include "ui/Action.h"
#include "ui/ActionEditorClass.h"
#include "ui/BrushCache.h"
#include "ui/PrefsPageClass.h"
#include "ui/PrefsWindowClass.h"

namespace {

// Edits the toolbar's buttons, stored as numbered settings in the edit overlay, next to a preview
// made from the same settings. Selecting a preview button calls a hook that notes its index and
// loads the editor fields; whatever the fields held before is first stored in the button it came
// from. Changes of style, order or number rebuild the preview, which selects the chosen button
// again and so reloads the fields. The index selected names the chosen button and held the one the
// fields belong to; code that moves or removes buttons must keep both right, or text lands in the
// wrong button.
constexpr LONG TYPE_SPACE = 0;
constexpr LONG FIRST_TYPE = ACTION_COMMAND;
// Types from FIRST_TYPE to FIRST_TYPE + 5 count as actions; show_action treats anything else as a
// space.
constexpr LONG TYPE_COUNT = 6;
constexpr CONST_STRPTR NEW_LABEL = "- New -";
constexpr CONST_STRPTR NEW_IMAGE = "Buttons/";

// The five settings of a button, in the order a move exchanges them.
constexpr ULONG BUTTON_BASES[] = {PREF_BUTTON_IMAGE, PREF_BUTTON_LABEL, PREF_BUTTON_HOTKEY, PREF_BUTTON_COMMAND,
                                  PREF_BUTTON_ACTION};

// The gadget pointers are borrowed: the objects belong to the page's group tree and are freed with
// it.
struct PrefsToolbarPageData {
    // 0 until the fields are first filled, so that on_ShowFields does not store gadgets that were
    // never loaded.
    LONG fieldsShown;
    LONG selected;  // -1: none
    LONG held;      // the button whose values the editor holds (-1: none)
    // A child of the preview, NULL after each rebuild until a button is selected again.
    Object *selectedButton;
    Object *virtgroup;
    Object *preview;
    Object *borderless, *raised, *highlight, *small, *look;
    Object *action;  // the action editor
    Object *image, *hotkey, *label;
    // Kept in the instance data because the preview buttons' notifications hold its address.
    Hook selectHook;
};

MUI_CustomClass *g_class = nullptr;
CONST_STRPTR g_looks[4];

PrefsToolbarPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsToolbarPageData *>(INST_DATA(cl, obj));
}

LONG count() { return PrefsWindow_ToolbarCount(); }

// A button's setting is found at base + index: the label of button 3 is PREF_BUTTON_LABEL + 3.
CONST_STRPTR text_of(ULONG base, LONG index) { return PrefsEdit_GetString(base + ULONG(index), ""); }
LONG type_of(LONG index) { return PrefsEdit_GetInt(PREF_BUTTON_ACTION + ULONG(index), TYPE_SPACE); }

// For changes made by the page itself: without MUIA_NoNotify they would set off the same
// notifications as the user's own.
void set_quietly(Object *gadget, IPTR attribute, IPTR value)
{
    SetAttrs(gadget, MUIA_NoNotify, TRUE, attribute, value, TAG_DONE);
}

// Leaves the hotkey alone; callers set or clear it themselves.
void store_button(LONG index, CONST_STRPTR image, CONST_STRPTR label, LONG type, CONST_STRPTR command)
{
    (void)PrefsEdit_SetString(PREF_BUTTON_IMAGE + ULONG(index), image);
    (void)PrefsEdit_SetString(PREF_BUTTON_LABEL + ULONG(index), label);
    (void)PrefsEdit_SetInt(PREF_BUTTON_ACTION + ULONG(index), type);
    (void)PrefsEdit_SetString(PREF_BUTTON_COMMAND + ULONG(index), command);
}

// Button to takes the five settings of button from (absent: empty, a space).
void copy_button(LONG from, LONG to)
{
    // Copied before the first write, so nothing depends on the overlay's own strings staying put
    // while it is changed.
    const std::string image = text_of(PREF_BUTTON_IMAGE, from), label = text_of(PREF_BUTTON_LABEL, from);
    const std::string command = text_of(PREF_BUTTON_COMMAND, from), hotkey = text_of(PREF_BUTTON_HOTKEY, from);
    store_button(to, image.c_str(), label.c_str(), type_of(from), command.c_str());
    (void)PrefsEdit_SetString(PREF_BUTTON_HOTKEY + ULONG(to), hotkey.c_str());
}

// The editor of a space has no action to edit.
void show_action(PrefsToolbarPageData *data, LONG type, CONST_STRPTR command)
{
    const bool space = type < FIRST_TYPE || type >= FIRST_TYPE + TYPE_COUNT;
    // The action editor has no type for a space, so it is given FIRST_TYPE and disabled.
    // on_StoreFields must therefore not read the type back for a space.
    set_quietly(data->action, MA_ActionEditor_Type, IPTR(space ? FIRST_TYPE : type));
    set_quietly(data->action, MA_ActionEditor_Action, IPTR(command));
    PrefsPage_Set(data->action, MUIA_Disabled, space);
}

// Writes the fields to the button in held, not to the selected one: when a new button has just
// been chosen, they still show the old one. With held 2 and selected 5 the texts go to button 2
// and held then becomes 5.
IPTR on_StoreFields(IClass *cl, Object *obj)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    // Stores nothing while no preview button is selected, or when held is not a button of the bar.
    if (data->selectedButton && data->held >= 0 && data->held < count()) {
        const ULONG held = ULONG(data->held);
        (void)PrefsEdit_SetString(PREF_BUTTON_IMAGE + held, GUI_GetString(data->image));
        (void)PrefsEdit_SetString(PREF_BUTTON_HOTKEY + held, GUI_GetString(data->hotkey));
        (void)PrefsEdit_SetString(PREF_BUTTON_LABEL + held, GUI_GetString(data->label));
        // A space keeps its type. The disabled action editor stands at FIRST_TYPE, and storing
        // that would turn the space into a button with an action.
        if (type_of(data->held) != TYPE_SPACE) {
            auto command = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(data->action, MA_ActionEditor_Action));
            (void)PrefsEdit_SetString(PREF_BUTTON_COMMAND + held, command ? command : "");
            (void)PrefsEdit_SetInt(PREF_BUTTON_ACTION + held, LONG(GUI_GetAttr(data->action, MA_ActionEditor_Type)));
        }
    }
    data->held = data->selected;
    return 0;
}

// Loads the fields from the selected button, after storing what they held. Without a chosen button
// they are disabled, and the action editor is shown as for a space.
IPTR on_ShowFields(IClass *cl, Object *obj)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    if (data->fieldsShown)
        on_StoreFields(cl, obj);
    data->fieldsShown = 1;
    // Needed on the first call, where on_StoreFields, which otherwise updates held, is skipped.
    data->held = data->selected;
    const bool chosen = data->selectedButton && data->selected >= 0;
    for (Object *field : {data->image, data->hotkey, data->label})
        PrefsPage_Set(field, MUIA_Disabled, !chosen);
    if (!chosen) {
        show_action(data, TYPE_SPACE, "");
        return 0;
    }
    set_quietly(data->image, MUIA_String_Contents, IPTR(text_of(PREF_BUTTON_IMAGE, data->selected)));
    set_quietly(data->hotkey, MUIA_String_Contents, IPTR(text_of(PREF_BUTTON_HOTKEY, data->selected)));
    set_quietly(data->label, MUIA_String_Contents, IPTR(text_of(PREF_BUTTON_LABEL, data->selected)));
    show_action(data, type_of(data->selected), text_of(PREF_BUTTON_COMMAND, data->selected));
    return 0;
}

// A preview button chosen: it alone stays selected, and the editor shows it.
IPTR on_button_selected(Hook *hook, APTR button, APTR)
{
    // A hook gets no class pointer, so the page comes from h_Data and its class from g_class.
    auto page = static_cast<Object *>(hook->h_Data);
    PrefsToolbarPageData *data = data_of(g_class->mcc_Class, page);
    // Set before MM_PrefsToolbar_ShowFields, since both storing and showing do nothing useful
    // without a selected button.
    data->selectedButton = static_cast<Object *>(button);
    APTR state = reinterpret_cast<MinList *>(GUI_GetAttr(data->preview, MUIA_Group_ChildList))->mlh_Head;
    while (Object *child = NextObject(&state))
        if (child != button)
            set_quietly(child, MUIA_Selected, FALSE);
    // The index on_MakePreviewButton put into the button. Only selected changes here; held still
    // names the old button, which on_StoreFields needs.
    data->selected = LONG(GUI_GetAttr(static_cast<Object *>(button), MUIA_UserData));
    DoMethod(page, MM_PrefsToolbar_ShowFields);
    return 0;
}

IPTR on_MakePreviewButton(IClass *cl, Object *obj, const IPTR *words)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    // The first argument after the method ID is the button's index.
    const LONG index = LONG(words[1]);
    Brush *brush = BrushCache_Get(PrefsEdit_GetString(PREF_BUTTON_IMAGE + ULONG(index), ""));
    // The style is read from the page's gadgets, not from the settings, so the preview follows a
    // check box at once. The index goes into MUIA_UserData for the selection hook.
    Object *button = MUI_NewObject(
        "SpeedButton.mcc", MUIA_SpeedButton_Label, PrefsEdit_GetString(PREF_BUTTON_LABEL + ULONG(index), NEW_LABEL),
        MUIA_SpeedButton_Image, brush, MUIA_SpeedButton_Borderless, GUI_GetAttr(data->borderless, MUIA_Selected),
        MUIA_SpeedButton_Raised, GUI_GetAttr(data->raised, MUIA_Selected), MUIA_SpeedButton_Highlight,
        GUI_GetAttr(data->highlight, MUIA_Selected), MUIA_SpeedButton_Small, GUI_GetAttr(data->small, MUIA_Selected),
        MUIA_SpeedButton_Look, GUI_GetAttr(data->look, MUIA_Cycle_Active), MUIA_UserData, index, MUIA_Draggable, TRUE,
        MUIA_InputMode, MUIV_InputMode_Immediate, TAG_DONE);
    // Only selection calls the hook, not deselection. The 2 counts the words that follow: the
    // method and the hook's address.
    if (button)
        DoMethod(button, MUIM_Notify, MUIA_Selected, TRUE, MUIV_Notify_Self, 2, MUIM_CallHook, &data->selectHook);
    return IPTR(button);
}

void dispose_preview(PrefsToolbarPageData *data)
{
    // Gathered first, so that the child list is not walked while members are taken out of it.
    std::vector<Object *> children;
    APTR state = reinterpret_cast<MinList *>(GUI_GetAttr(data->preview, MUIA_Group_ChildList))->mlh_Head;
    while (Object *child = NextObject(&state))
        children.push_back(child);
    for (Object *child : children) {
        // Taken out of the group before it is disposed of, so that the group never holds a dead
        // child.
        DoMethod(data->preview, OM_REMMEMBER, child);
        MUI_DisposeObject(child);
    }
    // It pointed at one of the freed buttons. The index in selected stays, and on_Rebuild uses it
    // to find the new button.
    data->selectedButton = nullptr;
}

IPTR on_Rebuild(IClass *cl, Object *obj)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    // Both groups are held, as the preview's size also changes the layout of the group around it.
    // Each InitChange needs its ExitChange; the loop below leaves by break, not return, so both
    // are reached.
    DoMethod(data->virtgroup, MUIM_Group_InitChange);
    DoMethod(data->preview, MUIM_Group_InitChange);
    dispose_preview(data);
    Object *chosen = nullptr;
    // The preview ends at the first button without a label, as the bar does.
    for (LONG i = 0; i < count() && PrefsEdit_GetItem(PREF_BUTTON_LABEL + ULONG(i)); ++i) {
        Object *button = reinterpret_cast<Object *>(DoMethod(obj, MM_PrefsToolbar_MakePreviewButton, i));
        if (!button)
            break;
        DoMethod(data->preview, OM_ADDMEMBER, button);
        if (i == data->selected)
            chosen = button;
    }
    DoMethod(data->preview, MUIM_Group_ExitChange);
    DoMethod(data->virtgroup, MUIM_Group_ExitChange);
    // Set with notification, so the hook runs, fills selectedButton and reloads the fields. When
    // no button has the selected index, selectedButton stays NULL and the caller must see to the
    // fields.
    if (chosen)
        SetAttrs(chosen, MUIA_Selected, TRUE, TAG_DONE);
    return 0;
}

// Completes a button that on_AddButton or on_AddSpace has just stored: empties its hotkey and
// command, counts it in and appends it to the preview without a full rebuild.
IPTR on_ResetButton(IClass *cl, Object *obj, const IPTR *words)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    const LONG index = LONG(words[1]);
    (void)PrefsEdit_SetString(PREF_BUTTON_HOTKEY + ULONG(index), "");
    (void)PrefsEdit_SetString(PREF_BUTTON_COMMAND + ULONG(index), "");
    // Makes index the last button: index 7 gives a bar of eight. For a button further left this
    // would cut off those after it.
    PrefsWindow_SetToolbarCount(index + 1);
    Object *button = reinterpret_cast<Object *>(DoMethod(obj, MM_PrefsToolbar_MakePreviewButton, index));
    if (!button)
        return 0;
    DoMethod(data->virtgroup, MUIM_Group_InitChange);
    DoMethod(data->preview, MUIM_Group_InitChange);
    DoMethod(data->preview, OM_ADDMEMBER, button);
    DoMethod(data->preview, MUIM_Group_ExitChange);
    DoMethod(data->virtgroup, MUIM_Group_ExitChange);
    return 0;
}

IPTR on_AddButton(IClass *, Object *obj)
{
    // count() is the first free index. It does not change until MM_PrefsToolbar_ResetButton raises
    // it, so both calls here name the same button.
    store_button(count(), NEW_IMAGE, NEW_LABEL, ACTION_COMMAND, "");
    return DoMethod(obj, MM_PrefsToolbar_ResetButton, count());
}

IPTR on_AddSpace(IClass *, Object *obj)
{
    store_button(count(), "", "", TYPE_SPACE, "");
    return DoMethod(obj, MM_PrefsToolbar_ResetButton, count());
}

// Exchanges the chosen button with its neighbour, all in the overlay (a
// move is undone by Cancel like any edit); nothing moves past either end.
IPTR on_MoveButton(IClass *cl, Object *obj, const IPTR *words)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    const LONG from = data->selected;
    // A nonzero argument moves right, zero left: from button 2 to 3 or to 1. Button 0 moved left
    // gives -1, and the last one moved right gives count(); both are turned away below.
    const LONG to = words[1] ? from + 1 : from - 1;
    if (from < 0 || to < 0 || to >= count())
        return 0;
    // Stored first, so that text still being typed travels with its button.
    on_StoreFields(cl, obj);
    for (ULONG base : BUTTON_BASES) {
        const PrefsItem *a = PrefsEdit_GetItem(base + ULONG(from));
        const PrefsItem *b = PrefsEdit_GetItem(base + ULONG(to));
        // Both values are copied before either is written, as the second write needs what the
        // first one replaces.
        const std::vector<UBYTE> first = a ? std::vector<UBYTE>(a->pi_Data, a->pi_Data + a->pi_Length)
                                           : std::vector<UBYTE>{};
        const std::vector<UBYTE> second = b ? std::vector<UBYTE>(b->pi_Data, b->pi_Data + b->pi_Length)
                                            : std::vector<UBYTE>{};
        const bool text = base != PREF_BUTTON_ACTION;
        // A missing or empty value is written as an empty text or TYPE_SPACE, not skipped;
        // otherwise the button would keep its old value and both would end up with the same one.
        auto put = [&](ULONG id, const std::vector<UBYTE> &bytes) {
            if (!bytes.empty())
                (void)PrefsEdit_SetData(id, ULONG(bytes.size()), bytes.data());
            else if (text)
                (void)PrefsEdit_SetString(id, "");
            else
                (void)PrefsEdit_SetInt(id, TYPE_SPACE);
        };
        put(base + ULONG(from), second);
        put(base + ULONG(to), first);
    }
    // Both indexes follow the button. The rebuild selects it again, which stores the fields into
    // held: that is now the button they came from. With held left at the old place they would
    // overwrite the neighbour.
    data->selected = to;
    data->held = to;
    return on_Rebuild(cl, obj);
}

IPTR on_RemoveButton(IClass *cl, Object *obj)
{
    PrefsToolbarPageData *data = data_of(cl, obj);
    if (!data->selectedButton || data->selected < 0)
        return 0;
    // Closes the gap from left to right, so each button is read before it is overwritten. Of five
    // buttons with 1 removed, 2, 3 and 4 move to 1, 2 and 3. The count is lowered only afterwards,
    // since the loop depends on it.
    for (LONG i = data->selected; i < count() - 1; ++i)
        copy_button(i + 1, i);
    if (count() > 0)
        PrefsWindow_SetToolbarCount(count() - 1);
    // Reset before the rebuild, so that no button is selected again and the removed button's
    // fields are not stored into the one that took its place. on_ShowFields then disables the
    // editor.
    data->selected = -1;
    data->held = -1;
    on_Rebuild(cl, obj);
    return on_ShowFields(cl, obj);
}

// Returns the row of label and check box, and leaves the check box itself in *out for the preview
// and the notifications.
Object *style_check(PrefsBindings &b, ULONG id, ULONG label, ULONG help, Object **out)
{
    // The bar's own reader takes these three as on when they are absent.
    *out = PrefsGadget_Help(id == PREF_TOOLBAR_SMALL ? PrefsGadget_MakeCheck(b, id, label)
                                                     : PrefsGadget_MakeCheckOn(b, id, label),
                            help);
    PrefsGadget_WatchChange(*out, MUIA_Selected);
    return PrefsPage_Row({PrefsPage_Label(label), *out});
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    // Collected in a local because the instance data exists only once the superclass has made the
    // object.
    PrefsToolbarPageData parts{};
    PrefsGadget_FillCatalogArray(g_looks, 264, 3);
    parts.look = PrefsGadget_Help(PrefsGadget_MakeCycle(b, g_looks, PREF_GENERAL_TOOLBARLOOK, 263), 163);
    PrefsGadget_WatchChange(parts.look, MUIA_Cycle_Active);
    Object *style = PrefsPage_Frame(
        247, {PrefsPage_Row({PrefsPage_Label(263), parts.look, PrefsPage_HSpace()}),
              PrefsPage_Row({style_check(b, PREF_TOOLBAR_HIGHLIGHT, 252, 164, &parts.highlight),
                             style_check(b, PREF_TOOLBAR_RAISED, 253, 165, &parts.raised),
                             style_check(b, PREF_TOOLBAR_BORDERLESS, 254, 166, &parts.borderless),
                             style_check(b, PREF_TOOLBAR_SMALL, 255, 167, &parts.small), PrefsPage_HSpace()})});
    // The space only fills the group until the first rebuild, which removes all its children.
    parts.preview = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, PrefsPage_HSpace(), TAG_DONE);
    // Each container is made only when the one inside it exists. A NULL is passed on through
    // PrefsPage_Group to PrefsPage_New, so one test of obj below covers them all.
    parts.virtgroup = parts.preview ? MUI_NewObject("Virtgroup.mui", MUIA_Frame, MUIV_Frame_Virtual, MUIA_Group_Child,
                                                    PrefsPage_VSpace(), MUIA_Group_Child, parts.preview,
                                                    MUIA_Group_Child, PrefsPage_VSpace(), TAG_DONE)
                                    : nullptr;
    Object *scroll = parts.virtgroup ? MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, parts.virtgroup,
                                                     MUIA_Scrollgroup_FreeVert, FALSE, TAG_DONE)
                                     : nullptr;
    Object *add = GUI_MakeHelpButton(583, 168), *space = GUI_MakeHelpButton(584, 169);
    Object *remove = GUI_MakeHelpButton(585, 170);
    // Text objects with a button frame and RelVerify input act as buttons and report MUIA_Pressed
    // like the others.
    Object *left = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode, MUIV_InputMode_RelVerify,
                                 MUIA_Text_Contents, "\033I[6:13]", TAG_DONE);
    Object *right = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode, MUIV_InputMode_RelVerify,
                                  MUIA_Text_Contents, "\033I[6:14]", TAG_DONE);
    parts.image = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, 256,
                                MUIA_CycleChain, TRUE, MUIA_ShortHelp, CatalogStrings[171], TAG_DONE);
    // MUIA_String_MaxLen counts the closing zero, so a label has at most 32 characters.
    parts.label = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, 33, MUIA_CycleChain,
                                TRUE, MUIA_ShortHelp, CatalogStrings[172], TAG_DONE);
    parts.hotkey = MUI_NewObject("Pophotkey.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, 81,
                                 MUIA_CycleChain, TRUE, MUIA_ShortHelp, CatalogStrings[173], TAG_DONE);
    // Without its class the editor is NULL, and the whole page fails to be made.
    parts.action = ActionEditorClass_Get() ? NewObject(ActionEditorClass_Get()->mcc_Class, nullptr, TAG_DONE)
                                           : nullptr;
    Object *content = PrefsPage_Group({
        style,
        PrefsPage_Row({scroll, PrefsPage_Group({add, space, remove, PrefsPage_Row({left, right})})}),
        PrefsPage_Group({PrefsPage_Label(599), parts.image, PrefsPage_Label(600),
                         PrefsPage_Row({parts.label, PrefsPage_Label(601), parts.hotkey}), PrefsPage_Label(586),
                         parts.action},
                        FALSE, 2),
    });
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj)
        return 0;
    PrefsToolbarPageData *data = data_of(cl, obj);
    *data = parts;
    // The first button is to be chosen, but the fields do not hold its values yet, hence held is
    // -1.
    data->selected = 0;
    data->held = -1;
    // After the copy of parts, which would clear it, and before on_Rebuild, whose buttons refer to
    // it.
    data->selectHook = {on_button_selected, obj};
    for (Object *check : {data->highlight, data->raised, data->borderless, data->small})
        DoMethod(check, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, obj, 1, MM_PrefsToolbar_Rebuild);
    DoMethod(data->look, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, obj, 1, MM_PrefsToolbar_Rebuild);
    // MUIA_Pressed turning FALSE means the button was let go.
    DoMethod(add, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsToolbar_AddButton);
    // The last word arrives as words[1] of on_MoveButton: 0 for left, 1 for right.
    DoMethod(left, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_PrefsToolbar_MoveButton, 0);
    DoMethod(right, MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_PrefsToolbar_MoveButton, 1);
    DoMethod(space, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsToolbar_AddSpace);
    DoMethod(remove, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsToolbar_RemoveButton);
    // Return in the label or image field shows the typed text in the preview.
    for (Object *field : {data->label, data->image}) {
        // Storing has to be registered before the rebuild, which reads the overlay: the other way
        // round the preview would show the old text.
        DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, obj, 1, MM_PrefsToolbar_StoreFields);
        DoMethod(field, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, obj, 1, MM_PrefsToolbar_Rebuild);
    }
    on_Rebuild(cl, obj);
    // In an empty bar the rebuild selects nothing and the hook never runs, so the fields are
    // disabled from here.
    if (!data->selectedButton)
        on_ShowFields(cl, obj);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // The button fields have no bindings for the base class to write back. They are stored here,
    // while the gadgets still exist.
    on_StoreFields(cl, obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // The message seen as an array of words: words[0] is the method ID, words[1] the first
    // argument.
    auto words = reinterpret_cast<const IPTR *>(msg);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_PrefsToolbar_Rebuild: return on_Rebuild(cl, obj);
    case MM_PrefsToolbar_ResetButton: return on_ResetButton(cl, obj, words);
    case MM_PrefsToolbar_MakePreviewButton: return on_MakePreviewButton(cl, obj, words);
    case MM_PrefsToolbar_AddButton: return on_AddButton(cl, obj);
    case MM_PrefsToolbar_MoveButton: return on_MoveButton(cl, obj, words);
    case MM_PrefsToolbar_AddSpace: return on_AddSpace(cl, obj);
    case MM_PrefsToolbar_RemoveButton: return on_RemoveButton(cl, obj);
    case MM_PrefsToolbar_StoreFields: return on_StoreFields(cl, obj);
    case MM_PrefsToolbar_ShowFields: return on_ShowFields(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsToolbarPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsToolbarPageData), dispatcher);
}

void PrefsToolbarPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsToolbarPageClass_Get() { return g_class; }

Object *PrefsToolbar_Part(Object *page, ULONG part)
{
    // Only an object of exactly this class is accepted, as data_of would misread the instance data
    // of another. The part returned still belongs to the page.
    if (!page || !g_class || OCLASS(page) != g_class->mcc_Class)
        return nullptr;
    PrefsToolbarPageData *data = data_of(g_class->mcc_Class, page);
    switch (part) {
    case 0: return data->preview;
    case 1: return data->image;
    case 2: return data->label;
    case 3: return data->hotkey;
    // Parts 4 and 5 lie inside the action editor, which is asked for its own parts 0 and 1.
    case 4: return ActionEditor_Part(data->action, 0);
    case 5: return ActionEditor_Part(data->action, 1);
    default: return nullptr;
    }
}
