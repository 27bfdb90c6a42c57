// Escape parsing, measuring and drawing of toolkit texts.

#include "platform/mui/TextEngine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/graphics/Text.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/StandardImage.h"

namespace {

// Turns a text with escapes into drawable pieces, measures them and draws them. TextEngine_Parse
// feeds the pre-parse text and then the text itself through one Parser, which appends to the
// layout's characters, runs and lines. TextEngine_Measure then fills in the widths and heights,
// and TextEngine_Draw places lines and runs from those numbers, so the three must run in that
// order and measuring must be repeated after each new parse. Inline objects are looked up in a
// shared set that MUI_TextObjectHandle and MUI_ForgetTextObject maintain.
constexpr char kEsc = 27;

// Inline objects text may name; main task only, like the objects.
std::unordered_set<Object *> &known_objects()
{
    // Made on first use and not deleted, so the set can still be used while other static objects
    // are destroyed at exit.
    static auto *objects = new std::unordered_set<Object *>;
    return *objects;
}

// The state carries over from one feed to the next: alignment, style and pen set by the pre-parse
// text still hold when the text itself begins.
struct Parser {
    const TextEngineOptions &options;
    TextLayout &layout;
    TextAlign align = TextAlign::Left;
    UBYTE style = FS_NORMAL;
    LONG pen = -1;
    bool runOpen = false;
    bool shortcutDone = false;
    bool underlineNext = false;

    void start_line()
    {
        // The line starts with the current alignment and no runs. Its first run will be the next
        // one pushed, and closing the open run keeps a run from spanning two lines.
        layout.lines.push_back({align, layout.runs.size(), 0, 0, 0});
        runOpen = false;
    }
    TextLine &line() { return layout.lines.back(); }
    void close_run() { runOpen = false; }
    TextRun &run()
    {
        if (!runOpen) {
            layout.runs.push_back({TextRunKind::Characters, style, pen, layout.chars.size(), 0, -1, {}, nullptr, 0, 0});
            ++line().runCount;
            runOpen = true;
        }
        return layout.runs.back();
    }
    void add_char(char c)
    {
        TextRun &current = run();
        if (underlineNext) {
            // The length before the character is appended is its index in the run. With marker
            // '_', "E_xit" stores "Exit", underline 1 and shortcut 'x'.
            current.underline = static_cast<LONG>(current.length);
            layout.shortcut = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            underlineNext = false;
            shortcutDone = true;
        } else if (!shortcutDone && options.hiChar &&
                   std::tolower(static_cast<unsigned char>(c)) == std::tolower(static_cast<unsigned char>(options.hiChar))) {
            current.underline = static_cast<LONG>(current.length);
            layout.shortcut = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            shortcutDone = true;
        }
        layout.chars.push_back(c);
        ++current.length;
    }
    void add_special(TextRunKind kind, std::string spec, Object *object)
    {
        close_run();
        layout.runs.push_back({kind, style, pen, layout.chars.size(), 0, -1, std::move(spec), object, 0, 0});
        ++line().runCount;
    }
    void set_style(UBYTE newStyle, LONG newPen)
    {
        // A repeated escape that changes nothing does not split the run. The open run is closed
        // before the new values are stored, because a run has one style and one pen.
        if (newStyle != style || newPen != pen)
            close_run();
        style = newStyle;
        pen = newPen;
    }

