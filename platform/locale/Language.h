#pragma once
// Our table of ISO 639-1 language codes and the language names that catalog
// drawers and the locale's preferred languages use (ISO-8859-1, lower case:
// "deutsch", "français", "english").
// Any thread may call these.

#include "platform/base/Types.h"

// The name for a code ("de", "DE"; only the first letters up to "_", "-",
// ".", "@" count, so "de_AT.UTF-8" works too). "C" and "POSIX" are
// "english". NULL for a code we have no name for. The text is constant.
CONST_STRPTR Locale_LanguageForCode(CONST_STRPTR code);
