// The file requester as a toolkit window.

#include "platform/asl/AslWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/exec/Signal.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Screen.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/Requester.h"
#include "platform/mui/WindowClass.h"

namespace {

// Both stay set until AslWindow_SetOpenedHook replaces them, so one hook serves later requesters
// too; a null g_opened means no call.
AslWindowOpened g_opened;
APTR g_openedData;

// The objects the file requester works on while its window lives; run_modal disposes of them with
// the window. pattern and file are null when their field is left out. volumes also decides whether
// a row number indexes Asl_Volumes or Asl_Entries.
struct Gadgets {
    Object *drawer;
    Object *list;
    Object *pattern;
    Object *file;
    bool volumes;  // the list shows the volumes
};

IPTR get(Object *obj, IPTR attr)
{
    // Starts at 0 so the result is defined even if GetAttr stores nothing.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Returns a copy, which outlives later changes to the field. A field that was left out (null) or
// has no contents reads as "".
std::string text_of(Object *string)
{
    auto text = string ? reinterpret_cast<CONST_STRPTR>(get(string, MUIA_String_Contents)) : nullptr;
    return text ? text : "";
}

// Names come from the disk: shown without the text engine's escapes.
std::string shown(const std::string &name, bool drawer)
{
    // For display only: a drawer named "\033b" is listed as "?b/". choose goes by row number and
    // takes the real name from the session, so nothing has to turn this text back.
    std::string out;
    for (char c : name)
        out += c == '\033' ? '?' : c;
    return drawer ? out + "/" : out;
}

// Rows are inserted in the order of the session's vector, because choose uses the row number as an
// index into it. Call this after any change of drawer, pattern or g.volumes.
void refill(AslSession *s, Gadgets &g)
{
    DoMethod(g.list, MUIM_List_Clear);
    if (g.volumes) {
        for (const std::string &v : Asl_Volumes())
            DoMethod(g.list, MUIM_List_InsertSingle, v.c_str(), MUIV_List_Insert_Bottom);
    } else {
        for (const AslEntry &e : Asl_Entries(s))
            DoMethod(g.list, MUIM_List_InsertSingle, shown(e.name, e.drawer).c_str(), MUIV_List_Insert_Bottom);
    }
    // Also puts the session's drawer back when a typed one was refused. MUIA_NoNotify keeps this
    // write from setting off notifications.
    SetAttrs(g.drawer, MUIA_String_Contents, Asl_Drawer(s).c_str(), MUIA_NoNotify, TRUE, TAG_DONE);
}

// A double click: a volume or drawer is entered; a file is the answer.
bool choose(AslSession *s, Gadgets &g)
{
    // A negative number means that no row is active.
    LONG active = static_cast<LONG>(get(g.list, MUIA_List_Active));
    if (active < 0)
        return false;
    if (g.volumes) {
        std::vector<std::string> volumes = Asl_Volumes();
        // Cleared before refill, so the list goes back to drawers and files even if the row no
        // longer matches a volume.
        g.volumes = false;
        if (static_cast<size_t>(active) < volumes.size())
            Asl_SetDrawer(s, volumes[static_cast<size_t>(active)].c_str());
        refill(s, g);
        return false;
    }
    const std::vector<AslEntry> &entries = Asl_Entries(s);
    if (static_cast<size_t>(active) >= entries.size())
        return false;
    // A copy, because entering a drawer can replace the entries behind the reference, and entry is
    // still needed after Asl_Choose.
    AslEntry entry = entries[static_cast<size_t>(active)];
    Asl_Choose(s, entry.name.c_str());
    if (entry.drawer) {
        refill(s, g);
        return false;
    }
    // The caller goes on to take_typed, which reads this field; without the update, older text
    // there would replace the file just chosen.
    if (g.file)
        SetAttrs(g.file, MUIA_String_Contents, entry.name.c_str(), MUIA_NoNotify, TRUE, TAG_DONE);
    return true;
}

// When attr takes the value, the application gets the id as a return id, which the loop in
// run_modal picks up. The 2 counts the words that follow it: the method and its id.
void notify_id(Object *from, IPTR attr, IPTR value, IPTR id)
{
    DoMethod(from, MUIM_Notify, attr, value, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, id);
}

// The base itself is excluded and ASLWIN_FONT is the upper end, so BASE + 1 to BASE + 8 pass. An
// id added beyond ASLWIN_FONT must move this limit, or run_modal would hold it back as one of the
// program's.
bool is_asl_id(IPTR id) { return id > ASLWIN_BASE && id <= ASLWIN_FONT; }

Window *intuition_window(Object *window)
{
    return window ? reinterpret_cast<Window *>(get(window, MUIA_Window_Window)) : nullptr;
}

// Puts the open requester centred over its parent, on the screen.
void centre_over(Object *window, Object *parent)
{
    // Both windows must be open; without an Intuition window for either, the requester stays where
    // it opened.
    Window *w = intuition_window(window), *p = intuition_window(parent);
    if (!w || !p)
        return;
    // A parent at 100, 400 wide, and a requester 320 wide give 100 + 40 = 140. A requester wider
    // than its parent gets a negative offset and sticks out evenly on both sides.
    LONG left = p->LeftEdge + (p->Width - w->Width) / 2, top = p->TopEdge + (p->Height - w->Height) / 2;
    if (Screen *screen = w->WScreen) {
        left = std::min(left, screen->Width - w->Width);
        top = std::min(top, screen->Height - w->Height);
    }
    // The limit at 0 comes after the one at the right and bottom edges: for a window larger than
    // the screen that one goes negative, and the top left corner must win.
    ChangeWindowBox(w, std::max<LONG>(0, left), std::max<LONG>(0, top), w->Width, w->Height);
}

// Shows the requester window modal over the program's windows and runs
// input until step(id) answers that it is done; answers whether it opened.
// The window is disposed of in every case.
template <typename Step>
bool run_modal(Object *window, Object *parent, Step step)
{
    // The application is looked for in three steps: the parent's own, the one found through the
    // active window, then a private one. A parent without an application is still used for
    // centring.
    Object *app = nullptr;
    if (parent && (MUI_RoleOf(MUI_ParentOf(parent)) & MUI_ROLE_APPLICATION))
        app = MUI_ParentOf(parent);
    if (!app) {
        Object *active = MUI_FindWindowObject(Intuition_ActiveWindow(), &app);
        if (!parent)
            parent = active;
    }
    // Stays null when an application was found, so that the clean-up disposes of an application
    // made here and not of the program's.
    Object *ownApp = app ? nullptr : MUI_NewObject("Application.mui", MUIA_Application_Title, "Requester", TAG_DONE);
    if (ownApp)
        app = ownApp;
    // Until OM_ADDMEMBER succeeds the window belongs to nobody, so it is disposed of here.
    if (!app || !DoMethod(app, OM_ADDMEMBER, window)) {
        MUI_DisposeObject(window);
        MUI_DisposeObject(ownApp);
        return false;
    }
    // Saved so that a requester opened while another modal window is up gives the input back to
    // that window.
    IPTR previousModal = get(app, MUIA_Application_Modal);
    SetAttrs(app, MUIA_Application_Modal, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Read back because opening can fail. The loop is then skipped, but the clean-up below still
    // runs.
    bool opened = get(window, MUIA_Window_Open) != 0;
    std::vector<IPTR> held;
    if (opened) {
        centre_over(window, parent);
        // Called before the first input round, so ids the hook sends are already waiting when the
        // loop starts.
        if (g_opened)
            g_opened(app, window, g_openedData);
        for (bool done = false; !done;) {
            ULONG signals = 0;
            // Answers one return id, or 0 with the signals to wait for. With neither, the loop
            // asks again without waiting.
            IPTR id = DoMethod(app, MUIM_Application_NewInput, &signals);
            if (is_asl_id(id)) {
                done = step(id);
            } else if (id) {
                // Sending it back at once would make NewInput answer it again in this same loop. A
                // quit id is held too, and also ends the requester, leaving its answer at FALSE.
                held.push_back(id);  // the program's: it gets them afterwards
                done = id == MUIV_Application_ReturnID_Quit;
            } else if (signals) {
                // Ctrl-C is added to the mask because the application need not have asked for it.
                signals = Wait(signals | SIGBREAKF_CTRL_C);
                if (signals & SIGBREAKF_CTRL_C) {
                    // Wait clears the signals it returns, so the break has to be set again.
                    SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // the program's loop sees it too
                    done = true;
                }
            }
        }
    }
    // The order matters: the application must let go of the window as modal and as member before
    // it is disposed of, or it would keep a dead pointer.
    SetAttrs(app, MUIA_Application_Modal, previousModal, TAG_DONE);
    DoMethod(app, OM_REMMEMBER, window);
    MUI_DisposeObject(window);
    // Sent in order of arrival, now that no loop here can take them. The private application goes
    // last, since this still uses app.
    for (IPTR id : held)
        DoMethod(app, MUIM_Application_ReturnID, id);
    MUI_DisposeObject(ownApp);
    return opened;
}

}  // namespace

void AslWindow_SetOpenedHook(AslWindowOpened hook, APTR data)
{
    g_opened = hook;
    g_openedData = data;
}

bool AslWindow_RunFile(AslSession *s, CONST_STRPTR title, bool drawersOnly, bool doPatterns, Object *owner)
{
    // Zeroed, so volumes is false and the first refill lists the session's drawer.
    Gadgets g{};
    g.drawer = MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_CycleChain, TRUE, TAG_DONE);
    // refill passes texts that die with the statement, so the list must keep copies; the string
    // hooks make and free them.
    g.list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_ConstructHook,
                           MUI_LIST_CONSTRUCT_STRING, MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, TAG_DONE);
    Object *view = g.list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, g.list, MUIA_CycleChain, TRUE, TAG_DONE)
                          : nullptr;
    g.pattern = doPatterns ? MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_String_Contents,
                                           "#?", TAG_DONE)
                           : nullptr;
    g.file = drawersOnly ? nullptr : MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, MUIA_CycleChain, TRUE,
                                                   TAG_DONE);
    Object *ok = MUI_MakeObject(MUIO_Button, "_OK");
    Object *volumes = MUI_MakeObject(MUIO_Button, "_Volumes");
    Object *parent = MUI_MakeObject(MUIO_Button, "_Parent");
    Object *cancel = MUI_MakeObject(MUIO_Button, "_Cancel");
    Object *buttons = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child,
                                    volumes, MUIA_Group_Child, parent, MUIA_Group_Child, cancel, TAG_DONE);
    // For a field that was left out, the tag becomes TAG_IGNORE and its null object is skipped.
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, view, g.pattern ? MUIA_Group_Child : TAG_IGNORE,
                                 g.pattern, MUIA_Group_Child, g.drawer, g.file ? MUIA_Group_Child : TAG_IGNORE, g.file,
                                 MUIA_Group_Child, buttons, TAG_DONE);
    Object *window = root ? MUI_NewObject("Window.mui", MUIA_Window_Title, title && *title ? title : "Select a file",
                                          MUIA_Window_RootObject, root, MUIA_Window_Width, 320, MUIA_Window_Height,
                                          300, TAG_DONE)
                          : nullptr;
    // No window took over the root group, so it is disposed of here together with its children.
    if (!window) {
        MUI_DisposeObject(root);
        return false;
    }
    if (g.pattern)
        SetAttrs(g.pattern, MUIA_String_Contents, "#?", TAG_DONE);
    // Fires when MUIA_Pressed goes back to FALSE, that is, when the button is released.
    notify_id(ok, MUIA_Pressed, FALSE, ASLWIN_OK);
    notify_id(cancel, MUIA_Pressed, FALSE, ASLWIN_CANCEL);
    notify_id(parent, MUIA_Pressed, FALSE, ASLWIN_PARENT);
    notify_id(volumes, MUIA_Pressed, FALSE, ASLWIN_VOLUMES);
    notify_id(window, MUIA_Window_CloseRequest, TRUE, ASLWIN_CANCEL);
    notify_id(g.list, MUIA_Listview_DoubleClick, TRUE, ASLWIN_CHOOSE);
    notify_id(g.drawer, MUIA_String_Acknowledge, MUIV_EveryTime, ASLWIN_DRAWER);
    if (g.pattern)
        notify_id(g.pattern, MUIA_String_Acknowledge, MUIV_EveryTime, ASLWIN_PATTERN);
    if (g.file) {
        // Return in the file field counts as OK.
        notify_id(g.file, MUIA_String_Acknowledge, MUIV_EveryTime, ASLWIN_OK);
        SetAttrs(g.file, MUIA_String_Contents, "", TAG_DONE);
    }
    refill(s, g);
    // Set in take_typed alone, so cancel, quit, a break and a window that fails to open all leave
    // it FALSE.
    bool answer = false;
    // The typed text is taken as a path while the field still exists.
    auto take_typed = [&]() {
        // With drawers only, or with the field empty, the session is left as it is and its drawer
        // and file are the answer.
        std::string typed = text_of(g.file);
        if (g.file && !typed.empty())
            Asl_TypePath(s, typed.c_str());
        // The assignment also yields true, which ends the loop.
        return answer = true;
    };
    run_modal(window, owner, [&](IPTR id) {
        switch (id) {
        case ASLWIN_OK: return take_typed();
        case ASLWIN_CANCEL: return true;
        case ASLWIN_PARENT:
            g.volumes = false;
            Asl_Parent(s);
            refill(s, g);
            return false;
        case ASLWIN_VOLUMES:
            g.volumes = true;
            refill(s, g);
            return false;
        // For a volume or drawer choose answers false and the requester stays open; for a file,
        // take_typed reads the name choose put in the field.
        case ASLWIN_CHOOSE: return choose(s, g) && take_typed();
        case ASLWIN_DRAWER:
            g.volumes = false;
            // The result can be ignored: a drawer that cannot be read leaves the old one, and
            // refill writes its name back into the field.
            Asl_SetDrawer(s, text_of(g.drawer).c_str());
            refill(s, g);
            return false;
        case ASLWIN_PATTERN:
            // While volumes are listed they stay listed; the pattern shows once a drawer is listed
            // again.
            Asl_SetPattern(s, text_of(g.pattern).c_str());
            refill(s, g);
            return false;
        default: return false;
        }
    });
    return answer;
}

