// The Fonts page: font faces, each with a font for every HTML size 1 to 7
// ("name/points"); the first three faces are built in.

#include "ui/PrefsFontsPageClass.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "include/PrefIds.h"
#include "platform/asl/AslRequest.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "document/Font.h"
#include "ui/FontSampleClass.h"
#include "ui/PrefsPageClass.h"

namespace {

// Edits font faces, each a name and seven "name/points" texts. A face's row in the list is also
// its index in the setting ids, so adding and deleting must keep the rows and the stored sizes in
// step. Sizes reach the settings whenever a field changes, through on_SizesEdited, while names
// stay in the list's entries until on_Dispose writes them with the count. on_New builds the
// gadgets and their notifications, and on_Setup adds those of the window, which on_Dispose takes
// away again.
constexpr LONG SIZES = 7;
// Faces 0 to 2 take their names from BUILT_IN_NAMES and can be neither renamed nor deleted, though
// their sizes can be edited.
constexpr LONG BUILT_IN_FACES = 3;
// Without the terminating zero. The size fields and the reference text of on_MakeRange keep to the
// same limit.
constexpr size_t FACE_NAME_MAX = 31;
// Stands in for a size that has no stored text.
constexpr CONST_STRPTR MISSING_SIZE = "topaz/8";
constexpr CONST_STRPTR BUILT_IN_NAMES[BUILT_IN_FACES] = {"(Default)", "(Fixed)", "(Template)"};

// on_New gathers these in a zeroed local copy and assigns it once the page object exists. The
// window therefore starts as NULL, which on_Setup takes to mean that its notifications are still
// to be added.
struct PrefsFontsPageData {
    Object *faces;
    Object *fontFace;
    std::array<Object *, SIZES> sizes;  // the fields inside the font pop-ups
    Object *name;
    Object *makeRange;
    Object *deleteFace;
    Object *step;
    Object *sample;
    Object *window;  // the window whose notifications the page added
};

MUI_CustomClass *g_class = nullptr;

// A face name lives in a buffer of its own size, so renaming changes it in
// place (the list keeps its row and its active entry).
IPTR construct_name(Hook *, APTR, APTR entry)
{
    // The parentheses zero the buffer. strncpy copies 31 characters at most, so the last byte
    // stays zero: a name of 40 characters is kept as its first 31.
    auto *buffer = new (std::nothrow) char[FACE_NAME_MAX + 1]();
    if (buffer && entry)
        std::strncpy(buffer, static_cast<CONST_STRPTR>(entry), FACE_NAME_MAX);
    return IPTR(buffer);
}

IPTR destruct_name(Hook *, APTR, APTR entry)
{
    delete[] static_cast<char *>(entry);
    return 0;
}

Hook g_constructName = {construct_name, nullptr};
Hook g_destructName = {destruct_name, nullptr};

PrefsFontsPageData *data_of(IClass *cl, Object *obj) { return static_cast<PrefsFontsPageData *>(INST_DATA(cl, obj)); }

// Each face has its own block of ids, 1000 apart, with the name first and the sizes after it. For
// face 2 the name is at PREF_FONT_FACE + 2000 and the sizes are at + 2001 to + 2007. The size
// index counts from 0, so index 2 is HTML size 3.
ULONG name_id(LONG face) { return PREF_FONT_FACE + 1000 * ULONG(face); }
ULONG size_id(LONG face, LONG size) { return PREF_FONT_FACE + 1 + 1000 * ULONG(face) + ULONG(size); }

// Negative when no row is active; the signed cast keeps it so, and the callers test for it before
// they form a setting id.
LONG active_face(PrefsFontsPageData *data) { return LONG(SIPTR(GUI_GetAttr(data->faces, MUIA_List_Active))); }

// Points into the list's own entry, so the text changes with a rename and is gone once the row is
// removed. An absent row gives an empty text.
CONST_STRPTR face_name(PrefsFontsPageData *data, LONG face)
{
    APTR entry = nullptr;
    DoMethod(data->faces, MUIM_List_GetEntry, face, &entry);
    return entry ? static_cast<CONST_STRPTR>(entry) : "";
}

// Fills a field without setting off its notification. With it, the first size field filled by
// on_SelectFace would run on_SizesEdited, which stores all seven fields, and so the previous
// face's remaining sizes would land in the newly selected face.
void set_quietly(Object *field, CONST_STRPTR text)
{
    SetAttrs(field, MUIA_NoNotify, TRUE, MUIA_String_Contents, IPTR(text), TAG_DONE);
}

IPTR on_SelectFace(IClass *cl, Object *obj)
{
    PrefsFontsPageData *data = data_of(cl, obj);
    const LONG face = active_face(data);
    for (Object *field : data->sizes)
        PrefsPage_Set(field, MUIA_Disabled, face < 0);
    // The comparison also covers the negative value for no active row, so the name field and the
    // Delete button are locked in that case too.
    PrefsPage_Set(data->name, MUIA_Disabled, face < BUILT_IN_FACES);
    PrefsPage_Set(data->makeRange, MUIA_Disabled, face < 0);
    PrefsPage_Set(data->deleteFace, MUIA_Disabled, face < BUILT_IN_FACES);
    if (face < 0)
        return 0;
    for (LONG size = 0; size < SIZES; ++size)
        set_quietly(data->sizes[size_t(size)], PrefsEdit_GetString(size_id(face, size), MISSING_SIZE));
    set_quietly(data->name, face_name(data, face));
    return 0;
}

IPTR on_AddFace(IClass *cl, Object *obj)
{
    PrefsFontsPageData *data = data_of(cl, obj);
    const LONG face = LONG(SIPTR(DoMethod(data->faces, MUIM_List_InsertSingle, "NewFace", MUIV_List_Insert_Bottom)));
    // The list gives a negative row when it could not insert the entry, for instance because
    // construct_name got no memory.
    if (face < 0)
        return 0;
    // A new face starts with the sizes of face 0. They are stored before the row is made active,
    // because that selection makes on_SelectFace read them. Added as face 3, it gets the ids +
    // 3001 to + 3007 from + 1 to + 7.
    for (LONG size = 0; size < SIZES; ++size)
        (void)PrefsEdit_SetString(size_id(face, size), PrefsEdit_GetString(size_id(0, size), MISSING_SIZE));
    SetAttrs(data->faces, MUIA_List_Active, face, TAG_DONE);
    return 0;
}

// The faces after the deleted one move down by one; the list's own count
// is the number of faces (added faces are not in the setting yet).
IPTR on_DeleteFace(IClass *cl, Object *obj)
{
    PrefsFontsPageData *data = data_of(cl, obj);
    const LONG face = active_face(data);
    const LONG count = LONG(GUI_GetAttr(data->faces, MUIA_List_Entries));
    if (face < BUILT_IN_FACES)
        return 0;
    // With 6 faces and face 3 deleted, face 3 takes the sizes of face 4 and face 4 those of face
    // 5; the old sizes of face 5 stay stored, outside the new count of 5. The names need no move
    // here, as they go with the list's rows.
    for (LONG k = face; k < count - 1; ++k)
        for (LONG size = 0; size < SIZES; ++size) {
            const std::string next = PrefsEdit_GetString(size_id(k + 1, size), MISSING_SIZE);
            (void)PrefsEdit_SetString(size_id(k, size), next.c_str());
        }
    (void)PrefsEdit_SetInt(PREF_FONT_FACECOUNT, count - 1);
    // Comes after the sizes have moved, so that a change of the active row caused by the removal
    // reads the new arrangement.
    DoMethod(data->faces, MUIM_List_Remove, MUIV_List_Remove_Active);
    return 0;
}

IPTR on_RenameFace(IClass *cl, Object *obj)
{
    PrefsFontsPageData *data = data_of(cl, obj);
    const LONG face = active_face(data);
    if (face < BUILT_IN_FACES)
        return 0;
    const std::string name = std::string(GUI_GetString(data->name)).substr(0, FACE_NAME_MAX);
    if (name == face_name(data, face))
        return 0;
    APTR entry = nullptr;
    DoMethod(data->faces, MUIM_List_GetEntry, face, &entry);
    if (!entry)
        return 0;
    // strncpy fills the rest with zeros, so a shorter name leaves no tail of the old one, and the
    // last byte of the buffer is never written.
    std::strncpy(static_cast<char *>(entry), name.c_str(), FACE_NAME_MAX);
    DoMethod(data->faces, MUIM_List_Redraw, face);
    return 0;
}

// The object that became active or came under the mouse: one of the size
// fields (its text or its pop-up) shows its font in the sample.
IPTR on_FontChosen(IClass *cl, Object *obj, const IPTR *words)
{
    // words[1] is the attribute's new value, which MUI puts in place of MUIV_TriggerValue: here
    // the object itself, or NULL when there is none.
    PrefsFontsPageData *data = data_of(cl, obj);
    auto chosen = reinterpret_cast<Object *>(words[1]);
    const LONG face = active_face(data);
    if (!data->sample || face < 0 || !chosen)
        return 0;
    for (LONG size = 0; size < SIZES; ++size) {
        Object *field = data->sizes[size_t(size)];
        // A field's parent is its pop-up object, so the text, the pop-up as a whole and its button
        // all count as the same size. When nothing matches, the sample keeps the font it shows.
        if (chosen != field && chosen != _parent(field) &&
            chosen != reinterpret_cast<Object *>(GUI_GetAttr(_parent(field), MUIA_Popstring_Button)))
            continue;
        TextFont *font = Font_Open(PrefsEdit_GetString(size_id(face, size), MISSING_SIZE), nullptr);
        DoMethod(data->sample, MM_FontSample_SetFont, font);
        break;
    }
    return 0;
}

// The settings window is known once the page is set up in it.
IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return 0;
    PrefsFontsPageData *data = data_of(cl, obj);
    // Setup can happen more than once in the life of a page. The remembered window keeps the two
    // notifications from being added a second time.
    if (!data->window && (data->window = _win(obj)))
        for (IPTR attribute : {MUIA_Window_ActiveObject, MUIA_Window_MouseObject})
            DoMethod(data->window, MUIM_Notify, attribute, MUIV_EveryTime, obj, 2, MM_PrefsFonts_FontChosen,
                     MUIV_TriggerValue);
    return 1;
}

