#pragma once
// The user's locale and catalog: Locale_Open reads the time-zone offset and
// puts the translations of "Trevane.catalog" into the text table
// (core/CatalogStrings.h), each only when its printf conversions match the
// built-in text's; Locale_Close puts the built-in texts back and closes both.
//
// Threads: Locale_Open and Locale_Close in the main task only, while no
// other task reads the text table (start-up before the network server
// starts, shut-down after it stopped). Locale_TimeZoneOffset and
// Locale_IsOpen may be called from any task.

#include "platform/base/Types.h"

// Opens the default locale and the catalog (built-in language "english",
// version 3) and replaces the texts. Returns 1; also without a locale (the
// zone is then 0) or without a catalog (the English texts stay). Calling it
// again while open changes nothing.
[[nodiscard]] BOOL Locale_Open();

// Puts the built-in texts back, then closes the catalog and the locale, each
// only when open.
void Locale_Close();

// TRUE between a Locale_Open that found a locale and Locale_Close.
[[nodiscard]] BOOL Locale_IsOpen();

// The zone offset recorded at Locale_Open, in seconds east of Greenwich
// (daylight saving included, as at opening); 0 when no locale is open.
[[nodiscard]] LONG Locale_TimeZoneOffset();

// The number of texts the open catalog offered whose conversions did not
// match (those kept their built-in text); 0 without a catalog.
[[nodiscard]] ULONG Locale_RefusedCount();
