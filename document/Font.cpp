// The font caches of pages: opened fonts by their request text, FACE list
// resolutions by text and size index, and a width table per font.

#include "document/Font.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "platform/base/Latin1.h"
#include "platform/graphics/TextFont.h"

namespace {

struct FontCacheNode {
    std::string key;  // the request text exactly as given
    TextFont *font;   // NULL when even the fallback failed
    WidthTable widths;
};

struct FaceCacheNode {
    TextFont *font;
    const WidthTable *widths;
};

// Nodes are allocated one by one and never moved, so the width tables
// handed out stay where they are until Font_CloseAll.
std::vector<std::unique_ptr<FontCacheNode>> g_fonts;
std::unordered_map<std::string, FontCacheNode *> g_fontIndex;
// Key: the size index, a blank, then the FACE text.
std::unordered_map<std::string, FaceCacheNode> g_faces;
// The font of "topaz.font" at 8 pixels: what an unknown or refused font
// text gives. Kept apart from the bounded cache so it is always there.
FontCacheNode *g_fallback = nullptr;
// Opened fonts whose text came from a page (derived FACE pieces).
ULONG g_pageFonts = 0;

constexpr char fallback_name[] = "topaz.font";
constexpr UWORD fallback_size = 8;
// The working buffer of a font text: at most 127 characters, and the
// ".font" that may be appended must fit behind the name.
constexpr size_t text_buffer = 128;
constexpr size_t longest_name = text_buffer - 1 - 5;
// Longer FACE pieces name no font anybody has; they would only fill caches.
constexpr size_t longest_face = 100;
// Class names live in the font group of the settings, 1000 numbers apart.
constexpr LONG max_classes = (0x10000 - 0x64) / 1000;

// Classes: 0 "(Default)", 1 "(Fixed)", 2 "(Template)".
constexpr LONG template_class = 2;

ULONG class_font_id(LONG cls, LONG sizeIndex) { return PREF_FONT_FACE + 1000 * ULONG(cls) + 1 + ULONG(sizeIndex); }

bool is_face_blank(UBYTE c) { return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0xA0; }

// A FACE piece must be a plain family name: it becomes part of a font
// name, and a name must never be able to point anywhere.
bool is_plain_face(const std::string &face)
{
    if (face.empty() || face.size() > longest_face || face.find("..") != std::string::npos)
        return false;
    for (unsigned char c : face)
        if (c < 0x20 || c == 0x7F || c == '/' || c == ':' || c == '\\')
            return false;
    return true;
}

TextFont *open_named(const char *name, UWORD size)
{
    TextAttr attr{name, size, 0, 0};
    TextFont *font = OpenDiskFont(&attr);
    if (!font)
        font = OpenFont(&attr);
    if (!font) {
        TextAttr topaz{fallback_name, fallback_size, 0, 0};
        font = OpenFont(&topaz);
    }
    return font;
}

// Splits "name/size" at the last '/' and opens it. The name gets ".font"
// when it is 4 characters or shorter or does not end in ".font".
TextFont *open_text(const std::string &text)
{
    std::string work = text.substr(0, text_buffer - 1);
    UWORD size = 8;
    size_t slash = work.rfind('/');
    if (slash != std::string::npos) {
        unsigned long number = strtoul(work.c_str() + slash + 1, nullptr, 10);
        size = UWORD(number > 0xFFFF ? 0xFFFF : number);
        work.resize(slash);
    }
    if (work.size() > longest_name)
        return nullptr;
    if (work.size() <= 4 || Stricmp(work.c_str() + work.size() - 5, ".font") != 0)
        work += ".font";
    return open_named(work.c_str(), size);
}

FontCacheNode *make_node(const std::string &key, TextFont *font)
{
    auto node = std::make_unique<FontCacheNode>();
    node->key = key;
    node->font = font;
    Font_BuildWidthTable(font, &node->widths);
    FontCacheNode *raw = node.get();
    g_fonts.push_back(std::move(node));
    return raw;
}

FontCacheNode *fallback()
{
    if (!g_fallback) {
        TextAttr topaz{fallback_name, fallback_size, 0, 0};
        g_fallback = make_node(std::string(), OpenFont(&topaz));
    }
    return g_fallback;
}

TextFont *answer(const FontCacheNode *node, const WidthTable **widths)
{
    if (widths)
        *widths = &node->widths;
    return node->font;
}

// Font_Open with the bound of page faces: for a text formed from a page's
// FACE, NULL (and nothing opened) when it is not cached and the page faces
// have used up their share. Texts of the settings are always admitted;
// there are only so many of them.
FontCacheNode *find_or_open(const char *text, bool fromPage)
{
    std::string key = text ? text : "";
    auto it = g_fontIndex.find(key);
    if (it != g_fontIndex.end())
        return it->second;
    if (fromPage) {
        if (g_pageFonts >= FONT_CACHE_LIMIT)
            return nullptr;
        ++g_pageFonts;
    }
    TextFont *font = open_text(key);
    FontCacheNode *node = font ? make_node(key, font) : nullptr;
    if (!node) {
        // A refused name (too long) or no font at all: the fallback, kept
        // under this text so the next request finds it at once.
        FontCacheNode *base = fallback();
        node = make_node(key, base->font);
        if (node->font) {
            TextAttr again{node->font->tf_Node.ln_Name, node->font->tf_YSize, 0, 0};
            node->font = OpenFont(&again);  // one open per node, as for every node
        }
    }
    g_fontIndex.emplace(key, node);
    return node;
}

TextFont *derive_face(LONG sizeIndex, const char *face, const WidthTable **widths)
{
    const char *templ = Prefs_GetString(class_font_id(template_class, sizeIndex), "topaz/8");
    const char *slash = templ ? strchr(templ, '/') : nullptr;
    if (!slash || !is_plain_face(face))
        return nullptr;
    std::string formed = std::string(face) + "/" + std::to_string(atol(slash + 1));
    std::string plain;
    for (char c : formed)
        if (c != ' ')
            plain += c;
    FontCacheNode *node = find_or_open(plain.c_str(), true);
    if (!node || !node->font)
        return nullptr;
    // Only a font that really carries the face's name counts; a fallback
    // served under another name means the face is unknown.
    std::string stem = plain.substr(0, plain.find('/'));
    const char *opened = node->font->tf_Node.ln_Name;
    if (!opened || Strnicmp(opened, stem.c_str(), LONG(stem.size())) != 0)
        return nullptr;
    return answer(node, widths);
}

}  // namespace

