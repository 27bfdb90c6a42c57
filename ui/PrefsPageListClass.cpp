// The page list of the settings window, with one small icon a page.

#include "ui/PrefsPageListClass.h"

#include <array>
#include <cstdio>

#include "platform/graphics/BitMap.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

constexpr ULONG ICON_WIDTH = 24;
constexpr ULONG ICON_HEIGHT = 14;
constexpr ULONG ICON_DEPTH = 5;
// 24 pixels fill three bytes; the fourth pads the row to a longword. A plane is then 4 * 14 = 56
// bytes and an icon 280.
constexpr ULONG ICON_ROW_BYTES = 4;
constexpr ULONG ICON_PLANE_BYTES = ICON_ROW_BYTES * ICON_HEIGHT;
// The highest pen five planes can give, with every plane bit set. The page pens run from 1 to
// PREFS_PAGE_COUNT and must stay below it.
constexpr ULONG OUTLINE_PEN = 31;

struct PrefsPageListData {
    Object *self;
    std::array<APTR, PREFS_PAGE_COUNT> images;
    std::array<Object *, PREFS_PAGE_COUNT> bitmaps;
};

// The icons are planar pictures of five planes sharing one palette: a
// framed card in a colour of its own for each page, pen 0 around it left
// transparent.
struct IconSet {
    // The bitmaps' plane pointers lead into this storage, so it has to live as long as they do.
    std::array<std::array<UBYTE, ICON_PLANE_BYTES * ICON_DEPTH>, PREFS_PAGE_COUNT> planes{};
    std::array<BitMap, PREFS_PAGE_COUNT> bitmaps{};
    std::array<ULONG, 32 * 3> palette{};
};

MUI_CustomClass *g_class = nullptr;
PrefsPageListData *g_last = nullptr;  // the list made last; its display hook reads its images
IconSet g_icons;
bool g_iconsMade = false;

PrefsPageListData *data_of(IClass *cl, Object *obj) { return static_cast<PrefsPageListData *>(INST_DATA(cl, obj)); }

// Repeats an 8-bit value through all 32 bits, the form of a 32-bit colour component: 0x30 becomes
// 0x30303030.
ULONG component(ULONG byte) { return byte * 0x01010101u; }

void make_icons()
{
    if (g_iconsMade)
        return;
    // Pen = page + 1, as pen 0 is the transparent one. For page 1 the hue is 360 / 17 = 21, so
    // sector 0 with rise 89 gives (255, 89, 0), which the lightening below turns into (255, 151,
    // 96).
    for (ULONG pen = 1; pen <= PREFS_PAGE_COUNT; ++pen) {
        // Hues around the circle, light enough to read the frame on.
        const ULONG hue = (pen - 1) * 360 / PREFS_PAGE_COUNT;
        const ULONG sector = hue / 60, rise = (hue % 60) * 255 / 60;
        ULONG rgb[3] = {};
        const ULONG fall = 255 - rise;
        switch (sector) {
        case 0: rgb[0] = 255, rgb[1] = rise; break;
        case 1: rgb[0] = fall, rgb[1] = 255; break;
        case 2: rgb[1] = 255, rgb[2] = rise; break;
        case 3: rgb[1] = fall, rgb[2] = 255; break;
        case 4: rgb[0] = rise, rgb[2] = 255; break;
        default: rgb[0] = 255, rgb[2] = fall; break;
        }
        // Maps 0..255 to 96..255, so no component gets darker than 96.
        for (ULONG c = 0; c < 3; ++c)
            g_icons.palette[pen * 3 + c] = component(96 + rgb[c] * 159 / 255);
    }
    for (ULONG c = 0; c < 3; ++c)
        g_icons.palette[OUTLINE_PEN * 3 + c] = component(0x30);
    for (ULONG page = 0; page < PREFS_PAGE_COUNT; ++page) {
        auto &planes = g_icons.planes[page];
        // The loops leave out rows 0 and 13 and columns 0, 1, 22 and 23, which keep pen 0 from the
        // zeroed planes.
        for (ULONG y = 1; y < ICON_HEIGHT - 1; ++y)
            for (ULONG x = 2; x < ICON_WIDTH - 2; ++x) {
                const bool edge = y == 1 || y == ICON_HEIGHT - 2 || x == 2 || x == ICON_WIDTH - 3;
                const ULONG pen = edge ? OUTLINE_PEN : page + 1;
                // Each set bit of the pen goes to its own plane. Page 4 has pen 5, binary 00101,
                // so planes 0 and 2 are written; at x = 10 the pixel is bit 0x20 of the row's
                // second byte.
                for (ULONG plane = 0; plane < ICON_DEPTH; ++plane)
                    if (pen & (1u << plane))
                        planes[plane * ICON_PLANE_BYTES + y * ICON_ROW_BYTES + x / 8] |= UBYTE(0x80 >> (x % 8));
            }
        BitMap &bitmap = g_icons.bitmaps[page];
        bitmap.BytesPerRow = ICON_ROW_BYTES;
        bitmap.Rows = ICON_HEIGHT;
        bitmap.Depth = ICON_DEPTH;
        bitmap.Width = ICON_WIDTH;
        for (ULONG plane = 0; plane < ICON_DEPTH; ++plane)
            bitmap.Planes[plane] = &planes[plane * ICON_PLANE_BYTES];
    }
    g_iconsMade = true;
}

