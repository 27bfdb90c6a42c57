/*
 * Colour texts are turned into 0xRRGGBB values along two paths: Color_Parse tries the name table
 * and then reads hex digits, while Color_ParsePenSpec reads pen forms. The name table is also
 * checked directly, for its hash, its sort order and its agreement with the system's X colour
 * file. Most tests need no display, but the pen forms that name a screen's pens need an object in
 * an open window, so that test opens a headless display and closes it again.
 */
#include "document/Color.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "document/ColorNameTable.h"
#include "platform/display/Display.h"
#include "platform/graphics/ColorMap.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

struct ColourCase {
    const char *text;
    ULONG colour;
};

TEST(Color, Names)
{
    // Names match without regard to case or blanks. A name missing from the table falls through to
    // the hex reader, where a character that is no hex digit counts as 0: "rebeccapurple" is read
    // as r-e-b-e-c-c and gives 0EBECC, and "darkslategray1" as d-a-r-k-s-l and gives DA0000.
    const ColourCase cases[] = {
        {"Red", 0xFF0000},        {"RED", 0xFF0000},          {" r e d ", 0xFF0000},
        {"gray", 0x808080},       {"grey", 0xBEBEBE},         {"green", 0x008000},
        {"maroon", 0x800000},     {"purple", 0x800080},       {"black", 0x000000},
        {"white", 0xFFFFFF},      {"blue", 0x0000FF},         {"navy", 0x000080},
        {"yellow", 0xFFFF00},     {"gray50", 0x7F7F7F},       {"grey100", 0xFFFFFF},
        {"lightblue", 0xADD8E6},  {"Light Blue", 0xADD8E6},   {"navyblue", 0x000080},
        {"aliceblue", 0xF0F8FF},  {"AliceBlue", 0xF0F8FF},    {"antiquewhite", 0xFAEBD7},
        {"snow", 0xFFFAFA},       {"ghostwhite", 0xF8F8FF},   {"whitesmoke", 0xF5F5F5},
        {"gainsboro", 0xDCDCDC},  {"seashell", 0xFFF5EE},     {"seashell1", 0xFFF5EE},
        {"lavenderblush4", 0x8B8386}, {"peachpuff3", 0xCDAF95}, {"orange1", 0xFFA500},
        {"violetred", 0xD02090},  {"mediumpurple", 0x9370DB}, {"yellowgreen", 0x9ACD32},
        {"darkgrey", 0xA9A9A9},   {"lightgoldenrodyellow", 0xFAFAD2},
        // added names
        {"aqua", 0x00FFFF},       {"olive", 0x808000},        {"fuchsia", 0xFF00FF},
        {"silver", 0xC0C0C0},     {"teal", 0x008080},         {"lime", 0x00FF00},
        {"crimson", 0xDC143C},    {"indigo", 0x4B0082},
        // leading words of multi-word names
        {"alice", 0xF0F8FF},      {"blanched", 0xFFEBCD},     {"cadet", 0x5F9EA0},
        {"cornflower", 0x6495ED}, {"darkolive", 0x556B2F},    {"darksea", 0x8FBC8F},
        {"darkslate", 0x483D8B},  {"deepsky", 0x00BFFF},      {"dodger", 0x1E90FF},
        {"ghost", 0xF8F8FF},      {"hot", 0xFF69B4},          {"indian", 0xCD5C5C},
        {"lightsea", 0x20B2AA},   {"lightsky", 0x87CEFA},     {"lightslate", 0x8470FF},
        {"lightsteel", 0xB0C4DE}, {"mediumsea", 0x3CB371},    {"mediumslate", 0x7B68EE},
        {"mediumspring", 0x00FA9A}, {"mediumviolet", 0xC71585}, {"midnight", 0x191970},
        {"paleviolet", 0xDB7093},
        // not in the table, so read as hex
        {"lightslateblue", 0x000000}, {"darkslategray1", 0xDA0000}, {"rebeccapurple", 0x0EBECC},
    };
    for (const ColourCase &c : cases)
        EXPECT_EQ(Color_Parse(c.text), c.colour) << c.text;
}

