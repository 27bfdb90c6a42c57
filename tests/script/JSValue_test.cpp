// Number texts and number reading against the C++ library's shortest and
// correctly rounded conversions, over doubles chosen where the digits are
// hardest to get right: every power of two (where the spacing of the
// doubles changes), the smallest and largest doubles, and random bits.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "script/JSValue.h"

namespace {

double from_bits(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Significant digits of a number text, without leading or trailing zeros.
std::string significant(const char *text)
{
    std::string digits;
    for (const char *p = text; *p && *p != 'e'; p++)
        if (*p >= '0' && *p <= '9' && !(digits.empty() && *p == '0'))
            digits += *p;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

std::vector<double> hard_doubles()
{
    std::vector<double> values;
    for (int e = -1074; e <= 1023; e++) {
        double p = std::ldexp(1.0, e);
        values.push_back(p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, HUGE_VAL));
    }
    values.push_back(std::numeric_limits<double>::max());
    values.push_back(std::numeric_limits<double>::denorm_min());
    std::mt19937_64 random(19);
    for (int i = 0; i < 6000; i++) {
        uint64_t bits = random() & 0x7fffffffffffffffull;
        if (i % 3 == 1)
            bits &= 0x000fffffffffffffull;  // below the normal doubles
        double v = from_bits(bits);
        if (std::isfinite(v) && v != 0)
            values.push_back(i % 2 ? v : -v);
    }
    return values;
}

}  // namespace

TEST(JSValue, NumberTextsHaveTheShortestNearestDigitsAndReadBack)
{
    int failures = 0;
    for (double v : hard_doubles()) {
        char text[JSVALUE_NUMBERTEXT];
        size_t n = JSValue_NumberText(v, text);
        ASSERT_LT(n, JSVALUE_NUMBERTEXT);
        char expected[64];
        auto [end, ec] = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::scientific);
        ASSERT_EQ(ec, std::errc());
        *end = 0;
        double back = 0;
        std::from_chars(text, text + n, back);
        if ((significant(text) != significant(expected) || back != v) && failures++ < 10)
            ADD_FAILURE() << text << " for " << expected;
    }
    EXPECT_EQ(failures, 0);
}

TEST(JSValue, DecimalTextsReadCorrectlyRounded)
{
    // The library's shortest texts and their 17- and 25-digit forms (which
    // lie off the doubles, so rounding decides) read back as the library reads them.
    int failures = 0;
    for (double v : hard_doubles()) {
        v = std::fabs(v);
        for (int precision : {0, 17, 25}) {
            char text[64];
            auto [end, ec] = precision ? std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, precision)
                                       : std::to_chars(text, text + sizeof text, v, std::chars_format::scientific);
            ASSERT_EQ(ec, std::errc());
            double expected = 0;
            std::from_chars(text, end, expected);
            double got = JSValue_DecimalValue(text, size_t(end - text));
            if (got != expected && failures++ < 10)
                ADD_FAILURE() << std::string(text, end) << " read as " << got;
        }
    }
    EXPECT_EQ(failures, 0);

    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"0", 0},
        {"000.000", 0},
        {"5.", 5},
        {".5", 0.5},
        {"1e400", HUGE_VAL},
        {"1e-400", 0},
        {"1e99999999999999999999", HUGE_VAL},
        {"0.5e-99999999999999999999", 0},
        {"2.4703282292062328e-324", 5e-324},  // just above half the smallest
        {"2.4703282292062327e-324", 0},
        {std::string(400, '9'), HUGE_VAL},
        {std::string(300, '9'), 1e300},
        {"0." + std::string(400, '0') + "1e401", 1},
        {"1" + std::string(200, '0') + "e-200", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSValue_DecimalValue(c.text.data(), c.text.size()), c.value) << c.text.substr(0, 40);
}
