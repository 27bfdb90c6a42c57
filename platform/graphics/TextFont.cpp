// Fonts: the process-wide cache of opened fonts (FreeType faces sized to
// the requested height), their width tables and their rendered glyphs. A
// font file is opened (mapped, its tables read) once; each font is a size
// of that face.
// FreeType is used under one lock; rendered glyphs are published through
// atomics, so drawing with a warm cache takes no lock.

#include "platform/graphics/TextFont.h"

#include "platform/base/Latin1.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontPrivate.h"
#include "platform/graphics/RastPort.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_GLYPH_H

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace {

constexpr FT_Int32 load_flags = FT_LOAD_TARGET_LIGHT;

// A face file, opened once, with what all its sizes share: the glyph of
// each of the 256 codes and its advance in font units, read at the first
// size's width table.
struct OpenFace {
    FT_Face face = nullptr;
    bool advances_read = false;
    FT_UInt index[256] = {};
    FT_Fixed units[256] = {};
    bool has_units[256] = {};
};

struct FontCache {
    std::mutex lock;
    FT_Library library = nullptr;
    bool library_failed = false;
    std::unordered_map<std::string, TextFont *> fonts;
    std::unordered_map<std::string, OpenFace *> faces;  // by file and face index

    FT_Library lib()
    {
        if (!library && !library_failed && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            library_failed = true;
        }
        return library;
    }
};

// The cache lives until the process ends and is never destroyed: objects
// destroyed late at exit may still draw text or close fonts. Everything in it
// stays reachable, so leak checkers see no leak.
FontCache &cache()
{
    static FontCache *instance = new FontCache;
    return *instance;
}

// fontconfig keeps parsed configuration that only FcFini releases.
struct FontconfigAtExit {
    ~FontconfigAtExit() { FontFace_Finish(); }
} fontconfig_at_exit;

bool is_control(unsigned c) { return c < 32 || (c >= 127 && c < 160); }

// The face name of a font name: no directory part, no ".font".
std::string face_name(const char *name)
{
    std::string s = name;
    size_t cut = s.find_last_of("/:");
    if (cut != std::string::npos)
        s = s.substr(cut + 1);
    if (s.size() >= 5 && Stricmp(s.c_str() + s.size() - 5, ".font") == 0)
        s.resize(s.size() - 5);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(ToLower(static_cast<UBYTE>(c)));
    return s;
}

// Sizes the face so that ascender + descender make `height` pixels.
void size_face(FT_Face face, int height)
{
    int span = face->ascender - face->descender;
    if (span <= 0)
        span = face->units_per_EM ? face->units_per_EM : 1000;
    FT_F26Dot6 char_height = static_cast<FT_F26Dot6>(
        std::lround(static_cast<double>(height) * 64.0 * face->units_per_EM / span));
    FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(char_height, 64), 72, 72);
}

// Font files are read, not mapped: FreeType keeps the tables it needs and
// reads a glyph's outline once, when the glyph is first drawn, while a
// mapped file makes whole runs of pages resident around every touch.
unsigned long read_file(FT_Stream stream, unsigned long offset, unsigned char *buffer, unsigned long count)
{
    int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return count == 0 ? 0 : done;
}

