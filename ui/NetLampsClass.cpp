// The network lamps: one lamp per connection slot, fed by the network
// server from its own task.

#include "ui/NetLampsClass.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/TransferStatus.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Draws small state lamps from one table shared by the lamp objects. A state change from another
// task updates the table under a lock and queues a redraw to the objects that are set up; their
// own task then copies the matching image out of a strip of prepared lamps. The first set-up makes
// that strip and the last clean-up frees it, so the two must stay paired. The lock is not
// recursive, so code that holds it must not start a redraw, which takes it again.
struct NetLampsData {
    Object *object;  // the lamp object itself, for queuing methods to it
    LONG lampTop;    // window y of the first lamp row, set on MUIM_Show
};

// Indexed by lamp state. The same index gives the image's place in the strip, so the order here
// and the state numbers belong together.
constexpr ULONG STATE_COLOURS[NETLAMPS_STATES] = {0x3f390a, 0x8f0000, 0xef0000, 0x00cf00, 0x008f00, 0x7f7689};
constexpr ULONG HIGHLIGHT = 0xffffff;
// Two lamp rows of 7 pixels at a pitch of 8: the second covers 8 to 14.
constexpr LONG LAMP_ROWS_HEIGHT = 15;

// Shared by all lamp objects. The lock guards the states, the pending
// redraws, the object list and the lamp count; drawing takes it too, so the
// network server never writes what the main task reads at that moment.
struct LampShare {
    std::mutex lock;
    UBYTE states[NETLAMPS_SLOTS] = {};
    UBYTE pending[NETLAMPS_SLOTS] = {};  // per slot: lamp objects that still have to draw it
    std::vector<Object *> objects;       // set up
    ULONG count = 8;
    BitMap *images = nullptr;            // six 7 x 7 lamps side by side
    // Matches the length of the object list whenever the lock is free. NetLamps_SetState copies it
    // into pending as the number of redraws owed.
    ULONG users = 0;
};

MUI_CustomClass *g_class = nullptr;
// Never freed: the network server may still set a state while the program
// ends after the class is gone.
LampShare &share()
{
    static LampShare *s = new LampShare;
    return *s;
}

NetLampsData *data_of(IClass *cl, Object *obj) { return static_cast<NetLampsData *>(INST_DATA(cl, obj)); }

// Rounds up, so an odd count puts the extra lamp in the first row: 8 gives 4, 5 gives 3.
ULONG lamps_per_row(ULONG count) { return (count + 1) / 2; }

void pixel(RastPort *rp, LONG x, LONG y) { WritePixel(rp, x, y); }

void row(RastPort *rp, LONG x0, LONG x1, LONG y)
{
    for (LONG x = x0; x <= x1; ++x)
        pixel(rp, x, y);
}

void column(RastPort *rp, LONG x, LONG y0, LONG y1)
{
    for (LONG y = y0; y <= y1; ++y)
        pixel(rp, x, y);
}

// The six lamp images, drawn once with the pens of the first lamp object.
BitMap *make_images(Object *obj)
{
    BitMap *images = AllocBitMap(NETLAMPS_SIZE * NETLAMPS_STATES, NETLAMPS_SIZE, 24, BMF_CLEAR, nullptr);
    if (!images)
        return nullptr;
    const LONG *pens = _pens(obj);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = images;
    SetAPen(&rp, pens[MPEN_BACKGROUND]);
    // RectFill includes its end corner, hence the two - 1. The corners of each lamp cell are not
    // drawn again below and keep this background pen.
    RectFill(&rp, 0, 0, NETLAMPS_SIZE * NETLAMPS_STATES - 1, NETLAMPS_SIZE - 1);
    for (LONG i = 0; i < LONG(NETLAMPS_STATES); ++i) {
        const LONG x = LONG(NETLAMPS_SIZE) * i;
        // Shadow on the upper left edge and shine on the lower right one make the lamp look
        // sunken; the state colour then fills the inside, with one highlight pixel at 2, 2.
        SetAPen(&rp, pens[MPEN_SHADOW]);
        row(&rp, x + 2, x + 4, 0);
        pixel(&rp, x + 1, 1);
        column(&rp, x, 2, 4);
        pixel(&rp, x + 1, 5);
        SetAPen(&rp, pens[MPEN_SHINE]);
        pixel(&rp, x + 5, 1);
        column(&rp, x + 6, 2, 4);
        pixel(&rp, x + 5, 5);
        row(&rp, x + 2, x + 4, 6);
        SetRPAttrs(&rp, RPTAG_APenColor, STATE_COLOURS[i], TAG_DONE);
        row(&rp, x + 2, x + 4, 1);
        for (LONG y = 2; y <= 4; ++y)
            row(&rp, x + 1, x + 5, y);
        row(&rp, x + 2, x + 4, 5);
        SetRPAttrs(&rp, RPTAG_APenColor, HIGHLIGHT, TAG_DONE);
        pixel(&rp, x + 2, 2);
    }
    return images;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (obj)
        *data_of(cl, obj) = {obj, 0};
    return IPTR(obj);
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    ULONG count;
    {
        std::lock_guard<std::mutex> hold(share().lock);
        count = share().count;
    }
    // The last lamp needs no gap after it: 8 lamps give 4 * 8 - 1 = 31 pixels.
    const LONG width = LONG(lamps_per_row(count) * NETLAMPS_PITCH) - 1;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // All three widths grow by the same amount, so the lamps add no room to stretch sideways. The
    // height may grow, and on_Show centres the rows in it.
    mm->MinWidth += width;
    mm->DefWidth += width;
    mm->MaxWidth += width;
    mm->MinHeight += LAMP_ROWS_HEIGHT;
    mm->DefHeight += LAMP_ROWS_HEIGHT;
    mm->MaxHeight += 10000;
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWMASK) || !rp)
        return 0;
    const bool full = (msg->flags & MADF_DRAWOBJECT) != 0;
    const LONG top = data_of(cl, obj)->lampTop;
    LampShare &s = share();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.images)
        return 0;
    for (ULONG i = 0; i < s.count; ++i) {
        // An update draws just the slots with a redraw pending and uses up one per slot. A full
        // redraw draws every counted slot and leaves the counters alone, so an update queued
        // earlier may draw a slot once more.
        if (!full) {
            if (!s.pending[i])
                continue;
            --s.pending[i];
        }
        const NetLampPlace place = NetLamps_Place(s.count, i);
        // The state picks the image: state 3 starts at x = 21 of the strip.
        BltBitMapRastPort(s.images, LONG(NETLAMPS_SIZE * s.states[i]), 0, rp, _mleft(obj) + place.x, top + place.y,
                          NETLAMPS_SIZE, NETLAMPS_SIZE, 0xC0);
    }
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    // The clamp keeps the count inside the fixed state and pending arrays, which on_Draw indexes
    // up to this count.
    const LONG count = std::clamp<LONG>(Prefs_GetInt(PREF_NET_MAXCONNECTIONS, 8), 1, LONG(NETLAMPS_SLOTS));
    LampShare &s = share();
    std::lock_guard<std::mutex> hold(s.lock);
    s.count = ULONG(count);
    if (!s.users)
        s.images = make_images(obj);
    ++s.users;
    s.objects.push_back(obj);
    return TRUE;
}

