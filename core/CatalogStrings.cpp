/*
 * Builds the text table at compile time from the catalog rows and checks whether a translation can
 * replace a text used as a printf format. Two tables exist: a constant one with NULL in its gaps,
 * and the writable one readers index, made from it with "" in the gaps. Resetting copies the
 * constant one over again. The format check turns both texts into lists of conversion tokens and
 * compares them, then does so once more on what a first formatting would leave.
 */
#include "core/CatalogStrings.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct BuiltInRow {
    ULONG number;
    CONST_STRPTR text;
};

constexpr BuiltInRow kRows[] = {
#define CATALOG_ID(name, value, text) {ULONG(value), text},
#include "include/CatalogIds.def"
#undef CATALOG_ID
};

constexpr std::array<CONST_STRPTR, CATALOG_STRING_COUNT> make_builtin()
{
    std::array<CONST_STRPTR, CATALOG_STRING_COUNT> table{};
    // A number listed twice keeps its later text. A number past the table stops the build, since
    // this runs as a constant expression.
    for (const BuiltInRow &row : kRows)
        table[row.number] = row.text;
    return table;
}

// The gaps must stay NULL here: CatalogStrings_IsUsed tells an unused number from an empty text by
// them.
constexpr std::array<CONST_STRPTR, CATALOG_STRING_COUNT> kBuiltIn = make_builtin();

// Unused numbers read as "" so that a careless reader never meets NULL.
constexpr std::array<CONST_STRPTR, CATALOG_STRING_COUNT> with_empty_gaps()
{
    std::array<CONST_STRPTR, CATALOG_STRING_COUNT> table = kBuiltIn;
    for (CONST_STRPTR &text : table)
        if (!text)
            text = "";
    return table;
}

bool is_length(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 'Z' || c == 't'; }

// The kind of a conversion character: the kind of argument it takes.
char kind_of(char c)
{
    switch (c) {
    case 'd': case 'i': return 'd';
    case 'o': case 'u': case 'x': case 'X': return 'u';
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': return 'f';
    case 'c': return 'c';
    case 's': return 's';
    case 'p': return 'p';
    case 'n': return 'n';
    case 'm': return 'm';
    default: return 0;
    }
}

// The conversions of text as tokens ("d", "lu", "*" for a star width,
// "!..." for a malformed one, spelled as it stands), and in *after the text
// one formatting pass would make of it (every conversion one letter, "%%"
// one "%").
std::vector<std::string> conversions(const char *text, std::string *after)
{
    std::vector<std::string> tokens;
    for (const char *p = text; *p;) {
        if (*p != '%') {
            after->push_back(*p++);
            continue;
        }
        const char *start = p++;
        if (*p == '%') {
            after->push_back('%');
            ++p;
            continue;
        }
        while (*p && std::strchr("-+ #0'I", *p))
            ++p;
        // A star takes an argument of its own and so becomes a token, while digits are skipped:
        // "%5d" and "%-8d" both give "d", but "%*d" gives "*" and "d".
        if (*p == '*') {
            tokens.emplace_back("*");
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                tokens.emplace_back("*");
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    ++p;
            }
        }
        std::string length;
        // Two letters at most, as in "%lld"; a third is then read as the conversion character and
        // makes the whole malformed.
        while (is_length(*p) && length.size() < 2)
            length.push_back(*p++);
        char kind = kind_of(*p);
        if (!kind) {
            // Malformed: the token is its own spelling, so only the very
            // same fault in the translation matches it.
            if (*p)
                ++p;
            tokens.emplace_back("!" + std::string(start, p));
            after->append(start, p);
            continue;
        }
        // Letters that take the same kind of argument give one token: "%lx" and "%lu" are both
        // "lu".
        tokens.push_back(length + kind);
        after->push_back('x');
        ++p;
    }
    return tokens;
}

bool has_count_conversion(const std::vector<std::string> &tokens)
{
    for (const std::string &token : tokens)
        if (!token.empty() && token.back() == 'n' && token[0] != '!')
            return true;
    return false;
}

}  // namespace

// Filled at compile time, so the texts can be read even while other static objects are being
// constructed.
constinit std::array<CONST_STRPTR, CATALOG_STRING_COUNT> CatalogStrings = with_empty_gaps();

CONST_STRPTR CatalogStrings_BuiltIn(ULONG number)
{
    if (number >= CATALOG_STRING_COUNT)
        return nullptr;
    return kBuiltIn[number] ? kBuiltIn[number] : "";
}

BOOL CatalogStrings_IsUsed(ULONG number)
{
    return number < CATALOG_STRING_COUNT && kBuiltIn[number] ? TRUE : FALSE;
}

BOOL CatalogStrings_ConversionsMatch(CONST_STRPTR builtIn, CONST_STRPTR translation)
{
    if (!builtIn || !translation)
        return FALSE;
    std::string builtInAfter, translationAfter;
    std::vector<std::string> wanted = conversions(builtIn, &builtInAfter);
    std::vector<std::string> given = conversions(translation, &translationAfter);
    // The lists are equal by the time the second test runs, so looking for "%n" in one of them
    // covers both.
    if (wanted != given || has_count_conversion(given))
        return FALSE;
    std::string unused;
    // Example: "%%d" has no token in the first pass but leaves "%d", which gives "d" here. A
    // translation with a plain "d" passes the first comparison and fails this one.
    std::vector<std::string> wantedAgain = conversions(builtInAfter.c_str(), &unused);
    std::vector<std::string> givenAgain = conversions(translationAfter.c_str(), &unused);
    return wantedAgain == givenAgain && !has_count_conversion(givenAgain) ? TRUE : FALSE;
}

void CatalogStrings_Reset() { CatalogStrings = with_empty_gaps(); }
