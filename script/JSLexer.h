#pragma once
// The script scanner: turns the text of one script into the parser's tokens,
// counting lines. Single characters come back as their own codes; the
// codes below are the multi-character tokens, literals and keywords.
//
// One scanner per compile; main task only.

#include "platform/base/Types.h"
#include "script/JSPool.h"

enum JSTokenCode : int {
    TOKEN_STRING = 258,
    TOKEN_REAL = 259,
    TOKEN_INTEGER = 260,
    TOKEN_SYMBOL = 261,
    TOKEN_BREAK = 262,
    TOKEN_CONTINUE = 263,
    TOKEN_ELSE = 264,
    TOKEN_FALSE = 265,
    TOKEN_FOR = 266,
    TOKEN_FUNCTION = 267,
    TOKEN_IF = 268,
    TOKEN_IN = 269,
    TOKEN_NEW = 270,
    TOKEN_NULL = 271,
    TOKEN_RETURN = 272,
    TOKEN_THIS = 273,
    TOKEN_TRUE = 274,
    TOKEN_VAR = 275,
    TOKEN_WHILE = 276,
    TOKEN_WITH = 277,
    TOKEN_LEQ = 278,
    TOKEN_GEQ = 279,
    TOKEN_EQEQ = 280,
    TOKEN_PLUSEQ = 281,
    TOKEN_MINUSEQ = 282,
    TOKEN_TIMESEQ = 283,
    TOKEN_DIVEQ = 284,
    TOKEN_NOTEQ = 285,
    TOKEN_MODEQ = 286,
    TOKEN_ANDEQ = 287,
    TOKEN_OREQ = 288,
    TOKEN_XOREQ = 289,
    TOKEN_GGGEQ = 290,
    TOKEN_GGEQ = 291,
    TOKEN_LLEQ = 292,
    TOKEN_GGG = 293,
    TOKEN_GG = 294,
    TOKEN_LL = 295,
    TOKEN_PLUSPLUS = 296,
    TOKEN_MINUSMINUS = 297,
    TOKEN_ANDAND = 298,
    TOKEN_OROR = 299,
    TOKEN_DEBUG = 300,
    TOKEN_INF = 301,
    TOKEN_NAN = 302,
    TOKEN_UNDEFINED = 303,
    TOKEN_VOID = 304,
    TOKEN_TYPEOF = 305,
    TOKEN_DELETE = 306,
    TOKEN_EVAL = 307,
    TOKEN_DEBUGESTACK = 308,
    TOKEN_ISNAN = 309,
    TOKEN_ISFINITE = 310,
    TOKEN_PARSEINT = 311,
    TOKEN_PARSEFLOAT = 312,
    TOKEN_NUMBER = 313,
    TOKEN_ESCAPE = 314,
    TOKEN_UNESCAPE = 315,
    TOKEN_STRONGEQ = 316,
    TOKEN_STRONGNOTEQ = 317,
    TOKEN_DO = 318,
    TOKEN_STRINGFUNC = 319,
    TOKEN_REGEXP = 320,
    TOKEN_SWITCH = 321,
    TOKEN_CASE = 322,
    TOKEN_DEFAULT = 323,
};

// JSLexer_Scan's answer for a lexical error (the message is in the scanner).
constexpr int JSLEXER_ERROR = -1;

// The value of one token. Texts live in the compile's pool and end with a
// zero; `length` counts their characters (a string may hold zero bytes).
struct JSToken {
    double number;      // TOKEN_REAL
    LONG integer;       // TOKEN_INTEGER
    const char *text;   // TOKEN_STRING, TOKEN_SYMBOL, TOKEN_REGEXP
    ULONG length;
    LONG global;        // TOKEN_REGEXP: the g flag
    LONG ignoreCase;    // TOKEN_REGEXP: the i flag
};

enum JSLexerCondition {
    JSLEXER_CODE,
    JSLEXER_COMMENT,
    JSLEXER_DQSTRING,
    JSLEXER_SQSTRING,
    JSLEXER_REGEXP,
};

struct JSLexer {
    JSPool *pool;           // the compile's pool; set by the owner
    const char *input;      // the text being read (not owned)
    ULONG remaining;        // characters of `input` not yet handed to the buffer
    char *buffer;           // the text with line ends made LF, from the pool
    ULONG length;           // characters in `buffer`
    ULONG position;         // next character to scan
    LONG line;              // current line
    char *string;           // literal buffer
    ULONG stringCapacity;
    ULONG stringLength;
    JSLexerCondition condition;
    char message[96];       // the last error's text
};

// Sets the input (read in place, not copied until the first scan), the
// remaining length and the current line; the next scan starts in ordinary
// code. `pool` must be set before.
void JSLexer_SetInput(JSLexer *lexer, const char *text, ULONG length, LONG firstLine);

// The next token's code, 0 at the end of the input, JSLEXER_ERROR after a
// lexical error (lexer->message holds the text). Fills *value.
int JSLexer_Scan(JSLexer *lexer, JSToken *value);

// Copies at most `size` characters of the remaining input into `buffer`: a
// CR before LF is dropped, a lone CR becomes LF. Returns the count written.
ULONG JSLexer_Input(JSLexer *lexer, char *buffer, ULONG size);

// Appends a character to the literal buffer, keeping it zero-terminated.
// Returns 1, or 0 when the buffer cannot grow.
int JSLexer_AppendChar(JSLexer *lexer, int character);

// The parser's switch into the regular-expression condition (after a / where
// an expression begins) and back.
void JSLexer_BeginRegExp(JSLexer *lexer);
void JSLexer_EndRegExp(JSLexer *lexer);
