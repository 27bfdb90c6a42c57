// The font caches: font texts, FACE lists against the settings' classes,
// derived faces, the bounds, and width tables.
#include "document/Font.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "include/PrefIds.h"
#include "platform/graphics/TextFont.h"

namespace {

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        // Three classes as a fresh settings file has them, with distinct
        // sizes so each class's font can be told apart.
        Prefs_SetString(PREF_FONT_FACE, "(Default)");
        Prefs_SetString(PREF_FONT_FACE + 1000, "(Fixed)");
        Prefs_SetString(PREF_FONT_FACE + 2000, "(Template)");
        for (ULONG b = 0; b < 7; ++b) {
            Prefs_SetString(PREF_FONT_FACE + 1 + b, ("helvetica/" + std::to_string(10 + b)).c_str());
            Prefs_SetString(PREF_FONT_FACE + 1001 + b, ("courier/" + std::to_string(20 + b)).c_str());
            Prefs_SetString(PREF_FONT_FACE + 2001 + b, ("ttftemplate/" + std::to_string(30 + b)).c_str());
        }
        Prefs_SetInt(PREF_FONT_FACECOUNT, 3);
        Font_InitCache();
    }
    // The store and the caches are the test program's: other suites find
    // the defaults again and resolve their fonts afresh.
    void TearDown() override
    {
        Font_CloseAll();
        Font_InitCache();
        Prefs_Remove(PREF_FONT_FACECOUNT);
        ASSERT_TRUE(Prefs_SetDefaults());
    }
    static std::string name_of(const TextFont *font) { return font ? font->tf_Node.ln_Name : "(none)"; }
};

TEST_F(FontTest, FontTextsSplitAtTheLastSlash)
{
    struct Case {
        const char *text;
        const char *name;
        UWORD size;
    } cases[] = {
        {"helvetica/13", "helvetica.font", 13},
        {"helvetica.font/13", "helvetica.font", 13},
        {"helvetica", "helvetica.font", 8},
        {"fonts:my/font.font/11", "fonts:my/font.font", 11},
        {"abc/9", "abc.font", 9},
        {"abcd/9", "abcd.font", 9},  // four characters or fewer always get ".font"
        {"/9", "topaz.font", 8},     // no name: the fallback font
    };
    for (const Case &c : cases) {
        const WidthTable *widths = nullptr;
        TextFont *font = Font_Open(c.text, &widths);
        ASSERT_NE(font, nullptr) << c.text;
        EXPECT_EQ(name_of(font), c.name) << c.text;
        EXPECT_EQ(font->tf_YSize, c.size) << c.text;
        ASSERT_NE(widths, nullptr);
        EXPECT_EQ(widths->entries[256], (c.size + 1) / 2) << c.text;
    }
}

TEST_F(FontTest, EachTextIsOneCacheNode)
{
    const WidthTable *a = nullptr, *b = nullptr, *again = nullptr;
    TextFont *first = Font_Open("helvetica/13", &a);
    TextFont *second = Font_Open("helvetica.font/13", &b);
    EXPECT_EQ(Font_CacheCount(), 2u);  // two keys, even for one font
    EXPECT_EQ(first, second);
    EXPECT_EQ(Font_Open("helvetica/13", &again), first);
    EXPECT_EQ(again, a);  // the same table, found again
    EXPECT_EQ(Font_CacheCount(), 2u);
    Font_Open("Helvetica/13", nullptr);  // keys are case-sensitive
    EXPECT_EQ(Font_CacheCount(), 3u);
}

TEST_F(FontTest, AnOverlongNameGivesTheFallbackFont)
{
    std::string text = std::string(200, 'x') + "/12";
    const WidthTable *widths = nullptr;
    TextFont *font = Font_Open(text.c_str(), &widths);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(name_of(font), "topaz.font");
    EXPECT_EQ(font->tf_YSize, 8);
    EXPECT_NE(widths, nullptr);
}

TEST_F(FontTest, FaceNamesMatchClassesWithoutRegardToCase)
{
    const WidthTable *widths = nullptr;
    TextFont *font = Font_OpenFace(2, "(fixed)", &widths, FALSE);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(name_of(font), "courier.font");
    EXPECT_EQ(font->tf_YSize, 22);
    // Size indexes are clamped to 0..6.
    EXPECT_EQ(Font_OpenFace(-5, "(Default)", nullptr, FALSE)->tf_YSize, 10);
    EXPECT_EQ(Font_OpenFace(9, "(Default)", nullptr, FALSE)->tf_YSize, 16);
    // An unknown face without deriving gives none.
    EXPECT_EQ(Font_OpenFace(2, "Arial", &widths, FALSE), nullptr);
}

TEST_F(FontTest, DerivedFacesTakeTheTemplateSize)
{
    const WidthTable *widths = nullptr;
    TextFont *font = Font_OpenFace(3, "Times New Roman", &widths, TRUE);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(name_of(font), "TimesNewRoman.font");  // blanks removed
    EXPECT_EQ(font->tf_YSize, 33);
    // A template text without a size derives nothing.
    Prefs_SetString(PREF_FONT_FACE + 2001 + 4, "ttftemplate");
    EXPECT_EQ(Font_OpenFace(4, "Arial", &widths, TRUE), nullptr);
}

