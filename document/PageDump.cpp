/*
 * Turns a parsed document into indented text by walking its layout tree. The entry point writes
 * header lines from the document's fields, lays out the body when a width is given, then hands the
 * body to a Dumper, which appends finished lines to one growing string. For an element, a chain of
 * type tests runs until one recognises the object and supplies the words of its line. Layout has
 * to come before the walk, because boxes and line fragments are read from the objects while they
 * are printed. Link elements and text runs draw on the same link numbers, so the two can be
 * matched in the output.
 */
#include "document/EmbedClass.h"
#include "document/PageDump.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "document/BreakClass.h"
#include "document/DivClass.h"
#include "document/FramesetClass.h"
#include "document/ImageClass.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImageMapClass.h"
#include "document/Layout.h"
#include "document/LayoutGroupClass.h"
#include "document/LinkAreaClass.h"
#include "document/ListMarkerClass.h"
#include "document/RuleClass.h"
#include "document/TableClass.h"
#include "include/DocumentIds.h"
#include "include/FormIds.h"
#include "include/ScriptIds.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IClass.h"

namespace {

// The width a rule's width text is shown against.
constexpr LONG rule_probe_width = 600;

// Takes a length rather than relying on a terminator, so zero bytes inside the text show up as
// \x00. A quote or backslash gets a backslash in front, and bytes outside 32 to 126 become hex:
// the bytes 41 22 0A come out as "A\"\x0A". A line break in the page text therefore cannot split
// an output line.
std::string quoted(const UBYTE *text, size_t length)
{
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        UBYTE c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Null gives the bare word none, while an empty string gives a pair of quotes, so the two stay
// distinct. The text "none" itself would appear in quotes.
std::string quoted(CONST_STRPTR text)
{
    return text ? quoted(reinterpret_cast<const UBYTE *>(text), std::strlen(text)) : "none";
}

// A negative value stands for no colour. Zero is a real colour and gives #000000; 255 gives
// #0000ff.
std::string hex_color(LONG color)
{
    if (color < 0)
        return "none";
    char text[16];
    // The mask keeps the result at six digits even when bits above the low 24 are set.
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(color) & 0xFFFFFF);
    return text;
}

// Values outside 0 to 2 read "none", including the -1 that break_text passes when no alignment was
// found.
const char *align_name(LONG align)
{
    switch (align) {
    case 0: return "left";
    case 1: return "right";
    case 2: return "center";
    default: return "none";
    }
}

// Names come out in table order, joined by plus signs: bold and underline together give
// "bold+underline". A bit without a row here leaves no trace, so a style made only of such bits
// reads "plain". A new style bit needs a row to become visible.
std::string style_names(ULONG style)
{
    static const struct {
        ULONG bit;
        const char *name;
    } names[] = {{LAYOUT_STYLE_BOLD, "bold"},       {LAYOUT_STYLE_ITALIC, "italic"},
                 {LAYOUT_STYLE_UNDERLINE, "underline"}, {LAYOUT_STYLE_STRIKE, "strike"},
                 {LAYOUT_STYLE_VISITED, "visited"}, {LAYOUT_STYLE_NOBREAK, "nobreak"}};
    std::string out;
    for (const auto &row : names) {
        if (style & row.bit)
            out += (out.empty() ? "" : "+") + std::string(row.name);
    }
    return out.empty() ? "plain" : out;
}

// A missing font reads "none", while a font without a name reads "?" followed by its height. A
// very long name is cut to fit the buffer.
std::string font_name(const TextFont *font)
{
    if (!font)
        return "none";
    char text[160];
    std::snprintf(text, sizeof text, "%s/%u", font->tf_Node.ln_Name ? font->tf_Node.ln_Name : "?", font->tf_YSize);
    return text;
}

// Matches the exact class only; an instance of a subclass does not pass. The null tests come first
// because OCLASS reads from the object, and a class pointer that is null simply matches nothing.
bool is_class(Object *obj, MUI_CustomClass *custom)
{
    return custom && obj && OCLASS(obj) == custom->mcc_Class;
}

// The result of the getter is not looked at. The value starts out as def, so an attribute that the
// getter leaves unwritten comes back as def.
LONG get_long(Object *obj, ULONG attribute, LONG def)
{
    LONG value = def;
    Layout_GetAttr(obj, attribute, &value);
    return value;
}

// Null covers two cases: the object does not know the attribute, or it knows it and holds no text.
// The pointer is passed on as the object gave it, so callers use it at once and do not free it.
CONST_STRPTR get_text(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    if (!GetAttr(attribute, obj, &value))
        return nullptr;
    return reinterpret_cast<CONST_STRPTR>(value);
}

// Holds the state of one dump: the text so far and the link numbers. The options are kept by
// reference, so they must outlive the Dumper.
struct Dumper {
    std::string out;
    std::map<Object *, int> links;  // link objects by number, in the order they appear
    const PageDumpOptions &options;