IPTR on_Show(IClass *cl, Object *obj, Msg msg)
{
    const IPTR shown = DoSuperMethodA(cl, obj, msg);
    // With an inner height of 25 the lamps start 5 pixels below the inner top.
    data_of(cl, obj)->lampTop = _mtop(obj) + (_mheight(obj) - LAMP_ROWS_HEIGHT) / 2;
    return shown;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    {
        LampShare &s = share();
        std::lock_guard<std::mutex> hold(s.lock);
        s.objects.erase(std::remove(s.objects.begin(), s.objects.end(), obj), s.objects.end());
        if (s.users && !--s.users) {
            FreeBitMap(s.images);
            s.images = nullptr;
        }
        // No slot waits for an object that is gone.
        for (UBYTE &pending : s.pending)
            pending = UBYTE(std::min<ULONG>(pending, s.users));
    }
    // Comes after the object has left the list: from then on NetLamps_SetState queues nothing more
    // to it, so no redraw can follow this call and reach an object without set-up.
    MethodQueue_Forget(obj);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Redraw(Object *obj)
{
    // Leads to on_Draw, which takes the lamp lock, so the lock must not be held here.
    MUI_Redraw(obj, MADF_DRAWUPDATE);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Show: return on_Show(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MM_NetLamps_Redraw: return on_Redraw(obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL NetLamps_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(NetLampsData), dispatcher);
    if (!g_class)
        return FALSE;
    (void)share();
    Transfer_SetLampFunction(NetLamps_SetState);
    return TRUE;
}

void NetLamps_DeleteClass()
{
    // The network server is cut off from the lamps before the class goes. If the class cannot be
    // deleted, g_class stays set and a later NetLamps_CreateClass uses it again.
    Transfer_SetLampFunction(nullptr);
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *NetLamps_GetClass() { return g_class; }

void NetLamps_SetState(LONG slot, LONG state)
{
    if (slot < 0 || slot >= LONG(NETLAMPS_SLOTS) || state < 0 || state >= LONG(NETLAMPS_STATES))
        return;
    LampShare &s = share();
    std::lock_guard<std::mutex> hold(s.lock);
    // Nothing is queued when the state is the same and every set-up object still owes a redraw.
    // With no object set up, a new state is just stored for the next window.
    if (s.pending[slot] >= s.users && s.states[slot] == UBYTE(state))
        return;
    s.pending[slot] = UBYTE(s.users);
    s.states[slot] = UBYTE(state);
    // Queued under the lock, so on_Cleanup cannot take an object away between finding it in the
    // list and pushing its method.
    for (Object *obj : s.objects)
        MethodQueue_Push(obj, 1, MM_NetLamps_Redraw);
}

LONG NetLamps_State(LONG slot)
{
    if (slot < 0 || slot >= LONG(NETLAMPS_SLOTS))
        return 0;
    std::lock_guard<std::mutex> hold(share().lock);
    return share().states[slot];
}

ULONG NetLamps_Colour(LONG state)
{
    return state >= 0 && state < LONG(NETLAMPS_STATES) ? STATE_COLOURS[state] : 0;
}

NetLampPlace NetLamps_Place(ULONG count, ULONG slot)
{
    // At least 1, or a count of 0 would divide by zero below.
    const ULONG perRow = std::max<ULONG>(1, lamps_per_row(count));
    const ULONG rowIndex = slot < perRow ? 0 : 1;
    // With 5 lamps, 3 go in the first row: slot 1 is at 8, 0, slot 2 at 16, 3 after the shift
    // below, and slot 4 at 8, 8.
    NetLampPlace place = {LONG(NETLAMPS_PITCH * (slot % perRow)), LONG(NETLAMPS_PITCH * rowIndex)};
    // The lone last lamp of the first row of an odd count sits between the rows.
    if ((count & 1) && slot == perRow - 1)
        place.y += 3;
    return place;
}