void close_file(FT_Stream stream)
{
    close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

FT_Error open_file_face(FT_Library lib, const FaceChoice &choice, FT_Face *face)
{
    int fd = open(choice.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FT_Err_Cannot_Open_Resource;
    off_t size = lseek(fd, 0, SEEK_END);
    auto *stream = new (std::nothrow) FT_StreamRec{};
    if (size <= 0 || !stream) {
        close(fd);
        delete stream;
        return FT_Err_Cannot_Open_Resource;
    }
    stream->size = static_cast<unsigned long>(size);
    stream->descriptor.value = fd;
    stream->read = read_file;
    stream->close = close_file;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream, also when the face cannot be opened.
    return FT_Open_Face(lib, &args, choice.index, face);
}

struct SizedFace {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    OpenFace *shared = nullptr;
};

// The face of a file, opened on first use, with a new size of `height`
// made active (lock held).
SizedFace open_face(FontCache &c, const FaceChoice &choice, int height)
{
    FT_Library lib = c.lib();
    if (!lib)
        return {};
    std::string key = choice.file + '\n' + std::to_string(choice.index);
    auto it = c.faces.find(key);
    if (it == c.faces.end()) {
        FT_Face face = nullptr;
        if (open_file_face(lib, choice, &face) != 0)
            return {};
        auto *shared = new (std::nothrow) OpenFace;
        if (!shared) {
            FT_Done_Face(face);
            return {};
        }
        shared->face = face;
        it = c.faces.emplace(key, shared).first;
    }
    SizedFace sized{it->second->face, nullptr, it->second};
    if (FT_New_Size(sized.face, &sized.size) != 0)
        return {};
    FT_Activate_Size(sized.size);
    size_face(sized.face, height);
    return sized;
}

// Builds a font (lock held); NULL on failure.
TextFont *make_font(FontCache &c, const std::string &key, const char *given_name, const std::string &face,
                    int height, UBYTE style)
{
    FamilyKind kind = FontFace_Kind(face);
    FaceChoice choice;
    if (!FontFace_Find(kind, style & FSF_BOLD, style & FSF_ITALIC, choice))
        return nullptr;
    SizedFace sized = open_face(c, choice, height);
    FT_Face ft = sized.face;
    if (!ft)
        return nullptr;
    auto *font = new (std::nothrow) TextFont{};
    auto *p = new (std::nothrow) FontPrivate;
    if (!font || !p) {
        delete font;
        delete p;
        FT_Done_Size(sized.size);
        return nullptr;
    }
    font->priv = p;
    p->key = key;
    p->name = given_name;
    if (p->name.size() < 5 || Stricmp(p->name.c_str() + p->name.size() - 5, ".font") != 0)
        p->name += ".font";
    p->family = choice.family;
    p->file = choice.file;
    p->face = ft;
    p->size = sized.size;
    // The italic face is opened when a soft italic glyph is first drawn.
    p->italic_pending = !choice.italic;
    p->kind = static_cast<int>(kind);
    p->bold = choice.bold;
    p->height = height;

    // Metrics: the cell is `height` rows with the baseline at the ascender.
    double scale = static_cast<double>(ft->size->metrics.y_scale) / 65536.0 / 64.0;
    int baseline = static_cast<int>(std::lround(ft->ascender * scale));
    baseline = std::clamp(baseline, 1, std::max(1, height - 1));
    int thickness = std::max(1, static_cast<int>(std::lround(ft->underline_thickness * scale)));
    p->underline_thickness = height < 20 ? 1 : thickness;
    p->underline_offset = 1;

    // Widths from the metrics table, scaled and rounded as a light-hinted
    // load rounds them (that keeps horizontal metrics): loading and hinting
    // all 256 glyphs cost most of a font's opening.
    // The glyphs and their advances in font units are the same at every
    // size: they are read at the face's first size.
    OpenFace &shared = *sized.shared;
    if (!shared.advances_read) {
        shared.advances_read = true;
        for (unsigned ch = 0; ch < 256; ++ch) {
            shared.index[ch] = FT_Get_Char_Index(ft, ch);
            shared.has_units[ch] = FT_Get_Advance(ft, shared.index[ch], FT_LOAD_NO_SCALE, &shared.units[ch]) == 0;
        }
    }
    for (unsigned ch = 0; ch < 256; ++ch) {
        FT_UInt index = shared.index[ch];
        if (is_control(ch) && index == 0)
            continue;
        if (shared.has_units[ch])
            p->space[ch] = static_cast<WORD>((FT_MulFix(shared.units[ch], ft->size->metrics.x_scale) + 32) >> 6);
        else if (FT_Load_Glyph(ft, index, load_flags) == 0)
            p->space[ch] = static_cast<WORD>((ft->glyph->advance.x + 32) >> 6);
    }
    bool fixed = FT_IS_FIXED_WIDTH(ft);
    font->tf_Node.ln_Name = p->name.data();
    font->tf_YSize = static_cast<UWORD>(height);
    font->tf_Baseline = static_cast<UWORD>(baseline);
    font->tf_XSize = static_cast<UWORD>(p->space[static_cast<unsigned>('n')]);
    font->tf_Style = static_cast<UBYTE>((choice.bold ? FSF_BOLD : 0) | (choice.italic ? FSF_ITALIC : 0));
    font->tf_Flags = static_cast<UBYTE>(FPF_DISKFONT | FPF_DESIGNED | (fixed ? 0 : FPF_PROPORTIONAL));
    font->tf_BoldSmear = 1;
    font->tf_LoChar = 0;
    font->tf_HiChar = 255;
    font->tf_CharSpace = p->space;
    font->tf_CharKern = p->kern;
    return font;
}

// The italic face of the same family, if there is one (lock held).
void open_italic_face(FontPrivate *p)
{
    p->italic_pending = false;
    FaceChoice slanted;
    if (FontFace_Find(static_cast<FamilyKind>(p->kind), p->bold, true, slanted) && slanted.italic &&
        slanted.family == p->family) {
        SizedFace sized = open_face(cache(), slanted, p->height);
        p->italic_face = sized.face;
        p->italic_size = sized.size;
    }
}

// The coverage of a rendered bitmap, placed at left, top.
void take_bitmap(Glyph *glyph, const FT_Bitmap &bm, int left, int top)
{
    glyph->left = left;
    glyph->top = top;
    glyph->width = static_cast<int32_t>(bm.width);
    glyph->height = static_cast<int32_t>(bm.rows);
    if (glyph->width > 0 && glyph->height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph->coverage.reset(new uint8_t[static_cast<size_t>(glyph->width) * glyph->height]);
        for (int y = 0; y < glyph->height; ++y)
            std::copy_n(bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, glyph->width,
                        glyph->coverage.get() + static_cast<size_t>(y) * glyph->width);
    } else {
        glyph->width = glyph->height = 0;
    }
}

// The soft bold thickens an outline by one pixel to the right and keeps the
// advance; a kept outline gets it as a loaded glyph does.
void embolden(FT_Glyph_Format format, FT_Outline *outline, int variant)
{
    if ((variant & glyph_soft_bold) && format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(outline, 64, 0);
}

Glyph *render(FontPrivate *p, int variant, UBYTE c)
{
    auto *glyph = new Glyph;
    bool soft_italic = (variant & glyph_soft_italic) != 0;
    if (soft_italic && p->italic_pending)
        open_italic_face(p);
    bool italic = soft_italic && p->italic_face;
    FT_Face face = static_cast<FT_Face>(italic ? p->italic_face : p->face);
    FT_Activate_Size(static_cast<FT_Size>(italic ? p->italic_size : p->size));
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (is_control(c) && index == 0)
        return glyph;
    bool shear = soft_italic && !p->italic_face;
    if (shear) {
        FT_Matrix slant{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        FT_Set_Transform(face, &slant, nullptr);
    }
    // The plain and the soft bold glyph come from one hinted outline: the
    // first of them keeps a copy for the other (hinting is most of the cost).
    bool upright = !soft_italic;
    auto &kept = p->outlines[c];
    if (upright && kept) {
        auto *outline = static_cast<FT_Glyph>(kept);
        kept = nullptr;
        embolden(outline->format, &reinterpret_cast<FT_OutlineGlyph>(outline)->outline, variant);
        if (FT_Glyph_To_Bitmap(&outline, FT_RENDER_MODE_LIGHT, nullptr, 1) == 0)
            take_bitmap(glyph, reinterpret_cast<FT_BitmapGlyph>(outline)->bitmap,
                        reinterpret_cast<FT_BitmapGlyph>(outline)->left, reinterpret_cast<FT_BitmapGlyph>(outline)->top);
        FT_Done_Glyph(outline);
        return glyph;
    }
    bool ok = FT_Load_Glyph(face, index, load_flags | FT_LOAD_NO_BITMAP) == 0;
    if (shear)
        FT_Set_Transform(face, nullptr, nullptr);
    if (!ok)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    if (upright && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph copy = nullptr;
        if (FT_Get_Glyph(slot, &copy) == 0)
            kept = copy;
    }
    embolden(slot->format, &slot->outline, variant);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0)
        return glyph;
    take_bitmap(glyph, slot->bitmap, slot->bitmap_left, slot->bitmap_top);
    return glyph;
}

TextFont *open_font(const TextAttr *attr)
{
    if (!attr || !attr->ta_Name)
        return nullptr;
    std::string face = face_name(attr->ta_Name);
    if (face.empty())
        return nullptr;
    int height = attr->ta_YSize ? attr->ta_YSize : 8;
    height = std::clamp(height, 4, 512);
    UBYTE style = attr->ta_Style & (FSF_BOLD | FSF_ITALIC);
    std::string key = lower(attr->ta_Name) + "/" + std::to_string(height) + "/" + std::to_string(style);
    FontCache &c = cache();
    std::lock_guard guard(c.lock);
    auto it = c.fonts.find(key);
    TextFont *font = it != c.fonts.end() ? it->second : nullptr;
    if (!font) {
        font = make_font(c, key, attr->ta_Name, face, height, style);
        if (!font)
            return nullptr;
        c.fonts.emplace(key, font);
    }
    ++font->tf_Accessors;
    return font;
}

}  // namespace

const Glyph *Font_Glyph(TextFont *font, int variant, UBYTE c)
{
    std::atomic<Glyph *> &slot = font->priv->glyphs[variant & (glyph_variants - 1)][c];
    if (Glyph *g = slot.load(std::memory_order_acquire))
        return g;
    FontCache &fc = cache();
    std::lock_guard guard(fc.lock);
    if (Glyph *g = slot.load(std::memory_order_acquire))
        return g;
    Glyph *g = render(font->priv, variant, c);
    slot.store(g, std::memory_order_release);
    return g;
}

TextFont *OpenDiskFont(const TextAttr *attr) { return open_font(attr); }

TextFont *OpenFont(const TextAttr *attr) { return open_font(attr); }

void CloseFont(TextFont *font)
{
    if (!font)
        return;
    // Fonts stay in the cache after the last close: pages open and close
    // the same few fonts all the time, and their glyphs are kept.
    std::lock_guard guard(cache().lock);
    if (font->tf_Accessors > 0)
        --font->tf_Accessors;
}

void SetFont(RastPort *rp, TextFont *font)
{
    if (!rp || !font)
        return;
    rp->Font = font;
    rp->TxHeight = font->tf_YSize;
    rp->TxWidth = font->tf_XSize;
    rp->TxBaseline = font->tf_Baseline;
}

void AskFont(RastPort *rp, TextAttr *attr)
{
    *attr = TextAttr{};
    if (!rp || !rp->Font)
        return;
    attr->ta_Name = rp->Font->tf_Node.ln_Name;
    attr->ta_YSize = rp->Font->tf_YSize;
    attr->ta_Style = rp->Font->tf_Style;
    attr->ta_Flags = rp->Font->tf_Flags;
}

ULONG SetSoftStyle(RastPort *rp, ULONG style, ULONG enable)
{
    ULONG possible = AskSoftStyle(rp);
    enable &= possible;
    rp->AlgoStyle = (rp->AlgoStyle & ~enable) | (style & enable);
    return rp->AlgoStyle | (rp->Font ? rp->Font->tf_Style : 0);
}

ULONG AskSoftStyle(RastPort *rp)
{
    ULONG all = FSF_UNDERLINED | FSF_BOLD | FSF_ITALIC;
    return rp && rp->Font ? all & ~static_cast<ULONG>(rp->Font->tf_Style) : all;
}

CONST_STRPTR Graphics_FontFamily(const TextFont *font) { return font ? font->priv->family.c_str() : ""; }