    explicit Dumper(const PageDumpOptions &o) : options(o) {}

    // Numbers start at 1 and are given on first mention, whether by a link element or by a text
    // run. The map is sorted by address, but the number comes from its size, so the output does
    // not depend on where objects lie in memory.
    int link_number(Object *link)
    {
        auto found = links.find(link);
        if (found != links.end())
            return found->second;
        // Read before the insertion below, which makes the map grow: with two links known, the new
        // one becomes number 3.
        int number = static_cast<int>(links.size()) + 1;
        links[link] = number;
        return number;
    }

    void line(int depth, const std::string &text) { out += std::string(2 * depth, ' ') + text + "\n"; }

    // Without a layout width no layout is run here, so boxes are left out entirely. The result
    // begins with a space because it is appended directly to an element's text.
    std::string box_text(Object *obj)
    {
        if (options.width <= 0)
            return "";
        LayoutBox *box = Layout_GetBox(obj);
        if (!box)
            return "";
        char text[96];
        std::snprintf(text, sizeof text, " box=%d,%d,%dx%d", box->x, box->y, box->width, box->height);
        return text;
    }

    // The result must begin with "group " in exactly six characters, because element_text cuts
    // that many off for tables and framesets.
    std::string group_text(Object *group)
    {
        LayoutGroupInfo info = {};
        LayoutGroup_GetInfo(group, &info);
        std::string text = "group margins=" + std::to_string(info.margins[0]) + "," + std::to_string(info.margins[1]) +
                           "," + std::to_string(info.margins[2]) + "," + std::to_string(info.margins[3]);
        // Zero is black, a colour the page can ask for, so the test is for negative rather than
        // for non-zero.
        if (info.bgColor >= 0)
            text += " bg=" + hex_color(info.bgColor);
        if (info.bgImageURL)
            text += " background=" + quoted(info.bgImageURL);
        if (info.widthText)
            text += " width=" + quoted(info.widthText);
        if (info.heightText)
            text += " height=" + quoted(info.heightText);
        // Left alignment is 0 and is left out along with unset values; only right, center and
        // values above them are written.
        if (info.cellAlign > 0)
            text += std::string(" cellalign=") + align_name(info.cellAlign);
        if (info.border)
            text += " border=" + std::to_string(info.border);
        // A span of 1 is the ordinary case and is not shown; a cell over two columns gives
        // colspan=2.
        if (info.colSpan > 1)
            text += " colspan=" + std::to_string(info.colSpan);
        if (info.rowSpan > 1)
            text += " rowspan=" + std::to_string(info.rowSpan);
        return text;
    }

    // Serves both div and break elements, which differ only in the leading word. Without a box the
    // kind and height are left out, but alignment and clearing are still reported.
    std::string break_text(Object *obj, const char *kind)
    {
        LayoutBox *box = Layout_GetBox(obj);
        std::string text = kind;
        if (box)
            text += " kind=" + std::to_string(box->flowKind) + " height=" + std::to_string(box->minHeight);
        text += std::string(" align=") + align_name(get_long(obj, MA_Layout_Align, -1));
        if (get_long(obj, MA_Layout_ClearLeft, 0))
            text += " clear-left";
        if (get_long(obj, MA_Layout_ClearRight, 0))
            text += " clear-right";
        return text;
    }

