// The splash window: start-up's progress.

#include "ui/SplashWindowClass.h"

#include <vector>

#include "core/GUI.h"
#include "core/Toolkit.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"

namespace {

// Shows start-up progress beside a logo that is computed, not loaded. logo_pixel gives each pixel
// a colour number, logo_body packs these into bitplanes and logo_palette supplies matching
// colours; on_New hands both tables to the image object and builds the gauge. Each
// MM_Splash_Status then moves the gauge one step through on_Status. The tables are static, so they
// outlast the windows that point to them. The class must be made before a window can be.
struct SplashWindowData {
    Object *gauge;
    ULONG steps;
};

MUI_CustomClass *g_class = nullptr;

constexpr UWORD LOGO_WIDTH = 64, LOGO_HEIGHT = 43, LOGO_DEPTH = 5;
// The last of the 32 colours five planes allow. All five bits are set, so a white pixel appears in
// every plane.
constexpr UBYTE LOGO_WHITE = 31;

SplashWindowData *data_of(IClass *cl, Object *obj) { return static_cast<SplashWindowData *>(INST_DATA(cl, obj)); }

// The logo: a "T" in white on a blue that darkens downwards, colour 0
// (left undrawn) around it.
UBYTE logo_pixel(LONG x, LONG y)
{
    // Leaves two columns free at each side and one row at the top and bottom of the 64 by 43
    // picture.
    if (x < 2 || x > 61 || y < 1 || y > 41)
        return 0;
    // Bar (columns 14 to 49) and stem (28 to 35) share the middle of the 64 columns, 31.5.
    bool bar = y >= 7 && y <= 13 && x >= 14 && x <= 49;
    bool stem = y > 13 && y <= 35 && x >= 28 && x <= 35;
    // The shade runs from colour 1 at y = 1 to colour 20 at y = 41 (1 + 800 / 41), exactly the
    // range logo_palette fills. A change here needs the same change there.
    return bar || stem ? LOGO_WHITE : UBYTE(1 + (y - 1) * 20 / 41);
}

// The logo as an uncompressed ILBM body: rows of the five planes in turn.
const UBYTE *logo_body()
{
    static std::vector<UBYTE> body;
    // Built on the first call only; a filled vector marks it as done.
    if (!body.empty())
        return body.data();
    // ILBM rows are padded to whole 16-bit words: 64 pixels give 4 words, 8 bytes. The body is
    // then 8 * 5 * 43 = 1720 bytes.
    const LONG rowBytes = 2 * ((LOGO_WIDTH + 15) / 16);
    body.assign(size_t(rowBytes) * LOGO_DEPTH * LOGO_HEIGHT, 0);
    // The leftmost pixel is the highest bit of its byte. For x = 10, y = 2, plane 3 the byte is (2
    // * 5 + 3) * 8 + 1 = 105 and the mask 0x80 >> 2 = 0x20. Bits are only ever set, so the body
    // must start zeroed.
    for (LONG y = 0; y < LOGO_HEIGHT; y++)
        for (LONG plane = 0; plane < LOGO_DEPTH; plane++)
            for (LONG x = 0; x < LOGO_WIDTH; x++)
                if ((logo_pixel(x, y) >> plane) & 1)
                    body[size_t((y * LOGO_DEPTH + plane) * rowBytes + x / 8)] |= UBYTE(0x80 >> (x % 8));
    return body.data();
}

const ULONG *logo_palette()
{
    // Three components for each of 32 colours, 96 in all. Being static, entries not set below stay
    // 0.
    static ULONG palette[3 << LOGO_DEPTH];
    // Repeats the byte through all 32 bits, so 0x10 becomes 0x10101010 and 0xFF becomes full
    // intensity.
    auto component = [](ULONG byte) { return byte * 0x01010101u; };
    // Green rises from 0x34 to 0x80 while blue falls from 0xEA to 0x78; red stays the same.
    for (ULONG i = 1; i <= 20; i++) {
        palette[i * 3] = component(0x10);
        palette[i * 3 + 1] = component(0x30 + i * 4);
        palette[i * 3 + 2] = component(0xF0 - i * 6);
    }
    for (ULONG c = 0; c < 3; c++)
        palette[LOGO_WHITE * 3 + c] = component(0xFF);
    return palette;
}

Object *text_line(CONST_STRPTR text, CONST_STRPTR preParse)
{
    return MUI_NewObject("Text.mui", MUIA_Text_Contents, text, MUIA_Text_PreParse, preParse ? preParse : "",
                         TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Compression 0 matches the plain rows of logo_body, and transparent colour 0 matches the
    // margin from logo_pixel. Fixed size and zero inner spacing keep the frame tight around the
    // picture.
    Object *logo = MUI_NewObject("Bodychunk.mui", MUIA_Bodychunk_Body, IPTR(logo_body()), MUIA_Bodychunk_Depth,
                                 LOGO_DEPTH, MUIA_Bodychunk_Compression, 0, MUIA_Bodychunk_Masking, 2,
                                 MUIA_Bitmap_Transparent, 0, MUIA_Bitmap_SourceColors, IPTR(logo_palette()),
                                 MUIA_Bitmap_Width, LOGO_WIDTH, MUIA_Bitmap_Height, LOGO_HEIGHT, MUIA_FixWidth,
                                 LOGO_WIDTH, MUIA_FixHeight, LOGO_HEIGHT, MUIA_Frame, MUIV_Frame_Group, MUIA_Weight,
                                 0, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                                 TAG_DONE);
    // The flexible spaces above and below keep the logo centred when the text column is taller.
    Object *logoColumn = logo ? MUI_NewObject("Group.mui", MUIA_Weight, 0, MUIA_Group_Child,
                                              MUI_MakeObject(MUIO_VSpace, 0), MUIA_Group_Child, logo,
                                              MUIA_Group_Child, MUI_MakeObject(MUIO_VSpace, 0), TAG_DONE)
                              : nullptr;
    Object *gauge = MUI_NewObject("Gauge.mui", MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max, SPLASH_STEPS,
                                  MUIA_Gauge_Current, 0, MUIA_Gauge_InfoText, "", MUIA_Frame, MUIV_Frame_Gauge,
                                  TAG_DONE);
    // The escape for bold is written as two literals because "\x1bb" would be read as one longer
    // hex number.
    Object *textColumn = gauge ? MUI_NewObject("Group.mui", MUIA_Group_Child, text_line("Trevane", "\x1b" "b"),
                                               MUIA_Group_Child, text_line(TOOLKIT_PROGRAM_VERSION, nullptr),
                                               MUIA_Group_Child, text_line("A web browser", nullptr),
                                               MUIA_Group_Child, gauge, TAG_DONE)
                               : nullptr;
    Object *root = logoColumn && textColumn
                       ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, logoColumn,
                                       MUIA_Group_Child, MUI_MakeObject(MUIO_VBar, 2), MUIA_Group_Child, textColumn,
                                       TAG_DONE)
                       : nullptr;
    if (!root) {
        // A made column owns its logo or gauge, so only the outer object is freed.
        MUI_DisposeObject(logoColumn ? logoColumn : logo);
        MUI_DisposeObject(textColumn ? textColumn : gauge);
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Window_NoMenus, TRUE},       {MUIA_Window_CloseGadget, FALSE}, {MUIA_Window_DepthGadget, FALSE},
        {MUIA_Window_DragBar, FALSE},      {MUIA_Window_SizeGadget, FALSE},  {MUIA_Window_Activate, FALSE},
        {MUIA_Window_Borderless, TRUE},    {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    *data_of(cl, obj) = {gauge, 0};
    return IPTR(obj);
}

IPTR on_Status(IClass *cl, Object *obj, const MP_Splash_Status *msg)
{
    (void)obj;
    SplashWindowData *data = data_of(cl, obj);
    // Counts calls, whatever their text: the seventh fills the gauge, whose maximum is
    // SPLASH_STEPS.
    data->steps++;
    SetAttrs(data->gauge, MUIA_Gauge_InfoText, msg->text ? msg->text : "", MUIA_Gauge_Current, data->steps,
             TAG_DONE);
    // Comes after the gauge has changed, so that the redraw already shows the new step.
    GUI_InputBuffered();
    return 0;
}

// OM_DISPOSE needs no case: the gauge belongs to the window's object tree and goes with it.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_Splash_Status: return on_Status(cl, obj, reinterpret_cast<MP_Splash_Status *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL SplashWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(SplashWindowData), dispatcher);
    return g_class ? TRUE : FALSE;
}

// While a splash window still exists MUI refuses the deletion, and the pointer stays valid for
// another try.
void SplashWindow_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *SplashWindow_GetClass() { return g_class; }

Object *SplashWindow_Gauge(Object *window)
{
    // The class is compared exactly, so another kind of window gives NULL and its instance data is
    // not misread as SplashWindowData.
    if (!window || !g_class || OCLASS(window) != g_class->mcc_Class)
        return nullptr;
    return data_of(g_class->mcc_Class, window)->gauge;
}
