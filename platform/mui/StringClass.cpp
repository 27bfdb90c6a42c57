// String.mui / Inkline.mcc: a one-line text field.

#include "platform/mui/StringClass.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/Text.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/WindowClass.h"

namespace {

// Edits one line of text held in the object, draws it and takes keyboard, mouse and clipboard
// input while the field is active. User edits work on a copy of the text and hand it to
// replace_text, which sets it as an attribute, so a change by the user and one by the program both
// pass through on_Set and notify alike. on_Set stores the contents, cuts them to the buffer size
// and resets cursor and marks. The event handler exists between on_Setup and on_Cleanup. Helpers
// find the instance through g_class, which StringClass_Create must have set before an object is
// made.
constexpr LONG kDefaultMaxLen = 80;

// Inkline options the program sets, stored and answered (no effect here).
constexpr IPTR kOptions[] = {MUIA_Inkline_Option0776, MUIA_Inkline_Option0788, MUIA_Inkline_Option0794,
                             MUIA_Inkline_Option079b, MUIA_Inkline_Option079e, MUIA_Inkline_Option07aa};
constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Answers the tag's index in kOptions, which is also its index in StringData::options, or -1 for a
// tag that is not one of them.
int option_slot(Tag tag)
{
    for (size_t i = 0; i < kOptionCount; ++i)
        if (kOptions[i] == tag)
            return static_cast<int>(i);
    return -1;
}

// The field's texts, made in one allocation.
struct StringTexts {
    std::string text;
    std::string accept;
    std::string reject;
};

struct StringData {
    // Owned by the object: made in on_New and deleted in on_Dispose. The three pointers after it
    // only point into this allocation and are never freed by themselves.
    StringTexts *texts;
    std::string *text;    // into texts
    std::string *accept;
    std::string *reject;
    // Counts a terminating zero as a C buffer would, so the text holds at most maxLen - 1
    // characters. apply_tags keeps it at 1 or more, where 1 allows only an empty text.
    LONG maxLen;
    // A place between characters, from 0 (before the first) to the length (after the last).
    LONG cursor;
    // Kept as given, in either order and perhaps beyond the text. Read the marks through mark_low
    // and mark_high before using them as indexes.
    LONG markStart;
    LONG markEnd;
    BOOL secret;
    BOOL readOnly;
    // Follows MUIM_GoActive and MUIM_GoInactive. Keys are ignored while it is FALSE.
    BOOL active;
    LONG scroll;  // pixels of the text left of the field's inner box
    // Handed to the window by address, so it must stay in place until on_Cleanup has removed it.
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    IPTR options[kOptionCount];  // the Inkline options kept for the program
    BOOL dragging;    // the select button went down in the field and is held
    LONG dragAnchor;  // where it went down
};

IClass *g_class;

// Uses g_class rather than the class a method was called with, so it finds the same data for
// objects of subclasses such as Inkline.mcc.
StringData *data_of(Object *obj) { return static_cast<StringData *>(INST_DATA(g_class, obj)); }

LONG length_of(const StringData *data) { return static_cast<LONG>(data->text->size()); }

// What is drawn: the text, or as many '*' for a secret field.
std::string shown(const StringData *data)
{
    // One '*' for each character keeps the indexes of the shown text equal to those of the real
    // one, so cursor and marks work on both.
    return data->secret ? std::string(data->text->size(), '*') : *data->text;
}

// The pixel width of the first count characters, added up from the font's spacing table. A count
// beyond the text stops at its end, and characters outside the font's range add nothing. Without a
// spacing table the answer is 0. Pass the result of shown(), or a secret field is measured with
// the wrong letters.
LONG width_of(Object *obj, const std::string &text, LONG count)
{
    TextFont *font = _font(obj);
    if (!font || !font->tf_CharSpace)
        return 0;
    LONG width = 0;
    for (LONG i = 0; i < count && i < static_cast<LONG>(text.size()); ++i) {
        auto c = static_cast<UBYTE>(text[static_cast<size_t>(i)]);
        if (c >= font->tf_LoChar && c <= font->tf_HiChar)
            width += font->tf_CharSpace[c - font->tf_LoChar];
    }
    return width;
}

std::string latin1_to_utf8(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // ISO-8859-1 codes equal the first 256 Unicode code points, so two bytes are enough:
            // 0xE9 becomes 0xC3 0xA9.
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
            // Puts the five low bits of the lead byte above the six of the next one: 0xC3 0xA9
            // gives (3 << 6) | 0x29 = 0xE9.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code <= 0xFF)
                out.push_back(static_cast<char>(code));
            // Both bytes are passed over even when the character was too large to keep, so its
            // second byte is not read as a new start.
            i += 2;
        } else {
            // A longer sequence or a stray byte: skips the byte and the continuation bytes after
            // it, so one unknown character disappears as a whole.
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

// Decides on one typed or pasted character. Control codes never pass, which also takes line breaks
// and tabs out of pasted text. An empty accept list allows everything else, and the reject list is
// applied last, so it wins over accept.
bool typable(const StringData *data, char c)
{
    // The cast matters where char is signed: without it 0xE9 would be negative and count as a
    // control code.
    if (static_cast<unsigned char>(c) < 32 || c == 127)
        return false;
    if (!data->accept->empty() && data->accept->find(c) == std::string::npos)
        return false;
    return data->reject->find(c) == std::string::npos;
}

void clear_mark(StringData *data) { data->markStart = data->markEnd = 0; }

// The marks are two ends in either order (either may be set first).
LONG mark_low(const StringData *data) { return std::clamp<LONG>(std::min(data->markStart, data->markEnd), 0, length_of(data)); }
// Clamped to the text like the low end, so marks of 9 and 2 in a text of five characters give the
// range 2 to 5, end exclusive.
LONG mark_high(const StringData *data) { return std::clamp<LONG>(std::max(data->markStart, data->markEnd), 0, length_of(data)); }
bool has_mark(const StringData *data) { return mark_high(data) > mark_low(data); }

// New contents through OM_SET, so notifications run; cursor afterwards.
void replace_text(Object *obj, StringData *data, const std::string &text, LONG cursor)
{
    // on_Set puts the cursor at the end and clears the marks, so the wanted cursor can only be
    // stored after this call. It is clamped because the contents may have been cut.
    SetAttrs(obj, MUIA_String_Contents, text.c_str(), TAG_DONE);
    data->cursor = std::clamp<LONG>(cursor, 0, length_of(data));
    MUI_Redraw(obj, MADF_DRAWOBJECT);
}

// Takes the marked part out; answers whether there was one.
bool delete_mark(Object *obj, StringData *data)
{
    if (!has_mark(data))
        return false;
    std::string text = *data->text;
    // Both ends are read before clear_mark sets them to 0. With marks 5 and 2, "abcdefg" loses
    // three characters from place 2 and becomes "abfg", with the cursor at 2.
    LONG start = mark_low(data), end = mark_high(data);
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    clear_mark(data);
    replace_text(obj, data, text, start);
    return true;
}

// Puts typed or pasted characters in at the cursor, in place of the mark if there is one.
// Characters that may not be typed are left out one by one; the rest still go in as far as there
// is room.
void insert_text(Object *obj, StringData *data, const std::string &typed)
{
    if (data->readOnly)
        return;
    // Done before the text is copied, so the room of the marked part counts as free and the cursor
    // already stands where the mark began.
    delete_mark(obj, data);
    std::string text = *data->text;
    std::string fitting;
    // The limit counts what is there plus what was taken so far. With maxLen 5 and "abc" in the
    // field, pasting "xyz" adds only the 'x'.
    for (char c : typed)
        if (typable(data, c) && static_cast<LONG>(text.size() + fitting.size()) < data->maxLen - 1)
            fitting.push_back(c);
    if (fitting.empty())
        return;
    // std::string::insert throws for a place beyond the end, so the cursor has to lie within the
    // text here.
    text.insert(static_cast<size_t>(data->cursor), fitting);
    replace_text(obj, data, text, data->cursor + static_cast<LONG>(fitting.size()));
}

// Stores every attribute except the contents. The cursor is stored unclamped, since the text it
// refers to may not be in place yet. A new maxLen does not shorten the text already held; the
// limit is applied in take_contents and insert_text.
void apply_tags(StringData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MUIA_String_MaxLen:
        case MUIA_Inkline_MaxLen: data->maxLen = std::max<LONG>(1, static_cast<LONG>(tag->ti_Data)); break;
        case MUIA_String_Secret:
        case MUIA_Inkline_Secret: data->secret = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_Inkline_ReadOnly: data->readOnly = tag->ti_Data ? TRUE : FALSE; break;
        // NULL empties the list: for accept this means no restriction, for reject that nothing is
        // refused.
        case MUIA_String_Accept: data->accept->assign(text ? text : ""); break;
        case MUIA_String_Reject: data->reject->assign(text ? text : ""); break;
        case MUIA_String_BufferPos:
        case MUIA_Inkline_Cursor: data->cursor = static_cast<LONG>(tag->ti_Data); break;
        case MUIA_Inkline_MarkStart: data->markStart = static_cast<LONG>(tag->ti_Data); break;
        case MUIA_Inkline_MarkEnd: data->markEnd = static_cast<LONG>(tag->ti_Data); break;
        default:
            if (int slot = option_slot(tag->ti_Tag); slot >= 0)
                data->options[slot] = tag->ti_Data;
            break;
        }
    }
}

