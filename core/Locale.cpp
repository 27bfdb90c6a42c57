#include "core/Locale.h"

#include <atomic>

#include "core/CatalogStrings.h"
#include "platform/locale/Catalog.h"
#include "platform/locale/Locale.h"

namespace {

struct LocaleState {
    ::Locale *locale = nullptr;
    Catalog *catalog = nullptr;
    ULONG refused = 0;
};

LocaleState g_state;  // main task only
// Read by the date parser in every task.
std::atomic<LONG> g_zoneOffset{0};
std::atomic<BOOL> g_open{FALSE};

constexpr ULONG kCatalogVersion = 3;

void replace_texts(const Catalog *catalog)
{
    for (ULONG number = 0; number < CATALOG_STRING_COUNT; number++) {
        // A catalog cannot give an unused number a meaning.
        if (!CatalogStrings_IsUsed(number))
            continue;
        CONST_STRPTR builtIn = CatalogStrings_BuiltIn(number);
        CONST_STRPTR text = GetCatalogStr(catalog, LONG(number), nullptr);
        if (!text)
            continue;
        if (CatalogStrings_ConversionsMatch(builtIn, text))
            CatalogStrings[number] = text;
        else
            g_state.refused++;
    }
}

}  // namespace

BOOL Locale_Open()
{
    if (g_state.locale || g_state.catalog)
        return TRUE;
    g_state.locale = OpenLocale(nullptr);
    if (g_state.locale) {
        g_zoneOffset.store(-60 * g_state.locale->loc_GMTOffset);
        g_open.store(TRUE);
    }
    g_state.catalog = OpenCatalog(g_state.locale, "Trevane.catalog", OC_BuiltInLanguage, "english",
                                  OC_Version, kCatalogVersion);
    g_state.refused = 0;
    if (g_state.catalog)
        replace_texts(g_state.catalog);
    return TRUE;
}

void Locale_Close()
{
    // The texts point into the catalog: take them back before it goes.
    CatalogStrings_Reset();
    if (g_state.catalog) {
        CloseCatalog(g_state.catalog);
        g_state.catalog = nullptr;
    }
    if (g_state.locale) {
        CloseLocale(g_state.locale);
        g_state.locale = nullptr;
    }
    g_state.refused = 0;
    g_open.store(FALSE);
    g_zoneOffset.store(0);
}

BOOL Locale_IsOpen() { return g_open.load(); }

LONG Locale_TimeZoneOffset() { return g_zoneOffset.load(); }

ULONG Locale_RefusedCount() { return g_state.refused; }
