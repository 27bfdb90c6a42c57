// The Images page: how images are shown and decoded.

#include "ui/PrefsImagesPageClass.h"

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsGlobals.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/PrefsPageClass.h"

namespace {

// Builds a page of image switches and cycle gadgets and, when the page goes, copies three of the
// switches into the program's globals. on_New fills the static text arrays first, because the
// cycle maker counts their entries, then creates the gadgets and hands them with their bindings to
// PrefsPage_New. This struct keeps just the three switches that on_Dispose reads; the other
// gadgets are remembered through the bindings. The cycles are watched, so a change in one sets the
// shared rebuild flag.
struct PrefsImagesPageData {
    Object *stopAnimations;
    Object *altText;
    Object *placeholderBorder;
};

MUI_CustomClass *g_class = nullptr;
// Each of these arrays has one element more than it has texts; the last stays NULL from static
// initialisation and ends the list.
CONST_STRPTR g_jpegDither[4];
// Shared by the GIF and PNG cycles. It leaves out the middle JPEG text: index 1 is text 377 in the
// list above but text 378 here, so the same stored number differs in meaning between the two
// lists.
CONST_STRPTR g_twoDither[3];
CONST_STRPTR g_quantize[3];
CONST_STRPTR g_dct[4];

PrefsImagesPageData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PrefsImagesPageData *>(INST_DATA(cl, obj));
}

// Answers its argument so that the call can sit between the maker and PrefsGadget_Help.
Object *watched(Object *cycle)
{
    PrefsGadget_WatchChange(cycle, MUIA_Cycle_Active);
    return cycle;
}

Object *tiny(ULONG text)
{
    Object *note = PrefsPage_Text(CatalogStrings[text]);
    PrefsPage_Set(note, MUIA_Font, MUIV_Font_Tiny);
    return note;
}

// The spaces above and below centre the checkmark when the label part is taller, as with text 383
// and its note.
Object *switch_row(Object *label, Object *check)
{
    return PrefsPage_Row({PrefsPage_HSpace(), label, PrefsPage_Group({PrefsPage_VSpace(), check, PrefsPage_VSpace()}),
                          PrefsPage_HSpace()});
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    PrefsBindings b;
    PrefsGadget_FillCatalogArray(g_jpegDither, 376, 3);
    g_twoDither[0] = CatalogStrings[376];
    g_twoDither[1] = CatalogStrings[378];
    PrefsGadget_FillCatalogArray(g_quantize, 373, 2);
    // The position in the array is the number that gets stored, so the order 381, 380, 382 must
    // stay: a stored 0 selects text 381.
    g_dct[0] = CatalogStrings[381];
    g_dct[1] = CatalogStrings[380];
    g_dct[2] = CatalogStrings[382];
    Object *flicker = PrefsGadget_Help(PrefsGadget_MakeCheck(b, PREF_IMAGE_FLICKERFREE, 383), 153);
    Object *alt = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_GENERAL_ALTTEXT, 386), 158);
    Object *border = PrefsGadget_Help(PrefsGadget_MakeCheckOn(b, PREF_GENERAL_PLACEHOLDERBORDER, 387), 159);
    Object *stop = PrefsGadget_Help(PrefsGadget_MakeCheck(b, PREF_IMAGE_STOPANIMINACTIVE, 648), 157);
    Object *jpeg = PrefsGadget_Help(watched(PrefsGadget_MakeCycle(b, g_jpegDither, PREF_IMAGE_JPEGDITHER, 0)), 154);
    Object *gif = PrefsGadget_Help(watched(PrefsGadget_MakeCycle(b, g_twoDither, PREF_IMAGE_GIFDITHER, 0)), 154);
    Object *png = PrefsGadget_Help(watched(PrefsGadget_MakeCycle(b, g_twoDither, PREF_IMAGE_PNGDITHER, 0)), 154);
    Object *quantize = PrefsGadget_Help(watched(PrefsGadget_MakeCycle(b, g_quantize, PREF_IMAGE_QUANTIZE, 372)), 155);
    Object *dct = PrefsGadget_Help(watched(PrefsGadget_MakeCycle(b, g_dct, PREF_IMAGE_DCTMETHOD, 379)), 156);
    Object *content = PrefsPage_Group({
        PrefsPage_Frame(385,
                        {PrefsPage_Group({switch_row(PrefsPage_Group({PrefsPage_Label(383), tiny(384)}), flicker),
                                          switch_row(PrefsPage_Label(386), alt),
                                          switch_row(PrefsPage_Label(387), border),
                                          switch_row(PrefsPage_Label(648), stop)},
                                         FALSE, 2),
                         PrefsPage_Label(375),
                         PrefsPage_Row({PrefsPage_Text("JPEG:"), jpeg, PrefsPage_Text("GIF:"), gif,
                                        PrefsPage_Text("PNG:"), png}),
                         tiny(371)}),
        PrefsPage_Frame(370, {PrefsPage_Label(372), quantize, PrefsPage_HSpace(), tiny(371), PrefsPage_Label(379), dct},
                        2),
    });
    obj = reinterpret_cast<Object *>(PrefsPage_New(cl, obj, msg, content, b));
    // The values have to follow the order of the struct. All three are Object pointers, so a
    // swapped pair would still compile and set the wrong globals.
    if (obj)
        *data_of(cl, obj) = {stop, alt, border};
    return IPTR(obj);
}

// Three switches act at once, before Ok; the window puts them back from
// the store after Cancel.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // The switches are read before the superclass call, which disposes of them.
    PrefsImagesPageData *data = data_of(cl, obj);
    Prefs_Globals.stopAnimInactive = LONG(GUI_GetAttr(data->stopAnimations, MUIA_Selected));
    Prefs_Globals.altText = LONG(GUI_GetAttr(data->altText, MUIA_Selected));
    Prefs_Globals.placeholderBorder = LONG(GUI_GetAttr(data->placeholderBorder, MUIA_Selected));
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

BOOL PrefsImagesPageClass_Create()
{
    return PrefsPage_CreateClass(&g_class, sizeof(PrefsImagesPageData),
                                 PrefsPage_NewDisposeDispatcher<on_New, on_Dispose>);
}

void PrefsImagesPageClass_Delete() { PrefsPage_DeleteClass(&g_class); }

MUI_CustomClass *PrefsImagesPageClass_Get() { return g_class; }
