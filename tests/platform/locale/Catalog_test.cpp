/*
 * Writes catalog files into a temporary program drawer or home directory, opens them and compares
 * the texts found by number. Well-formed files mostly go through the IFF writer, while form_ctlg
 * puts the bytes together by hand so that damaged files can be made too. The fixture saves and
 * replaces the environment variables that steer the search, so the results do not depend on the
 * user's own settings. A catalog that cannot be used gives null, and looking up a text in null
 * gives the caller's default.
 */
#include "platform/locale/Catalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/BigEndian.h"
#include "platform/dos/File.h"
#include "platform/iff/IFFParse.h"

namespace fs = std::filesystem;

namespace {

// CTLG is the type of the outer FORM; the other three name the chunks inside it that hold the
// version string, the language and the texts.
constexpr ULONG ID_CTLG = MAKE_ID('C', 'T', 'L', 'G');
constexpr ULONG ID_FVER = MAKE_ID('F', 'V', 'E', 'R');
constexpr ULONG ID_LANG = MAKE_ID('L', 'A', 'N', 'G');
constexpr ULONG ID_STRS = MAKE_ID('S', 'T', 'R', 'S');

// The text is a std::string rather than a C string so that a test can put a zero byte in the
// middle.
struct Text {
    uint32_t id;
    std::string text;
};

// The STRS contents: id, length, bytes, padding to 4.
std::vector<UBYTE> strs(const std::vector<Text> &texts)
{
    std::vector<UBYTE> out;
    for (const auto &t : texts) {
        UBYTE head[8];
        BE_Write32(head, t.id);
        BE_Write32(head + 4, uint32_t(t.text.size()));
        out.insert(out.end(), head, head + 8);
        out.insert(out.end(), t.text.begin(), t.text.end());
        // Rounds the total up to a multiple of 4. A first text of 6 bytes ends at 8 + 6 = 14, and
        // (14 + 3) / 4 * 4 = 16, so two zeros follow. The length field still says 6, so a reader
        // has to work out the padding itself.
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    return out;
}

bool write_chunk(IFFHandle *iff, ULONG id, const void *data, size_t n)
{
    // The && chain stops at the first failing step, and a short write counts as a failure because
    // the returned byte count must equal n.
    return PushChunk(iff, 0, id, LONG(n)) == 0 && WriteChunkBytes(iff, data, LONG(n)) == LONG(n) &&
           PopChunk(iff) == 0;
}

// A catalog file as a translator would make it, written with the IFF writer.
void write_catalog(const std::string &path, const char *version, const char *language,
                   const std::vector<Text> &texts)
{
    fs::create_directories(fs::path(path).parent_path());
    BPTR file = Open(path.c_str(), MODE_NEWFILE);
    // ASSERT leaves only this function, which is why it returns void. The calling test goes on and
    // then fails when it tries to open the catalog.
    ASSERT_NE(file, 0u) << path;
    IFFHandle *iff = AllocIFF();
    iff->iff_Stream = IPTR(file);
    InitIFFasDOS(iff);
    ASSERT_EQ(OpenIFF(iff, IFFF_WRITE), 0);
    // The size is left open here and is settled when the chunk is popped, after its contents have
    // been written.
    ASSERT_EQ(PushChunk(iff, ID_CTLG, ID_FORM, IFFSIZE_UNKNOWN), 0);
    if (version) {
        // The + 1 stores the terminating zero as part of the chunk.
        ASSERT_TRUE(write_chunk(iff, ID_FVER, version, strlen(version) + 1));
    }
    if (language) {
        ASSERT_TRUE(write_chunk(iff, ID_LANG, language, strlen(language) + 1));
    }
    std::vector<UBYTE> s = strs(texts);
    ASSERT_TRUE(write_chunk(iff, ID_STRS, s.data(), s.size()));
    ASSERT_EQ(PopChunk(iff), 0);
    // The order matters: the IFF handle still uses the file until it is closed, so the file itself
    // is closed last.
    CloseIFF(iff);
    FreeIFF(iff);
    Close(file);
}

void write_bytes(const std::string &path, const std::vector<UBYTE> &bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    // Opening with "wb" empties an existing file, so a loop can write one case after another to
    // the same path.
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Builds a FORM without checking its contents. A chunk's size leaves out the pad byte added after
// odd data, but the FORM size counts it: one chunk of 5 bytes gives 4 for the type, 8 for the
// header, 5 of data and 1 of padding, 18 in all.
std::vector<UBYTE> form_ctlg(const std::vector<std::pair<const char *, std::vector<UBYTE>>> &chunks)
{
    std::vector<UBYTE> body = {'C', 'T', 'L', 'G'};
    for (const auto &[id, data] : chunks) {
        UBYTE head[8];
        // Copies exactly four characters without a terminating zero, so an id must have at least
        // four.
        memcpy(head, id, 4);
        BE_Write32(head + 4, uint32_t(data.size()));
        body.insert(body.end(), head, head + 8);
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1)
            body.push_back(0);
    }
    std::vector<UBYTE> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    BE_Write32(out.data() + 4, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Includes the terminating zero, as write_catalog does for its strings.
std::vector<UBYTE> text_bytes(const char *s)
{
    return std::vector<UBYTE>(s, s + strlen(s) + 1);
}

// A program drawer and a home in a temporary directory, with the language
// variables set; everything is put back afterwards.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/catalog_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        progdir = root + "/prog";
        home = root + "/home";
        fs::create_directories(progdir);
        fs::create_directories(home);
        for (const char *name : {"TREVANEDIR", "HOME", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char *v = getenv(name);
            // The value is copied before the variable is changed, since the pointer from getenv
            // need not stay valid after that. An empty optional records that the variable was
            // unset, which differs from being empty.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        setenv("TREVANEDIR", progdir.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        // German is the default language, so tests that do not change it look in the "deutsch"
        // drawer.
        setenv("LANG", "de_DE.UTF-8", 1);
    }
    void TearDown() override
    {
        // Variables that were unset before are removed again rather than set to an empty value.
        for (const auto &[name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root);
    }
    std::string in_progdir(const std::string &language)
    {
        return progdir + "/Catalogs/" + language + "/Trevane.catalog";
    }
    // Asks for version 3 and declares English as the language of the built-in texts, so a user who
    // prefers English gets null instead of a catalog.
    Catalog *open_trevane()
    {
        return OpenCatalog(nullptr, "Trevane.catalog", OC_BuiltInLanguage, "english", OC_Version, 3);
    }

    std::string root, progdir, home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(CatalogTest, TextsByNumberWithDefaults)
{
    // The literals are split after \xFC because a hex escape takes in every hex digit that
    // follows, and the "c" of "ck" is one. The numbers are out of order and 5 appears twice, so
    // lookup cannot depend on sorted or unique entries. The 8 keeps the zero byte inside the text:
    // 3 + 1 + 4.
    write_catalog(in_progdir("deutsch"), "$VER: Trevane.catalog 3.2 (21.12.2026)", "deutsch",
                  {{0, "Zur\xFC" "ck"}, {5, "Datei %s existiert."}, {826, "Letzte"}, {7, ""},
                   {3, std::string("vor\0nach", 8)}, {5, "doppelt"}});
    Catalog *cat = open_trevane();
    ASSERT_NE(cat, nullptr);
    EXPECT_STREQ(cat->cat_Language, "deutsch");
    EXPECT_EQ(cat->cat_Version, 3);
    EXPECT_EQ(cat->cat_Revision, 2);
    EXPECT_STREQ(GetCatalogStr(cat, 0, "Back"), "Zur\xFC" "ck");
    EXPECT_STREQ(GetCatalogStr(cat, 5, "File %s exists."), "Datei %s existiert.") << "the first of two";
    EXPECT_STREQ(GetCatalogStr(cat, 826, "Last"), "Letzte");
    // An empty text counts as found, so it wins over the default.
    EXPECT_STREQ(GetCatalogStr(cat, 7, "Seven"), "");
    EXPECT_STREQ(GetCatalogStr(cat, 3, "Three"), "vor") << "a text ends at its first zero";
    // Numbers without an entry, negative ones included, return the caller's default.
    EXPECT_STREQ(GetCatalogStr(cat, 1, "Forward"), "Forward");
    EXPECT_STREQ(GetCatalogStr(cat, -1, "minus"), "minus");
    CloseCatalog(cat);
    EXPECT_STREQ(GetCatalogStr(nullptr, 0, "Back"), "Back");
    CloseCatalog(nullptr);
}

TEST_F(CatalogTest, LanguageOrderAndDrawers)
{
    // The language name is Latin-1, with one byte for the accented letter, while the drawer below
    // spells the same letter with two UTF-8 bytes.
    const std::string fr = "fran\xE7" "ais";
    // The drawer of a language with an accent is named in UTF-8.
    write_catalog(in_progdir("fran\xC3\xA7" "ais"), "$VER: Trevane.catalog 3.0", nullptr, {{0, "Retour"}});
    write_catalog(home + "/.config/trevane/Locale/Catalogs/deutsch/Trevane.catalog",
                  "$VER: Trevane.catalog 3.0", nullptr, {{0, "Zur\xFC" "ck"}});

    // LANGUAGE is tried from left to right and comes before LANG. The French file lies in the
    // program drawer and the German one in the home drawer, so the table checks both the order of
    // languages and the search of both places.
    struct Case {
        const char *language;
        const char *lang;
        const char *expected;  // text 0, NULL: no catalog
    } cases[] = {
        {nullptr, "fr_FR.UTF-8", "Retour"},
        {nullptr, "de_DE.UTF-8", "Zur\xFC" "ck"},      // only in the home drawer
        {"it:de:fr", "de_DE.UTF-8", "Zur\xFC" "ck"},   // no italiano: the next language
        {"fr:de", "de_DE.UTF-8", "Retour"},
        {"en:fr", "fr_FR.UTF-8", nullptr},            // English first: built-in texts
        {nullptr, "C", nullptr},
        {nullptr, "nl_NL", nullptr},                  // no nederlands anywhere
    };
    for (const auto &c : cases) {
        if (c.language)
            setenv("LANGUAGE", c.language, 1);
        else
            unsetenv("LANGUAGE");
        setenv("LANG", c.lang, 1);
        Catalog *cat = open_trevane();
        std::string what = std::string(c.language ? c.language : "-") + " / " + c.lang;
        if (!c.expected) {
            EXPECT_EQ(cat, nullptr) << what;
        } else {
            ASSERT_NE(cat, nullptr) << what;
            EXPECT_STREQ(GetCatalogStr(cat, 0, "Back"), c.expected) << what;
        }
        CloseCatalog(cat);
    }

    // The language tag comes before the locale's, and the language of a file
    // without LANG is its drawer's.
    setenv("LANG", "de_DE.UTF-8", 1);
    unsetenv("LANGUAGE");
    // LANG asks for German here, so getting French shows that the tag took precedence.
    Catalog *cat = OpenCatalog(nullptr, "Trevane.catalog", OC_Language, fr.c_str(), TAG_DONE);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->cat_Language, fr);
    CloseCatalog(cat);
    // German is both the wanted and the built-in language, so the result is null although a German
    // file exists in the home drawer.
    EXPECT_EQ(OpenCatalog(nullptr, "Trevane.catalog", OC_BuiltInLanguage, "deutsch", TAG_DONE), nullptr);
    EXPECT_EQ(OpenCatalog(nullptr, "../Trevane.catalog", TAG_DONE), nullptr);
    EXPECT_EQ(OpenCatalog(nullptr, nullptr, TAG_DONE), nullptr);

    // An explicit locale is used as it is.
    Locale locale{"default", "deutsch", {fr.c_str(), nullptr}, 0};
    cat = OpenCatalogA(&locale, "Trevane.catalog", nullptr);
    ASSERT_NE(cat, nullptr);
    EXPECT_STREQ(GetCatalogStr(cat, 0, "Back"), "Retour");
    CloseCatalog(cat);
}

TEST_F(CatalogTest, OtherVersionsAndDamagedFilesGiveNoCatalog)
{
    std::vector<UBYTE> good = form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 3.1")},
                                         {"STRS", strs({{0, "Zur\xFC" "ck"}, {1, "Vor"}})}});
    // The last five bytes are one byte of the second entry's length, the text "Vor" and its
    // padding, so the FORM and STRS sizes promise more than the file holds.
    std::vector<UBYTE> cut(good.begin(), good.end() - 5);
    // The STRS data is 8 + 3 = 11 bytes long and ends right after "abc". A reader that insisted on
    // the padding up to 12 would refuse a usable file.
    std::vector<UBYTE> lastUnpadded = form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 3")},
                                                 {"STRS", {0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c'}}});
    // Version 30 catches a comparison that stops at the first digit. The length 0xFFFFFFFC catches
    // a bounds check done by addition: plus the 8 header bytes it wraps to 4 in 32 bits and would
    // seem to fit.
    struct Case {
        const char *name;
        std::vector<UBYTE> bytes;
        bool opens;
    } cases[] = {
        {"good", good, true},
        {"last text without its padding", lastUnpadded, true},
        {"version 2", form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 2.9")}, {"STRS", strs({{0, "x"}})}}),
         false},
        {"version 30", form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 30.0")}, {"STRS", strs({})}}),
         false},
        {"no version", form_ctlg({{"STRS", strs({{0, "x"}})}}), false},
        {"version without $VER", form_ctlg({{"FVER", text_bytes("Trevane.catalog 3.0")}}), false},
        {"cut short", cut, false},
        {"empty file", {}, false},
        {"not IFF", text_bytes("0\tZur\xFC" "ck\n"), false},
        {"another FORM", std::vector<UBYTE>{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'R', 'E', 'F'}, false},
        {"text length past the chunk",
         form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 3.0")}, {"STRS", {0, 0, 0, 0, 0, 0, 1, 0, 'a', 'b'}}}),
         false},
        {"text length near 4 GiB",
         form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 3.0")},
                    {"STRS", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFC, 'a', 'b', 'c', 'd'}}}),
         false},
        {"entry header cut", form_ctlg({{"FVER", text_bytes("$VER: Trevane.catalog 3.0")}, {"STRS", {0, 0, 0, 1, 0}}}),
         false},
    };
    for (const auto &c : cases) {
        write_bytes(in_progdir("deutsch"), c.bytes);
        Catalog *cat = open_trevane();
        EXPECT_EQ(cat != nullptr, c.opens) << c.name;
        if (cat) {
            // Both files that open have a text 0, so getting the default back would mean the entry
            // was lost.
            EXPECT_STRNE(GetCatalogStr(cat, 0, "Back"), "Back") << c.name;
        }
        CloseCatalog(cat);
    }

    // A damaged file found first decides: the one in the home drawer is not used.
    write_bytes(in_progdir("deutsch"), cut);
    write_catalog(home + "/.config/trevane/Locale/Catalogs/deutsch/Trevane.catalog",
                  "$VER: Trevane.catalog 3.0", nullptr, {{0, "Zur\xFC" "ck"}});
    EXPECT_EQ(open_trevane(), nullptr);

    // Version 0 accepts any.
    write_bytes(in_progdir("deutsch"), form_ctlg({{"STRS", strs({{4, "vier"}})}}));
    Catalog *any = OpenCatalog(nullptr, "Trevane.catalog", TAG_DONE);
    ASSERT_NE(any, nullptr);
    // The file has no FVER chunk, and its version then reads as 0.
    EXPECT_EQ(any->cat_Version, 0);
    EXPECT_STREQ(GetCatalogStr(any, 4, "four"), "vier");
    CloseCatalog(any);
}

TEST_F(CatalogTest, OpenFileReadsOneFile)
{
    std::string path = root + "/one.catalog";
    write_catalog(path, "$VER: x.catalog 7.12 (1.1.2027)", "svenska", {{9, "nio"}});
    // The language argument only stands in for a missing LANG chunk; this file names "svenska",
    // which wins over "deutsch".
    Catalog *cat = Catalog_OpenFile(path.c_str(), "deutsch", 7);
    ASSERT_NE(cat, nullptr);
    EXPECT_STREQ(cat->cat_Language, "svenska");
    EXPECT_EQ(cat->cat_Revision, 12);
    EXPECT_STREQ(GetCatalogStr(cat, 9, "nine"), "nio");
    CloseCatalog(cat);
    // The file is version 7, so asking for 8 fails although the path is right.
    EXPECT_EQ(Catalog_OpenFile(path.c_str(), "deutsch", 8), nullptr);
    EXPECT_EQ(Catalog_OpenFile((root + "/missing").c_str(), "deutsch", 0), nullptr);
}

}  // namespace
