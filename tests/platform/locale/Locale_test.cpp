/*
 * Checks what the locale layer makes of the process around it: the preferred languages from
 * environment variables, language names by code, the offset from the time zone, and string
 * comparison that ignores case. The tests are tables whose loops prepare one row, call the code
 * and compare; where a locale is needed, it is opened after the variables are set and closed
 * within the same pass. Environment variables belong to the whole process, so the old values are
 * put back afterwards, by a guard object for the language variables and by plain code for TZ.
 */
#include "platform/locale/Locale.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/locale/Language.h"

namespace {

// The order is shared: set() and the destructor match their values to these names by index.
const char *const VARIABLES[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the four variables for one test and puts the old values back.
class Environment {
public:
    Environment()
    {
        for (const char *name : VARIABLES) {
            const char *v = getenv(name);
            // An unset variable is kept apart from an empty one, so that the destructor can unset
            // it again instead of leaving an empty string.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~Environment()
    {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(VARIABLES[i], saved_[i]->c_str(), 1);
            else
                unsetenv(VARIABLES[i]);
        }
    }
    // A null argument unsets its variable, while an empty string leaves it set but empty; the
    // table needs both cases.
    void set(const char *language, const char *lcAll, const char *lcMessages, const char *lang)
    {
        const char *values[] = {language, lcAll, lcMessages, lang};
        for (size_t i = 0; i < 4; ++i) {
            if (values[i])
                setenv(VARIABLES[i], values[i], 1);
            else
                unsetenv(VARIABLES[i]);
        }
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

// Copies the names up to the first null entry, or up to LOCALE_MAX_LANGUAGES when the array is
// full and has no end mark.
std::vector<std::string> languages(const Locale *locale)
{
    std::vector<std::string> out;
    for (int i = 0; i < LOCALE_MAX_LANGUAGES && locale->loc_PrefLanguages[i]; ++i)
        out.push_back(locale->loc_PrefLanguages[i]);
    return out;
}

TEST(Locale, PreferredLanguagesFromTheEnvironment)
{
    using L = std::vector<std::string>;
    // The literal is split because a hex escape runs on through hex digits and would take in the a
    // of "ais".
    const std::string fr = "fran\xE7" "ais";
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        L expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, L{"english"}},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", L{"deutsch"}},
        {nullptr, nullptr, nullptr, "C.UTF-8", L{"english"}},
        {nullptr, nullptr, nullptr, "POSIX", L{"english"}},
        {nullptr, nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", L{fr}},
        {nullptr, "it_IT@euro", "fr_FR", "de_DE", L{"italiano"}},
        {nullptr, "", "", "sv_SE", L{"swedish"}},  // empty counts as unset
        {"de:fr_FR:en", nullptr, nullptr, "nl_NL.UTF-8", L{"deutsch", fr, "english"}},
        {"pt_BR:pt:de", nullptr, nullptr, "de_DE", L{"portuguese", "deutsch"}},  // no doubles
        {"de:fr", nullptr, nullptr, nullptr, L{"english"}},  // the C locale ignores LANGUAGE
        {"de:fr", "C", nullptr, "es_ES", L{"english"}},
        {"xx:yy", nullptr, nullptr, "es_ES", L{"espa\xF1ol"}},  // unknown codes left out
        {"::nb_NO:", nullptr, nullptr, "da_DK", L{"norsk"}},
        {nullptr, nullptr, nullptr, "tlh_XX", L{}},  // nothing we know: no language at all
        {"da:de:en:es:fi:fr:it:nl:no:pl:pt:sv", nullptr, nullptr, "de_DE",
         L{"dansk", "deutsch", "english", "espa\xF1ol", "suomi", fr, "italiano", "nederlands", "norsk",
           "polski"}},  // at most ten
    };
    // One guard serves the whole table; its destructor runs even when a failed ASSERT leaves the
    // test early.
    Environment env;
    for (const auto &c : cases) {
        env.set(c.language, c.lcAll, c.lcMessages, c.lang);
        Locale *locale = OpenLocale(nullptr);
        ASSERT_NE(locale, nullptr);
        std::string what = std::string("LANGUAGE=") + (c.language ? c.language : "-") +
                           " LC_ALL=" + (c.lcAll ? c.lcAll : "-") + " LANG=" + (c.lang ? c.lang : "-");
        EXPECT_EQ(languages(locale), c.expected) << what;
        // The language name falls back to english even where the list is empty, as for tlh_XX.
        EXPECT_STREQ(locale->loc_LanguageName, c.expected.empty() ? "english" : c.expected[0].c_str())
            << what;
        CloseLocale(locale);
    }
}

TEST(Locale, LanguageNamesByCode)
{
    struct Case {
        const char *code;
        const char *name;
    } cases[] = {
        {"de", "deutsch"},   {"DE", "deutsch"},      {"de_AT.UTF-8", "deutsch"}, {"de-CH", "deutsch"},
        {"en_GB", "english"}, {"C", "english"},      {"POSIX", "english"},       {"nn", "norsk"},
        {"d", nullptr},      {"deutsch", nullptr},   {"", nullptr},              {"zz", nullptr},
    };
    for (const auto &c : cases) {
        CONST_STRPTR name = Locale_LanguageForCode(c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.code;
        else
            EXPECT_EQ(name, nullptr) << c.code;
    }
    EXPECT_EQ(Locale_LanguageForCode(nullptr), nullptr);

    // The program's accept-language table finds each of its languages by
    // the locale's name for it.
    const char *table[][2] = {{"da", "Dansk"},      {"de", "Deutsch"},    {"en", "English"},
                              {"es", "Espa\xF1ol"}, {"fr", "Fran\xE7" "ais"}, {"it", "Italiano"},
                              {"nl", "Nederlands"}, {"no", "Norsk"},      {"pt", "Portuguese"},
                              {"sv", "Swedish"}};
    // The codes give names such as deutsch and the table has Deutsch, so the comparison ignores
    // case; -1 compares the strings to their end.
    for (const auto &entry : table)
        EXPECT_EQ(StrnCmp(nullptr, Locale_LanguageForCode(entry[0]), entry[1], -1, SC_ASCII), 0) << entry[0];
}

TEST(Locale, OffsetIsMinutesWestOfGreenwich)
{
    const char *old = getenv("TZ");
    // The text is copied because the setenv calls below may invalidate the pointer from getenv.
    std::string saved = old ? old : "";
    struct Case {
        const char *tz;
        // Positive to the west, as in TZ itself: <+0530>-5:30 lies 5 * 60 + 30 = 330 minutes east,
        // hence -330.
        LONG west;
    } cases[] = {{"UTC0", 0}, {"EST5", 300}, {"<+0530>-5:30", -330}, {"<-03>3", 180}, {"JST-9", -540}};
    for (const auto &c : cases) {
        setenv("TZ", c.tz, 1);
        // Makes the C library read the changed TZ before the locale is opened.
        tzset();
        Locale *locale = OpenLocale(nullptr);
        ASSERT_NE(locale, nullptr);
        EXPECT_EQ(locale->loc_GMTOffset, c.west) << c.tz;
        CloseLocale(locale);
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Locale, StrnCmpIgnoresCase)
{
    struct Case {
        const char *a, *b;
        LONG length;
        int sign;
    } cases[] = {
        {"Deutsch", "deutsch", -1, 0},
        {"Fran\xE7" "ais", "FRAN\xC7" "AIS", -1, 0},
        {"English", "englis", -1, 1},
        {"English", "englis", 6, 0},
        {"abc", "abd", -1, -1},
        {"abc", "abd", 2, 0},
    };
    for (const auto &c : cases) {
        LONG r = StrnCmp(nullptr, c.a, c.b, c.length, SC_ASCII);
        // Reduces the result to -1, 0 or 1, so the table fixes the sign and not the size of the
        // difference.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

}  // namespace