// Stores all seven fields whichever one changed. This relies on the fields showing the active
// face, which on_SelectFace sees to.
IPTR on_SizesEdited(IClass *cl, Object *obj)
{
    PrefsFontsPageData *data = data_of(cl, obj);
    const LONG face = active_face(data);
    if (face < 0)
        return 0;
    for (LONG size = 0; size < SIZES; ++size)
        (void)PrefsEdit_SetString(size_id(face, size), GUI_GetString(data->sizes[size_t(size)]));
    return 0;
}

// From the default size (size 3): smaller sizes a step apart down to 2
// points at least, larger sizes a step apart up.
IPTR on_MakeRange(IClass *cl, Object *obj)
{
    // With "helvetica/13" and a step of 2, sizes 2 and 1 become 11 and 9, and sizes 4 to 7 become
    // 15, 17, 19 and 21. With "topaz/8" and a step of 4, size 2 becomes 4 and size 1 is held at 2
    // instead of 0.
    PrefsFontsPageData *data = data_of(cl, obj);
    const std::string reference = std::string(GUI_GetString(data->sizes[2])).substr(0, FACE_NAME_MAX);
    const size_t slash = reference.find('/');
    const std::string font = reference.substr(0, slash);
    // Without a slash the whole text is taken as the font name and the points as 0. A step of 2
    // then gives 2 for sizes 1 and 2, and 2, 4, 6 and 8 for sizes 4 to 7.
    const LONG points = slash == std::string::npos ? 0 : std::atol(reference.c_str() + slash + 1);
    const LONG step = LONG(GUI_GetAttr(data->step, MUIA_String_Integer));
    LONG value[SIZES] = {};
    value[2] = points;
    value[1] = std::max(points - step, LONG(2));
    value[0] = std::max(value[1] - step, LONG(2));
    for (LONG size = 3; size < SIZES; ++size)
        value[size] = std::max((size == 3 ? points : value[size - 1]) + step, LONG(2));
    for (LONG size = 0; size < SIZES; ++size) {
        // The reference itself stays as the user typed it.
        if (size == 2)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%s/%ld", font.c_str(), long(value[size]));
        // Not done with set_quietly, because it is the field's notification that has
        // on_SizesEdited store the new text.
        PrefsPage_Set(data->sizes[size_t(size)], MUIA_String_Contents, IPTR(text));
    }
    return 0;
}

