/*
 * Turns script text into tokens on demand, one JSLexer_Scan call at a time. JSLexer_SetInput only
 * records the text; the first scan copies all of it into a pool buffer with line ends made LF, and
 * from then on the helpers look ahead through at() and move lexer->position past what they take.
 * The parser decides whether a slash begins a regular expression, so it must call
 * JSLexer_BeginRegExp between the scan that returned the slash and the next one. String and
 * pattern text collects in one growing buffer in the scanner, which the token then points to.
 * Everything allocated comes from lexer->pool, and nothing here frees it.
 */
#include "script/JSLexer.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "script/JSGlobal.h"
#include "script/JSValue.h"

namespace {

// One reserved word and the token code it scans as; keyword_code compares the stored length before
// the characters.
struct Keyword {
    std::string_view name;
    int code;
};

// Built-in names such as parseInt, String and undefined are listed too, so they reach the parser
// under their own codes and never as TOKEN_SYMBOL. Matching is case-sensitive: "string" stays an
// ordinary symbol. The order of the rows doesn't matter, as no name appears twice.
const Keyword keywords[] = {
    {"break", TOKEN_BREAK},
    {"continue", TOKEN_CONTINUE},
    {"else", TOKEN_ELSE},
    {"false", TOKEN_FALSE},
    {"for", TOKEN_FOR},
    {"function", TOKEN_FUNCTION},
    {"if", TOKEN_IF},
    {"in", TOKEN_IN},
    {"new", TOKEN_NEW},
    {"null", TOKEN_NULL},
    {"return", TOKEN_RETURN},
    {"this", TOKEN_THIS},
    {"true", TOKEN_TRUE},
    {"var", TOKEN_VAR},
    {"while", TOKEN_WHILE},
    {"with", TOKEN_WITH},
    {"debug", TOKEN_DEBUG},
    {"Infinity", TOKEN_INF},
    {"NaN", TOKEN_NAN},
    {"undefined", TOKEN_UNDEFINED},
    {"void", TOKEN_VOID},
    {"typeof", TOKEN_TYPEOF},
    {"delete", TOKEN_DELETE},
    {"eval", TOKEN_EVAL},
    {"debugestack", TOKEN_DEBUGESTACK},
    {"isNaN", TOKEN_ISNAN},
    {"isFinite", TOKEN_ISFINITE},
    {"parseInt", TOKEN_PARSEINT},
    {"parseFloat", TOKEN_PARSEFLOAT},
    {"Number", TOKEN_NUMBER},
    {"escape", TOKEN_ESCAPE},
    {"unescape", TOKEN_UNESCAPE},
    {"do", TOKEN_DO},
    {"String", TOKEN_STRINGFUNC},
    {"switch", TOKEN_SWITCH},
    {"case", TOKEN_CASE},
    {"default", TOKEN_DEFAULT},
};

// Also the smallest size JSLexer_AppendChar allocates when there is no buffer yet.
constexpr ULONG first_string_capacity = 1024;

// These tests take the int from at(), and its end mark -1 fails all of them, so loops built on
// them stop at the end of the text without a bounds check of their own.
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_octal(int c) { return c >= '0' && c <= '7'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Bytes above 127 are not identifier characters; outside strings, patterns and comments they end
// in the invalid-token error, except 0xA0, which is a blank.
bool is_ident_start(int c) { return is_letter(c) || c == '_' || c == '$'; }
bool is_ident_part(int c) { return is_ident_start(c) || is_digit(c); }
// White space other than LF; CR is gone after the input routine.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0xA0; }

// Needs a character that passed is_hex; others give meaningless values.
int hex_value(int c)
{
    if (is_digit(c))
        return c - '0';
    // Setting bit 0x20 folds capitals to small letters: 'F' is 0x46, becomes 0x66 ('f') and gives
    // 15.
    return (c | 0x20) - 'a' + 10;
}

// Returns the error code so that callers can write "return fail(...)". The text is cut to fit the
// message field.
int fail(JSLexer *lx, const char *message)
{
    std::snprintf(lx->message, sizeof lx->message, "%s", message);
    return JSLEXER_ERROR;
}

// Takes the whole identifier, so "inform" doesn't match "in". The text needs no terminator, but
// must hold at least one character because text[0] is read.
int keyword_code(const char *text, ULONG length)
{
    for (const Keyword &k : keywords)
        if (k.name.size() == length && k.name[0] == text[0] && std::memcmp(k.name.data(), text, length) == 0)
            return k.code;
    // 0 can mean "no keyword" because every code in the table is far above it.
    return 0;
}

// Reads the whole remaining input once, with line ends made LF.
bool load(JSLexer *lx)
{
    // The remaining count is enough room, since line-end conversion can only shorten the text; the
    // extra byte is for the zero written below.
    lx->buffer = static_cast<char *>(JSPool_Alloc(lx->pool, size_t(lx->remaining) + 1));
    if (!lx->buffer)
        return false;
    lx->length = JSLexer_Input(lx, lx->buffer, lx->remaining);
    lx->buffer[lx->length] = 0;
    lx->position = 0;
    return true;
}

// Looks ahead without moving. Past the end it gives -1, while a zero byte inside the text comes
// back as 0, so the two stay distinct.
int at(const JSLexer *lx, ULONG offset)
{
    ULONG p = lx->position + offset;
    // The cast keeps bytes above 127 positive; otherwise 0xA0 would not match in is_blank, and
    // 0xFF would look like the end.
    return p < lx->length ? static_cast<unsigned char>(lx->buffer[p]) : -1;
}

// Each string literal gets a fresh buffer, because the token of an earlier one still points into
// the old buffer.
bool new_string(JSLexer *lx)
{
    lx->string = static_cast<char *>(JSPool_Alloc(lx->pool, first_string_capacity));
    if (!lx->string)
        return false;
    lx->stringCapacity = first_string_capacity;
    lx->stringLength = 0;
    lx->string[0] = 0;
    return true;
}

void skip_to_line_end(JSLexer *lx)
{
    while (lx->position < lx->length && lx->buffer[lx->position] != '\n')
        lx->position++;
    // The LF is taken and counted here, as the loop in scan_code won't see it any more. At the end
    // of the text there is none to count.
    if (lx->position < lx->length) {
        lx->position++;
        lx->line++;
    }
}

// The length of the exponent part at `offset`, 0 when there is none.
ULONG exponent_length(const JSLexer *lx, ULONG offset)
{
    int c = at(lx, offset);
    if (c != 'e' && c != 'E')
        return 0;
    ULONG n = 1;
    if (at(lx, offset + n) == '+' || at(lx, offset + n) == '-')
        n++;
    // Without a digit the "e" doesn't belong to the number: "1e+" scans as 1, and "e" starts the
    // next token. For "1e+5" at offset 1 the result is 3.
    if (!is_digit(at(lx, offset + n)))
        return 0;
    while (is_digit(at(lx, offset + n)))
        n++;
    return n;
}

// Numbers: the longest of the hexadecimal, real, octal and decimal forms,
// the earlier form winning a tie (so 010 is octal and 08 decimal).
int scan_number(JSLexer *lx, JSToken *value)
{
    // The position stays put while the forms are measured, so every length below counts from the
    // first character of the number.
    const char *text = lx->buffer + lx->position;
    ULONG hex = 0, real = 0, octal = 0, decimal = 0;
    // At least one hexadecimal digit is required; "0x" followed by anything else gives 0, with the
    // "x" left for the next token.
    if (at(lx, 0) == '0' && (at(lx, 1) == 'x' || at(lx, 1) == 'X') && is_hex(at(lx, 2))) {
        hex = 2;
        while (is_hex(at(lx, hex)))
            hex++;
    }
    while (is_digit(at(lx, decimal)))
        decimal++;
    // Digits may be missing on one side of the point but not on both: "5." has length 2 and ".5"
    // has length 2. In "12.5e3" the digits reach 4 and the exponent makes it 6.
    if (at(lx, decimal) == '.' && (decimal > 0 || is_digit(at(lx, decimal + 1)))) {
        real = decimal + 1;
        while (is_digit(at(lx, real)))
            real++;
        real += exponent_length(lx, real);
    } else if (decimal > 0) {
        ULONG e = exponent_length(lx, decimal);
        if (e)
            real = decimal + e;
    }
    // A lone "0" counts as octal with length 1, ties with decimal and so comes back as TOKEN_REAL
    // with value 0, not as TOKEN_INTEGER.
    if (at(lx, 0) == '0') {
        octal = 1;
        while (is_octal(at(lx, octal)))
            octal++;
    }

    if (hex && hex >= real && hex >= octal && hex >= decimal) {
        // Summing in a double means a long constant loses low digits instead of wrapping round.
        double v = 0;
        for (ULONG i = 2; i < hex; i++)
            v = v * 16 + hex_value(static_cast<unsigned char>(text[i]));
        value->number = v;
        lx->position += hex;
        return TOKEN_REAL;
    }
    // A leading zero doesn't make a real octal: "017.5" has real length 5 against octal 3, and
    // gives 17.5.
    if (real && real >= octal && real >= decimal) {
        value->number = JSValue_DecimalValue(text, real);
        lx->position += real;
        return TOKEN_REAL;
    }
    // "010" has length 3 in both forms and gives 8. "08" is octal only for its first digit, so the
    // decimal form wins with 2 against 1.
    if (octal && octal >= decimal) {
        double v = 0;
        for (ULONG i = 1; i < octal; i++)
            v = v * 8 + (text[i] - '0');
        value->number = v;
        lx->position += octal;
        return TOKEN_REAL;
    }
    lx->position += decimal;
    // Seven digits reach at most 9999999, which fits a LONG; longer numbers go out as doubles.
    if (decimal <= 7) {
        LONG v = 0;
        for (ULONG i = 0; i < decimal; i++)
            v = v * 10 + (text[i] - '0');
        value->integer = v;
        return TOKEN_INTEGER;
    }
    value->number = JSValue_DecimalValue(text, decimal);
    return TOKEN_REAL;
}

// Expects the position on the opening quote. The token's text is the scanner's buffer itself, not
// a copy.
int scan_string(JSLexer *lx, JSToken *value, char quote)
{
    if (!new_string(lx))
        return fail(lx, "out of memory");
    lx->position++;
    for (;;) {
        int c = at(lx, 0);
        if (c < 0 || c == '\n')
            return fail(lx, "unterminated string constant");
        lx->position++;
        // Tested before escapes are decoded, so a quote produced by a backslash is stored and
        // doesn't end the string.
        if (c == quote)
            break;
        if (c == '\\') {
            int e = at(lx, 0);
            if (e < 0)
                return fail(lx, "unterminated string constant");
            lx->position++;
            switch (e) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'r': c = '\r'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'v': c = '\v'; break;
            case '\n': continue;  // a continued line; not counted
            case 'x':
            case 'u': {
                // \xHH and \uHHHH; a code above 255 becomes "?" (Latin-1 text).
                // Without all its digits the letter stands for itself.
                int digits = e == 'x' ? 2 : 4, code = 0, i = 0;
                // The digits are only peeked at until all of them are known to be there; 99 stands
                // for the end of the text and fails the range test. \x41 gives 4 * 16 + 1 = 65,
                // "A".
                for (; i < digits; i++) {
                    int h = at(lx, ULONG(i));
                    int d = h < 0 ? 99 : JSGlobal_DigitValue(char(h));
                    if (d >= 16)
                        break;
                    code = code * 16 + d;
                }
                // The digits read so far were not consumed and follow as plain characters: "\x4z"
                // yields "x4z".
                if (i < digits) {
                    c = e;
                    break;
                }
                lx->position += ULONG(digits);
                c = code > 255 ? '?' : code;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Octal: up to three digits while the value stays below 256.
                    c = e - '0';
                    // \101 goes 1, 8, 65 and gives "A". With \400 the third digit would make 256,
                    // so the escape ends at 32 and the last 0 is an ordinary character.
                    for (int i = 0; i < 2; i++) {
                        int o = at(lx, 0);
                        if (o < '0' || o > '7' || c * 8 + (o - '0') > 255)
                            break;
                        c = c * 8 + (o - '0');
                        lx->position++;
                    }
                    break;
                }
                // Any other escaped character stands for itself, which covers both quotes and the
                // backslash.
                c = e;
                break;
            }
        }
        if (!JSLexer_AppendChar(lx, c))
            return fail(lx, "not enough memory");
    }
    value->text = lx->string;
    value->length = lx->stringLength;
    return TOKEN_STRING;
}

// Starts just after the opening slash, which the previous scan returned as an operator.
int scan_regexp(JSLexer *lx, JSToken *value)
{
    // Switched back before anything can fail, so the scan after an error is in ordinary code
    // again.
    lx->condition = JSLEXER_CODE;
    for (;;) {
        int c = at(lx, 0);
        if (c < 0 || c == '\n')
            return fail(lx, "unterminated regular expression");
        lx->position++;
        if (c == '/')
            break;
        if (c == '\\') {
            // An escape keeps its character with it, so \\/ ends the literal.
            int e = at(lx, 0);
            if (e < 0 || e == '\n')
                return fail(lx, "unterminated regular expression");
            lx->position++;
            // Only an escaped slash loses its backslash: a\/b is stored as a/b, while \d stays \d
            // for the pattern compiler.
            if (e != '/' && !JSLexer_AppendChar(lx, '\\'))
                return fail(lx, "not enough memory");
            c = e;
        }
        if (!JSLexer_AppendChar(lx, c))
            return fail(lx, "not enough memory");
    }
    value->global = value->ignoreCase = 0;
    // At most one g and one i are taken, in either order. A repeated letter, as in "gg", is left
    // for the next scan.
    int f1 = at(lx, 0), f2 = at(lx, 1);
    if ((f1 == 'g' && f2 == 'i') || (f1 == 'i' && f2 == 'g')) {
        value->global = value->ignoreCase = 1;
        lx->position += 2;
    } else if (f1 == 'g' || f1 == 'i') {
        (f1 == 'g' ? value->global : value->ignoreCase) = 1;
        lx->position++;
    }
    // If nothing was appended there may be no buffer yet; the token still needs a zero-terminated
    // empty text.
    if (!lx->string && !new_string(lx))
        return fail(lx, "out of memory");
    value->text = lx->string;
    value->length = lx->stringLength;
    return TOKEN_REGEXP;
}

// Operators: the longest that matches.
int scan_operator(JSLexer *lx)
{
    int c = at(lx, 0), d = at(lx, 1), e = at(lx, 2);
    int code = 0;
    ULONG n = 1;
    // Only records the choice; the position moves once, after the switch.
    auto pick = [&](ULONG length, int token) {
        n = length;
        code = token;
    };
    switch (c) {
    case '>':
        // The longest form is tried first: ">>>=" takes 4 characters, ">>>" 3, ">>=" 3 and ">>" 2.
        if (d == '>' && e == '>')
            at(lx, 3) == '=' ? pick(4, TOKEN_GGGEQ) : pick(3, TOKEN_GGG);
        else if (d == '>')
            e == '=' ? pick(3, TOKEN_GGEQ) : pick(2, TOKEN_GG);
        else
            d == '=' ? pick(2, TOKEN_GEQ) : pick(1, '>');
        break;
    case '<':
        if (d == '<')
            e == '=' ? pick(3, TOKEN_LLEQ) : pick(2, TOKEN_LL);
        else
            d == '=' ? pick(2, TOKEN_LEQ) : pick(1, '<');
        break;
    case '=':
        if (d == '=')
            e == '=' ? pick(3, TOKEN_STRONGEQ) : pick(2, TOKEN_EQEQ);
        else
            pick(1, '=');
        break;
    case '!':
        if (d == '=')
            e == '=' ? pick(3, TOKEN_STRONGNOTEQ) : pick(2, TOKEN_NOTEQ);
        else
            pick(1, '!');
        break;
    case '+': d == '+' ? pick(2, TOKEN_PLUSPLUS) : d == '=' ? pick(2, TOKEN_PLUSEQ) : pick(1, '+'); break;
    case '-': d == '-' ? pick(2, TOKEN_MINUSMINUS) : d == '=' ? pick(2, TOKEN_MINUSEQ) : pick(1, '-'); break;
    case '&': d == '&' ? pick(2, TOKEN_ANDAND) : d == '=' ? pick(2, TOKEN_ANDEQ) : pick(1, '&'); break;
    case '|': d == '|' ? pick(2, TOKEN_OROR) : d == '=' ? pick(2, TOKEN_OREQ) : pick(1, '|'); break;
    case '*': d == '=' ? pick(2, TOKEN_TIMESEQ) : pick(1, '*'); break;
    case '/': d == '=' ? pick(2, TOKEN_DIVEQ) : pick(1, '/'); break;
    case '%': d == '=' ? pick(2, TOKEN_MODEQ) : pick(1, '%'); break;
    case '^': d == '=' ? pick(2, TOKEN_XOREQ) : pick(1, '^'); break;
    case '.': case ',': case ';': case ':': case '(': case ')': case '[': case ']':
    case '{': case '}': case '?': case '~':
        pick(1, c);
        break;
    default:
        return 0;
    }
    lx->position += n;
    return code;
}

// Loops over blanks, line ends and comments until a token, an error or the end of the text, where
// it returns 0.
int scan_code(JSLexer *lx, JSToken *value)
{
    for (;;) {
        int c = at(lx, 0);
        if (c < 0)
            return 0;
        if (c == '\n') {
            lx->line++;
            lx->position++;
            continue;
        }
        if (is_blank(c)) {
            lx->position++;
            continue;
        }
        // Has to come before the operators, which would take the "<" on its own.
        if (c == '<' && at(lx, 1) == '!' && at(lx, 2) == '-' && at(lx, 3) == '-') {
            skip_to_line_end(lx);  // an HTML comment opening hides its line
            continue;
        }
        if (c == '-' && at(lx, 1) == '-' && at(lx, 2) == '-' && at(lx, 3) == '>') {
            lx->position += 4;
            continue;
        }
        if (c == '/' && at(lx, 1) == '/') {
            skip_to_line_end(lx);
            continue;
        }
        if (c == '/' && at(lx, 1) == '*') {
            lx->condition = JSLEXER_COMMENT;
            lx->position += 2;
            while (lx->position < lx->length) {
                char d = lx->buffer[lx->position];
                if (d == '*' && at(lx, 1) == '/') {
                    lx->position += 2;
                    lx->condition = JSLEXER_CODE;
                    break;
                }
                // Lines inside a comment count too, so later tokens carry the right line number.
                if (d == '\n')
                    lx->line++;
                lx->position++;
            }
            continue;
        }
        // A point is a number only with a digit after it; otherwise it is the member operator.
        if (is_digit(c) || (c == '.' && is_digit(at(lx, 1))))
            return scan_number(lx, value);
        if (is_ident_start(c)) {
            ULONG n = 1;
            int d = at(lx, 1);
            if (c == '$' && (d == '*' || d == '+' || d == '&' || d == '`' || d == '\''))
                n = 2;  // the regular-expression statics $* $+ $& $` $'
            else
                while (is_ident_part(at(lx, n)))
                    n++;
            // The name still lies in the input buffer, with no zero after it; a symbol is
            // therefore copied below, while a keyword needs no text.
            const char *start = lx->buffer + lx->position;
            lx->position += n;
            if (int code = keyword_code(start, n))
                return code;
            auto *copy = static_cast<char *>(JSPool_Alloc(lx->pool, size_t(n) + 1));
            if (!copy)
                return fail(lx, "not enough memory");
            std::memcpy(copy, start, n);
            copy[n] = 0;
            value->text = copy;
            value->length = n;
            return TOKEN_SYMBOL;
        }
        if (c == '"' || c == '\'')
            return scan_string(lx, value, char(c));
        if (int code = scan_operator(lx)) {
            if (code == '/') {
                lx->string = nullptr;  // a regular expression may follow
                // With the capacity at 0 the first append allocates a new buffer. Otherwise the
                // pattern would be added to the last string literal, whose token still points
                // there.
                lx->stringCapacity = lx->stringLength = 0;
            }
            return code;
        }
        // The position is not moved, so another scan would report the same character.
        char text[2] = {char(c), 0};
        std::snprintf(lx->message, sizeof lx->message, "invalid lexical token: '%.32s' (%c)", text, c);
        return JSLEXER_ERROR;
    }
}

}  // namespace