    std::string rule_text(Object *obj)
    {
        // A rule keeps its width text to itself: show what it gives.
        LayoutBox *box = Layout_MinMax(obj, rule_probe_width, 0, rule_probe_width);
        if (!box)
            return "rule";
        return "rule width@" + std::to_string(rule_probe_width) + "=" + std::to_string(box->maxWidth) +
               " size=" + std::to_string(box->minHeight);
    }

    // Asking for the number registers the link even if no text run refers to it. An attribute that
    // is present but empty is still shown, as a pair of quotes; only null is left out.
    std::string link_text(Object *obj)
    {
        std::string text = "link #" + std::to_string(link_number(obj));
        if (CONST_STRPTR href = get_text(obj, MA_Link_Href))
            text += " href=" + quoted(href);
        if (CONST_STRPTR name = get_text(obj, MA_Link_Name))
            text += " name=" + quoted(name);
        if (CONST_STRPTR target = get_text(obj, MA_Link_Target))
            text += " target=" + quoted(target);
        if (CONST_STRPTR title = get_text(obj, MA_Link_Title))
            text += " title=" + quoted(title);
        if (get_long(obj, MA_Link_Visited, 0))
            text += " visited";
        return text;
    }

    // Forms and their controls: the script class (or "file"), name, value.
    static bool form_text(Object *obj, std::string *text)
    {
        // A non-null action marks a form and is tried first. The caller's text is written only
        // when the answer is true, so a false result leaves it untouched.
        IPTR form = 0;
        if (CONST_STRPTR action = get_text(obj, MA_Form_Action)) {
            *text = "form action=" + quoted(action) + (get_long(obj, MA_Form_MethodGet, 0) ? " GET" : " POST");
            if (get_long(obj, MA_Form_Multipart, 0))
                *text += " multipart";
            return true;
        }
        // The return value of GetAttr matters here as well as the form itself: zero means the
        // object is no control at all, while success with a null form is a control outside a form,
        // marked no-form below.
        if (!GetAttr(MA_FormElement_Form, obj, &form))
            return false;
        CONST_STRPTR kind = get_text(obj, MA_JsClassName);
        *text = std::string("control ") + (kind ? kind : "file");
        if (CONST_STRPTR name = get_text(obj, MA_FormElement_Name))
            *text += " name=" + quoted(name);
        if (CONST_STRPTR value = get_text(obj, MA_FormElement_Value))
            *text += " value=" + quoted(value);
        if (!form)
            *text += " no-form";
        return true;
    }

    // Images (their source, ALT, the size shown and how the decode went),
    // maps and their areas.
    static bool image_text(Object *obj, std::string *text)
    {
        ImageInfo image = {};
        // The state word is the first that holds of failed, hidden and done, so a failed image
        // that is also hidden reads "failed". When none holds, no word is added.
        if (Image_GetInfo(obj, &image)) {
            *text = "image src=" + quoted(image.src) + " " + std::to_string(image.displayWidth) + "x" +
                    std::to_string(image.displayHeight);
            if (image.alt)
                *text += " alt=" + quoted(image.alt);
            *text += image.failed ? " failed" : image.hidden ? " hidden" : image.done ? " done" : "";
            return true;
        }
        LONG shape = 0;
        ULONG points = 0;
        if (ImageMapArea_GetPoints(obj, &shape, nullptr, &points)) {
            // The index is checked before use: a shape outside 0 to 2, say 5, selects entry 0 and
            // reads "rect" instead of reaching past the array.
            static const char *const shapes[] = {"rect", "circle", "poly"};
            *text = std::string("area ") + shapes[shape < 0 || shape > 2 ? 0 : shape] +
                    " points=" + std::to_string(points) + " href=" + quoted(get_text(obj, MA_Link_Href));
            return true;
        }
        if (ImageMap_GetClass() && OCLASS(obj) == ImageMap_GetClass()->mcc_Class) {
            *text = "map name=" + quoted(get_text(obj, MA_ImageMap_Name)) +
                    " areas=" + std::to_string(ImageMap_AreaCount(obj));
            return true;
        }
        return false;
    }