bool AslWindow_RunFont(AslSession *s, CONST_STRPTR title, Object *owner)
{
    Object *families =
        MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_ConstructHook, MUI_LIST_CONSTRUCT_STRING,
                      MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, TAG_DONE);
    Object *sizes =
        MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_ConstructHook, MUI_LIST_CONSTRUCT_STRING,
                      MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, TAG_DONE);
    Object *familyView = families ? MUI_NewObject("Listview.mui", MUIA_Listview_List, families, TAG_DONE) : nullptr;
    Object *sizeView = sizes ? MUI_NewObject("Listview.mui", MUIA_Listview_List, sizes, TAG_DONE) : nullptr;
    Object *sample = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Literal, TRUE, TAG_DONE);
    Object *ok = MUI_MakeObject(MUIO_Button, "_OK");
    Object *cancel = MUI_MakeObject(MUIO_Button, "_Cancel");
    Object *lists = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, familyView, MUIA_Group_Child,
                                  sizeView, TAG_DONE);
    Object *buttons = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child, cancel,
                                    TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, lists, MUIA_Group_Child, sample, MUIA_Group_Child,
                                 buttons, TAG_DONE);
    Object *window = root ? MUI_NewObject("Window.mui", MUIA_Window_Title, title && *title ? title : "Select a font",
                                          MUIA_Window_RootObject, root, TAG_DONE)
                          : nullptr;
    if (!window) {
        MUI_DisposeObject(root);
        return false;
    }
    // The rows below follow the order of names and sizeList, which the step function indexes by
    // active row.
    const std::vector<std::string> &names = Asl_Families(s);
    std::vector<ULONG> sizeList = Asl_Sizes(s);
    for (const std::string &name : names)
        DoMethod(families, MUIM_List_InsertSingle, name.c_str(), MUIV_List_Insert_Bottom);
    for (ULONG size : sizeList)
        DoMethod(sizes, MUIM_List_InsertSingle, std::to_string(size).c_str(), MUIV_List_Insert_Bottom);
    notify_id(ok, MUIA_Pressed, FALSE, ASLWIN_OK);
    notify_id(cancel, MUIA_Pressed, FALSE, ASLWIN_CANCEL);
    notify_id(window, MUIA_Window_CloseRequest, TRUE, ASLWIN_CANCEL);
    // Both lists send the same id, since the step function reads both rows anyway.
    notify_id(families, MUIA_List_Active, MUIV_EveryTime, ASLWIN_FONT);
    notify_id(sizes, MUIA_List_Active, MUIV_EveryTime, ASLWIN_FONT);
    SetAttrs(sample, MUIA_Text_Contents, Asl_Sample(s), TAG_DONE);
    bool answer = false;
    run_modal(window, owner, [&](IPTR id) {
        // Nothing is read here: the session already holds the font from the last ASLWIN_FONT.
        if (id == ASLWIN_OK)
            return answer = true;
        if (id == ASLWIN_CANCEL)
            return true;
        if (id == ASLWIN_FONT) {
            // The chosen rows make the font; the sample shows it.
            LONG family = static_cast<LONG>(get(families, MUIA_List_Active));
            LONG size = static_cast<LONG>(get(sizes, MUIA_List_Active));
            // A list without an active row keeps the session's value: family row 2 with size row
            // -1 gives names[2] at the present size.
            std::string name = Asl_FontName(s);
            if (family >= 0 && static_cast<size_t>(family) < names.size())
                name = names[static_cast<size_t>(family)];
            ULONG height = size >= 0 && static_cast<size_t>(size) < sizeList.size()
                               ? sizeList[static_cast<size_t>(size)]
                               : Asl_FontSize(s);
            Asl_SetFont(s, name.c_str(), height);
            SetAttrs(sample, MUIA_Text_Contents, Asl_Sample(s), TAG_DONE);
        }
        return false;
    });
    return answer;
}