// The contents a tag list sets, or NULL.
const TagItem *contents_tag(const TagItem *tags)
{
    const TagItem *state = tags;
    const TagItem *found = nullptr;
    // Runs through the whole list, so the last contents tag wins when there are several. The
    // answer points into the caller's list.
    while (TagItem *tag = NextTagItem(&state))
        if (tag->ti_Tag == MUIA_String_Contents || tag->ti_Tag == MUIA_Inkline_Contents ||
            tag->ti_Tag == MUIA_String_Integer)
            found = tag;
    return found;
}

// Replaces the text from a tag found by contents_tag: a number is written in decimal, and NULL
// gives an empty text. maxLen must be up to date before the call: with 5, "abcdef" is kept as
// "abcd". The accept and reject lists are not applied to contents set this way.
void take_contents(StringData *data, const TagItem *tag)
{
    if (tag->ti_Tag == MUIA_String_Integer) {
        *data->text = std::to_string(static_cast<LONG>(tag->ti_Data));
    } else {
        auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        data->text->assign(text ? text : "");
    }
    if (length_of(data) > data->maxLen - 1)
        data->text->resize(static_cast<size_t>(data->maxLen - 1));
    data->cursor = length_of(data);
    clear_mark(data);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Frame and background defaults go ahead of the caller's tags, which are chained on with
    // TAG_MORE rather than copied.
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_String},
                          {MUIA_Background, MUII_TextBack},
                          {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    StringData *data = data_of(obj);
    data->texts = new (std::nothrow) StringTexts;
    if (!data->texts) {
        // Sent to this class itself, so on_Dispose runs with texts still NULL, which delete
        // accepts, and the superclass then frees the object.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    data->text = &data->texts->text;
    data->accept = &data->texts->accept;
    data->reject = &data->texts->reject;
    data->maxLen = kDefaultMaxLen;
    // Goes before the contents because take_contents cuts the text to the maxLen given in the same
    // list.
    apply_tags(data, msg->ops_AttrList);
    if (const TagItem *tag = contents_tag(msg->ops_AttrList))
        take_contents(data, tag);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    StringData *data = data_of(obj);
    // The strings are freed here because the superclass only knows the instance as plain memory
    // and runs no destructors.
    delete data->texts;
    data->texts = nullptr;
    data->text = data->accept = data->reject = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    StringData *data = data_of(obj);
    // The first pass brings in maxLen before the contents are cut to it. The tags are applied
    // again after take_contents, which moves the cursor to the end: with contents "hello" and
    // cursor 2 it goes to 2, then 5, then back to 2.
    apply_tags(data, msg->ops_AttrList);
    data->cursor = std::clamp<LONG>(data->cursor, 0, length_of(data));
    const TagItem *tag = contents_tag(msg->ops_AttrList);
    if (!tag) {
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
    take_contents(data, tag);
    // A cursor or marks given with the contents are about the new contents.
    apply_tags(data, msg->ops_AttrList);
    data->cursor = std::clamp<LONG>(data->cursor, 0, length_of(data));
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    // Both names notify, with the contents as kept.
    std::vector<TagItem> tags;
    // The list for the superclass is built anew without the caller's contents tags, since their
    // data may be NULL, a number or a text longer than the one kept. The other tags pass through
    // unchanged.
    for (const TagItem *state = msg->ops_AttrList; TagItem *item = NextTagItem(&state);)
        if (item->ti_Tag != MUIA_String_Contents && item->ti_Tag != MUIA_Inkline_Contents &&
            item->ti_Tag != MUIA_String_Integer)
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
    StringData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_String_Contents:
    // Answers a pointer into the field's own string, not a copy. It holds only until the contents
    // change or the object is disposed of.
    case MUIA_Inkline_Contents: *store = reinterpret_cast<IPTR>(data->text->c_str()); return TRUE;
    case MUIA_String_MaxLen:
    case MUIA_Inkline_MaxLen: *store = static_cast<IPTR>(data->maxLen); return TRUE;
    case MUIA_String_Secret:
    case MUIA_Inkline_Secret: *store = data->secret; return TRUE;
    case MUIA_Inkline_ReadOnly: *store = data->readOnly; return TRUE;
    // Reads leading digits and stops at the first other character: "12abc" gives 12, and an empty
    // text gives 0. The signed cast carries a negative number over to the wider type.
    case MUIA_String_Integer: *store = static_cast<IPTR>(static_cast<SIPTR>(std::strtol(data->text->c_str(), nullptr, 10))); return TRUE;
    case MUIA_String_BufferPos:
    case MUIA_Inkline_Cursor: *store = static_cast<IPTR>(data->cursor); return TRUE;
    case MUIA_Inkline_MarkStart: *store = static_cast<IPTR>(data->markStart); return TRUE;
    case MUIA_Inkline_MarkEnd: *store = static_cast<IPTR>(data->markEnd); return TRUE;
    case MUIA_String_Accept: *store = reinterpret_cast<IPTR>(data->accept->c_str()); return TRUE;
    case MUIA_String_Reject: *store = reinterpret_cast<IPTR>(data->reject->c_str()); return TRUE;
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
    // The superclass goes first, because the text's needs are added to the sizes it put in.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextFont *font = _font(obj);
    LONG charWidth = font ? font->tf_XSize : 8, height = font ? font->tf_YSize : 8;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // Three characters at least and twenty by default: a font 8 pixels wide adds 24 and 160. The
    // width may grow freely, while equal heights keep the field one line high.
    mm->MinWidth += 3 * charWidth;
    mm->DefWidth += 20 * charWidth;
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += height;
    mm->DefHeight += height;
    mm->MaxHeight += height;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    StringData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    TextFont *font = _font(obj);
    if (!rp || !font)
        return 0;
    const LONG *pens = _pens(obj);
    std::string text = shown(data);
    // Keep the cursor in view.
    LONG cursorX = width_of(obj, text, data->cursor);
    // Scrolls just far enough to leave two pixels for the cursor bar. In a box 100 wide with
    // scroll 0, a cursor at 130 gives scroll 32 and is drawn at 98.
    if (cursorX - data->scroll > _mwidth(obj) - 2)
        data->scroll = cursorX - _mwidth(obj) + 2;
    // The cursor lies left of the box, so the text is moved until the cursor stands at the left
    // edge.
    if (cursorX < data->scroll)
        data->scroll = cursorX;
    // Scrolled text starts left of the box and long text runs past its right edge, so drawing is
    // clipped to the box. The clip must be taken off again before returning.
    APTR clip = MUI_AddClipping(muiRenderInfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
    // JAM1 draws only the letters' own pixels, so the fill of the marked part stays visible behind
    // the text.
    SetDrMd(rp, JAM1);
    SetAPen(rp, pens[MPEN_BACKGROUND]);
    RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    LONG x = _mleft(obj) - data->scroll;
    if (has_mark(data)) {
        SetAPen(rp, pens[MPEN_FILL]);
        // RectFill includes its right edge, hence the - 1: the fill ends just before the first
        // unmarked character.
        RectFill(rp, x + width_of(obj, text, mark_low(data)), _mtop(obj), x + width_of(obj, text, mark_high(data)) - 1,
                 _mbottom(obj));
    }
    SetFont(rp, font);
    SetAPen(rp, pens[MPEN_TEXT]);
    Move(rp, x, _mtop(obj) + font->tf_Baseline);
    Text(rp, text.c_str(), static_cast<ULONG>(text.size()));
    if (data->active && !data->readOnly) {
        SetAPen(rp, pens[MPEN_MARK]);
        RectFill(rp, x + cursorX, _mtop(obj), x + cursorX, _mbottom(obj));
    }
    MUI_RemoveClipping(muiRenderInfo(obj), clip);
    return 0;
}

// The character place nearest to a pointer position in the field.
LONG place_at(Object *obj, StringData *data, LONG mouseX)
{
    // Measured on the shown text, so a click in a secret field lands between the asterisks as
    // drawn.
    std::string text = shown(data);
    LONG x = mouseX - _mleft(obj) + data->scroll;
    for (LONG i = 0; i < length_of(data); ++i) {
        LONG left = width_of(obj, text, i), right = width_of(obj, text, i + 1);
        // Each character is split at its middle. With characters 8 pixels wide, x = 11 is left of
        // the middle of the second (12) and gives place 1, while 13 gives place 2. Positions left
        // of the text give 0, those beyond it the length.
        if (x < (left + right) / 2)
            return i;
    }
    return length_of(data);
}

// Handles the cursor keys and the Ctrl shortcuts, and answers whether the key was used. Any other
// key is left alone, so its character can still arrive as a vanilla key.
bool handle_rawkey(Object *obj, StringData *data, IntuiMessage *imsg)
{
    bool shift = imsg->Qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT);
    bool ctrl = imsg->Qualifier & IEQUALIFIER_CONTROL;
    switch (imsg->Code) {
    case RAWKEY_LEFT: data->cursor = shift ? 0 : std::max<LONG>(0, data->cursor - 1); break;
    case RAWKEY_RIGHT: data->cursor = shift ? length_of(data) : std::min(length_of(data), data->cursor + 1); break;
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
            // A secret field gives nothing away.
            if (has_mark(data) && !data->secret) {
                Display_SetClipboardText(latin1_to_utf8(data->text->substr(
                                                            static_cast<size_t>(mark_low(data)),
                                                            static_cast<size_t>(mark_high(data) - mark_low(data))))
                                             .c_str());
                // In a read-only field a cut only copies.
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
        break;
    }
    // Moving the cursor drops the mark. Ctrl shortcuts do not come through here, so a copy leaves
    // the part marked.
    if (imsg->Code == RAWKEY_LEFT || imsg->Code == RAWKEY_RIGHT)
        clear_mark(data);
    MUI_Redraw(obj, MADF_DRAWOBJECT);
    return true;
}

bool handle_vanillakey(Object *obj, StringData *data, IntuiMessage *imsg)
{
    UWORD code = imsg->Code;
    if (code == 9)
        return false;  // Tab belongs to the cycle chain
    // Tested before read-only, so Return is reported from a read-only field too. The contents stay
    // as they are.
    if (code == 13) {
        SetAttrs(obj, MUIA_String_Acknowledge, data->text->c_str(), TAG_DONE);
        return true;
    }
    // Ctrl combinations belong to handle_rawkey and must not go in as characters.
    if (imsg->Qualifier & IEQUALIFIER_CONTROL)
        return false;
    // A read-only field swallows typing without effect but lets Escape (27) through to others.
    if (data->readOnly)
        return code != 27;
    if (code == 8) {
        // Sent as a method instead of a direct call, so a subclass can replace or extend it.
        // on_DeleteBack does the work here.
        DoMethod(obj, MUIM_Inkline_DeleteBack);  // subclasses may take it more than once
        return true;
    }
    if (code == 127) {
        if (delete_mark(obj, data))
            return true;
        std::string text = *data->text;
        LONG at = code == 8 ? data->cursor - 1 : data->cursor;
        if (at >= 0 && at < length_of(data)) {
            text.erase(static_cast<size_t>(at), 1);
            replace_text(obj, data, text, at);
        }
        return true;
    }
    if (code == 27)
        return false;
    insert_text(obj, data, std::string(1, static_cast<char>(code)));
    // Sent after the insertion, so a subclass that completes words finds the new contents and
    // cursor.
    DoMethod(obj, MUIM_Inkline_Typed, static_cast<IPTR>(code));
    return true;
}

// Backspace: the mark goes, or else the character before the cursor.
IPTR on_DeleteBack(Object *obj, StringData *data)
{
    // Checked again here because the method can also be sent from outside the key handler.
    if (data->readOnly)
        return FALSE;
    if (delete_mark(obj, data))
        return TRUE;
    if (data->cursor <= 0 || data->cursor > length_of(data))
        return FALSE;
    std::string text = *data->text;
    text.erase(static_cast<size_t>(data->cursor - 1), 1);
    replace_text(obj, data, text, data->cursor - 1);
    return TRUE;
}

// Mouse events come before the test for active, since a click is what makes the field active. A
// press outside is not eaten, so other objects still get it. Once a drag has begun, moves and the
// release are taken wherever the pointer is.
IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    StringData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !(_flags(obj) & MADF_SHOWN) || (_flags(obj) & MADF_DISABLED))
        return 0;
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        bool inside = imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) && imsg->MouseY >= _top(obj) &&
                      imsg->MouseY <= _bottom(obj);
        if (!inside)
            return 0;
        data->cursor = place_at(obj, data, imsg->MouseX);
        clear_mark(data);
        data->dragging = TRUE;
        data->dragAnchor = data->cursor;
        // Only asks the window for the change; the active flag itself is set when MUIM_GoActive
        // arrives.
        if (!data->active && _win(obj))
            SetAttrs(_win(obj), MUIA_Window_ActiveObject, obj, TAG_DONE);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        return MUI_EventHandlerRC_Eat;
    }
    // Dragging with the button held marks from where it went down to the
    // pointer; the cursor follows the pointer.
    if (data->dragging && imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP) {
        data->dragging = FALSE;
        return MUI_EventHandlerRC_Eat;
    }
    if (data->dragging && imsg->Class == IDCMP_MOUSEMOVE) {
        LONG at = place_at(obj, data, imsg->MouseX);
        // Redraws only when the pointer reaches another place. Back at the anchor both marks are
        // equal, which means nothing is marked.
        if (at != data->cursor) {
            data->cursor = at;
            data->markStart = std::min(at, data->dragAnchor);
            data->markEnd = std::max(at, data->dragAnchor);
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        }
        return MUI_EventHandlerRC_Eat;
    }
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
    StringData *data = data_of(obj);
    if (Object *window = _win(obj)) {
        data->handler = MUI_EventHandlerNode{};
        data->handler.ehn_Priority = 2;  // keys reach the field before the window's own uses
        data->handler.ehn_Object = obj;
        data->handler.ehn_Class = g_class;
        data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY | IDCMP_VANILLAKEY;
        // The result is kept so that on_Cleanup removes the handler only if it was really added.
        data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
    }
    return TRUE;
}