    // The order of the tests decides how an object is described. Tables and framesets also supply
    // group information, so they are tried before the plain group test, which would otherwise drop
    // their own attributes if it accepted them.
    std::string element_text(Object *obj)
    {
        // The last part reuses group_text without its leading word: "group margins=0,0,0,0"
        // becomes "margins=0,0,0,0" after the cut of six characters.
        TableInfo table = {};
        if (Table_GetInfo(obj, &table))
            return "table spacing=" + std::to_string(table.cellSpacing) + " padding=" +
                   std::to_string(table.cellPadding) + " " + group_text(obj).substr(6);
        FramesetInfo frameset = {};
        if (Frameset_GetInfo(obj, &frameset))
            return "frameset cols=" + quoted(frameset.cols) + " rows=" + quoted(frameset.rows) +
                   " border=" + std::to_string(frameset.border) + (frameset.frameBorder ? " framed " : " ") +
                   group_text(obj).substr(6);
        if (LayoutGroup_Is(obj))
            return group_text(obj);
        if (is_class(obj, DivClass_Get()))
            return break_text(obj, "div");
        if (is_class(obj, BreakClass_Get()))
            return break_text(obj, "break");
        if (is_class(obj, RuleClass_Get()))
            return rule_text(obj);
        if (is_class(obj, LinkAreaClass_Get()))
            return link_text(obj);
        ListMarkerInfo marker = {};
        if (ListMarker_GetInfo(obj, &marker))
            return marker.numbered ? "marker number " + quoted(marker.text)
                                   : "marker bullet shape=" + std::to_string(marker.shape) +
                                         " size=" + std::to_string(marker.lineHeight);
        EmbedInfo embed = {};
        // Hosting a plug-in takes precedence over showing the finder; with neither, the element
        // reads "waiting".
        if (Embed_GetInfo(obj, &embed))
            return "embed src=" + quoted(embed.src) + " type=" + quoted(embed.type) + " " +
                   std::to_string(embed.width) + "x" + std::to_string(embed.height) +
                   (embed.hostsPlugin ? " plugin" : embed.showsFinder ? " finder" : " waiting");
        std::string picture;
        // Images are tried before controls, so an object that answers both tests is described as
        // an image.
        if (image_text(obj, &picture))
            return picture;
        std::string control;
        if (form_text(obj, &control))
            return control;
        // Last resort for an object that no test recognised. A class may have no public ID, hence
        // the fixed word.
        const char *name = OCLASS(obj) && OCLASS(obj)->cl_ID ? OCLASS(obj)->cl_ID : "object";
        return name;
    }

    // The text is the joined text of a whole run, while the font, style, colour and link come from
    // its first item. That is sound only because same_run has compared these fields for the items
    // joined.
    std::string run_text(const LayoutItem *item, const std::string &text)
    {
        std::string line = "text " + quoted(reinterpret_cast<const UBYTE *>(text.data()), text.size()) +
                           " font=" + font_name(item->font) + " style=" + style_names(item->style) +
                           " color=" + hex_color(item->colour);
        if (item->link)
            line += " link=#" + std::to_string(link_number(item->link));
        return line;
    }

    // Fonts, width tables and links are compared by address, so two separate font objects with the
    // same name and size still break a run. The width table is not printed, and neighbouring lines
    // can therefore look alike in all they show.
    static bool same_run(const LayoutItem *a, const LayoutItem *b)
    {
        return a->font == b->font && a->widthTable == b->widthTable && a->style == b->style &&
               a->colour == b->colour && a->link == b->link;
    }

