#pragma once
// Catalogs: numbered translations of a program's texts, read from
// "<language>/<name>" in the catalog drawers, PROGDIR:Catalogs/ first, then
// LOCALE:Catalogs/ (LOCALE: is the dos assign when one is set, else
// ~/.config/trevane/Locale). The file layout (IFF FORM CTLG) is in this
// folder's README. Language drawers are named in UTF-8 on disk.
//
// Texts are ISO-8859-1 and handed out as they stand: checking a translation
// against the built-in text (its printf conversions) is the caller's work.
//
// Any thread may call these; an open catalog is read-only and may be shared.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/locale/Locale.h"

struct CatalogPrivate;

struct Catalog {
    CONST_STRPTR cat_Language;  // the language of the file (its LANG chunk, else the drawer's)
    UWORD cat_Version;          // from the FVER chunk; 0 without one
    UWORD cat_Revision;
    CatalogPrivate *cat_Private;
};

// Tags of OpenCatalog.
constexpr Tag OC_BuiltInLanguage = TAG_USER | 0x0C100001;  // the program's own language (text), default "english"
constexpr Tag OC_Language = TAG_USER | 0x0C100002;         // a language to try before the locale's (text)
constexpr Tag OC_Version = TAG_USER | 0x0C100003;          // the catalog version required (0: any)

// Opens the catalog of the first language wanted (OC_Language, then the
// locale's preferred languages; locale NULL: the default locale) that has
// a file. NULL when the built-in language comes first, when no file is
// found, or when the first file found is damaged or of another version:
// the caller then keeps its built-in texts. Close with CloseCatalog.
[[nodiscard]] Catalog *OpenCatalogA(Locale *locale, CONST_STRPTR name, const TagItem *tags);

// As OpenCatalogA with the tags as arguments, ended by TAG_DONE.
template <typename... Words>
[[nodiscard]] Catalog *OpenCatalog(Locale *locale, CONST_STRPTR name, Words... words)
{
    const IPTR list[] = {IPTR(words)..., IPTR(TAG_DONE), 0};
    return OpenCatalogA(locale, name, reinterpret_cast<const TagItem *>(list));
}

// The catalog's text for the id, else def (also for a NULL catalog). The
// text stays valid until CloseCatalog.
CONST_STRPTR GetCatalogStr(const Catalog *catalog, LONG id, CONST_STRPTR def);

// NULL is allowed.
void CloseCatalog(Catalog *catalog);

// Reads one catalog file (a dos name) as OpenCatalogA does with a file it
// found: NULL when it is missing, damaged, or not of the version (0: any).
// language is the drawer's language, used when the file has no LANG chunk.
[[nodiscard]] Catalog *Catalog_OpenFile(CONST_STRPTR path, CONST_STRPTR language, ULONG version);
