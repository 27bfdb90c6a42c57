// GUI helpers shared by every window.

#include "core/GUI.h"

#include <atomic>
#include <cstring>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "platform/asl/AslRequest.h"
#include "platform/base/Latin1.h"
#include "platform/dos/Path.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/toolkit/Toolkit.h"

namespace {

constexpr char ESCAPE = 27;
constexpr LONG HBAR_SPACING = 2;

std::atomic<GUIFileRequester> g_requester{nullptr};

CONST_STRPTR catalog_text(ULONG number)
{
    return number < CatalogStrings.size() ? CatalogStrings[number] : "";
}

Object *make_button(ULONG label, ULONG help, bool growVertically)
{
    Object *button = MUI_MakeObject(MUIO_Button, catalog_text(label));
    if (!button)
        return nullptr;
    SetAttrs(button, MUIA_CycleChain, 1, TAG_DONE);
    if (help)
        SetAttrs(button, MUIA_ShortHelp, catalog_text(help), TAG_DONE);
    if (growVertically)
        SetAttrs(button, MUIA_Text_SetVMax, FALSE, TAG_DONE);
    return button;
}

// Copies at most size - 1 bytes of text.
void copy_cut(STRPTR out, CONST_STRPTR text, size_t size)
{
    size_t length = std::strlen(text);
    if (length >= size)
        length = size - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

}  // namespace

IPTR GUI_GetAttr(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    if (!obj || !GetAttr(attribute, obj, &value))
        return 0;
    return value;
}

BOOL GUI_IsMenuChecked(IPTR udata)
{
    if (!App_MenuStrip)
        return FALSE;
    auto item = reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, udata));
    return item && GUI_GetAttr(item, MUIA_Menuitem_Checked) ? TRUE : FALSE;
}

Object *GUI_MakeButton(ULONG label)
{
    return make_button(label, 0, false);
}

Object *GUI_MakeHelpButton(ULONG label, ULONG help)
{
    return make_button(label, help, false);
}

Object *GUI_MakeString(CONST_STRPTR contents, ULONG maxLength)
{
    return MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, IPTR(maxLength),
                         MUIA_String_Contents, IPTR(contents ? contents : ""), MUIA_CycleChain, 1, TAG_DONE);
}

CONST_STRPTR GUI_GetString(Object *obj)
{
    return reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, MUIA_String_Contents));
}

Object *GUI_MakeHelpButtonNoVMax(ULONG label, ULONG help)
{
    return make_button(label, help, true);
}

Object *GUI_MakeHBar()
{
    return MUI_MakeObject(MUIO_HBar, HBAR_SPACING);
}

char GUI_GetLabelKey(CONST_STRPTR label)
{
    if (!label)
        return 0;
    CONST_STRPTR mark = std::strchr(label, '_');
    if (!mark)
        return 0;
    return char(ToLower(UBYTE(mark[1])));
}

CONST_STRPTR GUI_GetScreenName(Object *window)
{
    CONST_STRPTR name = PUBSCREEN_WORKBENCH;
    auto screen = reinterpret_cast<Screen *>(GUI_GetAttr(window, MUIA_Window_Screen));
    if (!screen)
        return name;
    if (List *list = LockPubScreenList()) {
        for (Node *node = ListFirst(list); node; node = ListNext(node)) {
            auto pub = reinterpret_cast<PubScreenNode *>(node);
            if (pub->psn_Screen == screen && node->ln_Name) {
                name = node->ln_Name;
                break;
            }
        }
        UnlockPubScreenList();
    }
    return name;
}

void GUI_InputBuffered()
{
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_InputBuffered);
}

STRPTR GUI_StripEscapesInto(CONST_STRPTR text, STRPTR buffer, ULONG size)
{
    if (size == 0)
        return buffer;
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    if (length > size - 1)
        length = size - 1;
    for (size_t i = 0; i < length; i++) {
        char c = text[i];
        // An introducer is kept only before "b" that is kept as well.
        if (c == ESCAPE && !(i + 1 < length && text[i + 1] == 'b'))
            c = '*';
        buffer[i] = c;
    }
    buffer[length] = 0;
    return buffer;
}

