// The flow layout of a layout group: the size range of the flow (MinMax)
// and its lines, floats and clears (Place).
//
// Widths come from the runs' width tables only. Every loop ends: line
// breaking always takes at least one character once nothing can make more
// room, and the clears and the stepping down stop as soon as no float that
// narrows the lines can still expire.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/ErrorLog.h"
#include "document/Font.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupData.h"
#include "document/Text.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Pool.h"
#include "platform/graphics/TextFont.h"

namespace {

// 0xA0 counts as a blank as well, so a line may break at it and it is trimmed like a space at the
// end of the flow.
bool is_blank(UBYTE c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0; }

const WidthTable *widths_of(const LayoutItem *item)
{
    // An item without a table gets one of zeros, so callers need no null test. If it has no font
    // either, its height is 0 and its baseline -1, which adds nothing above or below the baseline
    // in finish_line.
    static const WidthTable none{};
    return item->widthTable ? item->widthTable : &none;
}

// Height and baseline of a run's font; a run without a font takes the
// height its width table keeps (twice entry 256).
void font_metrics(const LayoutItem *item, LONG *height, LONG *baseline)
{
    if (item->font) {
        *height = item->font->tf_YSize;
        *baseline = item->font->tf_Baseline;
        return;
    }
    // The baseline is a row counted from the top. With entry 256 at 4 the height is 8 and the
    // baseline 8 - 1 - 2 = 5: six rows down to and including the baseline, two below it.
    LONG h = LONG(widths_of(item)->entries[256]) * 2;
    *height = h;
    *baseline = h - 1 - h / 4;
}

// The list ends in a tail node whose successor is null, so an item is the last one when its
// successor has none.
bool is_last(const LayoutItem *item) { return !item->node.mln_Succ->mln_Succ; }

// The characters of a run that this pass lays out: the blanks that end the
// flow are left out, but stay in the item, as more text may follow them.
LONG pass_length(const LayoutItem *item)
{
    LONG n = item->length;
    // Both passes measure through this function, so they agree on the text. A last run of "ab" and
    // two blanks counts 2 characters, one of blanks only counts 0 and is skipped, and a run
    // followed by any other item keeps its blanks.
    if (is_last(item))
        while (n > 0 && is_blank(item->text[n - 1]))
            --n;
    return n;
}

LayoutItem *first_item(LayoutGroupData *data)
{
    return data->items.mlh_Head->mln_Succ ? reinterpret_cast<LayoutItem *>(data->items.mlh_Head) : nullptr;
}

LayoutItem *next_item(LayoutItem *item)
{
    MinNode *next = item->node.mln_Succ;
    return next->mln_Succ ? reinterpret_cast<LayoutItem *>(next) : nullptr;
}

// --- MinMax

IPTR minmax(LayoutGroupData *data, const LayoutMsg *msg)
{
    // One walk over the items gathers two widths. `run` is the current stretch that cannot be
    // broken, and its largest value gives minW; `line` adds up everything up to a forced break,
    // and its largest value gives lineMax. `extra` collects how far the children on that line can
    // grow beyond their minimum.
    const LONG horizontal = data->leftMargin + data->rightMargin;
    const LONG vertical = data->topMargin + data->bottomMargin;
    // 64-bit sums: a page of many wide runs must not wrap.
    int64_t run = 0, minW = 0, line = 0, lineMax = 0, extra = 0, extraMax = 0;
    // The minimum width of the float just passed, if the last child that was not inline was one;
    // what comes next must have room beside it.
    LONG leftF = 0, rightF = 0, minH = 0;
    for (LayoutItem *item = first_item(data); item; item = next_item(item)) {
        if (!item->child) {
            LONG n = pass_length(item);
            if (n <= 0)
                continue;
            const WidthTable *widths = widths_of(item);
            LONG height = 0, baseline = 0;
            font_metrics(item, &height, &baseline);
            minH = imax(minH, height);
            const LONG blank = Text_RunWidth(reinterpret_cast<const UBYTE *>(" "), widths, 1, item->style);
            const UBYTE *p = item->text;
            for (LONG i = 0; i < n;) {
                LONG piece = 1;
                LONG width = 0;
                // Text that may not break is one piece and joins whatever unbreakable stretch came
                // before it.
                if (item->style & LAYOUT_STYLE_NOBREAK) {
                    piece = n - i;
                    width = Text_RunWidth(p + i, widths, ULONG(piece), item->style);
                    run += width;
                } else if (is_blank(p[i])) {
                    // A blank starts the stretch again at its own width, not at 0, so a word is
                    // measured with the blank before it. With all characters 6 wide, "ab cd" takes
                    // `run` through 12, 6 and 18: minW becomes 18 and `line` 30.
                    width = blank;
                    run = width;
                } else {
                    while (i + piece < n && !is_blank(p[i + piece]))
                        ++piece;
                    width = Text_RunWidth(p + i, widths, ULONG(piece), item->style);
                    run += width;
                }
                if (run > minW)
                    minW = run;
                line += width;
                i += piece;
            }
            continue;
        }
        // The child is offered the room inside the group's margins. One that answers no box adds
        // nothing to the sums.
        LayoutBox *b = Layout_MinMax(item->child, LONG(msg->width) - horizontal, LONG(msg->height) - vertical,
                                     LONG(msg->containerWidth) - horizontal);
        if (!b)
            continue;
        minH = imax(minH, b->minHeight);
        // There is no break between an inline child and the text touching it, so its width extends
        // the current stretch, and a word following it adds to the same stretch.
        if (b->flowKind == LAYOUT_FLOW_INLINE) {
            line += int64_t(b->minWidth) + leftF + rightF;
            extra += int64_t(b->sumWidth) - b->minWidth;
            if (run + b->minWidth > minW)
                minW = run + b->minWidth;
            run += b->minWidth;
            continue;
        }
        // Every other kind of child closes the line before it, so both maxima are brought up to
        // date before the sums restart.
        if (line > lineMax)
            lineMax = line;
        if (extra > extraMax)
            extraMax = extra;
        // The new line starts with the child and the float before it. A float of 50 followed by a
        // block of at least 100 gives 150, which also becomes the least minimum width, so that the
        // two fit side by side.
        line = int64_t(b->minWidth) + leftF + rightF;
        extra = int64_t(b->sumWidth) - b->minWidth;
        if (line > minW)
            minW = line;
        if (b->flowKind == LAYOUT_FLOW_OWNLINE) {
            if (line > lineMax)
                lineMax = line;
            if (extra > extraMax)
                extraMax = extra;
            // Nothing can follow on this child's line, so all sums restart at 0. After the other
            // kinds `line` keeps the child's width, and following text adds to it.
            line = run = extra = 0;
        } else if (b->flowKind == LAYOUT_FLOW_BLOCKSTART || b->flowKind == LAYOUT_FLOW_LINEEND) {
            run = 0;
        }
        leftF = b->flowKind == LAYOUT_FLOW_LEFTFLOAT ? b->minWidth : 0;
        rightF = b->flowKind == LAYOUT_FLOW_RIGHTFLOAT ? b->minWidth : 0;
    }
    if (line > lineMax)
        lineMax = line;
    if (extra > extraMax)
        extraMax = extra;
    // The sums are cut to 0..0x3fffffff, so two such widths can still be added in a 32-bit LONG.
    auto bounded = [](int64_t value) { return LONG(value > 0x3fffffff ? 0x3fffffff : value < 0 ? 0 : value); };
    LayoutBox &box = data->box;
    box.minWidth = bounded(minW + horizontal);
    // The two maxima may come from different lines, so this is an upper bound: a line of 100 with
    // no growth and one of 40 that can grow by 50 give 150 plus margins.
    box.maxWidth = box.sumWidth = bounded(lineMax + extraMax + horizontal);
    // This is the height of the tallest single item, not of the lines together; the real height is
    // known only after Place.
    box.minHeight = bounded(int64_t(minH) + vertical);
    box.offeredHeight = box.offeredHeight2 = LONG(msg->height);
    return reinterpret_cast<IPTR>(&data->box);
}

// --- Floats

struct FloatList {
    MinList records;     // FloatRecord, newest first
    LONG total = 0;      // width of the records in the list
    LONG lastBottom = 0; // no record's bottom (but "never") lies below this
    bool flushed = false;
};

// The empty list header points into itself, so this must run before any other use of the list, and
// the FloatList must not be copied or moved afterwards.
void float_init(FloatList *list) { NewMinList(&list->records); }

FloatRecord *float_head(FloatList *list)
{
    return list->records.mlh_Head->mln_Succ ? reinterpret_cast<FloatRecord *>(list->records.mlh_Head) : nullptr;
}

bool float_empty(FloatList *list) { return !float_head(list); }

// TRUE while a float of the list can still expire at a lower y.
bool float_expiring(FloatList *list, LONG y) { return !float_empty(list) && y < list->lastBottom; }

void float_remove(FloatList *list, FloatRecord *record)
{
    // The total has to follow every removal, as float_margin answers it without adding up the
    // records. lastBottom goes back to 0 only with the last record; until then it may be the
    // bottom of a float already removed, which still makes it a valid upper limit.
    RemoveMinNode(&record->node);
    list->total -= record->width;
    FreeVec(record);
    if (!list->records.mlh_Head->mln_Succ)
        list->lastBottom = 0;
}

void float_push(FloatList *list, LONG width, LONG bottom)
{
    auto *record = static_cast<FloatRecord *>(AllocVec(sizeof(FloatRecord), MEMF_CLEAR));
    if (!record)
        return;  // memory is short: the float takes no room beside the lines
    record->width = width;
    record->bottom = bottom;
    // New records go to the head because float_margin looks for expired floats from the head only.
    AddHeadMinList(&list->records, &record->node);
    list->total += width;
    // A float without a bottom does not raise the limit; otherwise the loops that step down would
    // wait for a float that never ends.
    if (bottom != LAYOUT_NO_BOTTOM && bottom > list->lastBottom)
        list->lastBottom = bottom;
}

void float_free(FloatList *list)
{
    while (FloatRecord *record = float_head(list))
        float_remove(list, record);
}

// The width the floats of a list take at y. The newest floats that have
// expired are removed; an expired float behind one still active stays
// counted. A flush also removes the floats that never end.
LONG float_margin(FloatList *list, LONG y, bool flush = false)
{
    // The flush acts once per list. The successor is fetched before a record is removed, because
    // float_remove frees the node.
    if (flush && !list->flushed) {
        list->flushed = true;
        for (MinNode *node = list->records.mlh_Head; node->mln_Succ;) {
            MinNode *next = node->mln_Succ;
            auto *record = reinterpret_cast<FloatRecord *>(node);
            if (record->bottom == LAYOUT_NO_BOTTOM)
                float_remove(list, record);
            node = next;
        }
    }
    // The bottom is exclusive: a float with bottom 80 no longer narrows the line at y 80. With an
    // older float of width 30 ending at 50 and a newer one of 40 ending at 80, the margin at y 60
    // is still 70; at 80 both go and it is 0. Removal is final, so y must never decrease between
    // calls.
    while (FloatRecord *head = float_head(list)) {
        if (y < head->bottom)
            break;
        float_remove(list, head);
    }
    return list->total;
}

// --- Place

struct Flow {
    LayoutGroupData *data;
    Object *obj;
    // Width, height and container width from the message. Lines are broken within W, but aligned
    // within CW.
    LONG W, H, CW;
    // `x` is where the next piece goes and `avail` the room to its right; placing a piece moves
    // its width from one to the other. `lineStart` is the value of x on the empty line.
    LONG y = 0, x = 0, lineStart = 0, avail = 0;
    // The first fragment of the open line, null while the line is empty. Fragments before it in
    // the list belong to finished lines.
    LineFragment *lineFirst = nullptr;
    LONG lineAlign = 0;
    // Characters that fitted at the last attempt. It is 0 after a failed one, which tells
    // place_text that ending the line was not enough and y has to move.
    ULONG lastFit = 0;
    LONG widest = 0;
    LONG openY = 0;  // the y the line's start and room were computed at
    FloatList left, right;
    bool failed = false;  // out of memory: the layout stops where it is
};

LineFragment *new_fragment(Flow *flow, const LayoutItem *item, LONG x, LONG y)
{
    // The size must match the one given to FreePooled in finish_line and free_fragments.
    auto *fragment = static_cast<LineFragment *>(AllocPooled(flow->data->nodePool, sizeof(LineFragment)));
    if (!fragment) {
        flow->failed = true;
        return nullptr;
    }
    memset(fragment, 0, sizeof *fragment);
    fragment->x = x;
    fragment->y = y;
    fragment->item = item;
    fragment->pen = -1;
    // Appending keeps the list in line order; finish_line depends on this, as it takes everything
    // from the line's first fragment to the list's end as one line.
    AddTailMinList(&flow->data->fragments, &fragment->node);
    if (!flow->lineFirst)
        flow->lineFirst = fragment;
    return fragment;
}

LineFragment *next_fragment(LineFragment *fragment)
{
    MinNode *next = fragment->node.mln_Succ;
    return next->mln_Succ ? reinterpret_cast<LineFragment *>(next) : nullptr;
}

// Aligns and vertically arranges the line that starts at `first`, writes
// the children's positions, drops the object fragments and answers the
// line's height.
LONG finish_line(Flow *flow, LineFragment *first, LONG align, LONG free)
{
    // An empty line has no height, so end_line can be called on one without moving y.
    if (!first)
        return 0;
    // With 21 free, a centred line moves by 10. A line that overhangs has negative room and stays
    // at its start.
    LONG shift = align == LAYOUT_ALIGN_RIGHT ? free : align == LAYOUT_ALIGN_CENTER ? free / 2 : 0;
    if (shift < 0)
        shift = 0;
    // Rows of the tallest text above the baseline, the baseline's own row included, and below it.
    // A font of height 10 with baseline 7 gives 8 and 2.
    LONG ta = 0, td = 0;
    for (LineFragment *f = first; f; f = next_fragment(f))
        if (!f->item->child) {
            LONG height = 0, baseline = 0;
            font_metrics(f->item, &height, &baseline);
            ta = imax(ta, baseline + 1);
            td = imax(td, height - baseline - 1);
        }
    LONG a = ta, d = td;
    for (LineFragment *f = first; f; f = next_fragment(f)) {
        if (!f->item->child)
            continue;
        LONG h = f->item->childBox->height;
        switch (f->item->childBox->vAlign) {
        case LAYOUT_VALIGN_BASELINE:
        case LAYOUT_VALIGN_BOTTOM: a = imax(a, h); break;
        // The child is centred on the text, not on the baseline. With ta 8, td 2 and a child 20
        // high, m is 5, so a becomes 13 and d 7: the line is 20 high and the text fills rows 5 to
        // 14, in its middle.
        case LAYOUT_VALIGN_MIDDLE: {
            LONG m = (ta + td) / 2;
            a = imax(a, h / 2 + ta - m);
            d = imax(d, (h + 1) / 2 - ta + m);
            break;
        }
        case LAYOUT_VALIGN_TEXTTOP: d = imax(d, h - ta); break;
        default: break;
        }
    }
    // These children align to the whole line, so they are handled after the text and the children
    // tied to it have set a and d. What is missing is added on both sides (5 rows as 2 and 3),
    // above, or below. A child with LAYOUT_VALIGN_NONE adds nothing to the height.
    for (LineFragment *f = first; f; f = next_fragment(f)) {
        if (!f->item->child)
            continue;
        LONG h = f->item->childBox->height;
        if (a + d >= h)
            continue;
        LONG diff = h - a - d;
        switch (f->item->childBox->vAlign) {
        case LAYOUT_VALIGN_ABSMIDDLE:
            a += diff / 2;
            d += (diff + 1) / 2;
            break;
        case LAYOUT_VALIGN_ABSBOTTOM: a += diff; break;
        case LAYOUT_VALIGN_TOP: d += diff; break;
        default: break;
        }
    }
    const LONG l = a + d;
    for (LineFragment *f = first; f;) {
        LineFragment *next = next_fragment(f);
        if (!f->item->child) {
            f->x += shift;
            // Until here y was the line's top; for text it becomes the baseline row, which is
            // where drawing puts the pen.
            f->y += a - 1;
            f = next;
            continue;
        }
        LayoutBox *box = f->item->childBox;
        LONG h = box->height;
        switch (box->vAlign) {
        case LAYOUT_VALIGN_ABSMIDDLE:
        case LAYOUT_VALIGN_MIDDLE: f->y += (l - h) / 2; break;
        case LAYOUT_VALIGN_ABSBOTTOM: f->y += l - h; break;
        case LAYOUT_VALIGN_TEXTTOP: f->y += a - ta; break;
        case LAYOUT_VALIGN_TOP:
        case LAYOUT_VALIGN_NONE: break;
        // Baseline and bottom alignment: the child's last row lies on the baseline row.
        default: f->y += a - h; break;
        }
        // Floats keep the x that place_object gave them; only what flows in the line is moved by
        // the alignment.
        bool floating = box->flowKind == LAYOUT_FLOW_LEFTFLOAT || box->flowKind == LAYOUT_FLOW_RIGHTFLOAT;
        box->x = floating ? f->x : f->x + shift;
        box->y = f->y;
        // The child's position now lives in its box. Its fragment must go, because drawing and hit
        // testing treat every fragment left in the list as a piece of text.
        RemoveMinNode(&f->node);
        FreePooled(flow->data->nodePool, f, sizeof(LineFragment));
        f = next;
    }
    return l;
}

// The line's start and room at the current y, beside the floats.
void open_line(Flow *flow)
{
    LayoutGroupData *data = flow->data;
    // With W 400, margins of 10, a left float of 100 and a right one of 50, the line starts at 110
    // and has 400 - 110 - 50 - 10 = 230 of room.
    flow->lineStart = flow->x = data->leftMargin + float_margin(&flow->left, flow->y);
    flow->avail = flow->W - flow->x - float_margin(&flow->right, flow->y) - data->rightMargin;
    flow->openY = flow->y;
}

void end_line(Flow *flow)
{
    flow->widest = imax(flow->widest, flow->x);
    // The free room is what remains of the line plus the difference between container and layout
    // width: 40 left over with W 300 and CW 320 aligns within 60.
    LONG h = finish_line(flow, flow->lineFirst, flow->lineAlign, flow->avail + (flow->CW - flow->W));
    // Must be cleared, since finish_line may have freed this very fragment, and the next
    // new_fragment starts a line only when it is null.
    flow->lineFirst = nullptr;
    flow->y += h;
    open_line(flow);
}

void step_down(Flow *flow)
{
    flow->widest = imax(flow->widest, flow->lineStart);
    flow->y += 1;
    open_line(flow);
}

// TRUE while moving down can still widen the line (its room may also be
// that of a y above the current one).
bool can_widen(Flow *flow)
{
    // place_text raises y after end_line has opened the line, so x and avail can belong to an
    // earlier y; a differing openY shows that they have yet to be computed again.
    return flow->openY != flow->y || float_expiring(&flow->left, flow->y) || float_expiring(&flow->right, flow->y);
}

void apply_clears(Flow *flow, Object *child)
{
    LONG clear = 0;
    if (Layout_GetAttr(child, MA_Layout_ClearLeft, &clear) && clear)
        while (float_expiring(&flow->left, flow->y)) {
            // y moves row by row, and float_margin is called for its removal of expired floats,
            // not for its answer. Only y changes here; lineStart and avail wait for the next
            // open_line.
            flow->y += 1;
            float_margin(&flow->left, flow->y);
        }
    clear = 0;
    if (Layout_GetAttr(child, MA_Layout_ClearRight, &clear) && clear)
        while (float_expiring(&flow->right, flow->y)) {
            flow->y += 1;
            float_margin(&flow->right, flow->y);
        }
}

void place_object(Flow *flow, LayoutItem *item)
{
    LayoutGroupData *data = flow->data;
    LayoutBox *b = item->childBox;
    Object *child = item->child;
    const UBYTE kind = b->flowKind;
    switch (kind) {
    case LAYOUT_FLOW_LEFTFLOAT:
    case LAYOUT_FLOW_RIGHTFLOAT: end_line(flow); break;
    case LAYOUT_FLOW_BLOCKSTART:
    case LAYOUT_FLOW_OWNLINE: {
        end_line(flow);
        LONG align = LAYOUT_ALIGN_NONE;
        // This alignment stays in force for the following lines too, until another such child
        // changes it.
        if (Layout_GetAttr(child, MA_Layout_Align, &align) && align != LAYOUT_ALIGN_NONE)
            flow->lineAlign = align;
        apply_clears(flow, child);
        break;
    }
    case LAYOUT_FLOW_LINEEND: apply_clears(flow, child); break;
    default: break;
    }
    // The first try only ends the line, which may already free enough room; after that y goes down
    // a row at a time. With W 300, no margins and a left float of 200 ending at 50, a child at
    // least 150 wide goes down to y 50, where avail grows from 100 to 300.
    for (bool first = true; b->minWidth > flow->avail; first = false) {
        if (first)
            end_line(flow);
        else if (can_widen(flow))
            step_down(flow);
        else
            break;  // nothing makes more room: the element overhangs
    }
    LineFragment *fragment = new_fragment(flow, item, flow->x, flow->y);
    if (!fragment)
        return;
    const LONG horizontal = data->leftMargin + data->rightMargin;
    // The box's width and height are read only after this call; the loop above had just the
    // minimum width to go by.
    Layout_Place(child, flow->avail, flow->H - data->topMargin - data->bottomMargin, flow->CW - horizontal);
    // Moves the float to the right edge of the container's room: with avail 200, CW 20 more than W
    // and a width of 50 it moves by 170. A float wider than the room stays at the line's start.
    if (kind == LAYOUT_FLOW_RIGHTFLOAT)
        fragment->x += imax(flow->avail + (flow->CW - flow->W), b->width) - b->width;
    if (kind == LAYOUT_FLOW_LEFTFLOAT || kind == LAYOUT_FLOW_RIGHTFLOAT) {
        // The float's lower edge is the preset; the child's attribute can put another bottom in
        // its place.
        LONG bottom = flow->y + b->height;
        Layout_GetAttr(child, kind == LAYOUT_FLOW_LEFTFLOAT ? MA_Layout_LeftFloatBottom : MA_Layout_RightFloatBottom,
                       &bottom);
        // The float must be in the list before end_line, whose open_line then narrows the next
        // line by it. If its vertical alignment is LAYOUT_VALIGN_NONE it adds no height, and that
        // line starts at the same y, beside it.
        float_push(kind == LAYOUT_FLOW_LEFTFLOAT ? &flow->left : &flow->right, b->width, bottom);
        end_line(flow);
        return;
    }
    flow->x += b->width;
    flow->avail -= b->width;
    if (kind == LAYOUT_FLOW_OWNLINE || kind == LAYOUT_FLOW_LINEEND) {
        // The child's line alignment holds only for the line it ends, so the former one is put
        // back afterwards.
        LONG saved = flow->lineAlign;
        LONG lineAlign = flow->lineAlign;
        if (Layout_GetAttr(child, MA_Layout_LineAlign, &lineAlign))
            flow->lineAlign = lineAlign;
        end_line(flow);
        flow->lineAlign = saved;
    }
}

void place_text(Flow *flow, LayoutItem *item)
{
    const WidthTable *widths = widths_of(item);
    const ULONG style = item->style;
    const UBYTE *p = item->text;
    LONG n = pass_length(item);
    auto skip_blanks = [&] {
        while (n > 0 && is_blank(*p)) {
            ++p;
            --n;
        }
    };
    while (n > 0 && !flow->failed) {
        // Each round either places one piece of the run or ends the line and tries again with the
        // room of the next one.
        LONG t = LONG(Text_RunFit(p, widths, ULONG(n), flow->avail, style));
        // Once the line is empty and moving down widens nothing, what does
        // not fit is split wherever it must be: every pass takes something.
        const bool stuck = flow->x == flow->lineStart && !flow->lineFirst && !can_widen(flow);
        // Unbreakable text that does not fit whole goes to a new line. If the attempt before this
        // one failed as well, y also moves down a row, to get past the floats.
        if (!stuck && (style & LAYOUT_STYLE_NOBREAK) && t < n) {
            end_line(flow);
            if (!flow->lastFit)
                flow->y += 1;
            flow->lastFit = 0;
            continue;
        }
        if (!stuck && t == 0) {
            end_line(flow);
            // Blanks at the break are dropped, so they do not indent the next line. This may use
            // up the run, which ends the loop.
            skip_blanks();
            if (!flow->lastFit)
                flow->y += 1;
            flow->lastFit = 0;
            continue;
        }
        if (t == 0)
            t = 1;
        flow->lastFit = ULONG(t);
        bool atBlank = false;
        if (t < n && !(style & LAYOUT_STYLE_NOBREAK)) {
            // Looks back for the last blank that fits. For "hello big world" with 11 characters
            // fitting, k stops at 9: "hello big" is placed, the blank is dropped and "world"
            // begins the next line. A blank at index 0 does not count, as the piece would be
            // empty.
            LONG k = t - 1;
            while (k >= 1 && !is_blank(p[k]))
                --k;
            if (k >= 1) {
                t = k;
                // No blank to break at: if something already stands on the line, the whole word
                // moves to the next one. On an empty line it is split after t characters instead.
                atBlank = true;
            } else if (flow->x > flow->lineStart) {
                skip_blanks();
                end_line(flow);
                continue;
            }
        }
        LineFragment *fragment = new_fragment(flow, item, flow->x, flow->y);
        if (!fragment)
            return;
        // The fragment points into the item's text and holds no copy, so that text must stay in
        // place as long as the fragments do.
        fragment->text = p;
        fragment->count = t;
        fragment->width = Text_RunWidth(p, widths, ULONG(t), style);
        flow->x += fragment->width;
        flow->avail -= fragment->width;
        p += t;
        n -= t;
        // The blank at the break is skipped and belongs to no fragment; k was below n, so at least
        // that one character is left to skip.
        if (atBlank) {
            flow->widest = imax(flow->widest, flow->x);
            ++p;
            --n;
            end_line(flow);
        }
    }
}

void free_fragments(LayoutGroupData *data)
{
    while (MinNode *node = RemHeadMinList(&data->fragments))
        FreePooled(data->nodePool, node, sizeof(LineFragment));
}

IPTR place(LayoutGroupData *data, Object *obj, const LayoutMsg *msg)
{
    // Cleared at the start, so a request for layout raised during the pass is not lost.
    data->box.flags &= UBYTE(~LAYOUT_FLAG_NEEDSLAYOUT);
    // The minimum comes from the MinMax pass, which therefore has to run first. This test stands
    // before free_fragments, so the earlier fragments survive a refusal, and addedFlag stays as it
    // was.
    if (LONG(msg->width) < data->box.minWidth) {
        // No requester in the middle of a layout: the old layout stays and
        // the fault is logged.
        char text[128];
        snprintf(text, sizeof text, "Internal error: Layout width %ld, min %ld for object %lx", long(msg->width),
                 long(data->box.minWidth), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(obj)));
        ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_ERROR, 0, data->doc ? data->doc->baseURL : nullptr, text);
        return reinterpret_cast<IPTR>(&data->box);
    }
    free_fragments(data);
    Flow flow;
    flow.data = data;
    flow.obj = obj;
    flow.W = LONG(msg->width);
    flow.H = LONG(msg->height);
    flow.CW = LONG(msg->containerWidth);
    // y and openY start equal, so can_widen does not take the first line for an outdated one.
    flow.y = flow.openY = data->topMargin;
    flow.lineStart = flow.x = data->leftMargin;
    flow.avail = flow.W - data->leftMargin - data->rightMargin;
    flow.lineAlign = data->cellAlign;
    float_init(&flow.left);
    float_init(&flow.right);
    for (LayoutItem *item = first_item(data); item && !flow.failed; item = next_item(item)) {
        if (item->child) {
            if (item->childBox)
                place_object(&flow, item);
        } else {
            place_text(&flow, item);
        }
    }
    flow.widest = imax(flow.widest, flow.x);
    // The last line is closed as in end_line, but no further line is opened.
    flow.y += finish_line(&flow, flow.lineFirst, flow.lineAlign, flow.avail + (flow.CW - flow.W));
    flow.lineFirst = nullptr;
    // The box must enclose its floats: with the text ending at 40 and a float at 100, y goes on to
    // 100. The flush drops floats without a bottom at the first step, as they would never expire
    // here. A list that still holds a record adds at least one row.
    while (!float_empty(&flow.left)) {
        flow.y += 1;
        float_margin(&flow.left, flow.y, true);
    }
    while (!float_empty(&flow.right)) {
        flow.y += 1;
        float_margin(&flow.right, flow.y, true);
    }
    float_free(&flow.left);
    float_free(&flow.right);
    if (flow.failed)
        ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_ERROR, 0, data->doc ? data->doc->baseURL : nullptr,
                     "Out of memory while laying out a page");
    // y began at the top margin, so only the bottom one is missing. After a memory failure the box
    // covers what was placed until then.
    data->box.height = flow.y + data->bottomMargin;
    // The group fills at least the width it was given; an overhanging child or piece makes it
    // wider.
    data->box.width = imax(flow.widest + data->rightMargin, flow.W);
    data->addedFlag = 0;
    data->laidOut = 1;
    return reinterpret_cast<IPTR>(&data->box);
}

}  // namespace

// The answer points to the box inside the instance data, so it is valid only as long as the group
// is, and the next pass overwrites it.
IPTR LayoutGroup_FlowMinMax(LayoutGroupData *data, const LayoutMsg *msg) { return minmax(data, msg); }

// The box's x and y are not set here; for a group nested in another, the outer group's finish_line
// writes them.
IPTR LayoutGroup_FlowPlace(LayoutGroupData *data, Object *obj, const LayoutMsg *msg) { return place(data, obj, msg); }