    // Handles the escape at text[0] == ESC; answers how many characters it
    // took.
    size_t escape(const char *text, bool allowEscapes)
    {
        char code = text[1];
        if (!allowEscapes)
            return 1;  // the ESC itself is not drawn
        // ESC at the very end: taking two characters here would step over the terminating zero.
        if (!code)
            return 1;
        switch (code) {
        // Alignment belongs to the whole line, even when the escape comes in the middle of it; the
        // last one on a line wins.
        case 'c': align = line().align = TextAlign::Centre; return 2;
        case 'l': align = line().align = TextAlign::Left; return 2;
        case 'r': align = line().align = TextAlign::Right; return 2;
        case 'b': set_style(style | FSF_BOLD, pen); return 2;
        case 'i': set_style(style | FSF_ITALIC, pen); return 2;
        case 'u': set_style(style | FSF_UNDERLINED, pen); return 2;
        case 'n': set_style(FS_NORMAL, -1); return 2;
        case 'I':
        case 'O': {
            // Without a closing bracket just ESC and the letter are taken, so the rest is shown as
            // text: ESC I "[6:13" draws "[6:13".
            const char *close = text[2] == '[' ? std::strchr(text + 3, ']') : nullptr;
            if (!close)
                return 2;
            std::string inside(text + 3, close);
            if (code == 'I') {
                add_special(TextRunKind::Image, inside, nullptr);
            } else {
                char *end = nullptr;
                // The number is only a key until it is found in the set. Trailing characters, an
                // empty handle or an unregistered object add no run, yet the whole escape is still
                // skipped.
                auto handle = static_cast<IPTR>(std::strtoull(inside.c_str(), &end, 16));
                auto object = reinterpret_cast<Object *>(handle);
                if (end && *end == 0 && !inside.empty() && known_objects().count(object))
                    add_special(TextRunKind::Object, {}, object);
            }
            return static_cast<size_t>(close - text) + 1;
        }
        default:
            if (code >= '0' && code <= '9') {
                set_style(style, code - '0');
                return 2;
            }
            return 2;  // unknown: dropped with its character
        }
    }

    void feed(const char *text, bool allowEscapes)
    {
        for (const char *p = text; *p;) {
            if (*p == kEsc) {
                p += escape(p, allowEscapes);
            } else if (*p == '\n') {
                start_line();
                ++p;
            } else if (allowEscapes && options.marker && *p == options.marker && !shortcutDone && !underlineNext &&
                       p[1] && p[1] != '\n') {
                // The marker itself is not stored; the next character added gets the underline. A
                // marker at the end of the text or before a newline is drawn as it is, and so are
                // markers after the shortcut is found. "__" draws one underlined '_'.
                underlineNext = true;
                ++p;
            } else {
                add_char(*p++);
            }
        }
    }
};

LONG chars_width(TextFont *font, const char *chars, size_t length)
{
    if (!font || !font->tf_CharSpace)
        return 0;
    LONG width = 0;
    for (size_t i = 0; i < length; ++i) {
        // Without the cast, characters above 127 could be negative and miss the font's range.
        // Characters outside the range count as 0 wide.
        auto c = static_cast<UBYTE>(chars[i]);
        if (c >= font->tf_LoChar && c <= font->tf_HiChar)
            width += font->tf_CharSpace[c - font->tf_LoChar];
    }
    return width;
}

}  // namespace

void TextEngine_Parse(const char *text, const TextEngineOptions &options, TextLayout &layout)
{
    layout.chars.clear();
    layout.runs.clear();
    layout.lines.clear();
    layout.shortcut = 0;
    layout.width = layout.height = 0;
    Parser parser{options, layout};
    // There must be a line before anything is fed, since line() takes the last one. An empty text
    // therefore has one empty line.
    parser.start_line();
    if (options.preParse)
        parser.feed(options.preParse, true);
    // Set after the pre-parse text, which may still bring a shortcut. The hi-char test in add_char
    // does not look at literal mode, so this flag is what stops it.
    if (options.literal)
        parser.shortcutDone = true;  // no shortcut in outside text
    if (text)
        parser.feed(text, !options.literal);
}

