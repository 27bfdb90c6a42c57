#pragma once
// The user's locale: preferred languages and the time-zone offset, read from
// the process environment when the locale is opened.
//
// Languages come from LANGUAGE (a colon list, used only when the message
// locale is not C/POSIX, as the GNU tools do), else from the first set of
// LC_ALL, LC_MESSAGES, LANG. Each entry's ISO 639 code (before "_", "-",
// "." or "@") is mapped to the language name the catalogs use ("deutsch",
// "français", ...; Language.h); codes without a name are left out; C and
// POSIX are "english".
//
// Any thread may call these; an open locale is read-only and may be shared.

#include "platform/base/Types.h"

constexpr int LOCALE_MAX_LANGUAGES = 10;

struct Locale {
    CONST_STRPTR loc_LocaleName;    // "default"
    CONST_STRPTR loc_LanguageName;  // the first preferred language, else "english"
    // Preferred languages, most wanted first (ISO-8859-1 names); NULL after
    // the last. The texts belong to the locale.
    CONST_STRPTR loc_PrefLanguages[LOCALE_MAX_LANGUAGES];
    LONG loc_GMTOffset;  // minutes WEST of Greenwich at the time of opening, DST included
};

// The default locale (name NULL or any name: there is one locale); NULL
// only when memory is short. Close it with CloseLocale.
[[nodiscard]] Locale *OpenLocale(CONST_STRPTR name);
// NULL is allowed.
void CloseLocale(Locale *locale);

// Comparison modes of StrnCmp.
constexpr ULONG SC_ASCII = 0x4C01;  // without regard to case (ISO-8859-1 case rules)

// Compares at most length characters (length < 0: the whole texts) as
// strcmp does (<0, 0, >0). locale may be NULL.
LONG StrnCmp(const Locale *locale, CONST_STRPTR a, CONST_STRPTR b, LONG length, ULONG type);
