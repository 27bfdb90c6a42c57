// List.mui and Listview.mui: rows in columns.

#include "platform/mui/ListClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/display/RawKey.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/TextEngine.h"
#include "platform/mui/WindowClass.h"

namespace {

constexpr LONG kMaxColumns = 16;
constexpr LONG kColumnGap = 6;
constexpr ULONG kDoubleClickMicros = 500000;

struct Image {
    Object *obj;
    char handle[17];
};

struct ListData {
    std::vector<APTR> *entries;
    std::vector<Image *> *images;
    std::vector<char> *bars;  // per column: a line after it
    Hook *construct;
    Hook *destruct;
    Hook *display;
    Hook *compare;
    LONG active;
    LONG first;
    LONG minLineHeight;
    BOOL title;
    BOOL quiet;
    ULONG lastSeconds;
    ULONG lastMicros;
    LONG lastRow;
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

IClass *g_class;
IClass *g_listviewClass;

ListData *data_of(Object *obj) { return static_cast<ListData *>(INST_DATA(g_class, obj)); }

LONG count_of(const ListData *data) { return static_cast<LONG>(data->entries->size()); }

APTR construct(ListData *data, APTR entry)
{
    if (data->construct == MUI_LIST_CONSTRUCT_STRING)
        return entry ? strdup(static_cast<const char *>(entry)) : nullptr;
    if (data->construct)
        return reinterpret_cast<APTR>(CallHookPkt(data->construct, nullptr, entry));
    return entry;
}

void destruct(ListData *data, APTR entry)
{
    if (data->destruct == MUI_LIST_DESTRUCT_STRING)
        std::free(entry);
    else if (data->destruct)
        CallHookPkt(data->destruct, nullptr, entry);
}

LONG columns_of(const ListData *data) { return std::max<LONG>(1, static_cast<LONG>(data->bars->size())); }

// The column texts of an entry (NULL entry: the titles).
void cells(ListData *data, APTR entry, const char *out[kMaxColumns])
{
    std::fill(out, out + kMaxColumns, nullptr);
    if (data->display)
        CallHookPkt(data->display, out, entry);
    else
        out[0] = static_cast<const char *>(entry);
}

int compare(ListData *data, APTR a, APTR b)
{
    if (data->compare)
        return static_cast<int>(static_cast<SIPTR>(CallHookPkt(data->compare, a, b)));
    return std::strcmp(a ? static_cast<const char *>(a) : "", b ? static_cast<const char *>(b) : "");
}

void set_format(ListData *data, CONST_STRPTR format)
{
    data->bars->clear();
    std::string spec = format ? format : "";
    size_t start = 0;
    do {
        size_t comma = spec.find(',', start);
        std::string part = spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        data->bars->push_back(part.find("BAR") != std::string::npos ? 1 : 0);
        start = comma == std::string::npos ? spec.size() + 1 : comma + 1;
    } while (start <= spec.size() && static_cast<LONG>(data->bars->size()) < kMaxColumns);
}

LONG row_height(Object *obj, const ListData *data)
{
    return std::max<LONG>(data->minLineHeight, _font(obj) ? _font(obj)->tf_YSize : 8);
}

LONG resolve_pos(const ListData *data, IPTR pos, IPTR activeValue)
{
    if (pos == activeValue)
        return data->active;
    return static_cast<LONG>(static_cast<SIPTR>(pos));
}

void redraw(Object *obj, ListData *data)
{
    if (!data->quiet)
        MUI_Redraw(obj, MADF_DRAWOBJECT);
}

void set_active(Object *obj, ListData *data, LONG row)
{
    if (row < 0 || row >= count_of(data))
        row = -1;
    SetAttrs(obj, MUIA_List_Active, row < 0 ? MUIV_List_Active_Off : static_cast<IPTR>(row), TAG_DONE);
}

LONG insert_one(ListData *data, APTR entry, IPTR pos)
{
    APTR stored = construct(data, entry);
    if (!stored && entry)
        return -1;
    auto &entries = *data->entries;
    LONG at;
    if (pos == MUIV_List_Insert_Bottom) {
        at = count_of(data);
    } else if (pos == MUIV_List_Insert_Active) {
        at = data->active >= 0 ? data->active : count_of(data);
    } else if (pos == MUIV_List_Insert_Sorted) {
        at = 0;
        while (at < count_of(data) && compare(data, entries[static_cast<size_t>(at)], stored) <= 0)
            ++at;
    } else {
        at = std::clamp<LONG>(static_cast<LONG>(static_cast<SIPTR>(pos)), 0, count_of(data));
    }
    entries.insert(entries.begin() + at, stored);
    if (data->active >= at)
        ++data->active;
    return at;
}

void apply_tags(ListData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_List_ConstructHook: data->construct = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_List_DestructHook: data->destruct = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_List_DisplayHook: data->display = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_List_CompareHook: data->compare = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_List_Format: set_format(data, reinterpret_cast<CONST_STRPTR>(tag->ti_Data)); break;
        case MUIA_List_Title: data->title = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_List_MinLineHeight: data->minLineHeight = static_cast<LONG>(tag->ti_Data); break;
        case MUIA_List_Quiet: data->quiet = tag->ti_Data ? TRUE : FALSE; break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_ReadList},
                          {MUIA_Background, MUII_ListBack},
                          {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    ListData *data = data_of(obj);
    data->entries = new (std::nothrow) std::vector<APTR>;
    data->images = new (std::nothrow) std::vector<Image *>;
    data->bars = new (std::nothrow) std::vector<char>;
    if (!data->entries || !data->images || !data->bars) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    data->active = -1;
    data->lastRow = -1;
    set_format(data, nullptr);
    apply_tags(data, msg->ops_AttrList);
    auto source = reinterpret_cast<APTR *>(GetTagData(MUIA_List_SourceArray, 0, msg->ops_AttrList));
    for (size_t i = 0; source && source[i]; ++i)
        insert_one(data, source[i], MUIV_List_Insert_Bottom);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ListData *data = data_of(obj);
    if (data->entries)
        for (APTR entry : *data->entries)
            destruct(data, entry);
    if (data->images)
        for (Image *image : *data->images) {
            MUI_ForgetTextObject(image->obj);
            delete image;
        }
    delete data->entries;
    delete data->images;
    delete data->bars;
    data->entries = nullptr;
    data->images = nullptr;
    data->bars = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ListData *data = data_of(obj);
    bool wasQuiet = data->quiet;
    apply_tags(data, msg->ops_AttrList);
    if (const TagItem *tag = FindTagItem(MUIA_List_Active, msg->ops_AttrList)) {
        LONG row = tag->ti_Data == MUIV_List_Active_Off ? -1 : static_cast<LONG>(static_cast<SIPTR>(tag->ti_Data));
        data->active = row >= 0 && row < count_of(data) ? row : -1;
        redraw(obj, data);
    } else if (wasQuiet && !data->quiet) {
        redraw(obj, data);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ListData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_List_Entries: *store = static_cast<IPTR>(count_of(data)); return TRUE;
    case MUIA_List_Active: *store = data->active < 0 ? MUIV_List_Active_Off : static_cast<IPTR>(data->active); return TRUE;
    case MUIA_List_Quiet: *store = data->quiet; return TRUE;
    case MUIA_List_Title: *store = data->title; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_InsertSingle(Object *obj, MUIP_List_InsertSingle *msg)
{
    ListData *data = data_of(obj);
    LONG at = insert_one(data, msg->entry, msg->pos);
    if (at >= 0) {
        SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_List_Entries, count_of(data), TAG_DONE);
        redraw(obj, data);
    }
    return static_cast<IPTR>(static_cast<SIPTR>(at));
}

IPTR on_Insert(Object *obj, MUIP_List_Insert *msg)
{
    ListData *data = data_of(obj);
    IPTR pos = msg->pos;
    for (SIPTR i = 0; msg->entries && (msg->count < 0 ? msg->entries[i] != nullptr : i < msg->count); ++i) {
        LONG at = insert_one(data, msg->entries[i], pos);
        // The next one goes after it, unless the list keeps its order.
        if (at >= 0 && pos != MUIV_List_Insert_Sorted && pos != MUIV_List_Insert_Bottom)
            pos = static_cast<IPTR>(at + 1);
    }
    redraw(obj, data);
    return TRUE;
}

IPTR on_Remove(Object *obj, MUIP_List_Remove *msg)
{
    ListData *data = data_of(obj);
    LONG row = msg->pos == MUIV_List_Remove_Last ? count_of(data) - 1 : resolve_pos(data, msg->pos, MUIV_List_Remove_Active);
    if (row < 0 || row >= count_of(data))
        return FALSE;
    destruct(data, (*data->entries)[static_cast<size_t>(row)]);
    data->entries->erase(data->entries->begin() + row);
    if (data->active == row)
        set_active(obj, data, std::min(row, count_of(data) - 1));
    else if (data->active > row)
        --data->active;
    redraw(obj, data);
    return TRUE;
}

IPTR on_Clear(Object *obj)
{
    ListData *data = data_of(obj);
    for (APTR entry : *data->entries)
        destruct(data, entry);
    data->entries->clear();
    data->first = 0;
    if (data->active >= 0)
        set_active(obj, data, -1);
    redraw(obj, data);
    return TRUE;
}

IPTR on_GetEntry(Object *obj, MUIP_List_GetEntry *msg)
{
    ListData *data = data_of(obj);
    LONG row = resolve_pos(data, msg->pos, MUIV_List_GetEntry_Active);
    APTR entry = row >= 0 && row < count_of(data) ? (*data->entries)[static_cast<size_t>(row)] : nullptr;
    if (msg->entry)
        *msg->entry = entry;
    return reinterpret_cast<IPTR>(entry);
}

IPTR on_Jump(Object *obj, MUIP_List_Jump *msg)
{
    ListData *data = data_of(obj);
    LONG row = resolve_pos(data, msg->pos, MUIV_List_Jump_Active);
    if (row < 0 || row >= count_of(data))
        return FALSE;
    LONG visible = (_flags(obj) & MADF_SETUP) ? std::max<LONG>(1, _mheight(obj) / row_height(obj, data)) : 1;
    if (row < data->first)
        data->first = row;
    else if (row >= data->first + visible)
        data->first = row - visible + 1;
    redraw(obj, data);
    return TRUE;
}

IPTR on_CreateImage(Object *obj, MUIP_List_CreateImage *msg)
{
    ListData *data = data_of(obj);
    if (!msg->obj)
        return 0;
    auto image = new (std::nothrow) Image{msg->obj, {}};
    if (!image)
        return 0;
    MUI_TextObjectHandle(msg->obj, image->handle);
    data->images->push_back(image);
    if (_flags(obj) & MADF_SETUP && DoMethod(msg->obj, MUIM_Setup, muiRenderInfo(obj)))
        MUI_AskMinMax(msg->obj, nullptr);
    return reinterpret_cast<IPTR>(image->handle);
}

IPTR on_DeleteImage(Object *obj, MUIP_List_DeleteImage *msg)
{
    auto &images = *data_of(obj)->images;
    for (auto it = images.begin(); it != images.end(); ++it) {
        if ((*it)->handle != msg->listimg)
            continue;
        Image *image = *it;
        if (_flags(image->obj) & MADF_SHOWN)
            DoMethod(image->obj, MUIM_Hide);
        if (_flags(image->obj) & MADF_SETUP)
            DoMethod(image->obj, MUIM_Cleanup);
        MUI_ForgetTextObject(image->obj);
        images.erase(it);
        delete image;
        return TRUE;
    }
    return FALSE;
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    LONG line = row_height(obj, data_of(obj));
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->MinWidth += 40;
    mm->DefWidth += 200;
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += 3 * line;
    mm->DefHeight += 8 * line;
    mm->MaxHeight += MUI_MAXMAX;
    return TRUE;
}

// Lays out a row's cells and, when rp is given, draws them.
void row_cells(Object *obj, ListData *data, APTR entry, std::vector<TextLayout> &layouts)
{
    const char *texts[kMaxColumns];
    cells(data, entry, texts);
    LONG columns = columns_of(data);
    layouts.resize(static_cast<size_t>(columns));
    for (LONG c = 0; c < columns; ++c) {
        TextEngine_Parse(texts[c], TextEngineOptions{}, layouts[static_cast<size_t>(c)]);
        TextEngine_Measure(layouts[static_cast<size_t>(c)], _font(obj));
    }
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    ListData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || !_font(obj))
        return 0;
    const LONG *pens = _pens(obj);
    LONG line = row_height(obj, data), columns = columns_of(data);
    // Column widths: the widest cell of each column.
    std::vector<LONG> widths(static_cast<size_t>(columns), 0);
    std::vector<TextLayout> layouts;
    std::vector<std::vector<TextLayout>> rows;
    LONG visible = std::max<LONG>(0, _mheight(obj) / line - (data->title ? 1 : 0));
    auto measure = [&](APTR entry) {
        row_cells(obj, data, entry, layouts);
        for (LONG c = 0; c < columns; ++c)
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], layouts[static_cast<size_t>(c)].width);
        rows.push_back(layouts);
    };
    if (data->title)
        measure(nullptr);
    LONG last = std::min(count_of(data), data->first + visible + 1);
    for (LONG r = data->first; r < last; ++r)
        measure((*data->entries)[static_cast<size_t>(r)]);
    APTR clip = MUI_AddClipping(muiRenderInfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
    LONG y = _mtop(obj);
    for (size_t i = 0; i < rows.size(); ++i) {
        bool titleRow = data->title && i == 0;
        LONG row = data->first + static_cast<LONG>(i) - (data->title ? 1 : 0);
        if (!titleRow && row == data->active) {
            SetAPen(rp, pens[MPEN_FILL]);
            SetDrMd(rp, JAM1);
            RectFill(rp, _mleft(obj), y, _mright(obj), y + line - 1);
        }
        LONG x = _mleft(obj);
        for (LONG c = 0; c < columns; ++c) {
            LONG width = widths[static_cast<size_t>(c)];
            TextEngine_Draw(rows[i][static_cast<size_t>(c)], rp, _font(obj), pens[MPEN_TEXT], x, y, width, line, pens);
            x += width + kColumnGap;
            if ((*data->bars)[static_cast<size_t>(c)] && c + 1 < columns) {
                SetAPen(rp, pens[MPEN_SHADOW]);
                RectFill(rp, x - kColumnGap / 2, y, x - kColumnGap / 2, y + line - 1);
            }
        }
        if (titleRow) {
            SetAPen(rp, pens[MPEN_SHADOW]);
            RectFill(rp, _mleft(obj), y + line - 1, _mright(obj), y + line - 1);
        }
        y += line;
    }
    MUI_RemoveClipping(muiRenderInfo(obj), clip);
    return 0;
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    ListData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || imsg->Class != IDCMP_MOUSEBUTTONS || imsg->Code != SELECTDOWN || !(_flags(obj) & MADF_SHOWN) ||
        (_flags(obj) & MADF_DISABLED))
        return 0;
    if (imsg->MouseX < _mleft(obj) || imsg->MouseX > _mright(obj) || imsg->MouseY < _mtop(obj) ||
        imsg->MouseY > _mbottom(obj))
        return 0;
    LONG line = row_height(obj, data);
    LONG row = data->first + (imsg->MouseY - _mtop(obj)) / line - (data->title ? 1 : 0);
    if (row < 0 || row >= count_of(data))
        return MUI_EventHandlerRC_Eat;
    uint64_t now = static_cast<uint64_t>(imsg->Seconds) * 1000000 + imsg->Micros;
    uint64_t before = static_cast<uint64_t>(data->lastSeconds) * 1000000 + data->lastMicros;
    bool twice = row == data->lastRow && now >= before && now - before < kDoubleClickMicros;
    data->lastSeconds = imsg->Seconds;
    data->lastMicros = imsg->Micros;
    data->lastRow = twice ? -1 : row;
    if (row != data->active)
        set_active(obj, data, row);
    if (twice) {
        SetAttrs(obj, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
        Object *parent = MUI_ParentOf(obj);
        if (parent && MUI_IsKindOf(parent, g_listviewClass))
            SetAttrs(parent, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    }
    return MUI_EventHandlerRC_Eat;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    ListData *data = data_of(obj);
    for (Image *image : *data->images)
        if (DoMethod(image->obj, MUIM_Setup, muiRenderInfo(obj)))
            MUI_AskMinMax(image->obj, nullptr);
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    ListData *data = data_of(obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    for (Image *image : *data->images) {
        if (_flags(image->obj) & MADF_SHOWN)
            DoMethod(image->obj, MUIM_Hide);
        if (_flags(image->obj) & MADF_SETUP)
            DoMethod(image->obj, MUIM_Cleanup);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Show(IClass *cl, Object *obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    for (Image *image : *data_of(obj)->images)
        if ((_flags(image->obj) & MADF_SETUP) && !(_flags(image->obj) & MADF_SHOWN))
            DoMethod(image->obj, MUIM_Show, nullptr);
    return TRUE;
}

IPTR on_Hide(IClass *cl, Object *obj, Msg msg)
{
    for (Image *image : *data_of(obj)->images)
        if (_flags(image->obj) & MADF_SHOWN)
            DoMethod(image->obj, MUIM_Hide);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_List_InsertSingle: return on_InsertSingle(obj, reinterpret_cast<MUIP_List_InsertSingle *>(msg));
    case MUIM_List_Insert: return on_Insert(obj, reinterpret_cast<MUIP_List_Insert *>(msg));
    case MUIM_List_Remove: return on_Remove(obj, reinterpret_cast<MUIP_List_Remove *>(msg));
    case MUIM_List_Clear: return on_Clear(obj);
    case MUIM_List_GetEntry: return on_GetEntry(obj, reinterpret_cast<MUIP_List_GetEntry *>(msg));
    case MUIM_List_Jump: return on_Jump(obj, reinterpret_cast<MUIP_List_Jump *>(msg));
    case MUIM_List_Redraw: redraw(obj, data_of(obj)); return TRUE;
    case MUIM_List_CreateImage: return on_CreateImage(obj, reinterpret_cast<MUIP_List_CreateImage *>(msg));
    case MUIM_List_DeleteImage: return on_DeleteImage(obj, reinterpret_cast<MUIP_List_DeleteImage *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_Show: return on_Show(cl, obj, msg);
    case MUIM_Hide: return on_Hide(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Listview.mui: a group around its list (MUIA_Listview_List).
IPTR listview_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW) {
        auto list = reinterpret_cast<Object *>(
            GetTagData(MUIA_Listview_List, 0, reinterpret_cast<opSet *>(msg)->ops_AttrList));
        if (!list)
            return 0;
        TagItem tags[] = {{MUIA_Group_Child, reinterpret_cast<IPTR>(list)},
                          {MUIA_Group_Spacing, 0},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet copy{OM_NEW, tags, nullptr};
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
    }
    if (msg->MethodID == OM_GET && reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_Listview_List) {
        MinList *children = nullptr;
        GetAttr(MUIA_Group_ChildList, obj, reinterpret_cast<IPTR *>(&children));
        APTR state = children ? children->mlh_Head : nullptr;
        *reinterpret_cast<opGet *>(msg)->opg_Storage = reinterpret_cast<IPTR>(NextObject(&state));
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *ListClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(ListData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

MUI_CustomClass *ListviewClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), 0, listview_dispatch);
    if (mcc)
        g_listviewClass = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