void JSLexer_SetInput(JSLexer *lexer, const char *text, ULONG length, LONG firstLine)
{
    lexer->input = text;
    // A null text counts as empty input.
    lexer->remaining = text ? length : 0;
    // A null buffer is what makes the next scan load the new input.
    lexer->buffer = nullptr;
    lexer->length = 0;
    lexer->position = 0;
    lexer->line = firstLine;
    lexer->string = nullptr;
    lexer->stringCapacity = lexer->stringLength = 0;
    lexer->condition = JSLEXER_CODE;
    lexer->message[0] = 0;
}

ULONG JSLexer_Input(JSLexer *lexer, char *buffer, ULONG size)
{
    ULONG written = 0;
    while (written < size && lexer->remaining > 0) {
        char c = *lexer->input++;
        lexer->remaining--;
        if (c == '\r') {
            // "a", CR, LF, "b", CR, "c" comes out as "a", LF, "b", LF, "c". A CR that ends the
            // input also becomes LF.
            if (lexer->remaining > 0 && *lexer->input == '\n')
                continue;  // the LF that follows stays
            c = '\n';
        }
        buffer[written++] = c;
    }
    return written;
}

int JSLexer_AppendChar(JSLexer *lexer, int character)
{
    // Compared as signed numbers, so that capacity 0 gives -5 and grows instead of wrapping to a
    // huge value. A 1024-byte buffer grows when it already holds 1020 characters, which always
    // leaves room for one more and the zero.
    if (LONG(lexer->stringCapacity) - 5 < LONG(lexer->stringLength)) {
        // Doubling keeps a long literal linear in time and pool memory.
        ULONG capacity = lexer->stringCapacity < first_string_capacity ? first_string_capacity
                                                                         : lexer->stringCapacity * 2;
        // A doubled size that wrapped round is smaller than the old one and counts as failure.
        if (capacity < lexer->stringCapacity)
            return 0;
        auto *grown = static_cast<char *>(JSPool_Alloc(lexer->pool, capacity));
        if (!grown)
            return 0;
        if (lexer->stringLength)
            std::memcpy(grown, lexer->string, lexer->stringLength);
        lexer->string = grown;  // the old buffer stays in the pool
        lexer->stringCapacity = capacity;
    }
    lexer->string[lexer->stringLength++] = char(character);
    lexer->string[lexer->stringLength] = 0;
    return 1;
}

// Takes effect at the next JSLexer_Scan; scan_regexp switches back by itself.
void JSLexer_BeginRegExp(JSLexer *lexer) { lexer->condition = JSLEXER_REGEXP; }

void JSLexer_EndRegExp(JSLexer *lexer) { lexer->condition = JSLEXER_CODE; }

int JSLexer_Scan(JSLexer *lexer, JSToken *value)
{
    *value = JSToken{};
    // Runs on the first scan after JSLexer_SetInput. If it fails the buffer stays null and the
    // next scan tries again.
    if (!lexer->buffer && !load(lexer))
        return fail(lexer, "not enough memory");
    if (lexer->condition == JSLEXER_REGEXP)
        return scan_regexp(lexer, value);
    return scan_code(lexer, value);
}
