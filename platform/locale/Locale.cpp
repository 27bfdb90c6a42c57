/*
 * Builds a Locale from the process environment and compares texts without regard to case.
 * OpenLocale picks the language names in order of preference: env_value fetches each variable,
 * Locale_LanguageForCode turns its codes into names and add_language stores them in the new
 * object. CloseLocale frees that object, while the names in it are constant texts and stay. The
 * environment is read only while opening, so later changes to it do not reach an open locale.
 */
#include "platform/locale/Locale.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "platform/base/Latin1.h"
#include "platform/locale/Language.h"
#include "platform/timer/Timer.h"

namespace {

const char *env_value(const char *name)
{
    const char *v = getenv(name);
    // A variable set to nothing counts as unset, so an empty LC_ALL lets LC_MESSAGES decide.
    return v && *v ? v : nullptr;
}

bool is_c_locale(const char *value)
{
    // Cut before the charset, so "C.UTF-8" counts as C too.
    size_t n = strcspn(value, ".@");
    return (n == 1 && value[0] == 'C') || (n == 5 && strncmp(value, "POSIX", 5) == 0);
}

void add_language(Locale *locale, int *count, CONST_STRPTR name)
{
    if (!name || *count >= LOCALE_MAX_LANGUAGES)
        return;
    // Different codes can share a name: "nb:nn:de" gives "norsk" once, then "deutsch".
    for (int i = 0; i < *count; ++i)
        if (strcmp(locale->loc_PrefLanguages[i], name) == 0)
            return;
    locale->loc_PrefLanguages[(*count)++] = name;
}

}  // namespace

Locale *OpenLocale(CONST_STRPTR name)
{
    auto locale = new (std::nothrow) Locale{};
    if (!locale)
        return nullptr;
    locale->loc_LocaleName = "default";

    const char *messages = env_value("LC_ALL");
    if (!messages)
        messages = env_value("LC_MESSAGES");
    if (!messages)
        messages = env_value("LANG");
    int count = 0;
    const char *list = env_value("LANGUAGE");
    if (list && messages && !is_c_locale(messages)) {
        std::string entries(list);
        size_t start = 0;
        while (start <= entries.size()) {
            size_t end = entries.find(':', start);
            if (end == std::string::npos)
                end = entries.size();
            std::string entry = entries.substr(start, end - start);
            if (!entry.empty())
                add_language(locale, &count, Locale_LanguageForCode(entry.c_str()));
            start = end + 1;
        }
    }
    if (count == 0)
        add_language(locale, &count, messages ? Locale_LanguageForCode(messages) : "english");
    locale->loc_LanguageName = count > 0 ? locale->loc_PrefLanguages[0] : "english";

    // The offset at opening, as the program expects: it does not follow a
    // DST change while the program runs.
    timespec utc{};
    clock_gettime(CLOCK_REALTIME, &utc);
    // Seconds east become minutes west: 7200 gives -120.
    locale->loc_GMTOffset = -Timer_LocalOffset(int64_t(utc.tv_sec)) / 60;
    return locale;
}

void CloseLocale(Locale *locale)
{
    delete locale;
}

LONG StrnCmp(const Locale *locale, CONST_STRPTR a, CONST_STRPTR b, LONG length, ULONG type)
{
    if (length < 0)
        return Stricmp(a, b);
    return Strnicmp(a, b, length);
}