void Font_InitCache()
{
    if (!g_fonts.empty() || !g_faces.empty())
        Font_CloseAll();
}

void Font_CloseAll()
{
    for (auto &node : g_fonts)
        CloseFont(node->font);
    g_faces.clear();
    g_fontIndex.clear();
    g_fonts.clear();
    g_fallback = nullptr;
    g_pageFonts = 0;
}

TextFont *Font_Open(const char *text, const WidthTable **widths)
{
    return answer(find_or_open(text, false), widths);
}

TextFont *Font_OpenFace(LONG sizeIndex, const char *face, const WidthTable **widths, BOOL derive)
{
    if (sizeIndex < 0)
        sizeIndex = 0;
    if (sizeIndex > FONT_SIZE_INDEXES - 1)
        sizeIndex = FONT_SIZE_INDEXES - 1;
    if (!face)
        return nullptr;
    LONG classes = Prefs_GetInt(PREF_FONT_FACECOUNT, 3);
    if (classes > max_classes)
        classes = max_classes;
    for (LONG k = 0; k < classes; ++k) {
        const char *name = Prefs_GetString(PREF_FONT_FACE + 1000 * ULONG(k), nullptr);
        if (name && Stricmp(name, face) == 0)
            return Font_Open(Prefs_GetString(class_font_id(k, sizeIndex), ""), widths);
    }
    if (!derive)
        return nullptr;
    return derive_face(sizeIndex, face, widths);
}

TextFont *Font_OpenFaceList(const char *faces, LONG sizeIndex, const WidthTable **widths)
{
    std::string text = faces ? faces : "";
    std::string key = std::to_string(sizeIndex) + " " + text;
    auto hit = g_faces.find(key);
    if (hit != g_faces.end()) {
        if (widths)
            *widths = hit->second.widths;
        return hit->second.font;
    }

    const WidthTable *table = nullptr;
    TextFont *font = nullptr;
    bool found = false;
    // Pieces of a copy: the caller's text stays as it is.
    size_t start = 0;
    while (!found && start <= text.size()) {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string::npos ? text.size() : comma;
        size_t first = start, last = end;
        while (first < last && is_face_blank(UBYTE(text[first])))
            ++first;
        while (last > first && is_face_blank(UBYTE(text[last - 1])))
            --last;
        std::string piece = text.substr(first, last - first);
        if (is_plain_face(piece)) {
            font = Font_OpenFace(sizeIndex, piece.c_str(), &table, FALSE);
            if (!font)
                font = Font_OpenFace(sizeIndex, piece.c_str(), &table, TRUE);
            found = font != nullptr;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!found) {
        font = Font_OpenFace(sizeIndex, "(Default)", &table, TRUE);
        if (!font || !table)
            font = answer(fallback(), &table);
    }
    if (g_faces.size() < FONT_FACE_CACHE_LIMIT)
        g_faces.emplace(key, FaceCacheNode{font, table});
    if (widths)
        *widths = table;
    return font;
}

void Font_BuildWidthTable(const TextFont *font, WidthTable *table)
{
    if (!font) {
        for (UWORD &entry : table->entries)
            entry = 8;
        table->entries[256] = 4;
        return;
    }
    table->entries[256] = UWORD((font->tf_YSize + 1) / 2);
    if (font->tf_Flags & FPF_PROPORTIONAL) {
        for (unsigned c = 0; c < 256; ++c)
            table->entries[c] = 0;
        for (unsigned c = font->tf_LoChar; c <= font->tf_HiChar && c < 256; ++c) {
            unsigned at = c - font->tf_LoChar;
            LONG space = font->tf_CharSpace ? font->tf_CharSpace[at] : 0;
            LONG kern = font->tf_CharKern ? font->tf_CharKern[at] : 0;
            // A negative kerning larger than the advance gives 0, not a wrap.
            LONG width = space + kern;
            table->entries[c] = UWORD(width < 0 ? 0 : width > 0xFFFF ? 0xFFFF : width);
        }
    } else {
        for (unsigned c = 0; c < 256; ++c)
            table->entries[c] = font->tf_XSize;
    }
}

ULONG Font_CacheCount() { return ULONG(g_fontIndex.size()); }

ULONG Font_PageFontCount() { return g_pageFonts; }

ULONG Font_FaceCacheCount() { return ULONG(g_faces.size()); }