TEST_F(FontTest, FaceListsTryEachPieceAsClassThenDerived)
{
    struct Case {
        const char *faces;
        const char *name;
        UWORD size;
    } cases[] = {
        {" Arial , Helvetica", "Arial.font", 32},       // derived from the template at index 2
        {"(Fixed), Arial", "courier.font", 22},         // a class first
        {"\xA0(fixed)\t", "courier.font", 22},          // no-break space and tab trimmed
        {"", "helvetica.font", 12},                     // no piece: the default class
        {" , ,", "helvetica.font", 12},
        {"../etc/x, a:b, c\\d, e/f", "helvetica.font", 12},  // no piece is a plain name
        {"../etc/x, Verdana", "Verdana.font", 32},
    };
    for (const Case &c : cases) {
        std::string caller = c.faces;
        const WidthTable *widths = nullptr;
        TextFont *font = Font_OpenFaceList(caller.c_str(), 2, &widths);
        ASSERT_NE(font, nullptr) << c.faces;
        EXPECT_EQ(name_of(font), c.name) << c.faces;
        EXPECT_EQ(font->tf_YSize, c.size) << c.faces;
        EXPECT_NE(widths, nullptr);
        EXPECT_EQ(caller, c.faces) << "the caller's text is left as it was";
    }
}

TEST_F(FontTest, FaceListsAreResolvedOncePerTextAndSize)
{
    Font_OpenFaceList("Arial", 2, nullptr);
    ULONG fonts = Font_CacheCount();
    EXPECT_EQ(Font_FaceCacheCount(), 1u);
    // A changed setting does not reach a cached resolution.
    Prefs_SetString(PREF_FONT_FACE + 2001 + 2, "ttftemplate/40");
    EXPECT_EQ(Font_OpenFaceList("Arial", 2, nullptr)->tf_YSize, 32);
    EXPECT_EQ(Font_CacheCount(), fonts);
    EXPECT_EQ(Font_OpenFaceList("Arial", 3, nullptr)->tf_YSize, 33);
    EXPECT_EQ(Font_FaceCacheCount(), 2u);
}

TEST_F(FontTest, CachesAreBounded)
{
    // A page naming more faces than the cache holds: the faces past the
    // bound are refused, so they fall to the default class font.
    ULONG refused = 0;
    for (ULONG i = 0; i < FONT_CACHE_LIMIT + 20; ++i) {
        std::string face = "face" + std::to_string(i);
        TextFont *font = Font_OpenFaceList(face.c_str(), 2, nullptr);
        ASSERT_NE(font, nullptr);
        if (name_of(font) == "helvetica.font")
            ++refused;
    }
    EXPECT_EQ(Font_PageFontCount(), FONT_CACHE_LIMIT);
    EXPECT_EQ(refused, 20u);
    for (ULONG i = 0; i < FONT_FACE_CACHE_LIMIT + 10; ++i)
        Font_OpenFaceList(("(Default), x" + std::to_string(i)).c_str(), 1, nullptr);
    EXPECT_EQ(Font_FaceCacheCount(), FONT_FACE_CACHE_LIMIT);
    // The settings' fonts are still opened.
    EXPECT_EQ(Font_OpenFace(2, "(Fixed)", nullptr, FALSE)->tf_YSize, 22);
    EXPECT_EQ(Font_OpenFaceList("(Fixed)", 5, nullptr)->tf_YSize, 25);
}

TEST(FontWidthTable, ProportionalFixedAndMissingFonts)
{
    WORD space[3] = {7, 300, 2};
    WORD kern[3] = {1, 0, -5};  // a kerning below the advance gives 0, not 251
    TextFont proportional{};
    proportional.tf_YSize = 13;
    proportional.tf_Flags = FPF_PROPORTIONAL;
    proportional.tf_LoChar = 'a';
    proportional.tf_HiChar = 'c';
    proportional.tf_CharSpace = space;
    proportional.tf_CharKern = kern;
    WidthTable table{};
    Font_BuildWidthTable(&proportional, &table);
    EXPECT_EQ(table.entries['a'], 8);
    EXPECT_EQ(table.entries['b'], 300);
    EXPECT_EQ(table.entries['c'], 0);
    EXPECT_EQ(table.entries['d'], 0);  // outside LoChar..HiChar
    EXPECT_EQ(table.entries[256], 7);

    TextFont fixed{};
    fixed.tf_YSize = 8;
    fixed.tf_XSize = 6;
    Font_BuildWidthTable(&fixed, &table);
    for (unsigned c = 0; c < 256; ++c)
        ASSERT_EQ(table.entries[c], 6) << c;
    EXPECT_EQ(table.entries[256], 4);

    Font_BuildWidthTable(nullptr, &table);
    EXPECT_EQ(table.entries['x'], 8);
    EXPECT_EQ(table.entries[256], 4);
}

}  // namespace
