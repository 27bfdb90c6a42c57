/*
 * Turns document text into tokens: 0 when the text ends or more of it is needed, a character value
 * for text, and 256 or above for a tag. HTMLTok_NextToken first passes over comments, then hands a
 * '<' to read_tag, which fills the attribute slots and looks up the name, and otherwise decodes a
 * reference or delivers one character. The cursor and line count advance together through the
 * caller's variables. With moreData set, an element cut off by the end of the text is not decided
 * yet but reported as 0.
 */
#include "document/HTMLTokenizer.h"

#include <cstring>

#include "document/HTMLCharMap.h"
#include "document/HTMLEntityTable.h"

namespace {

// Also the size of the lower-case buffer in read_tag. A longer name is cut here and its rest is
// parsed as an attribute.
constexpr ULONG longest_tag_name = 254;
constexpr int decimal_digits = 16;
constexpr int hex_digits = 15;
// Numbers are only needed up to 255; stopping there keeps long digit runs
// from wrapping back into range.
constexpr ULONG number_ceiling = 0xFFFF;

struct EntityScan {
    UBYTE character;  // 0: no reference
    // "&#65;" counts 4, so a caller standing on the '&' moves on by 1 + count.
    ULONG count;      // characters used behind the '&'
    bool atEnd;       // the scan stopped at the terminating zero: more text could change it
};

bool is_digit(UBYTE c) { return c >= '0' && c <= '9'; }

int hex_value(UBYTE c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_name_char(UBYTE c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Numbers outside 1 to 255 become a blank instead of failing, so "&#0;" and "&#300;" still count
// as references.
UBYTE number_character(ULONG value) { return value >= 1 && value <= 255 ? HTMLCharMap[value] : ' '; }

// text is the position behind the '&'.
EntityScan scan_entity(const UBYTE *text)
{
    EntityScan scan{0, 0, false};
    const UBYTE *p = text;
    if (p[0] == '#' && is_digit(p[1])) {
        ++p;
        ULONG value = 0;
        for (int n = 0; n < decimal_digits && is_digit(*p); ++n, ++p) {
            // Digits past the ceiling are consumed but not added. Otherwise 4294967361 would wrap
            // to 65 in 32 bits; here the value stops at 429496 and gives a blank.
            if (value <= number_ceiling)
                value = value * 10 + (*p - '0');
        }
        scan.character = number_character(value);
    } else if (p[0] == '#' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        ULONG value = 0;
        for (int n = 0; n < hex_digits && hex_value(*p) >= 0; ++n, ++p) {
            if (value <= number_ceiling)
                value = value * 16 + static_cast<ULONG>(hex_value(*p));
        }
        scan.character = number_character(value);
    } else {
        if (*p == '#')
            ++p;
        const UBYTE *name = p;
        // The whole run of letters and digits is looked up as one name; no shorter beginning of it
        // is tried.
        while (is_name_char(*p))
            ++p;
        scan.character = HTMLEntityTable_Lookup(name, static_cast<ULONG>(p - name));
    }
    // The semicolon is optional. At the closing zero even a complete name is uncertain, since
    // "&am" may go on as "amp;" in the next data.
    if (*p == ';')
        ++p;
    else if (*p == 0)
        scan.atEnd = true;
    scan.count = static_cast<ULONG>(p - text);
    return scan;
}

LONG count_newlines(const UBYTE *from, const UBYTE *to)
{
    LONG n = 0;
    for (; from < to; ++from)
        n += *from == '\n';
    return n;
}

// The tests run left to right and stop at the first mismatch, so the closing zero is never passed.
bool starts_comment(const UBYTE *p) { return p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-'; }

// The position of the "-->" that ends the comment whose body starts at p, or
// NULL when the text ends first; *newlines receives the newlines before it.
const UBYTE *find_comment_end(const UBYTE *p, LONG *newlines)
{
    LONG n = 0;
    for (;; ++p) {
        UBYTE c = *p;
        if (c == 0)
            return nullptr;
        if (c == '\n')
            ++n;
        else if (c == '-' && p[1] == '-' && p[2] == '>')
            break;
    }
    *newlines = n;
    return p;
}

// p is at a '<' that does not start a comment.
LONG read_tag(HTMLTokState *tok, const UBYTE *p, CONST_STRPTR *cursor, LONG *line, BOOL moreData)
{
    const UBYTE *name = p + 1;
    bool endTag = false;
    if (*name == '/') {
        endTag = true;
        ++name;
    }
    ULONG length = 0;
    while (length < longest_tag_name) {
        UBYTE c = name[length];
        if (c == 0 || c == '>' || HTMLTok_IsSpace(c))
            break;
        ++length;
    }
    // The name may go on in the next data, so the cursor returns to the '<' and the tag is read
    // again from there.
    if (name[length] == 0 && moreData) {
        *cursor = reinterpret_cast<CONST_STRPTR>(p);
        return 0;
    }
    // The '<' is plain text and only it is consumed: "<>" delivers '<' and then '>', and in "<<b>"
    // the second '<' still opens a tag.
    if (name[length] == 0 || length == 0 || name[0] == '<' || name[0] == '&') {
        *cursor = reinterpret_cast<CONST_STRPTR>(p + 1);
        return '<';
    }

    const UBYTE *attributes = name + length;
    // The slots are refilled for end tags and unknown tags too, so attributes of the previous tag
    // are gone after this call.
    CONST_STRPTR behind = HTMLTok_ParseAttributes(tok, reinterpret_cast<CONST_STRPTR>(attributes));
    const UBYTE *stop = behind ? reinterpret_cast<const UBYTE *>(behind)
                               : attributes + std::strlen(reinterpret_cast<const char *>(attributes));
    *line += count_newlines(attributes, stop);
    *cursor = reinterpret_cast<CONST_STRPTR>(stop);
    // Here the cursor and line already stand at the end of the text, not at the '<'. A caller that
    // wants to read the tag again must have kept both from before the call.
    if (!behind)
        return 0;

    // Every known name is ASCII: other letters need no folding to miss.
    UBYTE lower[longest_tag_name];
    for (ULONG i = 0; i < length; ++i)
        lower[i] = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<UBYTE>(name[i] | 0x20) : name[i];
    LONG id = HTMLTagTable_Lookup(lower, length);
    // "/b" gives 263 + 1024 = 1287. An unknown name stays 256 for start and end tags alike.
    if (id != HTMLTAG_UNKNOWN && endTag)
        id += HTMLTAG_END;
    return id;
}

}  // namespace

LONG HTMLTok_NextToken(HTMLTokState *tok, CONST_STRPTR *cursor, LONG *line, BOOL moreData)
{
    const UBYTE *p = reinterpret_cast<const UBYTE *>(*cursor);

    // 1. Comments, as many as follow each other.
    while (starts_comment(p)) {
        LONG newlines = 0;
        // The search starts behind the opening dashes, so they cannot serve as part of the closing
        // "-->".
        const UBYTE *end = find_comment_end(p + 4, &newlines);
        if (!end) {
            *cursor = reinterpret_cast<CONST_STRPTR>(p);
            if (moreData)
                return 0;
            *cursor = reinterpret_cast<CONST_STRPTR>(p + 1);
            return '<';
        }
        *line += newlines;
        p = end + 3;
    }

    UBYTE c = *p;
    // 2. Tags.
    if (c == '<')
        return read_tag(tok, p, cursor, line, moreData);

    *cursor = reinterpret_cast<CONST_STRPTR>(p);
    // 3. The end of the text.
    if (c == 0)
        return 0;

    // 4. Character references; an undecodable one leaves the '&' as text.
    if (c == '&' && !HTMLTok_IsSpace(p[1])) {
        EntityScan scan = scan_entity(p + 1);
        // The cursor already points to the '&', so the reference is scanned afresh once more text
        // is there.
        if (moreData && scan.atEnd)
            return 0;
        if (scan.character) {
            *cursor = reinterpret_cast<CONST_STRPTR>(p + 1 + scan.count);
            return HTMLCharMap[scan.character];
        }
    }

    // 5. Any other character.
    if (c == '\n')
        ++*line;
    *cursor = reinterpret_cast<CONST_STRPTR>(p + 1);
    if (c == 160)
        return ' ';
    return HTMLCharMap[c];
}

UBYTE HTMLTok_DecodeEntity(CONST_STRPTR text, ULONG *count)
{
    // The count is set even when the result is 0, so a caller must test the character before
    // skipping anything.
    EntityScan scan = scan_entity(reinterpret_cast<const UBYTE *>(text));
    if (count)
        *count = scan.count;
    return scan.character;
}

// Output may be the same buffer as input, since the result is never longer: "x&#300;y" becomes "x
// y". A reference that cannot be decoded is copied as written, starting with its '&'.
void HTMLTok_DecodeEntities(CONST_STRPTR input, STRPTR output)
{
    const UBYTE *in = reinterpret_cast<const UBYTE *>(input);
    UBYTE *out = reinterpret_cast<UBYTE *>(output);
    while (*in) {
        if (*in == '&' && !HTMLTok_IsSpace(in[1])) {
            EntityScan scan = scan_entity(in + 1);
            if (scan.character) {
                *out++ = scan.character;
                in += 1 + scan.count;
                continue;
            }
        }
        *out++ = *in++;
    }
    *out = 0;
}
