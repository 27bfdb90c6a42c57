// Inklinescroll.mcc: a multi-line text editor.

#include "platform/mui/InklinescrollClass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/Text.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/WindowClass.h"

namespace {

// Keeps a text with an index of its line starts and lets keyboard, mouse and attributes edit, mark
// and scroll it. Events enter through on_HandleEvent, which passes keys to handle_rawkey and
// handle_vanillakey. Edits build a new string and hand it to replace_text, which goes through
// OM_SET, so on_Set and take_contents renew text, index and marks together before listeners are
// told. Offsets are bytes into the text, one per character, and on_Draw turns them into lines and
// pixels. The event handler lives from on_Setup to on_Cleanup, and active follows MUIM_GoActive
// and MUIM_GoInactive.
constexpr IPTR kOptions[] = {MUIA_Inkline_Option0776, MUIA_Inkline_Option0788, MUIA_Inkline_Option0794,
                             MUIA_Inkline_Option079b, MUIA_Inkline_Option079e, MUIA_Inkline_Option07aa};
constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];
constexpr LONG kWheelLines = 3;

// Per-object state. text and lineStarts are heap objects owned by the instance, made in on_New and
// deleted in on_Dispose. lineStarts must match text, so whoever changes text has to call
// index_lines before a line is looked up. cursor lies between 0 and the text length, the length
// itself being the place after the last character.
struct EditorData {
    std::string *text;
    std::vector<LONG> *lineStarts;  // offset of each line's first character
    LONG cursor;
    // Kept as given, in either order and possibly outside the text; mark_low and mark_high sort
    // and clamp them on each use.
    LONG markStart, markEnd;
    LONG topLine;   // the first line shown
    BOOL readOnly;
    BOOL active;
    BOOL dragging;
    LONG dragAnchor;
    IPTR options[kOptionCount];
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

IClass *g_class;

EditorData *data_of(Object *obj) { return static_cast<EditorData *>(INST_DATA(g_class, obj)); }

LONG length_of(const EditorData *data) { return static_cast<LONG>(data->text->size()); }

int option_slot(Tag tag)
{
    for (size_t i = 0; i < kOptionCount; ++i)
        if (kOptions[i] == tag)
            return static_cast<int>(i);
    return -1;
}

void index_lines(EditorData *data)
{
    data->lineStarts->assign(1, 0);
    for (size_t i = 0; i < data->text->size(); ++i)
        if ((*data->text)[i] == '\n')
            data->lineStarts->push_back(static_cast<LONG>(i + 1));
}

LONG line_count(const EditorData *data) { return static_cast<LONG>(data->lineStarts->size()); }

LONG line_of(const EditorData *data, LONG offset)
{
    const auto &starts = *data->lineStarts;
    return static_cast<LONG>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

// The offset just after the line's last visible character: that of its newline, or the text length
// for the last line. The newline is thus not part of the range from start to end.
LONG line_end(const EditorData *data, LONG line)
{
    return line + 1 < line_count(data) ? (*data->lineStarts)[static_cast<size_t>(line + 1)] - 1 : length_of(data);
}

LONG mark_low(const EditorData *data) { return std::clamp<LONG>(std::min(data->markStart, data->markEnd), 0, length_of(data)); }
LONG mark_high(const EditorData *data) { return std::clamp<LONG>(std::max(data->markStart, data->markEnd), 0, length_of(data)); }
bool has_mark(const EditorData *data) { return mark_high(data) > mark_low(data); }
void clear_mark(EditorData *data) { data->markStart = data->markEnd = 0; }

LONG line_height(Object *obj)
{
    TextFont *font = _font(obj);
    return font ? std::max<LONG>(1, font->tf_YSize) : 8;
}

LONG visible_lines(Object *obj) { return std::max<LONG>(1, _mheight(obj) / line_height(obj)); }

LONG text_width(Object *obj, const char *text, LONG count)
{
    RastPort *rp = _rp(obj);
    TextFont *font = _font(obj);
    if (!rp || !font || count <= 0)
        return 0;
    SetFont(rp, font);
    return TextLength(rp, text, static_cast<ULONG>(count));
}

std::string latin1_to_utf8(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Codes 0x80 to 0xFF need two bytes: the top two bits go into the first, the low six
            // into the second, so 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Characters beyond ISO-8859-1 (and broken sequences) are dropped.
std::string utf8_to_latin1(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins five bits and six bits back into a code: 0xC3 0xA9 gives 0xE9. 0xC4 0x80 gives
            // 0x100, which the test below drops.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code <= 0xFF)
                out.push_back(static_cast<char>(code));
            i += 2;
        } else {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

// Keeps the cursor's line in view.
void follow_cursor(Object *obj, EditorData *data)
{
    LONG line = line_of(data, data->cursor), shown = visible_lines(obj);
    if (line < data->topLine)
        data->topLine = line;
    else if (line >= data->topLine + shown)
        data->topLine = line - shown + 1;
    data->topLine = std::clamp<LONG>(data->topLine, 0, std::max<LONG>(0, line_count(data) - 1));
}

// New contents through OM_SET, so notifications run; the cursor afterwards.
void replace_text(Object *obj, EditorData *data, std::string text, LONG cursor)
{
    // This runs on_Set at once, which pulls the old cursor back into the new text, so the wanted
    // cursor is stored after it. text is a separate copy because take_contents overwrites
    // data->text while reading this pointer. It travels as a C string, so a zero byte would end
    // it.
    SetAttrs(obj, MUIA_Inkline_Contents, text.c_str(), TAG_DONE);
    data->cursor = std::clamp<LONG>(cursor, 0, length_of(data));
    follow_cursor(obj, data);
    MUI_Redraw(obj, MADF_DRAWOBJECT);
}

// Answers whether there was a mark to delete, which lets Backspace and Delete fall back to a
// single character. It does not look at readOnly; the callers do.
bool delete_mark(Object *obj, EditorData *data)
{
    if (!has_mark(data))
        return false;
    LONG start = mark_low(data), end = mark_high(data);
    std::string text = *data->text;
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    clear_mark(data);
    replace_text(obj, data, std::move(text), start);
    return true;
}

void insert_text(Object *obj, EditorData *data, const std::string &typed)
{
    if (data->readOnly || typed.empty())
        return;
    // Has to come first: it changes both text and cursor, and the copy below and the insert
    // position must be those after the deletion.
    delete_mark(obj, data);
    std::string text = *data->text;
    std::string clean;
    clean.reserve(typed.size());
    // Drops carriage returns, so pasted CR LF line ends become the single '\n' the index looks
    // for.
    for (char c : typed)
        if (c != '\r')
            clean.push_back(c);
    text.insert(static_cast<size_t>(data->cursor), clean);
    replace_text(obj, data, std::move(text), data->cursor + static_cast<LONG>(clean.size()));
}

// Brings the dependent state in line with the new text: the index first, since topLine is checked
// against line_count, then cursor and topLine are lowered where they lie beyond the end. A null
// text counts as empty. The old marks would point at other characters, so they go.
void take_contents(EditorData *data, CONST_STRPTR text)
{
    data->text->assign(text ? text : "");
    index_lines(data);
    data->cursor = std::min(data->cursor, length_of(data));
    clear_mark(data);
    data->topLine = std::min(data->topLine, line_count(data) - 1);
}

void apply_tags(EditorData *data, const TagItem *tags)
{
    for (const TagItem *state = tags; TagItem *tag = NextTagItem(&state);) {
        switch (tag->ti_Tag) {
        case MUIA_Inkline_ReadOnly: data->readOnly = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_Inkline_Cursor: data->cursor = std::clamp<LONG>(static_cast<LONG>(tag->ti_Data), 0, length_of(data)); break;
        case MUIA_Inkline_MarkStart: data->markStart = static_cast<LONG>(tag->ti_Data); break;
        case MUIA_Inkline_MarkEnd: data->markEnd = static_cast<LONG>(tag->ti_Data); break;
        default:
            if (int slot = option_slot(tag->ti_Tag); slot >= 0)
                data->options[slot] = tag->ti_Data;
            break;
        }
    }
}

const TagItem *contents_tag(const TagItem *tags)
{
    const TagItem *found = nullptr;
    for (const TagItem *state = tags; TagItem *tag = NextTagItem(&state);)
        if (tag->ti_Tag == MUIA_Inkline_Contents || tag->ti_Tag == MUIA_String_Contents)
            found = tag;
    return found;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_String},
                          {MUIA_Background, MUII_TextBack},
                          {MUIA_Font, static_cast<IPTR>(MUIV_Font_Fixed)},
                          {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    EditorData *data = data_of(obj);
    data->text = new (std::nothrow) std::string;
    data->lineStarts = new (std::nothrow) std::vector<LONG>;
    // CoerceMethod starts disposal at this class, not at a subclass whose own OM_NEW part has not
    // run yet. on_Dispose copes with a failed allocation, as delete of a null pointer does
    // nothing.
    if (!data->text || !data->lineStarts) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    index_lines(data);
    if (const TagItem *tag = contents_tag(msg->ops_AttrList))
        take_contents(data, reinterpret_cast<CONST_STRPTR>(tag->ti_Data));
    apply_tags(data, msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    EditorData *data = data_of(obj);
    delete data->text;
    delete data->lineStarts;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    EditorData *data = data_of(obj);
    // Contents go first whatever their place in the list, so that a cursor in the same list is
    // clamped to the new text and marks set along with it are not wiped by take_contents.
    const TagItem *tag = contents_tag(msg->ops_AttrList);
    if (tag)
        take_contents(data, reinterpret_cast<CONST_STRPTR>(tag->ti_Data));
    apply_tags(data, msg->ops_AttrList);
    if (_flags(obj) & MADF_SETUP)
        follow_cursor(obj, data);
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    if (!tag)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Both names notify, with the contents as kept.
    std::vector<TagItem> tags;
    // The list is rebuilt without the caller's contents tags and gets both names pointing at the
    // kept copy. NextTagItem resolves chained and skipped tags, so the vector is a flat list that
    // needs its own TAG_DONE.
    for (const TagItem *state = msg->ops_AttrList; TagItem *item = NextTagItem(&state);)
        if (item->ti_Tag != MUIA_String_Contents && item->ti_Tag != MUIA_Inkline_Contents)
            tags.push_back(*item);
    auto text = reinterpret_cast<IPTR>(data->text->c_str());
    tags.push_back({MUIA_String_Contents, text});
    tags.push_back({MUIA_Inkline_Contents, text});
    tags.push_back({TAG_DONE, 0});
    opSet copy{OM_SET, tags.data(), msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    EditorData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_String_Contents:
    // Hands out the internal buffer, which can be relied on only until the next change of the
    // text.
    case MUIA_Inkline_Contents: *store = reinterpret_cast<IPTR>(data->text->c_str()); return TRUE;
    case MUIA_Inkline_ReadOnly: *store = data->readOnly; return TRUE;
    case MUIA_Inkline_Cursor: *store = static_cast<IPTR>(data->cursor); return TRUE;
    case MUIA_Inkline_MarkStart: *store = static_cast<IPTR>(data->markStart); return TRUE;
    case MUIA_Inkline_MarkEnd: *store = static_cast<IPTR>(data->markEnd); return TRUE;
    default:
        if (int slot = option_slot(msg->opg_AttrID); slot >= 0) {
            *store = data->options[slot];
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextFont *font = _font(obj);
    LONG charWidth = font ? font->tf_XSize : 8, height = line_height(obj);
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->MinWidth += 3 * charWidth;
    mm->DefWidth += 40 * charWidth;
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += height;
    mm->DefHeight += 5 * height;
    mm->MaxHeight += MUI_MAXMAX;
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    EditorData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    TextFont *font = _font(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || !font)
        return 0;
    const LONG *pens = _pens(obj);
    // Lines are drawn in full length, so clipping keeps long ones and a partly fitting last one
    // inside the area. It must be removed again at the end, which is why the early return stands
    // before it.
    APTR clip = MUI_AddClipping(muiRenderInfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
    SetDrMd(rp, JAM1);
    SetAPen(rp, pens[MPEN_BACKGROUND]);
    RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    SetFont(rp, font);
    LONG lineHeight = line_height(obj), low = mark_low(data), high = mark_high(data);
    LONG last = std::min(line_count(data), data->topLine + visible_lines(obj) + 1);
    const char *chars = data->text->c_str();
    for (LONG line = data->topLine; line < last; ++line) {
        LONG start = (*data->lineStarts)[static_cast<size_t>(line)], end = line_end(data, line);
        LONG y = _mtop(obj) + (line - data->topLine) * lineHeight;
        if (low < high && high > start && low <= end) {
            LONG from = std::max(low, start), to = std::min(high, end);
            LONG x0 = _mleft(obj) + text_width(obj, chars + start, from - start);
            LONG x1 = _mleft(obj) + text_width(obj, chars + start, to - start) + (high > end ? font->tf_XSize : 0);
            SetAPen(rp, pens[MPEN_FILL]);
            if (x1 > x0)
                RectFill(rp, x0, y, x1 - 1, y + lineHeight - 1);
        }
        SetAPen(rp, pens[MPEN_TEXT]);
        Move(rp, _mleft(obj), y + font->tf_Baseline);
        Text(rp, chars + start, static_cast<ULONG>(end - start));
    }
    // Drawn last, so neither mark nor text can cover it.
    if (data->active && !data->readOnly) {
        LONG line = line_of(data, data->cursor);
        if (line >= data->topLine && line < last) {
            LONG start = (*data->lineStarts)[static_cast<size_t>(line)];
            LONG x = _mleft(obj) + text_width(obj, chars + start, data->cursor - start);
            LONG y = _mtop(obj) + (line - data->topLine) * lineHeight;
            SetAPen(rp, pens[MPEN_TEXT]);
            RectFill(rp, x, y, x, y + lineHeight - 1);
        }
    }
    MUI_RemoveClipping(muiRenderInfo(obj), clip);
    return 0;
}

// The offset under a window point.
LONG place_at(Object *obj, EditorData *data, LONG mouseX, LONG mouseY)
{
    // A point above the area counts as the first line shown; one below it may name a line past the
    // view, to which follow_cursor then scrolls during a drag.
    LONG line = data->topLine + std::max<LONG>(0, mouseY - _mtop(obj)) / line_height(obj);
    line = std::clamp<LONG>(line, 0, line_count(data) - 1);
    LONG start = (*data->lineStarts)[static_cast<size_t>(line)], end = line_end(data, line);
    const char *chars = data->text->c_str() + start;
    LONG x = mouseX - _mleft(obj), left = 0;
    for (LONG i = 0; i < end - start; ++i) {
        LONG right = text_width(obj, chars, i + 1);
        // The nearer character edge wins. With characters 8 wide, x = 3 lies before the middle at
        // 4 and gives the line start, while x = 5 gives the place after the first character.
        if (x < (left + right) / 2)
            return start + i;
        left = right;
    }
    return end;
}

// Up or down a line, at the same column where it has one.
LONG vertical(EditorData *data, LONG lines)
{
    LONG line = line_of(data, data->cursor);
    // For "abcdef\nxy" and cursor 5 the column is 5; one line down, 7 + 5 = 12 is cut to the line
    // end 9. The column is taken anew from the cursor each time, so it stays shortened on the next
    // move.
    LONG column = data->cursor - (*data->lineStarts)[static_cast<size_t>(line)];
    LONG target = std::clamp<LONG>(line + lines, 0, line_count(data) - 1);
    return std::min((*data->lineStarts)[static_cast<size_t>(target)] + column, line_end(data, target));
}

// Handles the wheel, cursor keys and Ctrl shortcuts; false leaves the event to others. The wheel
// returns early, so neither cursor nor mark changes, while cursor keys run on to the end, where
// the mark is dropped.
bool handle_rawkey(Object *obj, EditorData *data, IntuiMessage *imsg)
{
    bool ctrl = imsg->Qualifier & IEQUALIFIER_CONTROL;
    switch (imsg->Code) {
    case NM_WHEEL_UP:
    case NM_WHEEL_DOWN:
        // Stops where the last line reaches the bottom: 20 lines with 5 shown give a largest
        // topLine of 15.
        data->topLine = std::clamp<LONG>(data->topLine + (imsg->Code == NM_WHEEL_UP ? -kWheelLines : kWheelLines), 0,
                                         std::max<LONG>(0, line_count(data) - visible_lines(obj)));
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        return true;
    case RAWKEY_LEFT: data->cursor = std::max<LONG>(0, data->cursor - 1); break;
    case RAWKEY_RIGHT: data->cursor = std::min(length_of(data), data->cursor + 1); break;
    case RAWKEY_UP: data->cursor = vertical(data, -1); break;
    case RAWKEY_DOWN: data->cursor = vertical(data, 1); break;
    default:
        if (!ctrl)
            return false;
        switch (imsg->KeyChar) {
        case 'a':
            data->markStart = 0;
            data->markEnd = length_of(data);
            break;
        case 'c':
        case 'x':
            if (has_mark(data)) {
                Display_SetClipboardText(
                    latin1_to_utf8(data->text->substr(static_cast<size_t>(mark_low(data)),
                                                      static_cast<size_t>(mark_high(data) - mark_low(data))))
                        .c_str());
                if (imsg->KeyChar == 'x' && !data->readOnly)
                    delete_mark(obj, data);
            }
            break;
        case 'v': {
            std::string pasted;
            if (Display_GetClipboardText(&pasted))
                insert_text(obj, data, utf8_to_latin1(pasted));
            break;
        }
        default: return false;
        }
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        return true;
    }
    clear_mark(data);
    follow_cursor(obj, data);
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    return true;
}

// Takes the typed characters. A read-only editor still answers true, so the key counts as used up,
// while Tab, Escape and Ctrl combinations are passed on.
bool handle_vanillakey(Object *obj, EditorData *data, IntuiMessage *imsg)
{
    UWORD code = imsg->Code;
    if (code == 9 || code == 27 || (imsg->Qualifier & IEQUALIFIER_CONTROL))
        return false;  // Tab belongs to the cycle chain
    if (data->readOnly)
        return true;
    if (code == 8 || code == 127) {
        if (delete_mark(obj, data))
            return true;
        // Backspace removes the character before the cursor, Delete the one after it, and at
        // becomes the new cursor in both cases. At the start or end of the text the range test
        // leaves nothing to do.
        LONG at = code == 8 ? data->cursor - 1 : data->cursor;
        if (at >= 0 && at < length_of(data)) {
            std::string text = *data->text;
            text.erase(static_cast<size_t>(at), 1);
            replace_text(obj, data, std::move(text), at);
        }
        return true;
    }
    insert_text(obj, data, std::string(1, code == 13 ? '\n' : static_cast<char>(code)));
    return true;
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    EditorData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !(_flags(obj) & MADF_SHOWN) || (_flags(obj) & MADF_DISABLED))
        return 0;
    bool inside = imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) && imsg->MouseY >= _top(obj) &&
                  imsg->MouseY <= _bottom(obj);
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        if (!inside)
            return 0;
        data->cursor = data->dragAnchor = place_at(obj, data, imsg->MouseX, imsg->MouseY);
        data->dragging = TRUE;
        clear_mark(data);
        if (!data->active && _win(obj))
            SetAttrs(_win(obj), MUIA_Window_ActiveObject, obj, TAG_DONE);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        return MUI_EventHandlerRC_Eat;
    }
    // A release ends the drag wherever the pointer is; otherwise later moves would go on marking.
    if (data->dragging && imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP) {
        data->dragging = FALSE;
        return MUI_EventHandlerRC_Eat;
    }
    if (data->dragging && imsg->Class == IDCMP_MOUSEMOVE) {
        LONG at = place_at(obj, data, imsg->MouseX, imsg->MouseY);
        if (at != data->cursor) {
            data->cursor = at;
            data->markStart = std::min(at, data->dragAnchor);
            data->markEnd = std::max(at, data->dragAnchor);
            follow_cursor(obj, data);
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        }
        return MUI_EventHandlerRC_Eat;
    }
    // The wheel scrolls the editor under the pointer, active or not.
    if (imsg->Class == IDCMP_RAWKEY && (imsg->Code == NM_WHEEL_UP || imsg->Code == NM_WHEEL_DOWN))
        return inside && handle_rawkey(obj, data, imsg) ? MUI_EventHandlerRC_Eat : 0;
    if (!data->active)
        return 0;
    if (imsg->Class == IDCMP_RAWKEY && !(imsg->Code & IECODE_UP_PREFIX))
        return handle_rawkey(obj, data, imsg) ? MUI_EventHandlerRC_Eat : 0;
    if (imsg->Class == IDCMP_VANILLAKEY)
        return handle_vanillakey(obj, data, imsg) ? MUI_EventHandlerRC_Eat : 0;
    return 0;
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    EditorData *data = data_of(obj);
    if (Object *window = _win(obj)) {
        // The node is part of the instance data and the window is given its address, so on_Cleanup
        // must take it out before the object goes.
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 2;  // keys reach the editor before the window's own uses
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY | IDCMP_VANILLAKEY;
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    EditorData *data = data_of(obj);
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    data->active = FALSE;
    data->dragging = FALSE;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_Cleanup: return on_Cleanup(cl, obj, msg);
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MUIM_GoActive:
    case MUIM_GoInactive:
        // Stored before the redraw, since on_Draw reads it to decide on the cursor bar.
        data_of(obj)->active = msg->MethodID == MUIM_GoActive;
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        return DoSuperMethodA(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *InklinescrollClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(EditorData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
