// The interface text table: its slots, a sample of texts byte for byte (the
// table is ISO-8859-1, not UTF-8), the identifier list behind it, and the
// printf-conversion check that guards translations.

#include "core/CatalogStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "include/CatalogIds.h"

#define ESC "\x1b"

namespace {

const std::set<ULONG> kUnused = {360, 679, 680, 681, 682, 683, 684, 685, 686, 687, 688, 689};

// A slot is in use exactly when the identifier list names it: used slots
// have a text and a name, the reserved ones are empty and nameless, and
// nothing answers past the last slot (a catalog's number beyond it is
// ignored, not read).
TEST(CatalogStrings, SlotsInUseAreExactlyTheNamedOnes)
{
    ASSERT_EQ(CatalogStrings.size(), size_t(CATALOG_STRING_COUNT));
    for (ULONG number = 0; number < CATALOG_STRING_COUNT; number++) {
        ASSERT_NE(CatalogStrings[number], nullptr) << number;
        const char *name = Identifier_Name(Catalog_Names, number);
        if (kUnused.count(number)) {
            EXPECT_FALSE(CatalogStrings_IsUsed(number)) << number;
            EXPECT_EQ(name, nullptr) << number;
            EXPECT_STREQ(CatalogStrings[number], "") << number;
            EXPECT_STREQ(CatalogStrings_BuiltIn(number), "") << number;
        } else {
            EXPECT_TRUE(CatalogStrings_IsUsed(number)) << number;
            EXPECT_NE(name, nullptr) << number;
            EXPECT_GT(std::strlen(CatalogStrings[number]), 0u) << number;
        }
    }
    EXPECT_FALSE(CatalogStrings_IsUsed(CATALOG_STRING_COUNT));
    EXPECT_EQ(CatalogStrings_BuiltIn(CATALOG_STRING_COUNT), nullptr);
}

TEST(CatalogStrings, TheIdentifierListNamesEveryUsedNumberOnce)
{
    size_t first = 0, second = 0;
    EXPECT_FALSE(Identifier_FindDuplicate(Catalog_Names, &first, &second))
        << Catalog_Names[first].name << " and " << Catalog_Names[second].name;
    for (const IdentifierName &row : Catalog_Names)
        EXPECT_TRUE(CatalogStrings_IsUsed(row.value)) << row.name;
    // Numbers that catalogs on disk rely on.
    EXPECT_EQ(MSG_OK, 0u);
    EXPECT_EQ(MSG_READY, 368u);
    EXPECT_STREQ(Identifier_Name(Catalog_Names, 826), "MSG_SEND_MAIL_826");
}

TEST(CatalogStrings, SampleTextsAreByteExact)
{
    struct Case {
        ULONG number;
        std::string text;
    } cases[] = {
        {0, "Ok"},
        {4, "An error occured!"},
        {19, "Open new window..." + std::string(25, ' ')},
        {66, "Internal error:\nFailed to create MUI Application Objest\nMUI Error code %d\n"
             "Please report this bug via email immediately to\n<bugs@trevane.invalid>\n"
             "State your system configuration and, if possible,\nthe circumstances which caused the bug."},
        {67, "Internal error:\nFailed to create Window Objest\nError code %d\nPlease make sure you have "
             "installed " ESC "bInkline.mcc" ESC "b\nto your " ESC "bMUI:Libs/MUI/" ESC "n drawer"},
        {89, ESC "c" ESC "bWelcome to Trevane!" ESC "n\n\n" ESC "cThis image will animate" ESC "n\n" ESC
             "cwhen a page is loading." ESC "n\n\n" ESC "cClick here to read the T about: page"},
        {91, "Trevane \xb7\xa0" "Bookmarks"},
        {93, "The URL that is displayed when you\npress the \"Home\" button"},
        {95, "Selects\xa0if Trevane should save the\ncurrent prefs when you exit the program"},
        {190, "%u%%%% of %uK (at %u bytes/s)"},
        {202, "<TITLE>SSL Session Error</TITLE>\n<H1>SSL Session Error</H1><HR>\nError % occured whilst "
              "establishing the SSL connection."},
        {207, ESC "b%.400s" ESC "n\nLast visited on %s (%u days ago)"},
        {215, "Trevane \xb7 Bookmarks"},
        {361, "Loading page: "},
        {406, "\xb7 Cookie is sent back to " ESC "bthis server" ESC "n only\n"},
        {419, "*Submit|Submit and don't warn again|Cancel"},
        {424, "A network error has occured: <B>%s (%)</B>"},
        {458, ESC "3(failed)"},
        {553, "\xb7 No plugin installed for " ESC "b%s" ESC "n\n\xb7 Click here for the " ESC
              "bT\xb3 Plugin Finder" ESC "n"},
        {616, "%h|host"},
        {638, "T3\xb7Portal"},
        {657, ESC "cFile %s exists.\n%s\nRemote - Size: %s Date: %s\nLocal - Size: %lu Date : %s"},
        {743, " Step:"},
        {754, "Authentification"},
        {826, "Send mail"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(CatalogStrings_BuiltIn(c.number)), c.text) << "text " << c.number;
}

TEST(CatalogStrings, TextsAreLatin1WithTheNotationResolved)
{
    for (ULONG number = 0; number < CATALOG_STRING_COUNT; number++) {
        const auto *text = reinterpret_cast<const unsigned char *>(CatalogStrings_BuiltIn(number));
        for (size_t i = 0; text[i]; i++) {
            // "\n" and "\e" written out instead of the characters.
            ASSERT_NE(text[i], '\\') << "text " << number;
            // A UTF-8 sequence: the table must hold single Latin-1 bytes.
            if ((text[i] == 0xc2 || text[i] == 0xc3) && text[i + 1] >= 0x80 && text[i + 1] <= 0xbf)
                ADD_FAILURE() << "UTF-8 in text " << number;
        }
    }
}

TEST(CatalogStrings, ConversionCheckForTranslations)
{
    struct Case {
        const char *builtIn;
        const char *translation;
        bool match;
    } cases[] = {
        {"Ready.", "Fertig.", true},
        {"%u of %s", "%u von %s", true},
        {"%s %u", "%u %s", false},              // order
        {"%s", "%s %s", false},                 // count
        {"%s (%u)", "%s", false},               // count
        {"%u", "%d", false},                    // sign
        {"%ld", "%d", false},                   // length
        {"%lu", "%lu", true},
        {"%d", "%i", true},
        {"%x", "%u", true},
        {"%.400s", "%s", true},                 // precision is free
        {"%s", "%-20s", true},                  // width and flags are free
        {"%s", "%*s", false},                   // a star takes an argument
        {"%s", "%n", false},
        {"%s%n", "%s%n", false},                // never a %n
        {"%s", "%", false},
        {"100%%", "100 %%", true},
        {"%u%%%% of", "%u%%%% von", true},
        {"%u%%%% of", "%u%% von", false},       // formatted again: "% v"
        {"no percent", "50%% weg", false},      // formatted again: "% w"
        {"Error % occured", "Fehler % aufgetreten", false},
        {"Error % occured", "Fehler % ob", true},
        {"<B>%s (%)</B>", "<B>%s (%)</B>", true},  // the same fault, no worse
        {"<B>%s (%)</B>", "<B>%s (%d)</B>", false},
        {"%h|host", "%h|Rechner", true},
        {"%h|host", "%p|Rechner", false},
        {"\n%s: required v%u.%u, installed %s", "%s %s %s %s", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bool(CatalogStrings_ConversionsMatch(c.builtIn, c.translation)), c.match)
            << '"' << c.builtIn << "\" / \"" << c.translation << '"';
    EXPECT_FALSE(CatalogStrings_ConversionsMatch(nullptr, "x"));
    EXPECT_FALSE(CatalogStrings_ConversionsMatch("x", nullptr));
}

TEST(CatalogStrings, EveryBuiltInTextMatchesItself)
{
    for (ULONG number = 0; number < CATALOG_STRING_COUNT; number++) {
        CONST_STRPTR text = CatalogStrings_BuiltIn(number);
        EXPECT_TRUE(CatalogStrings_ConversionsMatch(text, text)) << "text " << number;
    }
}

}  // namespace