IPTR display(Hook *, APTR columns, APTR entry)
{
    // The list gets a pointer to this text, so it must outlive the call. The next row overwrites
    // it.
    static char text[160];
    auto column = static_cast<char **>(columns);
    auto name = static_cast<CONST_STRPTR>(entry);
    APTR image = nullptr;
    // The row's place names its icon; the hook is told only the entry.
    for (ULONG page = 0; g_last && name && page < PREFS_PAGE_COUNT && !image; ++page) {
        // Cleared for each page, so that a place beyond the end of the list cannot match. Pointers
        // are compared, not texts, so two rows of the same name still get their own icons.
        APTR row = nullptr;
        DoMethod(g_last->self, MUIM_List_GetEntry, page, &row);
        if (row == entry)
            image = g_last->images[page];
    }
    std::snprintf(text, sizeof text, "\033O[%08lx] %s", static_cast<unsigned long>(reinterpret_cast<IPTR>(image)),
                  name ? name : "");
    column[0] = text;
    return 0;
}

Hook g_displayHook = {display, nullptr};

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_InputList},
        {MUIA_List_ConstructHook, IPTR(MUI_LIST_CONSTRUCT_STRING)},
        {MUIA_List_DestructHook, IPTR(MUI_LIST_DESTRUCT_STRING)},
        {MUIA_List_DisplayHook, IPTR(&g_displayHook)},
        {MUIA_List_MinLineHeight, 17},
        {MUIA_List_AdjustWidth, TRUE},
        {MUIA_List_AutoVisible, TRUE},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (obj) {
        // The newest list takes over the display hook. Its images are NULL until setup, and rows
        // drawn without one carry a zero image address.
        g_last = data_of(cl, obj);
        *g_last = {};
        g_last->self = obj;
    }
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Done before the superclass frees the instance data. An older list leaves a newer one's entry
    // alone.
    if (g_last == data_of(cl, obj))
        g_last = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    // The superclass goes first, as images can only be created in a list that is set up. When it
    // fails, nothing has been made here that needs undoing.
    if (!DoSuperMethodA(cl, obj, msg))
        return 0;
    make_icons();
    PrefsPageListData *data = data_of(cl, obj);
    for (ULONG page = 0; page < PREFS_PAGE_COUNT; ++page) {
        // An object that cannot be made only costs its row the icon: the image stays NULL and
        // setup still succeeds.
        data->bitmaps[page] = MUI_NewObject(
            "Bitmap.mui", MUIA_Bitmap_Bitmap, &g_icons.bitmaps[page], MUIA_Bitmap_Width, ICON_WIDTH,
            MUIA_Bitmap_Height, ICON_HEIGHT, MUIA_FixWidth, ICON_WIDTH, MUIA_FixHeight, ICON_HEIGHT,
            MUIA_Bitmap_SourceColors, g_icons.palette.data(), MUIA_Bitmap_Transparent, 0, TAG_DONE);
        data->images[page] = data->bitmaps[page]
                                 ? reinterpret_cast<APTR>(DoMethod(obj, MUIM_List_CreateImage, data->bitmaps[page], 0))
                                 : nullptr;
    }
    return 1;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    PrefsPageListData *data = data_of(cl, obj);
    // The images go while the list is still set up and before the bitmap objects they were made
    // from; those are disposed of after the superclass's cleanup. Both arrays are cleared, so the
    // next setup starts afresh.
    for (ULONG page = 0; page < PREFS_PAGE_COUNT; ++page) {
        if (data->images[page])
            DoMethod(obj, MUIM_List_DeleteImage, data->images[page]);
        data->images[page] = nullptr;
    }
    const IPTR result = DoSuperMethodA(cl, obj, msg);
    for (ULONG page = 0; page < PREFS_PAGE_COUNT; ++page) {
        if (data->bitmaps[page])
            MUI_DisposeObject(data->bitmaps[page]);
        data->bitmaps[page] = nullptr;
    }
    return result;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PrefsPageListClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "List.mui", nullptr, sizeof(PrefsPageListData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PrefsPageListClass_Delete()
{
    // The pointer is kept when MUI refuses to delete the class, so that a later call can try
    // again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PrefsPageListClass_Get() { return g_class; }