TEST(Color, HexForms)
{
    // Leading '#' signs are skipped, then six digits are read. Missing digits are zeros on the
    // right, so "#fff" gives FFF000 and not white, and digits after the sixth are ignored. A blank
    // counts as a zero digit here, unlike in names: "# 123456" is read as 0-1-2-3-4-5.
    const ColourCase cases[] = {
        {"#00ff00", 0x00FF00}, {"00ff00", 0x00FF00}, {"##123456", 0x123456}, {"#12g4z6", 0x120406},
        {"#fff", 0xFFF000},    {"#12345", 0x123450}, {"", 0x000000},         {"#1234567", 0x123456},
        {"#ABCDEF", 0xABCDEF}, {"#", 0x000000},      {"# 123456", 0x012345}, {"zzzzzz", 0x000000},
    };
    for (const ColourCase &c : cases)
        EXPECT_EQ(Color_Parse(c.text), c.colour) << c.text;
    EXPECT_EQ(Color_Parse(nullptr), 0u);
}

TEST(Color, HashAndLookUp)
{
    EXPECT_EQ(Color_HashName(""), 0u);
    EXPECT_EQ(Color_HashName("a"), 97u);
    // Each step multiplies the hash by 73 and adds the lower-case character, so 'B' counts as 98
    // and the result is 97 * 73 + 98 = 7179. Blanks add nothing.
    EXPECT_EQ(Color_HashName("aB"), 97u * 73 + 98);
    EXPECT_EQ(Color_HashName("Light Blue"), Color_HashName("lightblue"));
    EXPECT_EQ(Color_HashName("LIGHTBLUE"), Color_HashName("lightblue"));
    EXPECT_EQ(Color_HashName("lightgoldenrodyellow"), 0x9740586Au);  // 32-bit wrap-around

    UBYTE red = 1, green = 1, blue = 1;
    EXPECT_TRUE(Color_LookupName("peachpuff3", &red, &green, &blue));
    EXPECT_EQ(red, 0xCD);
    EXPECT_EQ(green, 0xAF);
    EXPECT_EQ(blue, 0x95);
    // A miss must leave the three outputs as they were.
    red = green = blue = 7;
    EXPECT_FALSE(Color_LookupName("ffffff", &red, &green, &blue));
    EXPECT_EQ(red, 7);
    // The outputs are optional, so a caller can ask merely whether a name exists.
    EXPECT_TRUE(Color_LookupName("snow", nullptr, nullptr, nullptr));

    // Strictly rising hashes also mean that no two rows share one. A new name must go in at the
    // place its hash gives, not at the end.
    for (ULONG i = 1; i < COLORNAMETABLE_ROWS; ++i)
        ASSERT_LT(ColorNameTable_Hashes[i - 1], ColorNameTable_Hashes[i]) << i;
}

// Every name of the system's X colour database is in the table with its
// colour, except the names the table leaves out or gives HTML values.
TEST(Color, AgreesWithTheXColourDatabase)
{
    // The test fails, rather than being skipped, when the file is not installed.
    std::ifstream in("/usr/share/X11/rgb.txt");
    ASSERT_TRUE(in) << "x11-common (scripts/packages/document.txt) provides the colour database";
    // Spelled as joined below: lower case and without blanks.
    const std::set<std::string> leftOut = {"darkslategray1", "darkslategray2", "darkslategray3", "darkslategray4",
                                           "slategray1",     "slategray2",     "slategray3",     "slategray4",
                                           "darkslategrey",  "lightslateblue", "lightslategrey", "debianred"};
    // These names must be found, but their colours are not compared, because the table follows
    // HTML: "green" is 0x008000 in the Names test.
    const std::set<std::string> htmlValues = {"gray", "green", "maroon", "purple"};
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        // Lines starting with '!' are comments in the database.
        if (line.empty() || line[0] == '!')
            continue;
        std::istringstream fields(line);
        unsigned r, g, b;
        fields >> r >> g >> b;
        std::string name, word;
        // A colour name may have several words, so all the remaining fields belong to it. The
        // look-up gets the name with its blanks and capitals, which tests the folding as well.
        while (fields >> word)
            name += (name.empty() ? "" : " ") + word;
        std::string joined;
        for (char c : name) {
            if (c != ' ')
                joined += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        UBYTE red, green, blue;
        BOOL found = Color_LookupName(name.c_str(), &red, &green, &blue);
        // Names left out must really be absent. They are skipped before the insertion below, so
        // they do not enter the final count.
        if (leftOut.count(joined)) {
            EXPECT_FALSE(found) << name;
            continue;
        }
        // Spellings such as "light blue" and "LightBlue" join to one entry, so the set counts
        // distinct names and not lines.
        seen.insert(joined);
        ASSERT_TRUE(found) << name;
        if (htmlValues.count(joined))
            continue;
        EXPECT_EQ((ULONG{red} << 16 | ULONG{green} << 8 | blue), (r << 16 | g << 8 | b)) << name;
    }
    // Guards against a database that was only partly read. The number changes if the file gains or
    // loses names.
    EXPECT_EQ(seen.size(), 646u);
}