    // The text pieces of a laid-out group, one line each: left edge and
    // baseline inside the group, width, text.
    void pieces(int depth, Object *group)
    {
        if (options.width <= 0)
            return;
        // A fragment's text is taken by its count, not by a terminator. A line such as @0,12 w=40
        // "Hello" gives the left edge, baseline and width before the words.
        for (const LineFragment *f = LayoutGroup_FirstFragment(group); f; f = LayoutGroup_NextFragment(f)) {
            char text[64];
            std::snprintf(text, sizeof text, "@%d,%d w=%d ", f->x, f->y, f->width);
            line(depth, text + quoted(f->text, size_t(f->count)));
        }
    }

    // Walks with a stack of its own: no recursion however deep the page.
    void dump(Object *root)
    {
        struct Level {
            const LayoutItem *item;
        };
        // Each entry holds the next item to visit at its nesting level, so the stack's size is
        // also the indent: the root is written at 0 and its own items at 1.
        std::vector<Level> stack;
        line(0, element_text(root) + box_text(root));
        pieces(1, root);
        stack.push_back({LayoutGroup_FirstItem(root)});
        while (!stack.empty()) {
            const LayoutItem *item = stack.back().item;
            // A null item means that the level is finished. An empty group pushes null and is
            // removed again on the next turn.
            if (!item) {
                stack.pop_back();
                continue;
            }
            int depth = static_cast<int>(stack.size());
            if (!item->child) {
                std::string text(reinterpret_cast<const char *>(item->text), static_cast<size_t>(item->length));
                const LayoutItem *next = LayoutGroup_NextItem(item);
                // Joins following text items until an element, a change of attributes or the end
                // of the level. Items "Hel" and "lo" with equal attributes give the single text
                // "Hello".
                while (next && !next->child && same_run(item, next)) {
                    text.append(reinterpret_cast<const char *>(next->text), static_cast<size_t>(next->length));
                    next = LayoutGroup_NextItem(next);
                }
                line(depth, run_text(item, text));
                // Continues after the last item joined, so no text is written twice.
                stack.back().item = next;
                continue;
            }
            // The parent's entry moves on before a child level is pushed. Afterwards back() would
            // refer to the child, and the parent would visit this same element again.
            stack.back().item = LayoutGroup_NextItem(item);
            line(depth, element_text(item->child) + box_text(item->child));
            // Only groups have items to descend into. Their fragments are written first, at the
            // same indent as the items that follow.
            if (LayoutGroup_Is(item->child)) {
                pieces(depth + 1, item->child);
                stack.push_back({LayoutGroup_FirstItem(item->child)});
            }
        }
    }
};

}  // namespace

std::string PageDump_Document(HTMLDoc *doc, const PageDumpOptions &options)
{
    Dumper dumper(options);
    // A null document gives an empty string, which differs from a document without a body: that
    // one still has its title line.
    if (!doc)
        return "";
    dumper.line(0, "title " + quoted(doc->title));
    if (doc->baseURL)
        dumper.line(0, "base " + quoted(doc->baseURL));
    if (doc->defaultTarget)
        dumper.line(0, "target " + quoted(doc->defaultTarget));
    // A delay of 0 is a real refresh, so only a negative value means that there is none.
    if (doc->refreshDelay >= 0)
        dumper.line(0, "refresh " + std::to_string(doc->refreshDelay) + " " + quoted(doc->refreshURL));
    if (doc->noCache)
        dumper.line(0, "no-cache");
    if (doc->abort)
        dumper.line(0, "aborted");
    if (!doc->body)
        return dumper.out;
    if (options.width > 0) {
        // The body is measured first and then placed at no less than its minimum. With a width of
        // 300 and a minimum of 420 it is placed 420 wide, while 300 is still passed on as the view
        // width. A height of 0 gives way to any larger minimum height. If no box comes back, the
        // requested size is used as it is.
        LayoutBox *box = Layout_MinMax(doc->body, options.width, options.height, options.width);
        LONG width = box && box->minWidth > options.width ? box->minWidth : options.width;
        LONG height = box && box->minHeight > options.height ? box->minHeight : options.height;
        Layout_Place(doc->body, width, height, options.width);
    }
    dumper.dump(doc->body);
    return dumper.out;
}
