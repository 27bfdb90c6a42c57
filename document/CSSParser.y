%{
// The style-sheet grammar. No rule has an action: the parser only checks.
#include "document/CSSParser.h"

#include <cstdio>
#include <cstring>

#include "document/CSSLexer.h"

struct CSSParseState {
    CSSLexer *lexer;
    CSSParserReport *report;
};

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
%}

%code top {
// The parser's own types take the grammar's name: the script grammar's
// parser has types of the same names, which must stay apart when the
// program is optimised across files.
#define yyalloc cssparser_alloc
#define yypcontext_t cssparser_pcontext_t
#define yysymbol_kind_t cssparser_symbol_kind_t
}

%define api.pure full
%define api.prefix {cssparser_}
%define parse.error custom
%param {CSSParseState *state}

%code {
namespace {
int cssparser_lex(CSSPARSER_STYPE *value, CSSParseState *state);
void cssparser_error(CSSParseState *state, const char *message);
}
}

%token CSSTOKEN_IDENT 258
%token CSSTOKEN_STRING 259
%token CSSTOKEN_ATKEYWORD 260
%token CSSTOKEN_HASH 261
%token CSSTOKEN_NUMBER 262
%token CSSTOKEN_PERCENTAGE 263
%token CSSTOKEN_DIMENSION 264
%token CSSTOKEN_URI 265
%token CSSTOKEN_UNICODE_RANGE 266
%token CSSTOKEN_S 267
%token CSSTOKEN_FUNCTION 268
%token CSSTOKEN_INCLUDES 269
%token CSSTOKEN_DASHMATCH 270
%token CSSTOKEN_DELIM 271
%token '.' ';' '{' '}'

%start stylespec
/* After a declaration, ';' ends it (rule 11) rather than starting an empty
   declaration statement (rule 13). */
%expect 1

%%

stylespec
    : sheet
    | decllist
    ;

sheet
    : %empty
    | statementlist
    ;

statementlist
    : statement
    | statement statementlist
    ;

statement
    : selector declblock
    ;

selector
    : CSSTOKEN_IDENT
    | selector '.' CSSTOKEN_IDENT
    ;

decl
    : CSSTOKEN_IDENT
    ;

declstatement
    : decl ';'
    | decl
    | ';'
    ;

decllist
    : declstatement
    | declstatement decllist
    ;

declblock
    : '{' '}'
    | '{' decllist '}'
    ;

%%

namespace {

// The one error routine: it keeps the report for the caller to look at.
void cssparser_error(CSSParseState *state, const char *message)
{
    if (std::strcmp(message, "memory exhausted") == 0)
        message = "parser stack overflow";
    if (!state->report)
        return;
    state->report->count++;
    std::snprintf(state->report->last, sizeof state->report->last, "%s", message);
}

// The scanner hands '.' over as a delimiter; the grammar wants the character.
int cssparser_lex(CSSPARSER_STYPE *, CSSParseState *state)
{
    LONG token = CSSLexer_Scan(state->lexer);
    if (token == 0 && CSSLexer_Fault(state->lexer)) {
        cssparser_error(state, CSSLexer_Fault(state->lexer));
        return CSSPARSER_UNDEF;
    }
    if (token == CSSTOKEN_DELIM && CSSLexer_Length(state->lexer) == 1 && CSSLexer_Text(state->lexer)[0] == '.')
        return '.';
    return token;
}

const char *symbol_name(yysymbol_kind_t kind)
{
    const char *name = yysymbol_name(kind);
    return kind == YYSYMBOL_YYEOF ? "end of input" : name;
}

}  // namespace

// "parse error", and when fewer than five tokens would have fitted, their
// names: ", expecting `A' or `B'".
static int yyreport_syntax_error(const yypcontext_t *context, CSSParseState *state)
{
    constexpr int most = 4;
    yysymbol_kind_t expected[most + 1];
    int count = yypcontext_expected_tokens(context, expected, most + 1);
    char message[256] = "parse error";
    if (count > 0 && count <= most) {
        size_t used = std::strlen(message);
        for (int i = 0; i < count; ++i) {
            used += static_cast<size_t>(std::snprintf(message + used, sizeof message - used, "%s`%s'",
                                                      i == 0 ? ", expecting " : " or ", symbol_name(expected[i])));
            if (used >= sizeof message)
                break;
        }
    }
    cssparser_error(state, message);
    return 0;
}

LONG CSSParser_Parse(CONST_STRPTR text, ULONG length, CSSParserReport *report)
{
    if (report) {
        report->count = 0;
        report->last[0] = 0;
    }
    CSSParseState state{CSSLexer_Create(text, length), report};
    if (!state.lexer) {
        cssparser_error(&state, "out of dynamic memory in yy_create_buffer()");
        return 2;
    }
    int result = cssparser_parse(&state);
    CSSLexer_Delete(state.lexer);
    return result;
}
