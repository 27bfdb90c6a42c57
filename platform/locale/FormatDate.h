#pragma once
// Dates as text by a template, with English day and month names.
//
// Template codes: %a %A day name short/long, %b %h %B month name short/long,
// %d day 01-31, %e day 1-31 with a leading blank, %H hour 00-23, %I hour
// 01-12, %p AM/PM, %j day of the year 001-366, %m month 01-12, %M minute,
// %S second, %y year 00-99, %Y full year, %D = %m/%d/%y, %T = %H:%M:%S,
// %n newline, %t tab, %% a "%". Any other character after "%" stands as it
// is, with its "%".
//
// Any thread may call these.

#include <cstddef>

#include "platform/base/Hook.h"
#include "platform/base/Types.h"
#include "platform/dos/DateStamp.h"
#include "platform/locale/Locale.h"

// Feeds the formatted text to the hook one character at a time (object: the
// locale, message: the character as a word), then a 0. locale may be NULL.
void FormatDate(const Locale *locale, CONST_STRPTR fmtTemplate, const DateStamp *date, Hook *putCharFunc);

// The same into buffer: at most size - 1 characters and a zero (size 0:
// nothing written). Returns the full length of the text, as snprintf does.
size_t Locale_FormatDate(const Locale *locale, CONST_STRPTR fmtTemplate, const DateStamp *date,
                         STRPTR buffer, size_t size);

// English names; NULL outside 0-6 (0 Sunday) or 1-12.
CONST_STRPTR Locale_DayName(int weekday, bool abbreviated);
CONST_STRPTR Locale_MonthName(int month, bool abbreviated);
