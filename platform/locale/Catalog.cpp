/*
 * Reads IFF translation files and answers lookups of texts by number. OpenCatalogA builds a list
 * of languages and tries them in the catalog drawers; open_file opens a candidate through the dos
 * and IFF layers, read_catalog gathers its chunks, and parse_strings turns the texts into one
 * buffer plus an index sorted by id. GetCatalogStr searches that index, which does not change
 * after loading. A catalog owns its private data, and CloseCatalog frees both.
 */
#include "platform/locale/Catalog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/base/Latin1.h"
#include "platform/dos/File.h"
#include "platform/dos/Path.h"
#include "platform/iff/IFFParse.h"

constexpr ULONG ID_CTLG = MAKE_ID('C', 'T', 'L', 'G');
constexpr ULONG ID_FVER = MAKE_ID('F', 'V', 'E', 'R');
constexpr ULONG ID_LANG = MAKE_ID('L', 'A', 'N', 'G');
constexpr ULONG ID_STRS = MAKE_ID('S', 'T', 'R', 'S');

struct CatalogEntry {
    LONG id;
    size_t offset;  // into texts
};

struct CatalogPrivate {
    std::string language;
    std::vector<char> texts;  // every text with its zero
    std::vector<CatalogEntry> entries;  // sorted by id
};

namespace {

// Refused means a file was there but gave no catalog, which ends the search, while NotFound lets
// it go on.
enum class FileResult { NotFound, Refused, Opened };

// The stored bytes need not end in a zero, so the scan is bounded by the chunk size.
std::string prop_text(const StoredProperty *sp)
{
    if (!sp || sp->sp_Size <= 0)
        return {};
    auto p = static_cast<const char *>(sp->sp_Data);
    return std::string(p, strnlen(p, size_t(sp->sp_Size)));
}

// "$VER: name version.revision (date)"; 0.0 when the text has no number there.
void parse_version(const std::string &text, UWORD *version, UWORD *revision)
{
    *version = *revision = 0;
    size_t pos = text.find("$VER:");
    if (pos == std::string::npos)
        return;
    pos += 5;
    // Skips blanks or, with false, everything up to the next blank. The three calls pass the gap,
    // the name and the gap after it: "$VER: x.catalog 3.12 (1.2.24)" leaves pos at the 3 and gives
    // version 3, revision 12.
    auto skip = [&](bool blanks) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t') == blanks)
            ++pos;
    };
    skip(true);
    skip(false);
    skip(true);
    auto number = [&](UWORD *out) {
        unsigned long v = 0;
        bool any = false;
        // The bound ends the loop once v passes 65535, long before it could overflow; such a
        // number leaves the output at 0.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && v <= 65535) {
            v = v * 10 + unsigned(text[pos++] - '0');
            any = true;
        }
        if (any && v <= 65535)
            *out = UWORD(v);
        return any;
    };
    if (number(version) && pos < text.size() && text[pos] == '.') {
        ++pos;
        number(revision);
    }
}

// The STRS entries: id, length, bytes, padding to 4. False when an entry
// does not fit the chunk.
bool parse_strings(const StoredProperty *sp, CatalogPrivate *cat)
{
    if (!sp)
        return true;
    auto b = static_cast<const UBYTE *>(sp->sp_Data);
    size_t size = size_t(sp->sp_Size);
    // An entry has 8 header bytes and adds at most its length plus one zero, so this reserve holds
    // all the texts.
    cat->texts.reserve(size + size / 8);
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < 8)
            return false;
        LONG id = LONG(BE_Read32(b + pos));
        uint32_t length = BE_Read32(b + pos + 4);
        pos += 8;
        // Compared with what is left instead of being added to pos, so a huge length cannot wrap.
        if (length > size - pos)
            return false;
        auto text = reinterpret_cast<const char *>(b + pos);
        size_t n = strnlen(text, length);
        cat->entries.push_back({id, cat->texts.size()});
        cat->texts.insert(cat->texts.end(), text, text + n);
        cat->texts.push_back(0);
        // Length 5 is followed by 3 bytes of padding, length 8 by none.
        pos += length;
        // The last entry may lack its padding.
        pos += std::min<size_t>((4 - length % 4) % 4, size - pos);
    }
    // The first of two entries with one id counts.
    std::stable_sort(cat->entries.begin(), cat->entries.end(),
                     [](const CatalogEntry &a, const CatalogEntry &c) { return a.id < c.id; });
    // unique keeps the first of each run of equal ids, and the stable sort left those in file
    // order.
    auto last = std::unique(cat->entries.begin(), cat->entries.end(),
                            [](const CatalogEntry &a, const CatalogEntry &c) { return a.id == c.id; });
    cat->entries.erase(last, cat->entries.end());
    return true;
}

Catalog *read_catalog(IFFHandle *iff, CONST_STRPTR language, ULONG version)
{
    // These calls return 0 on success. StopOnExit makes ParseIFF return IFFERR_EOC at the end of
    // the CTLG form, while the stored chunks can still be found; another result means that no
    // complete catalog was read.
    if (PropChunk(iff, ID_CTLG, ID_FVER) || PropChunk(iff, ID_CTLG, ID_LANG) ||
        PropChunk(iff, ID_CTLG, ID_STRS) || StopOnExit(iff, ID_CTLG, ID_FORM))
        return nullptr;
    if (ParseIFF(iff, IFFPARSE_SCAN) != IFFERR_EOC)
        return nullptr;
    auto cat = new (std::nothrow) Catalog{};
    auto data = new (std::nothrow) CatalogPrivate;
    if (!cat || !data) {
        delete cat;
        delete data;
        return nullptr;
    }
    // From here on CloseCatalog frees both objects, so later failures need one call.
    cat->cat_Private = data;
    bool ok = false;
    try {
        parse_version(prop_text(FindProp(iff, ID_CTLG, ID_FVER)), &cat->cat_Version, &cat->cat_Revision);
        data->language = prop_text(FindProp(iff, ID_CTLG, ID_LANG));
        if (data->language.empty() && language)
            data->language = language;
        // The version must match exactly: a request for 3 refuses a file of version 4. A mismatch
        // skips reading the texts.
        ok = (version == 0 || cat->cat_Version == version) &&
             parse_strings(FindProp(iff, ID_CTLG, ID_STRS), data);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) {
        CloseCatalog(cat);
        return nullptr;
    }
    cat->cat_Language = data->language.c_str();
    return cat;
}

