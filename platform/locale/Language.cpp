#include "platform/locale/Language.h"

#include <cstring>

#include "platform/base/Latin1.h"

namespace {

struct LanguageName {
    const char *code;
    const char *name;
};

// Names within ISO-8859-1, the program's text encoding. Those of the
// program's accept-language table are spelt as its descriptions there
// ("portuguese", "swedish"), so that a locale's languages can be found in it.
constexpr LanguageName LANGUAGES[] = {
    {"ca", "catal\xE0"},    {"cs", "czech"},      {"da", "dansk"},       {"de", "deutsch"},
    {"el", "greek"},        {"en", "english"},    {"es", "espa\xF1ol"},  {"eu", "euskara"},
    {"fi", "suomi"},        {"fr", "fran\xE7" "ais"}, {"gl", "galego"},   {"hr", "hrvatski"},
    {"hu", "magyar"},       {"is", "\xEDslenska"}, {"it", "italiano"},   {"ja", "japanese"},
    {"ko", "korean"},       {"nb", "norsk"},      {"nl", "nederlands"},  {"nn", "norsk"},
    {"no", "norsk"},        {"pl", "polski"},     {"pt", "portuguese"}, {"ro", "romanian"},
    {"ru", "russian"},      {"sk", "slovak"},     {"sl", "slovenian"},   {"sr", "srpski"},
    {"sv", "swedish"},      {"tr", "t\xFCrk\xE7" "e"}, {"uk", "ukrainian"}, {"zh", "chinese"},
};

}  // namespace

CONST_STRPTR Locale_LanguageForCode(CONST_STRPTR code)
{
    if (!code)
        return nullptr;
    size_t n = strcspn(code, "_-.@");
    if ((n == 1 && code[0] == 'C') || (n == 5 && strncmp(code, "POSIX", 5) == 0))
        return "english";
    if (n < 2 || n > 3)
        return nullptr;
    for (const auto &l : LANGUAGES)
        if (strlen(l.code) == n && Strnicmp(code, l.code, LONG(n)) == 0)
            return l.name;
    return nullptr;
}