CONST_STRPTR GUI_StripEscapes(CONST_STRPTR text)
{
    thread_local char buffer[GUI_STRIP_BUFFER_SIZE];
    return GUI_StripEscapesInto(text, buffer, sizeof buffer);
}

void GUI_SetFileRequester(GUIFileRequester requester)
{
    g_requester.store(requester);
}

BOOL GUI_FileRequest(CONST_STRPTR title, BOOL saveMode, STRPTR path, CONST_STRPTR pattern)
{
    char drawer[GUI_PATH_SIZE];
    char file[GUI_INITIAL_FILE_MAX + 1];
    copy_cut(drawer, path ? path : "", sizeof drawer);
    STRPTR part = FilePart(drawer);
    copy_cut(file, part, sizeof file);
    *part = 0;

    GUIFileRequester requester = g_requester.load();
    if (!requester || !path) {
        DisplayBeep(nullptr);
        return FALSE;
    }
    GUIFileRequestSpec spec{};
    spec.title = title;
    spec.screen = Toolkit_GetScreen(App_Object);
    spec.initialDrawer = drawer;
    spec.initialFile = file;
    spec.saveMode = saveMode ? TRUE : FALSE;
    spec.rejectIcons = TRUE;
    spec.initialPattern = pattern;
    spec.doPatterns = pattern ? TRUE : FALSE;

    char chosenDrawer[GUI_PATH_SIZE] = "";
    char chosenFile[GUI_PATH_SIZE] = "";
    const LONG answer = requester(&spec, chosenDrawer, sizeof chosenDrawer, chosenFile, sizeof chosenFile);
    if (answer == GUI_FILEREQ_NONE) {
        DisplayBeep(nullptr);
        return FALSE;
    }
    if (answer != GUI_FILEREQ_CHOSEN)
        return FALSE;
    // Joined in a copy first, so a result that does not fit leaves the path as it was.
    char joined[GUI_PATH_SIZE];
    copy_cut(joined, chosenDrawer, sizeof joined);
    if (!AddPart(joined, chosenFile, sizeof joined))
        return FALSE;
    std::memcpy(path, joined, std::strlen(joined) + 1);
    return TRUE;
}

LONG GUI_AslFileRequester(const GUIFileRequestSpec *spec, STRPTR drawer, ULONG drawerSize, STRPTR file,
                          ULONG fileSize)
{
    if (!spec || !drawer || !file || drawerSize == 0 || fileSize == 0)
        return GUI_FILEREQ_NONE;
    const TagItem tags[] = {
        {ASLFR_TitleText, IPTR(spec->title)},
        {ASLFR_InitialDrawer, IPTR(spec->initialDrawer ? spec->initialDrawer : "")},
        {ASLFR_InitialFile, IPTR(spec->initialFile ? spec->initialFile : "")},
        {ASLFR_DoSaveMode, IPTR(spec->saveMode)},
        {ASLFR_RejectIcons, IPTR(spec->rejectIcons)},
        {spec->initialPattern ? ASLFR_InitialPattern : TAG_IGNORE, IPTR(spec->initialPattern)},
        {ASLFR_DoPatterns, IPTR(spec->doPatterns)},
        {TAG_DONE, 0},
    };
    auto *request = static_cast<FileRequester *>(MUI_AllocAslRequest(ASL_FileRequest, tags));
    if (!request)
        return GUI_FILEREQ_NONE;
    LONG result = GUI_FILEREQ_CANCEL;
    if (MUI_AslRequest(request, nullptr)) {
        CONST_STRPTR chosenDrawer = request->fr_Drawer ? request->fr_Drawer : "";
        CONST_STRPTR chosenFile = request->fr_File ? request->fr_File : "";
        // An answer that does not fit is refused rather than cut.
        if (strlen(chosenDrawer) < drawerSize && strlen(chosenFile) < fileSize) {
            strcpy(drawer, chosenDrawer);
            strcpy(file, chosenFile);
            result = GUI_FILEREQ_CHOSEN;
        }
    }
    MUI_FreeAslRequest(request);
    return result;
}
