// The transfer animation: the toolbar's logo, moving while a transfer runs.

#include "ui/TransferAnimClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/App.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "platform/base/TagItem.h"
#include "platform/dos/File.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/iff/ILBM.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"

namespace {

// Shows one frame of a shared picture strip and steps through the strip while a transfer runs.
// Setup of the first logo loads the strip into g_share, and each logo then adds its own timer to
// the application. A tick reaches on_NextFrame, which moves the object's frame on and asks for a
// redraw, and on_Draw copies that part of the strip to the window. Setting MA_TransferAnim_Running
// only changes flags that the next tick reads. Cleanup undoes Setup, and the picture goes when the
// user count is back at zero.
struct TransferAnimData {
    LONG frame;                      // the frame shown
    // Set by a start and cleared by the tick that brings the logo to rest, so it outlasts running
    // by up to one tick.
    ULONG active;                    // the timer still has something to do
    ULONG running;                   // MA_TransferAnim_Running
    MUI_InputHandlerNode frameTimer; // MM_TransferAnim_NextFrame every frame interval
    Object *contextMenu;
};

// The picture, shared by every logo that is set up.
struct AnimShare {
    BitMap *picture = nullptr;
    ULONG pictureWidth = 0;
    ULONG frameWidth = TRANSFERANIM_FRAME_WIDTH;
    ULONG frameHeight = TRANSFERANIM_FRAME_HEIGHT;
    ULONG frameTicks = TRANSFERANIM_FRAME_TICKS;
    ULONG frames = 0;
    // Logos between Setup and Cleanup. A failed load counts too, so it is not tried again until
    // the count has been back at zero.
    ULONG users = 0;
    std::string path = "PROGDIR:TransferAnim";
};

constexpr ULONG MIN_FRAME_TICKS = 10;
constexpr IPTR MENU_HIDE = 1;
constexpr char DRAG_URL[] = "About:";
constexpr char DRAG_TITLE[] = "About T\xb3";

MUI_CustomClass *g_class = nullptr;
AnimShare g_share;

TransferAnimData *data_of(IClass *cl, Object *obj)
{
    return static_cast<TransferAnimData *>(INST_DATA(cl, obj));
}

// "NAME=value" lines of the picture's tool-type file; value -1 when absent
// or not a decimal number.
LONG tool_type(const std::string &file, const char *name)
{
    BPTR handle = Open(file.c_str(), MODE_OLDFILE);
    if (!handle)
        return -1;
    LONG value = -1;
    const size_t length = std::strlen(name);
    char line[256];
    // Reading ends at the first usable value or after 1000 reads. A match must begin the line, so
    // asking for WIDTH does not find FRAMEWIDTH=42.
    for (int lines = 0; lines < 1000 && value < 0 && FGets(handle, line, sizeof line); ++lines) {
        if (strncasecmp(line, name, length) != 0 || line[length] != '=')
            continue;
        char *end = nullptr;
        const long number = std::strtol(line + length + 1, &end, 10);
        // At least one digit is needed and text after the number is ignored: =42px gives 42, while
        // =px, =-5 and =200000 leave value at -1 and the search goes on.
        if (end != line + length + 1 && number >= 0 && number <= 100000)
            value = LONG(number);
    }
    Close(handle);
    return value;
}

// Puts back the default sizes and interval as well: load_picture overwrites the interval only when
// the tool types name one, and on_AskMinMax reads the sizes even with no picture.
void free_picture()
{
    FreeBitMap(g_share.picture);
    g_share.picture = nullptr;
    g_share.frames = 0;
    g_share.pictureWidth = 0;
    g_share.frameWidth = TRANSFERANIM_FRAME_WIDTH;
    g_share.frameHeight = TRANSFERANIM_FRAME_HEIGHT;
    g_share.frameTicks = TRANSFERANIM_FRAME_TICKS;
}

// The strip as a true-colour bitmap; nothing is shown when it cannot be
// read.
void load_picture()
{
    // Both early returns leave frames at 0 and the defaults in place: the logo keeps its room of
    // 42 by 36 pixels, on_Draw adds no picture and on_NextFrame does nothing.
    ILBMPicture *image = nullptr;
    if (ILBM_Load(g_share.path.c_str(), &image) != 0 || !image)
        return;
    BitMap *bitmap = AllocBitMap(image->width, image->height, 24, BMF_CLEAR, nullptr);
    if (!bitmap) {
        ILBM_Free(image);
        return;
    }
    for (ULONG y = 0; y < image->height; ++y)
        std::memcpy(Graphics_SurfaceRow(bitmap, LONG(y)), image->pixels + size_t(y) * image->width,
                    size_t(image->width) * 4);
    g_share.picture = bitmap;
    g_share.pictureWidth = image->width;
    g_share.frameHeight = image->height;
    // A strip 672 pixels wide gives 672 / 16 = 42. The lower bound keeps a strip under 16 pixels
    // from giving 0, by which the frame count below would divide.
    g_share.frameWidth = std::max<ULONG>(1, image->width / TRANSFERANIM_STRIP_FRAMES);
    ILBM_Free(image);

    const std::string toolTypes = g_share.path + ".info";
    LONG width = tool_type(toolTypes, "FRAMEWIDTH");
    if (width < 0)
        width = tool_type(toolTypes, "WIDTH");
    if (width > 0)
        g_share.frameWidth = ULONG(width);
    const LONG ticks = tool_type(toolTypes, "FRAMETICKS");
    if (ticks >= 0)
        g_share.frameTicks = std::max<ULONG>(MIN_FRAME_TICKS, ULONG(ticks));
    // Pixels left over at the right make no frame: 100 pixels at FRAMEWIDTH=42 are 2 frames.
    g_share.frames = std::max<ULONG>(1, g_share.pictureWidth / g_share.frameWidth);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    static const NewMenu menu[] = {
        {NM_TITLE, "Animation", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Hide animation", nullptr, 0, 0, reinterpret_cast<APTR>(MENU_HIDE)},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    Object *strip = MUI_MakeMenustrip(menu);
    TagItem tags[] = {{MUIA_Draggable, TRUE}, {MUIA_ContextMenu, IPTR(strip)}, {TAG_MORE, IPTR(msg->ops_AttrList)}};
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj) {
        if (strip)
            MUI_DisposeObject(strip);
        return 0;
    }
    TransferAnimData *data = data_of(cl, obj);
    data->contextMenu = strip;
    data->frameTimer.ihn_Object = obj;
    data->frameTimer.ihn_Flags = MUIIHNF_TIMER;
    data->frameTimer.ihn_Method = MM_TransferAnim_NextFrame;
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // The strip pointer lies in the instance data, which goes with the object in the superclass
    // call, so it has to be used first.
    if (Object *strip = data_of(cl, obj)->contextMenu)
        MUI_DisposeObject(strip);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    if (TagItem *tag = FindTagItem(MA_TransferAnim_Running, msg->ops_AttrList)) {
        TransferAnimData *data = data_of(cl, obj);
        // TRUE before the resting tick has come carries on from the current frame. FALSE on a logo
        // at rest leaves active at 0, so nothing is redrawn.
        data->running = tag->ti_Data ? 1 : 0;
        // A stopped logo keeps moving until the next tick puts it to rest.
        if (data->running)
            data->active = 1;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    // The strings are constants, so the pointers given out stay valid. A nonzero MA_Drag_URL is
    // also what the location field looks for before it accepts a drop.
    switch (msg->opg_AttrID) {
    case MA_Drag_URL: *msg->opg_Storage = IPTR(DRAG_URL); return TRUE;
    case MA_Drag_Title: *msg->opg_Storage = IPTR(DRAG_TITLE); return TRUE;
    case MA_TransferAnim_Running: *msg->opg_Storage = data_of(cl, obj)->running; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_ContextMenuChoice(IClass *, Object *, const MUIP_ContextMenuChoice *msg)
{
    if (!msg->item || GUI_GetAttr(msg->item, MUIA_UserData) != MENU_HIDE)
        return 0;
    Prefs_SetInt(PREF_GENERAL_HIDEANIMATION, 1);
    // Pushed: the rebuild disposes of this very object.
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_PushMethod, App_Object, 2, MM_App_BroadcastToWindows,
                 MM_Browser_BuildLogoButton);
    return 0;
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    // The superclass values are added to, not replaced, as they hold the frame and inner spacing.
    // MUI asks for the sizes after Setup, so the picture's own measures are known by now.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax *mm = msg->MinMaxInfo;
    const LONG width = LONG(g_share.frameWidth), height = LONG(g_share.frameHeight);
    mm->MinWidth += width;
    mm->DefWidth += width;
    mm->MaxWidth += width;
    mm->MinHeight += height;
    mm->DefHeight += height;
    mm->MaxHeight += height;
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWMASK) || !rp || !g_share.picture)
        return 0;
    // Never past the picture, nor past the object's own box.
    const LONG source = data_of(cl, obj)->frame * LONG(g_share.frameWidth);
    // Frame 14 of a 672-pixel strip starts at 588 and has 84 pixels left, so 42 are copied. A
    // frame number kept from a wider picture can start past the end; the width is then not
    // positive and nothing is drawn.
    const LONG width =
        std::min({LONG(g_share.frameWidth), LONG(g_share.pictureWidth) - source, _mwidth(obj)});
    const LONG height = std::min(LONG(g_share.frameHeight), _mheight(obj));
    if (width > 0 && height > 0)
        BltBitMapRastPort(g_share.picture, source, 0, rp, _mleft(obj), _mtop(obj), width, height, 0xC0);
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    // Counted only after the superclass agreed, because MUI sends no Cleanup for a failed Setup. A
    // failed load does not fail Setup.
    if (!g_share.users++)
        load_picture();
    TransferAnimData *data = data_of(cl, obj);
    data->frameTimer.ihn_Millis = g_share.frameTicks;
    if (Object *app = _app(obj))
        DoMethod(app, MUIM_Application_AddInputHandler, &data->frameTimer);
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    if (Object *app = _app(obj))
        DoMethod(app, MUIM_Application_RemInputHandler, &data_of(cl, obj)->frameTimer);
    if (g_share.users && !--g_share.users)
        free_picture();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_NextFrame(IClass *cl, Object *obj)
{
    TransferAnimData *data = data_of(cl, obj);
    // With 1 frame the modulus below would be 0, so this test also guards the division.
    if (g_share.frames < 2 || !data->active)
        return 0;
    // With 16 frames the modulus is 15: 13 goes to 14, and 14 goes back to 0.
    if (data->running) {
        // The last frame of the strip is never shown while moving.
        data->frame = LONG((ULONG(data->frame) + 1) % (g_share.frames - 1));
    } else {
        data->active = 0;
        data->frame = 0;
    }
    MUI_Redraw(obj, MADF_DRAWUPDATE);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_ContextMenuChoice:
        return on_ContextMenuChoice(cl, obj, reinterpret_cast<MUIP_ContextMenuChoice *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_TransferAnim_NextFrame: return on_NextFrame(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL TransferAnim_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(TransferAnimData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void TransferAnim_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *TransferAnim_GetClass() { return g_class; }

void TransferAnim_SetPicturePath(CONST_STRPTR path)
{
    // Copied, so the caller's string may go away. A picture already loaded stays until the last
    // logo is cleaned up.
    g_share.path = path ? path : "PROGDIR:TransferAnim";
}

TransferAnimPicture TransferAnim_Picture()
{
    return {g_share.frameWidth, g_share.frameHeight, g_share.frameTicks, g_share.frames};
}

LONG TransferAnim_Frame(Object *anim)
{
    return anim && g_class ? data_of(g_class->mcc_Class, anim)->frame : 0;
}