// Returns the pop-up object for the layout and hands out the text field inside it, which the page
// reads and fills. The pop-up owns both parts.
Object *size_field(Object **field)
{
    *field = MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen, FACE_NAME_MAX + 1,
                           MUIA_CycleChain, TRUE, TAG_DONE);
    Object *button = MUI_MakeObject(MUIO_PopButton, MUII_PopUp);
    if (!*field || !button) {
        // When only one of the two parts could be made, it has no owner yet and is freed here.
        for (Object *part : {*field, button})
            if (part)
                MUI_DisposeObject(part);
        *field = nullptr;
        return nullptr;
    }
    return MUI_NewObject("Popasl.mui", MUIA_Popasl_Type, ASL_FontRequest, MUIA_Popstring_String, *field,
                         MUIA_Popstring_Button, button, ASLFO_TitleText, "Amiga Font name & size:", TAG_DONE);
}

Object *make_face_list()
{
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_ConstructHook,
                                 &g_constructName, MUIA_List_DestructHook, &g_destructName,
                                 MUIA_ShortHelp, CatalogStrings[103], TAG_DONE);
    if (!list)
        return nullptr;
    // A stored count below 3 is raised, so the built-in faces are always listed.
    const LONG count = std::max(PrefsEdit_GetInt(PREF_FONT_FACECOUNT, BUILT_IN_FACES), BUILT_IN_FACES);
    for (LONG face = 0; face < count; ++face) {
        // Names stored for the first three faces are not read; the fixed ones are used.
        const std::string name = face < BUILT_IN_FACES ? BUILT_IN_NAMES[face]
                                                       : std::string(PrefsEdit_GetString(name_id(face), "")).substr(0, FACE_NAME_MAX);
        DoMethod(list, MUIM_List_InsertSingle, name.c_str(), MUIV_List_Insert_Bottom);
    }
    return list;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    static const CONST_STRPTR ranges[SIZES] = {"Smallest", "", "Default", "", "", "", "Largest"};
    static const CONST_STRPTR sizeLabels[SIZES] = {"1 (-2)", "2 (-1)", "3 (\261" "0)", "4 (+1)", "5 (+2)", "6 (+3)",
                                                   "7 (+4)"};
    PrefsFontsPageData parts{};
    parts.faces = make_face_list();
    Object *listview = parts.faces ? MUI_NewObject("Listview.mui", MUIA_Listview_List, parts.faces, MUIA_CycleChain,
                                                   TRUE, MUIA_HorizWeight, 50, TAG_DONE)
                                   : nullptr;
    if (!listview && parts.faces)
        MUI_DisposeObject(parts.faces);
    std::vector<Object *> cells;
    // Three cells for each size match the three columns of the group below.
    for (LONG size = 0; size < SIZES; ++size)
        cells.insert(cells.end(), {PrefsPage_Text(ranges[size]), PrefsPage_Text(sizeLabels[size]),
                                   size_field(&parts.sizes[size_t(size)])});
    parts.fontFace = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_GENERAL_FONTFACE, 752), 104);
    PrefsGadget_WatchChange(parts.fontFace, MUIA_Selected);
    parts.name = PrefsGadget_Help(MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_MaxLen,
                                                FACE_NAME_MAX + 1, MUIA_CycleChain, TRUE, MUIA_Weight, 200, TAG_DONE),
                                  105);
    Object *addFace = GUI_MakeHelpButton(740, 106);
    parts.deleteFace = GUI_MakeHelpButton(741, 107);
    parts.makeRange = GUI_MakeHelpButton(742, 108);
    // Bound to no setting, so each new page starts with 2 again. Only digits are accepted and the
    // length includes the terminating zero, so the step lies between 0 and 999.
    parts.step = PrefsGadget_Help(MUI_NewObject("Inkline.mcc", MUIA_Frame, MUIV_Frame_String, MUIA_String_Accept,
                                                "0123456789", MUIA_String_MaxLen, 4, MUIA_String_Contents, "2",
                                                MUIA_Weight, 30, MUIA_CycleChain, TRUE, TAG_DONE),
                                  109);
    parts.sample = FontSample_GetClass()
                       ? NewObject(FontSample_GetClass()->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_Text,
                                   MUIA_Background, MUII_TextBack, MUIA_Weight, 25, MUIA_ShortHelp,
                                   CatalogStrings[110], TAG_DONE)
                       : MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *content = PrefsPage_Group({
        PrefsPage_Row({listview, PrefsPage_Group({PrefsPage_VSpace(), PrefsPage_Group(cells, FALSE, 3),
                                                  PrefsPage_VSpace()})}),
        PrefsPage_LabelRow(752, parts.fontFace),
        PrefsPage_HBar(),
        PrefsPage_Row({parts.name, addFace, parts.deleteFace, parts.makeRange, PrefsPage_Label(743), parts.step}),
        MUI_NewObject("Balance.mui", TAG_DONE),
        parts.sample,
    });
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    if (!obj)
        return 0;
    PrefsFontsPageData *data = data_of(cl, obj);
    *data = parts;
    DoMethod(data->faces, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, obj, 1, MM_PrefsFonts_SelectFace);
    DoMethod(addFace, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsFonts_AddFace);
    DoMethod(data->deleteFace, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsFonts_DeleteFace);
    DoMethod(data->makeRange, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MM_PrefsFonts_MakeRange);
    DoMethod(data->name, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, obj, 1, MM_PrefsFonts_RenameFace);
    for (Object *field : data->sizes)
        DoMethod(field, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, obj, 1, MM_PrefsFonts_SizesEdited);
    // The list was filled before its notification existed, so the fields and buttons are set to
    // match its present state here.
    on_SelectFace(cl, obj);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PrefsFontsPageData *data = data_of(cl, obj);
    // The window can outlive the page, and its notifications would then call a disposed object.
    // This and the saving of the names come before the superclass call, which disposes of the list
    // as well.
    if (data->window)
        DoMethod(data->window, MUIM_KillNotifyObj, MUIA_Window_ActiveObject, obj),
            DoMethod(data->window, MUIM_KillNotifyObj, MUIA_Window_MouseObject, obj);
    const LONG count = LONG(GUI_GetAttr(data->faces, MUIA_List_Entries));
    for (LONG face = 0; face < count; ++face)
        (void)PrefsEdit_SetString(name_id(face), face_name(data, face));
    (void)PrefsEdit_SetInt(PREF_FONT_FACECOUNT, count);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MM_PrefsFonts_SelectFace: return on_SelectFace(cl, obj);
    case MM_PrefsFonts_FontChosen: return on_FontChosen(cl, obj, reinterpret_cast<IPTR *>(msg));
    case MM_PrefsFonts_AddFace: return on_AddFace(cl, obj);
    case MM_PrefsFonts_DeleteFace: return on_DeleteFace(cl, obj);
    case MM_PrefsFonts_RenameFace: return on_RenameFace(cl, obj);
    case MM_PrefsFonts_SizesEdited: return on_SizesEdited(cl, obj);
    case MM_PrefsFonts_MakeRange: return on_MakeRange(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsFontsPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsFontsPageData), dispatcher);
}

void PrefsFontsPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsFontsPageClass_Get() { return g_class; }

Object *PrefsFonts_Part(Object *page, ULONG part)
{
    if (!page || !g_class || OCLASS(page) != g_class->mcc_Class)
        return nullptr;
    PrefsFontsPageData *data = data_of(g_class->mcc_Class, page);
    // Parts 1 to 7 are the HTML sizes themselves, so part 3 is the field at index 2, the one
    // on_MakeRange starts from.
    if (part >= 1 && part <= ULONG(SIZES))
        return data->sizes[part - 1];
    switch (part) {
    case 0: return data->faces;
    case 8: return data->name;
    case 9: return data->step;
    default: return nullptr;
    }
}
