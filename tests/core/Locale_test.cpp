// Opening the locale and catalog: translations whose printf conversions fit
// replace the built-in texts, the others are refused one by one; closing
// puts the built-in texts back; the zone offset is recorded.
//
// The catalogs are tests/fixtures/catalog/*/Catalogs/deutsch/Trevane.catalog,
// made by tests/fixtures/catalog/make_catalog.py from the .txt files there.

#include "core/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/CatalogStrings.h"
#include "platform/dos/Path.h"

namespace {

// Sets an environment variable for the test's life and puts the old value
// back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        tzset();
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
        tzset();
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The user's locale is German; catalogs are looked for under the given
// fixture drawer (LOCALE:Catalogs/deutsch/).
class LocaleTest : public ::testing::Test {
protected:
    void use_drawer(const char *drawer)
    {
        std::string path = std::string(TREVANE_FIXTURES) + "/catalog/" + drawer;
        ASSERT_TRUE(Dos_SetAssign("LOCALE", path.c_str()));
    }
    void TearDown() override
    {
        Locale_Close();
        Dos_SetAssign("LOCALE", nullptr);
    }

    ScopedEnv language_{"LANGUAGE", nullptr};
    ScopedEnv messages_{"LC_ALL", "de_DE.ISO-8859-1"};
};

TEST_F(LocaleTest, FittingTranslationsReplaceTheirTexts)
{
    use_drawer("current");
    ASSERT_TRUE(Locale_Open());
    struct Case {
        ULONG number;
        const char *text;
    } cases[] = {
        {0, "OK"},
        {1, "Abbrechen"},
        {17, "Beenden"},
        {91, "Trevane \xb7\xa0Lesezeichen"},
        {178, "Suche \"%s\"..."},
        {190, "%u%%%% von %uK (mit %u Bytes/s)"},
        {207, "\x1b" "b%.200s\x1b" "n\nZuletzt besucht am %s (vor %u Tagen)"},
        {579, "\n%s: ben\xf6tigt v%u.%u, installiert %s"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(CatalogStrings[c.number], c.text) << "text " << c.number;
    // Numbers the catalog does not have keep the built-in text.
    EXPECT_STREQ(CatalogStrings[2], "No");
    EXPECT_STREQ(CatalogStrings[826], "Send mail");
}

TEST_F(LocaleTest, TranslationsWithOtherConversionsKeepTheBuiltInText)
{
    use_drawer("current");
    ASSERT_TRUE(Locale_Open());
    // Kind, kind, order, a "%n", and a doubled "%%" lost for the second pass.
    for (ULONG number : {193u, 205u, 229u, 206u, 487u})
        EXPECT_STREQ(CatalogStrings[number], CatalogStrings_BuiltIn(number)) << "text " << number;
    EXPECT_EQ(Locale_RefusedCount(), 5u);
    // An unused number gets no text from a catalog.
    EXPECT_STREQ(CatalogStrings[360], "");
}

TEST_F(LocaleTest, ClosingPutsEveryBuiltInTextBack)
{
    use_drawer("current");
    ASSERT_TRUE(Locale_Open());
    ASSERT_STREQ(CatalogStrings[1], "Abbrechen");
    Locale_Close();
    for (ULONG number = 0; number < CATALOG_STRING_COUNT; number++)
        ASSERT_EQ(CatalogStrings[number], CatalogStrings_BuiltIn(number)) << "text " << number;
    EXPECT_EQ(Locale_RefusedCount(), 0u);
    EXPECT_FALSE(Locale_IsOpen());
}

TEST_F(LocaleTest, ACatalogOfAnotherVersionOrNoCatalogLeavesTheEnglishTexts)
{
    for (const char *drawer : {"old", "missing"}) {
        use_drawer(drawer);
        ASSERT_TRUE(Locale_Open()) << drawer;
        EXPECT_STREQ(CatalogStrings[1], "Cancel") << drawer;
        EXPECT_STREQ(CatalogStrings[0], "Ok") << drawer;
        EXPECT_EQ(Locale_RefusedCount(), 0u);
        Locale_Close();
    }
}

TEST_F(LocaleTest, EnglishUsersGetTheBuiltInTextsEvenWithACatalogInstalled)
{
    use_drawer("current");
    ScopedEnv english{"LC_ALL", "C"};
    ASSERT_TRUE(Locale_Open());
    EXPECT_STREQ(CatalogStrings[1], "Cancel");
}

TEST_F(LocaleTest, RecordsTheZoneOffsetInSecondsEast)
{
    use_drawer("missing");
    struct Case {
        const char *tz;
        LONG east;
    } cases[] = {{"UTC0", 0}, {"XXX-1", 3600}, {"XXX+5", -18000}, {"XXX-5:30", 19800}};
    for (const Case &c : cases) {
        ScopedEnv zone{"TZ", c.tz};
        ASSERT_TRUE(Locale_Open());
        EXPECT_TRUE(Locale_IsOpen());
        EXPECT_EQ(Locale_TimeZoneOffset(), c.east) << c.tz;
        Locale_Close();
        EXPECT_EQ(Locale_TimeZoneOffset(), 0);
    }
}

}  // namespace