FileResult open_file(CONST_STRPTR path, CONST_STRPTR language, ULONG version, Catalog **out)
{
    *out = nullptr;
    BPTR file = Open(path, MODE_OLDFILE);
    if (!file)
        return FileResult::NotFound;
    IFFHandle *iff = AllocIFF();
    if (iff) {
        iff->iff_Stream = IPTR(file);
        InitIFFasDOS(iff);
        if (OpenIFF(iff, IFFF_READ) == 0) {
            *out = read_catalog(iff, language, version);
            CloseIFF(iff);
        }
        FreeIFF(iff);
    }
    // Closed last, since the IFF handle reads from this file until CloseIFF.
    Close(file);
    return *out ? FileResult::Opened : FileResult::Refused;
}

// File systems name things in UTF-8; language names are ISO-8859-1.
std::string utf8_name(CONST_STRPTR latin1)
{
    std::string out;
    for (auto p = reinterpret_cast<const UBYTE *>(latin1); *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else {
            // The shift binds tighter than the or: 0xE7 becomes 0xC3 0xA7.
            out += char(0xC0 | *p >> 6);
            out += char(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> catalog_drawers()
{
    std::vector<std::string> drawers = {"PROGDIR:Catalogs/"};
    std::string dir;
    // HOME is consulted when no LOCALE: assign is set, and it counts if it is an absolute path.
    if (Dos_GetAssign("LOCALE", dir)) {
        drawers.push_back("LOCALE:Catalogs/");
    } else if (const char *home = getenv("HOME"); home && *home == '/') {
        drawers.push_back(std::string(home) + "/.config/trevane/Locale/Catalogs/");
    }
    return drawers;
}

}  // namespace

Catalog *Catalog_OpenFile(CONST_STRPTR path, CONST_STRPTR language, ULONG version)
{
    Catalog *cat = nullptr;
    if (path)
        open_file(path, language, version, &cat);
    return cat;
}

Catalog *OpenCatalogA(Locale *locale, CONST_STRPTR name, const TagItem *tags)
{
    if (!name || !*name || strchr(name, '/') || strchr(name, ':'))
        return nullptr;
    auto builtIn = reinterpret_cast<CONST_STRPTR>(GetTagData(OC_BuiltInLanguage, IPTR("english"), tags));
    auto first = reinterpret_cast<CONST_STRPTR>(GetTagData(OC_Language, 0, tags));
    auto version = ULONG(GetTagData(OC_Version, 0, tags));
    // Opened here when the caller gave none, and closed after the loop because languages holds
    // pointers taken from it.
    Locale *own = locale ? nullptr : OpenLocale(nullptr);
    const Locale *loc = locale ? locale : own;

    std::vector<CONST_STRPTR> languages;
    if (first && *first)
        languages.push_back(first);
    for (int i = 0; loc && i < LOCALE_MAX_LANGUAGES && loc->loc_PrefLanguages[i]; ++i)
        languages.push_back(loc->loc_PrefLanguages[i]);

    Catalog *cat = nullptr;
    try {
        std::vector<std::string> drawers = catalog_drawers();
        // The built-in language ends the search: with "deutsch", "english", "dansk" and the
        // default built-in, dansk is not tried.
        for (CONST_STRPTR language : languages) {
            // Language names come from the environment and the caller; one
            // holding a path separator is no drawer of ours.
            if (builtIn && Stricmp(language, builtIn) == 0)
                break;
            if (strchr(language, '/') || strchr(language, ':') || language[0] == '.')
                continue;
            FileResult result = FileResult::NotFound;
            for (const std::string &drawer : drawers) {
                std::string path = drawer + utf8_name(language) + "/" + name;
                // A refused file in the first drawer ends the search, even if the next drawer has
                // a usable one.
                result = open_file(path.c_str(), language, version, &cat);
                if (result != FileResult::NotFound)
                    break;
            }
            if (result != FileResult::NotFound)
                break;
        }
    } catch (const std::bad_alloc &) {
        CloseCatalog(cat);
        cat = nullptr;
    }
    CloseLocale(own);
    return cat;
}

CONST_STRPTR GetCatalogStr(const Catalog *catalog, LONG id, CONST_STRPTR def)
{
    if (!catalog || !catalog->cat_Private)
        return def;
    const CatalogPrivate *data = catalog->cat_Private;
    // Relies on the ids being sorted and unique. The result is the first id not below the wanted
    // one, so it may be another id or the end.
    auto it = std::lower_bound(data->entries.begin(), data->entries.end(), id,
                               [](const CatalogEntry &e, LONG key) { return e.id < key; });
    if (it == data->entries.end() || it->id != id)
        return def;
    return data->texts.data() + it->offset;
}

void CloseCatalog(Catalog *catalog)
{
    if (!catalog)
        return;
    // Freed first, since the pointer to it is in catalog. Texts handed out and cat_Language end
    // here too.
    delete catalog->cat_Private;
    delete catalog;
}
