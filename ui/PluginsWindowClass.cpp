// PluginsWindowClass: the plug-ins window, information and settings pages.

#include "ui/PluginsWindowClass.h"

#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PluginHost.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "ui/AppClass.h"
#include "ui/PluginListClass.h"

namespace {

// Builds the plug-ins window and keeps its two pages in step with the row selected in the list.
// on_New assembles the object tree bottom up in a local record, copies that into the instance and
// asks the list to report its first row. The texts then arrive through on_Set and on_SetVersion,
// while on_SelectPlugin puts the plug-in's settings object into the settings page. shownSettings
// records which object is in that page, and drop_settings and on_Dispose rely on it to tell what
// belongs to whom. The buttons and the close gadget queue on_Close, which ends in on_Dispose.
struct PluginsWindowData {
    Object *listView;
    Object *nameText;
    Object *versionText;
    Object *copyrightText;
    Object *infoText;
    Object *messages;
    Object *settingsPage;
    Object *shownSettings;
    Object *noSettingsText;
    ULONG count;
    Object *okButton;
    Object *cancelButton;
};

MUI_CustomClass *g_class = nullptr;
// Set once on_New has succeeded and cleared by on_Dispose, so it never points to a half-made
// window.
Object *g_window = nullptr;
// Two page titles and the closing null. The array is static because the register object goes on
// reading it after on_New has returned.
CONST_STRPTR g_titles[3] = {nullptr, nullptr, nullptr};

// Valid only after the superclass has handled OM_NEW, since the instance does not exist before
// that.
PluginsWindowData *data_of(IClass *cl, Object *obj) { return static_cast<PluginsWindowData *>(INST_DATA(cl, obj)); }

void set_attr(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

Object *label(ULONG number)
{
    return MUI_MakeObject(MUIO_Label, IPTR(CatalogStrings[number]), IPTR(MUIO_Label_DoubleFrame));
}

// Made empty; on_Set and on_SetVersion fill in the contents later.
Object *text_object()
{
    return MUI_NewObject("Text.mui", TAG_DONE);
}

// Does not look at parents, so the parts must be separate trees: an object listed together with
// its own parent would be disposed of twice.
void dispose_all(std::initializer_list<Object *> parts)
{
    for (Object *part : parts)
        if (part)
            MUI_DisposeObject(part);
}

void dispose_roots(std::initializer_list<Object *> parts)
{
    // The roots are collected before the first one goes, because disposing of a parent takes its
    // children along and they could then no longer be asked for their parent. With upper made and
    // buttons missing, upper is a root and goes, while listView and pages have a parent and are
    // left to it.
    std::vector<Object *> roots;
    for (Object *part : parts)
        if (part && !MUI_ParentOf(part))
            roots.push_back(part);
    for (Object *root : roots)
        MUI_DisposeObject(root);
}

// The information page: label and value pairs over the lines list.
Object *information_page(PluginsWindowData *d)
{
    // The parts go into the caller's local record, as no instance exists yet.
    d->nameText = text_object();
    d->versionText = text_object();
    d->copyrightText = MUI_NewObject("Floattext.mui", MUIA_Background, MUII_RegisterBack, TAG_DONE);
    d->infoText = text_object();
    Object *copyrightLabel = MUI_NewObject("Group.mui", MUIA_Group_Child, label(MSG_COPYRIGHT), MUIA_Group_Child,
                                           MUI_MakeObject(MUIO_VSpace, 0), TAG_DONE);
    // Children fill the two columns in turn, so each label must be followed at once by its value:
    // eight children give four rows.
    Object *columns = MUI_NewObject("Group.mui", MUIA_Group_Columns, 2, MUIA_Group_Child, label(MSG_NAME_557),
                                    MUIA_Group_Child, d->nameText, MUIA_Group_Child, label(MSG_VERSION),
                                    MUIA_Group_Child, d->versionText, MUIA_Group_Child, copyrightLabel,
                                    MUIA_Group_Child, d->copyrightText, MUIA_Group_Child, label(MSG_INFO),
                                    MUIA_Group_Child, d->infoText, TAG_DONE);
    // The string hooks make the list keep its own copy of each line, so the text given with
    // MA_PluginsWindow_AddLine need not outlive the call.
    d->messages = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_ReadList, MUIA_List_ConstructHook,
                                IPTR(MUI_LIST_CONSTRUCT_STRING), MUIA_List_DestructHook, IPTR(MUI_LIST_DESTRUCT_STRING),
                                TAG_DONE);
    Object *messagesView =
        d->messages ? MUI_NewObject("Listview.mui", MUIA_Listview_Input, FALSE, MUIA_Listview_List, d->messages, TAG_DONE)
                    : nullptr;
    if (!columns || !messagesView) {
        dispose_all({columns, messagesView});
        return nullptr;
    }
    return MUI_NewObject("Group.mui", MUIA_Group_Child, columns, MUIA_Group_Child, messagesView, TAG_DONE);
}

// Holds the plug-in's own object, this window's noSettingsText, or null when nothing has been
// asked for or the object was dropped.
Object *settings_object_of(const PluginNode *node)
{
    return node->pn_Display.pdi_SettingsObject;
}

// Ok applies the settings of every plug-in that has them; then every
// settings object asked for is dropped, the one shown taken out of the page
// first (it is the plug-in's, not the window's).
void drop_settings(PluginsWindowData *data, bool apply)
{
    for (PluginNode *node : Plugin_List()) {
        if (!node->pn_Settings)
            continue;
        // Comes before the test for a shown object, so with Ok even a plug-in that was never
        // selected gets the apply hook, as long as pn_Settings is set.
        if (apply)
            Plugin_SendHook(node, PLUGINHOOK_APPLYSETTINGS);
        // Makes a second run harmless to the plug-ins: on_Close calls this first, and the disposal
        // it starts calls it again through on_Dispose, which then finds no object left to drop.
        if (!node->pn_SettingsShown)
            continue;
        // The null test matters because shownSettings can be null as well, and two nulls would
        // count as a match.
        if (settings_object_of(node) && settings_object_of(node) == data->shownSettings) {
            DoMethod(data->settingsPage, MUIM_Group_InitChange);
            DoMethod(data->settingsPage, OM_REMMEMBER, IPTR(data->shownSettings));
            DoMethod(data->settingsPage, MUIM_Group_ExitChange);
            // Null tells on_Dispose that the page is empty and that noSettingsText is therefore
            // not in it.
            data->shownSettings = nullptr;
        }
        // Sent for objects that are not on view too, because each plug-in selected earlier still
        // has its object. The one in the page has been taken out by now, so the page holds no
        // pointer to an object the plug-in gives up.
        Plugin_SendHook(node, PLUGINHOOK_DROPSETTINGS);
        node->pn_SettingsShown = FALSE;
    }
    // No display record keeps pointing at this window's text.
    for (PluginNode *node : Plugin_List())
        if (node->pn_Display.pdi_SettingsObject == data->noSettingsText)
            node->pn_Display.pdi_SettingsObject = nullptr;
}

// --- Methods, in dispatcher order.

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const std::vector<PluginNode *> &plugins = Plugin_List();
    // Tested before anything is made, so this exit has nothing to clean up.
    if (plugins.empty()) {
        (void)MUI_Request(App_Object, nullptr, 0, nullptr, CatalogStrings[MSG_CANCEL], "%s",
                          CatalogStrings[MSG_THERERE_NO_PLUG_IN]);
        return 0;
    }
    // Looked up again for each window, so the titles follow the catalogue as it is now.
    g_titles[0] = CatalogStrings[MSG_INFORMATION];
    g_titles[1] = CatalogStrings[MSG_SETTINGS_556];
    g_titles[2] = nullptr;
    // A local record, because the gadgets have to exist before the superclass makes the instance
    // that will hold them.
    PluginsWindowData d{};
    d.noSettingsText = MUI_NewObject("Text.mui", MUIA_Text_PreParse, IPTR("\033c"), MUIA_Text_Contents,
                                     IPTR(CatalogStrings[MSG_NO_PREFS_AVAILABLE]), TAG_DONE);
    if (!d.noSettingsText) {
        DisplayBeep(nullptr);
        return 0;
    }
    d.count = ULONG(plugins.size());
    Object *list = PluginList_GetClass()
                       ? NewObject(PluginList_GetClass()->mcc_Class, nullptr, MA_PluginList_Count, d.count, TAG_DONE)
                       : nullptr;
    // With weight 0 the list stays at its minimum width and the pages get the rest.
    d.listView = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_CycleChain, 1, MUIA_Weight, 0,
                                      TAG_DONE)
                      : nullptr;
    Object *info = information_page(&d);
    d.settingsPage = MUI_NewObject("Group.mui", MUIA_Group_Child, d.noSettingsText, TAG_DONE);
    // Each container from here on is made only when its parts exist. After a failure the finished
    // parts are then still separate trees, which dispose_roots can find.
    Object *pages = info && d.settingsPage
                        ? MUI_NewObject("Register.mui", MUIA_Register_Titles, IPTR(g_titles), MUIA_Group_Child, info,
                                        MUIA_Group_Child, d.settingsPage, TAG_DONE)
                        : nullptr;
    Object *upper = d.listView && pages ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child,
                                                        d.listView, MUIA_Group_Child, pages, TAG_DONE)
                                        : nullptr;
    d.okButton = GUI_MakeHelpButton(MSG_OK, 0);
    d.cancelButton = GUI_MakeHelpButton(MSG_CANCEL, 0);
    Object *buttons = d.okButton && d.cancelButton
                          ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, d.okButton,
                                          MUIA_Group_Child, d.cancelButton, TAG_DONE)
                          : nullptr;
    Object *root = upper && buttons
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, upper, MUIA_Group_Child, buttons, TAG_DONE)
                       : nullptr;
    // The window's own tags come first and TAG_MORE goes on with the caller's list, so the array
    // needs no TAG_DONE.
    TagItem tags[] = {
        {MUIA_Window_ID, PLUGINSWINDOW_ID},
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_PLUGINS])},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = root ? reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super))) : nullptr;
    if (!obj) {
        // What was made and not handed over goes: each part without a
        // parent, which takes its children along.
        if (root) {
            MUI_DisposeObject(root);
        } else {
            // The bare list is not in the record, so it is handled here. Once listView exists, the
            // list goes with it.
            if (list && !d.listView)
                MUI_DisposeObject(list);
            dispose_roots({upper, buttons, pages, d.listView, info, d.settingsPage, d.okButton, d.cancelButton,
                           d.noSettingsText});
        }
        DisplayBeep(nullptr);
        return 0;
    }
    PluginsWindowData *data = data_of(cl, obj);
    *data = d;
    // The settings page was made with this text as its child, so the record starts out matching
    // the page.
    data->shownSettings = d.noSettingsText;
    g_window = obj;
    // Queued with the application rather than called directly, because on_Close disposes of the
    // window and with it the button whose notification is still running. The 5 counts the words
    // that follow the target, and the 2 counts the method and its argument: 1 applies the
    // settings, 0 does not.
    DoMethod(d.okButton, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 5, MUIM_Application_PushMethod,
             IPTR(obj), 2, MM_PluginsWindow_Close, 1);
    DoMethod(d.cancelButton, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 5,
             MUIM_Application_PushMethod, IPTR(obj), 2, MM_PluginsWindow_Close, 0);
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 5,
             MUIM_Application_PushMethod, IPTR(obj), 2, MM_PluginsWindow_Close, 0);
    // Rows are the node pointers themselves, so the nodes must outlive the list.
    for (PluginNode *node : plugins)
        DoMethod(list, MUIM_List_InsertSingle, IPTR(node), MUIV_List_Insert_Bottom);
    // The first row's information at once: the list's own notice goes
    // through an application the window is not in yet.
    set_attr(list, MUIA_List_Active, 0);
    DoMethod(list, MM_PluginList_ShowInfo);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PluginsWindowData *data = data_of(cl, obj);
    // Disposed without a close (the application goes): the plug-ins'
    // objects are still theirs.
    drop_settings(data, false);
    // The no-settings text is disposed of with the page while it is shown
    // there; otherwise it is ours.
    if (data->noSettingsText && data->shownSettings != data->noSettingsText)
        MUI_DisposeObject(data->noSettingsText);
    // Another window may have been recorded since, and its pointer must stay.
    if (g_window == obj)
        g_window = nullptr;
    // A close still in the queue, for example from a second press of a button, would otherwise
    // reach an object that is gone.
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
    // Last, because the instance data and the gadgets go with the superclass's disposal.
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    PluginsWindowData *data = data_of(cl, obj);
    const TagItem *state = msg->ops_AttrList;
    // One call may carry several tags. They are handled in order, so repeated
    // MA_PluginsWindow_AddLine tags append their lines in that order.
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_PluginsWindow_Name: set_attr(data->nameText, MUIA_Text_Contents, tag->ti_Data); break;
        case MA_PluginsWindow_Copyright: set_attr(data->copyrightText, MUIA_Floattext_Text, tag->ti_Data); break;
        case MA_PluginsWindow_Info: set_attr(data->infoText, MUIA_Text_Contents, tag->ti_Data); break;
        case MA_PluginsWindow_AddLine:
            DoMethod(data->messages, MUIM_List_InsertSingle, tag->ti_Data, MUIV_List_Insert_Bottom);
            break;
        default: break;
        }
    }
    // The whole list goes on to the superclass, which handles the ordinary window attributes among
    // the tags.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID == MA_PluginsWindow_List) {
        *msg->opg_Storage = IPTR(data_of(cl, obj)->listView);
        return 1;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Close(IClass *cl, Object *obj, const MP_PluginsWindow_Close *msg)
{
    set_attr(obj, MUIA_Window_Open, FALSE);
    // Must run while the window still lives, since the settings object on view is taken out of its
    // page. Only an ok of exactly 1 applies the settings.
    drop_settings(data_of(cl, obj), msg->ok == 1);
    App_ForgetToolWindow(APP_WINDOW_PLUGINS, obj);
    // The window has to leave the application's children before it is disposed of, or the
    // application would keep a pointer to it.
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, IPTR(obj));
    // This runs on_Dispose, so neither obj nor its data may be used afterwards.
    MUI_DisposeObject(obj);
    return 0;
}