void TextEngine_Measure(TextLayout &layout, TextFont *font)
{
    LONG fontHeight = font ? font->tf_YSize : 0;
    layout.width = layout.height = 0;
    for (TextLine &line : layout.lines) {
        line.width = 0;
        // Even an empty line is as high as the font; taller images or objects raise it below.
        line.height = fontHeight;
        for (size_t i = line.firstRun; i < line.firstRun + line.runCount; ++i) {
            TextRun &run = layout.runs[i];
            switch (run.kind) {
            case TextRunKind::Characters:
                run.width = chars_width(font, layout.chars.data() + run.offset, run.length);
                run.height = fontHeight;
                break;
            case TextRunKind::Image:
                run.width = run.height = fontHeight;
                break;
            case TextRunKind::Object: {
                MUI_MinMax mm{};
                MUI_AskMinMax(run.object, &mm);
                run.width = mm.MinWidth;
                run.height = mm.MinHeight;
                break;
            }
            }
            line.width += run.width;
            line.height = std::max(line.height, run.height);
        }
        layout.width = std::max(layout.width, line.width);
        layout.height += line.height;
    }
}

void TextEngine_Draw(const TextLayout &layout, RastPort *rp, TextFont *font, LONG textPen, LONG left, LONG top,
                     LONG width, LONG height, const LONG *pens)
{
    if (!rp || !font)
        return;
    SetFont(rp, font);
    SetDrMd(rp, JAM1);
    // Negative when the block is taller than the rectangle; it then sticks out above and below.
    LONG y = top + (height - layout.height) / 2;
    for (const TextLine &line : layout.lines) {
        LONG x = left;
        if (line.align == TextAlign::Centre)
            x = left + (width - line.width) / 2;
        else if (line.align == TextAlign::Right)
            x = left + width - line.width;
        // Characters stand at the bottom of a taller line, while images and objects are centred in
        // it. Line height 20, font height 8 and baseline 6 put the baseline at y + 18.
        LONG baseline = y + (line.height - font->tf_YSize) + font->tf_Baseline;
        for (size_t i = line.firstRun; i < line.firstRun + line.runCount; ++i) {
            const TextRun &run = layout.runs[i];
            if (run.kind == TextRunKind::Characters && run.length) {
                SetAPen(rp, run.pen >= 0 ? run.pen : textPen);
                SetSoftStyle(rp, run.style, FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED);
                Move(rp, x, baseline);
                const char *chars = layout.chars.data() + run.offset;
                Text(rp, chars, static_cast<ULONG>(run.length));
                if (run.underline >= 0) {
                    // The shortcut's line is drawn by hand one pixel below the baseline, in the
                    // run's pen. RectFill includes both ends, hence the - 1.
                    LONG before = chars_width(font, chars, static_cast<size_t>(run.underline));
                    LONG charWidth = chars_width(font, chars + run.underline, 1);
                    RectFill(rp, x + before, baseline + 1, x + before + charWidth - 1, baseline + 1);
                }
            } else if (run.kind == TextRunKind::Image) {
                MUI_DrawStandardImage(rp, pens ? pens : MUI_DefaultPens(), MUI_StandardImageOfText(run.spec.c_str()), x,
                                      y + (line.height - run.height) / 2, run.width, run.height, FALSE);
            } else if (run.kind == TextRunKind::Object && run.object) {
                // The object draws itself in the place the line gives it.
                MUI_Layout(run.object, x, y + (line.height - run.height) / 2, run.width, run.height, 0);
                MUI_Redraw(run.object, MADF_DRAWOBJECT);
            }
            x += run.width;
        }
        y += line.height;
    }
    // Puts the soft style back, so that later drawing in this RastPort does not inherit the last
    // run's.
    SetSoftStyle(rp, FS_NORMAL, FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED);
}

extern "C" {

void MUI_TextObjectHandle(Object *obj, char *handle)
{
    known_objects().insert(obj);
    // 16 hexadecimal digits of a 64-bit address and the terminator make 17; the parser reads the
    // same form back with base 16.
    std::snprintf(handle, 17, "%llx", static_cast<unsigned long long>(reinterpret_cast<IPTR>(obj)));
}

// Affects later parses only: a layout parsed before this still holds the object's pointer and must
// be parsed again before it is measured or drawn.
void MUI_ForgetTextObject(Object *obj) { known_objects().erase(obj); }

}  // extern "C"