TEST(Color, PenSpecifications)
{
    // Each field is a 32-bit hex value of which only the top byte is used: 12345678, 9abcdef0 and
    // fedcba98 give 12, 9A and FE. Fields may be split by ',' or ';', an empty field is 0, and the
    // leading 'r' may be left out. No object is needed for this form.
    const ColourCase cases[] = {
        {"rffffffff,00000000,80000000", 0xFF0080},
        {"ffffffff,00000000,80000000", 0xFF0080},
        {"r12345678,9abcdef0,fedcba98", 0x129AFE},
        {"r0,0,0", 0x000000},
        {"r1ffffffff,0,0", 0xFF0000},  // more than 32 bits stays at the top
        {"rff000000", 0xFF0000},
        {"rff000000;ff000000;ff000000", 0xFFFFFF},
        {"r,,ff000000", 0x0000FF},
        {"", 0x000000},
        {"rzz", 0x000000},
    };
    for (const ColourCase &c : cases)
        EXPECT_EQ(Color_ParsePenSpec(nullptr, c.text), c.colour) << c.text;
    EXPECT_EQ(Color_ParsePenSpec(nullptr, nullptr), 0u);
}

// Pen forms read the colour the object's screen gives the pen.
TEST(Color, PenFormsOnAScreen)
{
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    Object *area = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 10, MUIA_FixHeight, 10, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, area, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    // Without an open window the object has no screen to read the pen from, so the result is 0.
    EXPECT_EQ(Color_ParsePenSpec(area, "s2"), 0u);  // not set up yet
    // Opening the window sets the area up on a screen, which the cases below and _screen(area)
    // rely on.
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // The expected colours are read from the live palette, so the cases hold whatever colours the
    // screen uses. 's' and 'p' give a pen number directly, while 'm' is an index into the
    // toolkit's default pens. A character after the number, as in "s2x", makes the whole text
    // invalid.
    const ColourCase cases[] = {
        {"s1", Graphics_PenColor(1)},
        {"s2", Graphics_PenColor(2)},
        {"s4", Graphics_PenColor(4)},
        {"p5", Graphics_PenColor(5)},
        {"p3", Graphics_PenColor(3)},
        {"m5", Graphics_PenColor(MUI_DefaultPens()[MPEN_TEXT])},
        {"m2", Graphics_PenColor(MUI_DefaultPens()[MPEN_BACKGROUND])},
        {"s9", 0x000000},         // no such system pen
        {"m8", 0x000000},         // no such toolkit pen
        {"p99999999", 0x000000},  // beyond the palette
        {"p", 0x000000},
        {"s2x", 0x000000},
        {"r40000000,80000000,c0000000", 0x4080C0},
    };
    for (const ColourCase &c : cases)
        EXPECT_EQ(Color_ParsePenSpec(area, c.text), c.colour) << c.text;
    EXPECT_EQ(Color_ParsePenSpec(nullptr, "s2"), 0u);
    // Each look-up gives its pen back: the palette does not grow.
    Screen *screen = _screen(area);
    ASSERT_NE(screen, nullptr);
    ULONG count = screen->ViewPort.ColorMap->Count;
    for (int i = 0; i < 50; ++i)
        (void)Color_ParsePenSpec(area, "r12000000,34000000,56000000");
    // One more entry is tolerated for the colour looked up; fifty look-ups that each kept a new
    // entry would exceed this.
    EXPECT_LE(screen->ViewPort.ColorMap->Count, count + 1);
    // The application takes its window and area with it, and must go while Intuition and the
    // display are still open.
    MUI_DisposeObject(app);
    Intuition_Close();
    Display_Close();
}

}  // namespace