IPTR on_Cleanup(IClass *cl, Object *obj, Msg msg)
{
    StringData *data = data_of(obj);
    // Removed before the superclass cleans up, while the window can still be reached from the
    // object.
    if (data->handlerAdded && _win(obj))
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
    data->handlerAdded = FALSE;
    // Neither activity nor a drag outlasts the window, so the next setup starts with both off.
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
    case MUIM_Inkline_DeleteBack: return on_DeleteBack(obj, data_of(obj));
    case MUIM_Inkline_Typed: return 0;  // for subclasses (completion)
    case MUIM_GoActive:
        // Redrawn so the cursor bar appears, then passed on to the superclass as well.
        data_of(obj)->active = TRUE;
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        break;
    case MUIM_GoInactive:
        data_of(obj)->active = FALSE;
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// Adds nothing to String.mui: each method goes up to dispatch above, which also handles the
// Inkline attributes and methods.
IPTR inkline_dispatch(IClass *cl, Object *obj, Msg msg) { return DoSuperMethodA(cl, obj, msg); }

}  // namespace

extern "C" {

MUI_CustomClass *StringClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(StringData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

MUI_CustomClass *InklineClass_Create(void)
{
    // No instance data of its own, hence the size 0; the StringData belongs to the String.mui part
    // of the object.
    return MUI_MakeBuiltinClass(MUI_GetClass("String.mui"), 0, inkline_dispatch);
}

}  // extern "C"
