/*
 * Turns a character reference name into a single byte by scanning a constant table from the top
 * until the length and all bytes agree. Results fit Latin-1, so names of characters beyond it give
 * a similar one, such as 101 ('e') for "euro". Several names may share a character, as "hyphen",
 * "minus" and "dash" all give 45. The scan ends at the row with a null name, so that row must stay
 * last.
 */
#include "document/HTMLEntityTable.h"

// Each stored length must equal its name's real length: a wrong one makes the row unreachable by
// its name. The array size is repeated in the header, so adding a row means changing both.
const HTMLEntityRow HTMLEntityTable[163] = {
    // The Latin-1 names, each its own code point.
    {"nbsp", 4, 160}, {"iexcl", 5, 161}, {"cent", 4, 162}, {"pound", 5, 163}, {"curren", 6, 164},
    {"yen", 3, 165}, {"brvbar", 6, 166}, {"sect", 4, 167}, {"uml", 3, 168}, {"copy", 4, 169},
    {"ordf", 4, 170}, {"laquo", 5, 171}, {"not", 3, 172}, {"shy", 3, 173}, {"reg", 3, 174},
    {"macr", 4, 175}, {"deg", 3, 176}, {"plusmn", 6, 177}, {"sup2", 4, 178}, {"sup3", 4, 179},
    {"acute", 5, 180}, {"micro", 5, 181}, {"para", 4, 182}, {"middot", 6, 183}, {"cedil", 5, 184},
    {"sup1", 4, 185}, {"ordm", 4, 186}, {"raquo", 5, 187}, {"frac14", 6, 188}, {"frac12", 6, 189},
    {"frac34", 6, 190}, {"iquest", 6, 191}, {"Agrave", 6, 192}, {"Aacute", 6, 193},
    {"Acirc", 5, 194}, {"Atilde", 6, 195}, {"Auml", 4, 196}, {"Aring", 5, 197}, {"AElig", 5, 198},
    {"Ccedil", 6, 199}, {"Egrave", 6, 200}, {"Eacute", 6, 201}, {"Ecirc", 5, 202}, {"Euml", 4, 203},
    {"Igrave", 6, 204}, {"Iacute", 6, 205}, {"Icirc", 5, 206}, {"Iuml", 4, 207}, {"ETH", 3, 208},
    {"Ntilde", 6, 209}, {"Ograve", 6, 210}, {"Oacute", 6, 211}, {"Ocirc", 5, 212},
    {"Otilde", 6, 213}, {"Ouml", 4, 214}, {"times", 5, 215}, {"Oslash", 6, 216}, {"Ugrave", 6, 217},
    {"Uacute", 6, 218}, {"Ucirc", 5, 219}, {"Uuml", 4, 220}, {"Yacute", 6, 221}, {"THORN", 5, 222},
    {"szlig", 5, 223}, {"agrave", 6, 224}, {"aacute", 6, 225}, {"acirc", 5, 226},
    {"atilde", 6, 227}, {"auml", 4, 228}, {"aring", 5, 229}, {"aelig", 5, 230}, {"ccedil", 6, 231},
    {"egrave", 6, 232}, {"eacute", 6, 233}, {"ecirc", 5, 234}, {"euml", 4, 235}, {"igrave", 6, 236},
    {"iacute", 6, 237}, {"icirc", 5, 238}, {"iuml", 4, 239}, {"eth", 3, 240}, {"ntilde", 6, 241},
    {"ograve", 6, 242}, {"oacute", 6, 243}, {"ocirc", 5, 244}, {"otilde", 6, 245}, {"ouml", 4, 246},
    {"divide", 6, 247}, {"oslash", 6, 248}, {"ugrave", 6, 249}, {"uacute", 6, 250},
    {"ucirc", 5, 251}, {"uuml", 4, 252}, {"yacute", 6, 253}, {"thorn", 5, 254}, {"yuml", 4, 255},
    // Further names of Latin-1 characters.
    {"brkbar", 6, 166}, {"die", 3, 168}, {"COPY", 4, 169}, {"hibar", 5, 175}, {"half", 4, 189},
    {"angst", 5, 197},
    // Names of ASCII characters.
    {"excl", 4, 33}, {"quot", 4, 34}, {"dollar", 6, 36}, {"percnt", 6, 37}, {"amp", 3, 38},
    {"apos", 4, 39}, {"lpar", 4, 40}, {"rpar", 4, 41}, {"ast", 3, 42}, {"plus", 4, 43},
    {"hyphen", 6, 45}, {"minus", 5, 45}, {"dash", 4, 45}, {"period", 6, 46}, {"sol", 3, 47},
    {"colon", 5, 58}, {"semi", 4, 59}, {"lt", 2, 60}, {"equals", 6, 61}, {"gt", 2, 62},
    {"quest", 5, 63}, {"commat", 6, 64}, {"lsqb", 4, 91}, {"bsol", 4, 92}, {"rsqb", 4, 93},
    {"circ", 4, 94}, {"caret", 5, 94}, {"lowbar", 6, 95}, {"grave", 5, 96}, {"lcub", 4, 123},
    {"verbar", 6, 124}, {"rcub", 4, 125}, {"tilde", 5, 126}, {"sim", 3, 126},
    // Characters outside Latin-1, each as a look-alike.
    {"euro", 4, 101}, {"lsquo", 5, 96}, {"rsquo", 5, 39}, {"OElig", 5, 216}, {"oelig", 5, 248},
    {"Scaron", 6, 83}, {"scaron", 6, 115}, {"ensp", 4, 32}, {"emsp", 4, 32}, {"thinsp", 6, 32},
    {"zwnj", 4, 32}, {"zwj", 3, 32}, {"lrm", 3, 46}, {"rlm", 3, 46}, {"ndash", 5, 45},
    {"mdash", 5, 45}, {"sbquo", 5, 180}, {"ldquo", 5, 34}, {"rdquo", 5, 34}, {"bdquo", 5, 34},
    {"dagger", 6, 47}, {"Dagger", 6, 47}, {"permil", 6, 37}, {"bullet", 6, 183}, {"bull", 4, 183},
    {"beta", 4, 223},
    {nullptr, 0, 0},
};

UBYTE HTMLEntityTable_Lookup(const UBYTE *name, ULONG length)
{
    // The empty name must leave here, because the loop reads name[0] unconditionally. Row lengths
    // are bytes, so nothing above 255 could match.
    if (length == 0 || length > 255)
        return 0;
    for (const HTMLEntityRow *row = HTMLEntityTable; row->name; ++row) {
        // Length and first byte rule out most rows cheaply. For "lt", the row "gt" has the right
        // length but fails on its first byte.
        if (row->length != length || static_cast<UBYTE>(row->name[0]) != name[0])
            continue;
        // Byte 0 is already known to match, so comparing starts at 1. For "sup3", the row "sup2"
        // stops at i = 3, then the next row reaches 4 and gives 179.
        ULONG i = 1;
        // The given length bounds the loop, since the name may run straight on into other text.
        while (i < length && static_cast<UBYTE>(row->name[i]) == name[i])
            ++i;
        // Equal lengths mean a mere prefix never counts: "sup" does not find "sup2".
        if (i == length)
            return row->character;
    }
    // No named row holds character 0, so 0 can only mean that nothing matched.
    return 0;
}