IPTR on_SetVersion(IClass *cl, Object *obj, const MP_PluginsWindow_SetVersion *msg)
{
    (void)obj;
    // The text object formats the string itself: version 2, revision 5 and API version 3 show as
    // "2.5 (API version 3)".
    DoMethod(data_of(cl, obj)->versionText, MUIM_SetAsString, MUIA_Text_Contents, IPTR("%ld.%ld (API version %ld)"),
             msg->version, msg->revision, msg->apiVersion);
    return 0;
}

IPTR on_ClearInfo(IClass *cl, Object *obj)
{
    // Lines are only ever appended by on_Set, so the previous plug-in's lines stay until this
    // method is called.
    DoMethod(data_of(cl, obj)->messages, MUIM_List_Clear);
    return 0;
}

// Swaps the object in the settings page for that of the given node. An object is fetched from the
// plug-in once and reused at later selections, so what the user has changed in it survives a move
// to another row and back. A null node leaves the page as it is.
IPTR on_SelectPlugin(IClass *cl, Object *obj, const MP_PluginsWindow_SelectPlugin *msg)
{
    PluginsWindowData *data = data_of(cl, obj);
    auto *node = static_cast<PluginNode *>(msg->node);
    if (!node)
        return 0;
    // The page's children may change only between this and MUIM_Group_ExitChange, which then lays
    // the page out once for both the removal and the addition.
    DoMethod(data->settingsPage, MUIM_Group_InitChange);
    if (data->shownSettings)
        DoMethod(data->settingsPage, OM_REMMEMBER, IPTR(data->shownSettings));
    if (node->pn_Settings && !node->pn_SettingsShown) {
        // Cleared first, so that anything found here after the hook was put there by the plug-in.
        node->pn_Display.pdi_SettingsObject = nullptr;
        Plugin_SendHook(node, PLUGINHOOK_GETSETTINGS);
        if (settings_object_of(node)) {
            node->pn_SettingsShown = TRUE;
        } else {
            // The plug-in gave no object. It gets the drop hook at once, and clearing pn_Settings
            // means it is not asked again and drop_settings passes it over.
            Plugin_SendHook(node, PLUGINHOOK_DROPSETTINGS);
            node->pn_Settings = FALSE;
        }
    }
    // The one text serves every plug-in without settings. drop_settings clears these pointers
    // again before the text goes.
    if (!node->pn_Settings)
        node->pn_Display.pdi_SettingsObject = data->noSettingsText;
    // The text also stands in when a plug-in with settings has no object in its record, so the
    // page always gets a child.
    data->shownSettings = settings_object_of(node) ? settings_object_of(node) : data->noSettingsText;
    DoMethod(data->settingsPage, OM_ADDMEMBER, IPTR(data->shownSettings));
    DoMethod(data->settingsPage, MUIM_Group_ExitChange);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_PluginsWindow_Close: return on_Close(cl, obj, reinterpret_cast<MP_PluginsWindow_Close *>(msg));
    case MM_PluginsWindow_SetVersion: return on_SetVersion(cl, obj, reinterpret_cast<MP_PluginsWindow_SetVersion *>(msg));
    case MM_PluginsWindow_ClearInfo: return on_ClearInfo(cl, obj);
    case MM_PluginsWindow_SelectPlugin:
        return on_SelectPlugin(cl, obj, reinterpret_cast<MP_PluginsWindow_SelectPlugin *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Null also when on_New made no window, as with no plug-ins loaded.
Object *make_window()
{
    return g_class ? NewObject(g_class->mcc_Class, nullptr, TAG_DONE) : nullptr;
}

}  // namespace

BOOL PluginsWindow_Install()
{
    // The list class comes first because on_New makes its list from it. The maker is installed
    // last, when both classes are there.
    if (!PluginList_CreateClass())
        return FALSE;
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(PluginsWindowData), dispatcher);
    if (!g_class)
        return FALSE;
    App_SetWindowMaker(APP_WINDOW_PLUGINS, make_window);
    return TRUE;
}

void PluginsWindow_Uninstall()
{
    // The maker goes before the classes, so that no window can be asked for while they are being
    // deleted.
    App_SetWindowMaker(APP_WINDOW_PLUGINS, nullptr);
    // The pointer is kept when the class cannot be deleted, so a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
    PluginList_DeleteClass();
}

MUI_CustomClass *PluginsWindow_GetClass() { return g_class; }

Object *PluginsWindow_Current() { return g_window; }

Object *PluginsWindow_Part(Object *window, ULONG index)
{
    // Only an object of exactly this class has this record at its instance offset; anything else
    // would be misread.
    if (!window || !g_class || OCLASS(window) != g_class->mcc_Class)
        return nullptr;
    const PluginsWindowData *d = data_of(g_class->mcc_Class, window);
    switch (index) {
    case 0: return d->nameText;
    case 1: return d->versionText;
    case 2: return d->copyrightText;
    case 3: return d->infoText;
    case 4: return d->messages;
    case 5: return d->settingsPage;
    // Null between drop_settings taking out a plug-in's object and the end of the window.
    case 6: return d->shownSettings;
    case 7: return d->noSettingsText;
    case 8: return d->okButton;
    case 9: return d->cancelButton;
    default: return nullptr;
    }
}
