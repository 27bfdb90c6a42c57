/* The script grammar. Every action emits bytecode at once; the parser
   tables are generated from this file at build time. */

%require "3.6"
%define api.pure full
%define api.prefix {jsp}
%define api.token.prefix {JSP_}
%define api.value.type {JSToken}
%define parse.error custom
%parse-param {JSParser *ps}
%lex-param {JSParser *ps}
%locations

%code top {
/* The parser stack: 200 entries, doubled when full, up to 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
/* Locations are lines only. The code a rule's action emits belongs to the
   rule's last line: the scanner may already stand on a later line for the
   look-ahead token (a loop's closing instruction would otherwise carry the
   next statement's line, and errors in later rounds would name it). */
#define YYLLOC_DEFAULT(Current, Rhs, N)                                              \
    do {                                                                             \
        (Current).first_line = (N) ? YYRHSLOC(Rhs, 1).first_line : YYRHSLOC(Rhs, 0).last_line; \
        (Current).last_line = (N) ? YYRHSLOC(Rhs, N).last_line : YYRHSLOC(Rhs, 0).last_line;  \
        (Current).first_column = (Current).last_column = 0;                          \
        ps->emitLine = (Current).last_line;                                          \
    } while (0)
}

%code requires {
#include "script/JSParser.h"
#define JSPSTYPE_IS_TRIVIAL 1
#define YYSTYPE_IS_TRIVIAL 1
}

%code {
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int jsplex(JSPSTYPE *value, JSPLTYPE *location, JSParser *ps);
void jsperror(JSPLTYPE *location, JSParser *ps, const char *message);

// A function body is entered from its calls and stepped over where it is
// declared: each side starts with its own line record, so the current line
// is right on both.
void new_line_record(JSParser *ps) { ps->writer.lastLine = -1; }

bool emit(JSParser *ps, UWORD opcode)
{
    return JSCode_Emit(&ps->writer, opcode, nullptr, 0) || JSParser_Fail(ps, ps->writer.error);
}

bool emit_text(JSParser *ps, UWORD opcode, const char *text, ULONG length, const char *too_long)
{
    if (length > JSOP_MAXDATA)
        return JSParser_Fail(ps, too_long);
    return JSCode_Emit(&ps->writer, opcode, text, length) || JSParser_Fail(ps, ps->writer.error);
}

bool emit_name(JSParser *ps, UWORD opcode, const JSToken &name)
{
    return emit_text(ps, opcode, name.text, name.length, "identifier too long");
}

bool emit_literal_name(JSParser *ps, UWORD opcode, const char *name)
{
    return emit_text(ps, opcode, name, ULONG(std::strlen(name)), "identifier too long");
}

bool emit_int(JSParser *ps, UWORD opcode, LONG value)
{
    return JSCode_EmitInteger(&ps->writer, opcode, value) || JSParser_Fail(ps, ps->writer.error);
}

bool emit_real(JSParser *ps, double value)
{
    return JSCode_EmitReal(&ps->writer, JSOP_PUSH_REAL, value) || JSParser_Fail(ps, ps->writer.error);
}

bool emit_nan(JSParser *ps)
{
    static const UBYTE all_ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return JSCode_Emit(&ps->writer, JSOP_PUSH_REAL, all_ones, 8) || JSParser_Fail(ps, ps->writer.error);
}

// Number.MAX_VALUE and its companions are constants; another name of Number
// reads as undefined.
bool emit_number_member(JSParser *ps, const char *name)
{
    static const struct {
        const char *name;
        double value;
    } members[] = {
        {"MAX_VALUE", DBL_MAX}, {"MIN_VALUE", 4.9406564584124654e-324},
        {"POSITIVE_INFINITY", HUGE_VAL}, {"NEGATIVE_INFINITY", -HUGE_VAL},
    };
    for (const auto &member : members)
        if (std::strcmp(name, member.name) == 0)
            return emit_real(ps, member.value);
    return emit(ps, JSOP_PUSH_UNDEFINED);
}

// The pattern's data: i or a blank, g or a blank, then the pattern.
bool emit_regexp(JSParser *ps, const JSToken &re)
{
    if (re.length > JSOP_MAXDATA - 2)
        return JSParser_Fail(ps, "regular expression too long");
    auto *data = static_cast<char *>(JSParser_Alloc(ps, size_t(re.length) + 2));
    if (!data)
        return JSParser_Fail(ps, "not enough memory");
    data[0] = re.ignoreCase ? 'i' : ' ';
    data[1] = re.global ? 'g' : ' ';
    if (re.length)
        std::memcpy(data + 2, re.text, re.length);
    return emit_text(ps, JSOP_CREATE_REGEXP, data, re.length + 2, "regular expression too long");
}

bool emit_integer_key(JSParser *ps, LONG key)
{
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", int(key));
    return emit_text(ps, JSOP_PUSH_VARNAME, text, ULONG(n), "identifier too long");
}

}  // namespace

#define E(x) do { if (!(x)) YYABORT; } while (0)
#define OP(o) E(emit(ps, JSOP_##o))
}

%token TOKEN_STRING 258 TOKEN_REAL 259 TOKEN_INTEGER 260 TOKEN_SYMBOL 261
%token TOKEN_BREAK 262 TOKEN_CONTINUE 263 TOKEN_ELSE 264 TOKEN_FALSE 265 TOKEN_FOR 266
%token TOKEN_FUNCTION 267 TOKEN_IF 268 TOKEN_IN 269 TOKEN_NEW 270 TOKEN_NULL 271
%token TOKEN_RETURN 272 TOKEN_THIS 273 TOKEN_TRUE 274 TOKEN_VAR 275 TOKEN_WHILE 276
%token TOKEN_WITH 277 TOKEN_LEQ 278 TOKEN_GEQ 279 TOKEN_EQEQ 280 TOKEN_PLUSEQ 281
%token TOKEN_MINUSEQ 282 TOKEN_TIMESEQ 283 TOKEN_DIVEQ 284 TOKEN_NOTEQ 285 TOKEN_MODEQ 286
%token TOKEN_ANDEQ 287 TOKEN_OREQ 288 TOKEN_XOREQ 289 TOKEN_GGGEQ 290 TOKEN_GGEQ 291
%token TOKEN_LLEQ 292 TOKEN_GGG 293 TOKEN_GG 294 TOKEN_LL 295 TOKEN_PLUSPLUS 296
%token TOKEN_MINUSMINUS 297 TOKEN_ANDAND 298 TOKEN_OROR 299 TOKEN_DEBUG 300 TOKEN_INF 301
%token TOKEN_NAN 302 TOKEN_UNDEFINED 303 TOKEN_VOID 304 TOKEN_TYPEOF 305 TOKEN_DELETE 306
%token TOKEN_EVAL 307 TOKEN_DEBUGESTACK 308 TOKEN_ISNAN 309 TOKEN_ISFINITE 310
%token TOKEN_PARSEINT 311 TOKEN_PARSEFLOAT 312 TOKEN_NUMBER 313 TOKEN_ESCAPE 314
%token TOKEN_UNESCAPE 315 TOKEN_STRONGEQ 316 TOKEN_STRONGNOTEQ 317 TOKEN_DO 318
%token TOKEN_STRINGFUNC 319 TOKEN_REGEXP 320 TOKEN_SWITCH 321 TOKEN_CASE 322 TOKEN_DEFAULT 323

/* Lowest first. LOWEST marks the reductions that give way to any operator
   that could continue the phrase. */
%nonassoc LOWEST
%nonassoc LOWER_THAN_ELSE
%nonassoc TOKEN_ELSE
%right ','
%right '=' TOKEN_PLUSEQ TOKEN_MINUSEQ TOKEN_TIMESEQ TOKEN_DIVEQ TOKEN_MODEQ TOKEN_GGEQ TOKEN_LLEQ TOKEN_GGGEQ TOKEN_ANDEQ TOKEN_OREQ TOKEN_XOREQ
%right '?' ':'
%left TOKEN_OROR
%left TOKEN_ANDAND
%left '|'
%left '^'
%left '&'
%left TOKEN_EQEQ TOKEN_NOTEQ TOKEN_STRONGEQ TOKEN_STRONGNOTEQ
%left '<' '>' TOKEN_LEQ TOKEN_GEQ
%left TOKEN_LL TOKEN_GG TOKEN_GGG
%left '+' '-'
%left '*' '/' '%'
%right '!' '~' TOKEN_TYPEOF TOKEN_VOID UNARY
%nonassoc TOKEN_PLUSPLUS TOKEN_MINUSMINUS
%left '.' '[' '('

%start program

/* The shift/reduce conflicts, all settled by shifting:
   - return followed by a token that starts an expression (23): the
     expression is returned;
   - '{' at the start of a statement (3): a block, not an object;
   - a ';' after a block or a statement (2): it belongs to it;
   - delete x followed by '[' (1): the reference goes on;
   - else followed by a token that starts a statement (38): the else part. */
%expect 66

%%

program:
    %empty
  | statementlist
      {
          /* One bare expression without a semicolon: its value is the result;
             for eval, that of a last expression statement. */
          if (($1.integer || ps->keepLast) && ps->bareEnd && ps->writer.runtime->used == ps->bareEnd)
              JSCode_Truncate(&ps->writer, ps->bareMark);
      }
  ;

statementlist:
    statementorblock                  { $$.integer = $1.integer; }
  | statementlist statementorblock    { $$.integer = 0; }
  ;

statementorblock:
    statementblock                    { $$.integer = 0; }
  | statement                         { $$.integer = $1.integer; }
  | statement ';'                     { $$.integer = 0; }
  | ';'                               { $$.integer = 0; }
  ;

block:
    '{' '}'
  | '{' statementlist '}'
  ;

statementblock:
    block
  | block ';'
  ;

statement:
    cexpr
      {
          ps->bareMark = JSCode_Mark(&ps->writer);
          OP(OP_POPVAL);
          ps->bareEnd = ps->writer.runtime->used;
          $$.integer = 1;
      }
  | otherstatement                    { $$.integer = 0; }
  ;

otherstatement:
    vardecl
  | funcdecl
  | TOKEN_FOR '(' forinit { OP(FOR_PRECOND); } forcond { OP(FOR_COND); } forend { OP(FOR_BODY); }
        statementorblock              { OP(FOR_END); }
  | TOKEN_FOR '(' TOKEN_VAR TOKEN_SYMBOL TOKEN_IN cexpr ')'
        { E(emit_name(ps, JSOP_PUSH_VARNAME, $4)); OP(FORIN_BEGIN); OP(FORIN_NEXT); OP(OP_POPVAL); }
        statementorblock              { OP(FORIN_END); }
  | TOKEN_FOR '(' TOKEN_SYMBOL TOKEN_IN cexpr ')'
        { E(emit_name(ps, JSOP_PUSH_VARNAME, $3)); OP(FORIN_BEGIN); OP(FORIN_NEXT); OP(OP_POPVAL); }
        statementorblock              { OP(FORIN_END); }
  | TOKEN_SWITCH '(' cexpr ')' { OP(SWITCH_BEGIN); } '{' cases '}'
                                      { OP(EX_BREAK); OP(SWITCH_END); }
  | TOKEN_DO { OP(DO_BEGIN); } statementorblock TOKEN_WHILE '(' { OP(DO_END); } cexpr ')'
                                      { OP(DO_COND); }
  | TOKEN_WHILE { OP(EX_WHILEBEGIN); } '(' cexpr ')' { OP(EX_WHILE); } statementorblock
                                      { OP(EX_WHILEEND); }
  | TOKEN_BREAK                       { OP(EX_BREAK); }
  | TOKEN_CONTINUE                    { OP(EX_CONTINUE); }
  | ifhead statementorblock %prec LOWER_THAN_ELSE
                                      { OP(EX_ENDIF); }
  | ifhead statementorblock elsekw statementorblock
                                      { OP(EX_ENDIF); }
  | ifhead statementorblock elsekw %prec LOWEST
      {
          /* An else with nothing behind it: the if closes alone. */
          if (ps->writer.runtime->used == $3.length)
              JSCode_Truncate(&ps->writer, JSCodeMark{ULONG($3.integer), $3.global});
          OP(EX_ENDIF);
      }
  | TOKEN_ELSE                        { E(JSParser_Fail(ps, "else without if")); }
  | TOKEN_RETURN cexpr                { OP(FUNC_RETURN); }
  | TOKEN_RETURN %prec LOWEST         { OP(FUNC_RETURN_NOVAL); }
  | TOKEN_WITH '(' cexpr ')' { OP(PUSH_OCONTEXT); } statementorblock
                                      { OP(POP_OCONTEXT); }
  | TOKEN_DEBUG '(' cexpr ')'         { OP(EX_DEBUG); }
  | TOKEN_DEBUGESTACK '(' ')'         { OP(EX_DEBUGESTACK); }
  | TOKEN_DELETE lvalue               { OP(DELETE); OP(OP_POPVAL); }
  | TOKEN_MINUSMINUS '>'
  ;

ifhead:
    TOKEN_IF '(' cexpr ')'            { OP(EX_IF); }
  ;

elsekw:
    TOKEN_ELSE
      {
          JSCodeMark mark = JSCode_Mark(&ps->writer);
          OP(EX_ELSE);
          $$.integer = LONG(mark.used);
          $$.global = mark.lastLine;
          $$.length = ps->writer.runtime->used;
      }
  ;

forinit:
    vardecl ';'
  | cexpr ';'                         { OP(OP_POPVAL); }
  | ';'
  ;

forcond:
    cexpr ';'
  | ';'                               { E(emit_int(ps, JSOP_PUSH_BOOL, 1)); }
  ;

forend:
    cexpr ')'                         { OP(OP_POPVAL); }
  | ')'
  ;

cases:
    case
  | cases case
  ;

case:
    TOKEN_CASE { OP(SWITCH_DUP); } cexpr ':' { OP(OP_EQ); OP(SWITCH_CASE); } casebody
                                      { OP(SWITCH_FALLTHROUGH); }
  | TOKEN_DEFAULT ':' { OP(SWITCH_DEFAULT); } casebody
                                      { OP(SWITCH_FALLTHROUGH); }
  ;

casebody:
    %empty
  | statementlist
  ;

vardecl:
    TOKEN_VAR vardeclitems
  ;

vardeclitems:
    vardeclitem
  | vardeclitems ',' vardeclitem
  ;

vardeclitem:
    varname                           { OP(SETIFUNSET); }
  | varname '=' expr                  { OP(ASSIGNLOCAL); OP(OP_POPVAL); }
  | TOKEN_UNDEFINED
  ;

varname:
    TOKEN_SYMBOL                      { E(emit_name(ps, JSOP_PUSH_VARNAME, $1)); }
  ;

funcdecl:
    TOKEN_FUNCTION TOKEN_SYMBOL '(' { E(emit_text(ps, JSOP_FUNC_BEGIN, $2.text, $2.length, "identifier too long"));
                                      new_line_record(ps); }
        parameters ')' { OP(FUNC_PARMCLEANUP); } statementblock
                                      { OP(FUNC_END); new_line_record(ps); }
  ;

funcexpr:
    TOKEN_FUNCTION '(' { OP(FUNC_BEGIN_EXPR); new_line_record(ps); } parameters ')' { OP(FUNC_PARMCLEANUP); }
        statementblock                { OP(FUNC_END); new_line_record(ps); }
  ;

parameters:
    %empty
  | parameterlist
  ;

parameterlist:
    TOKEN_SYMBOL                      { E(emit_name(ps, JSOP_PUSH_VARNAME, $1)); OP(FUNC_ASSIGNPARM); }
  | parameterlist ',' TOKEN_SYMBOL    { E(emit_name(ps, JSOP_PUSH_VARNAME, $3)); OP(FUNC_ASSIGNPARM); }
  ;

lvalue:
    TOKEN_SYMBOL                      { E(emit_name(ps, JSOP_PUSH_VARNAME, $1)); }
  | TOKEN_THIS                        { E(emit_literal_name(ps, JSOP_PUSH_VARNAME, "this")); }
  | TOKEN_STRINGFUNC %prec LOWEST     { E(emit_literal_name(ps, JSOP_PUSH_VARNAME, "String")); }
  | lvalue '.' TOKEN_SYMBOL           { OP(EVAL_LVALUE_CHECK); E(emit_name(ps, JSOP_PUSH_REFOP, $3)); }
  | lvalue '[' { OP(EVAL_LVALUE_CHECK); } cexpr ']'
                                      { OP(PUSH_ARRAYOP); }
  ;

/* A comma expression: where the grammar takes a whole expression. Argument
   lists and initialisers take single expressions. */
cexpr:
    expr %prec LOWEST
  | cexpr ',' { OP(OP_POPVAL); } expr
  ;

expr:
    '(' cexpr ')'
  | lvalue %prec LOWEST               { OP(EVAL_LVALUE); }
  | expr '.' TOKEN_SYMBOL %prec LOWEST
                                      { E(emit_name(ps, JSOP_PUSH_REFOP, $3)); OP(EVAL_LVALUE); }
  | expr '[' cexpr ']'                { OP(PUSH_ARRAYOP); OP(EVAL_LVALUE); }
  | expr '(' { OP(FUNC_BEGINPARMS); } arguments ')'
                                      { OP(FUNC_CALL); }
  | funcexpr
  | '/' { JSLexer_BeginRegExp(&ps->lexer); } TOKEN_REGEXP
                                      { JSLexer_EndRegExp(&ps->lexer); E(emit_regexp(ps, $3)); }
  | TOKEN_UNDEFINED                   { OP(PUSH_UNDEFINED); }
  | TOKEN_NULL                        { OP(PUSH_NULL); }
  | TOKEN_TRUE                        { E(emit_int(ps, JSOP_PUSH_BOOL, 1)); }
  | TOKEN_FALSE                       { E(emit_int(ps, JSOP_PUSH_BOOL, 0)); }
  | TOKEN_INTEGER                     { E(emit_int(ps, JSOP_PUSH_INT, $1.integer)); }
  | TOKEN_REAL                        { E(emit_real(ps, $1.number)); }
  | TOKEN_STRING                      { E(emit_text(ps, JSOP_PUSH_STR, $1.text, $1.length, "string constant too long")); }
  | TOKEN_INF                         { E(emit_real(ps, HUGE_VAL)); }
  | TOKEN_NAN                         { E(emit_nan(ps)); }
  | expr '+' expr                     { OP(OP_ADD); }
  | expr '-' expr                     { OP(OP_SUB); }
  | expr '*' expr                     { OP(OP_MUL); }
  | expr '/' expr                     { OP(OP_DIV); }
  | expr '%' expr                     { OP(OP_MOD); }
  | expr TOKEN_LL expr                { OP(OP_LL); }
  | expr TOKEN_GG expr                { OP(OP_GG); }
  | expr TOKEN_GGG expr               { OP(OP_GGG); }
  | expr '&' expr                     { OP(OP_BINAND); }
  | expr '^' expr                     { OP(OP_BINEOR); }
  | expr '|' expr                     { OP(OP_BINOR); }
  | expr '<' expr                     { OP(OP_LT); }
  | expr '>' expr                     { OP(OP_GT); }
  | expr TOKEN_LEQ expr               { OP(OP_LTEQ); }
  | expr TOKEN_GEQ expr               { OP(OP_GTEQ); }
  | expr TOKEN_EQEQ expr              { OP(OP_EQ); }
  | expr TOKEN_STRONGEQ expr          { OP(OP_STREQ); }
  | expr TOKEN_NOTEQ expr             { OP(OP_EQ); OP(OP_BOOLNEG); }
  | expr TOKEN_STRONGNOTEQ expr       { OP(OP_STREQ); OP(OP_BOOLNEG); }
  | expr TOKEN_ANDAND { OP(OP_BOOLAND); } expr
                                      { OP(OP_BOOLAND_END); }
  | expr TOKEN_OROR { OP(OP_BOOLOR); } expr
                                      { OP(OP_BOOLOR_END); }
  | expr '?' { OP(OP_SELECT); } expr ':' { OP(OP_SELECT_SKIP); } expr
                                      { OP(OP_SELECT_END); }
  | '-' expr %prec UNARY              { OP(OP_NEGATE); }
  | '+' expr %prec UNARY              { OP(MAKENUMBER); }
  | TOKEN_VOID expr                   { OP(OP_POPVAL); OP(PUSH_UNDEFINED); }
  | '!' expr                          { OP(OP_BOOLNEG); }
  | '~' expr                          { OP(OP_BINNEG); }
  | TOKEN_TYPEOF expr                 { OP(OP_TYPEOF); }
  | TOKEN_EVAL '(' cexpr ')'          { OP(EVAL); }
  | TOKEN_ISNAN '(' cexpr ')'         { OP(ISNAN); }
  | TOKEN_ISFINITE '(' cexpr ')'      { OP(ISFINITE); }
  | TOKEN_PARSEFLOAT '(' cexpr ')'    { OP(PARSEFLOAT); }
  | TOKEN_STRINGFUNC '(' cexpr ')'    { OP(MAKESTRING); }
  | TOKEN_NUMBER '(' cexpr ')'        { OP(MAKENUMBER); }
  | TOKEN_NUMBER '.' TOKEN_SYMBOL     { E(emit_number_member(ps, $3.text)); }
  | TOKEN_NUMBER '.' TOKEN_NAN        { E(emit_nan(ps)); }
  | TOKEN_ESCAPE '(' cexpr ')'        { OP(ESCAPE); }
  | TOKEN_UNESCAPE '(' cexpr ')'      { OP(UNESCAPE); }
  | TOKEN_PARSEINT '(' cexpr ')'      { E(emit_int(ps, JSOP_PUSH_INT, 0)); OP(PARSEINT); }
  | TOKEN_PARSEINT '(' expr ',' expr ')'
                                      { OP(PARSEINT); }
  | TOKEN_NEW newsym '(' { OP(FUNC_BEGINPARMS); } arguments ')'
                                      { OP(NEW); OP(NEW_END); }
  | TOKEN_NEW newsym %prec LOWEST     { OP(FUNC_BEGINPARMS); OP(NEW); OP(NEW_END); }
  | lvalue '=' expr                   { OP(ASSIGN); }
  | expr '.' TOKEN_SYMBOL '=' { E(emit_name(ps, JSOP_PUSH_REFOP, $3)); } expr
                                      { OP(ASSIGN); }
  | TOKEN_PLUSPLUS lvalue             { OP(EVAL_LVALUE_AND_KEEP); OP(OP_ADDONE); OP(ASSIGN); }
  | TOKEN_MINUSMINUS lvalue           { OP(EVAL_LVALUE_AND_KEEP); OP(OP_SUBONE); OP(ASSIGN); }
  | lvalue TOKEN_PLUSPLUS
      { OP(EVAL_LVALUE_AND_KEEP); OP(MAKENUMBER); OP(EVAL_LVALUE_AND_KEEP); OP(OP_ADDONE); OP(ASSIGN); OP(OP_POPVAL); }
  | lvalue TOKEN_MINUSMINUS
      { OP(EVAL_LVALUE_AND_KEEP); OP(MAKENUMBER); OP(EVAL_LVALUE_AND_KEEP); OP(OP_SUBONE); OP(ASSIGN); OP(OP_POPVAL); }
  | lvalue TOKEN_PLUSEQ { OP(EVAL_LVALUE_AND_KEEP); } expr   { OP(OP_ADD); OP(ASSIGN); }
  | lvalue TOKEN_MINUSEQ { OP(EVAL_LVALUE_AND_KEEP); } expr  { OP(OP_SUB); OP(ASSIGN); }
  | lvalue TOKEN_TIMESEQ { OP(EVAL_LVALUE_AND_KEEP); } expr  { OP(OP_MUL); OP(ASSIGN); }
  | lvalue TOKEN_DIVEQ { OP(EVAL_LVALUE_AND_KEEP); } expr    { OP(OP_DIV); OP(ASSIGN); }
  | lvalue TOKEN_MODEQ { OP(EVAL_LVALUE_AND_KEEP); } expr    { OP(OP_MOD); OP(ASSIGN); }
  | lvalue TOKEN_GGEQ { OP(EVAL_LVALUE_AND_KEEP); } expr     { OP(OP_GG); OP(ASSIGN); }
  | lvalue TOKEN_LLEQ { OP(EVAL_LVALUE_AND_KEEP); } expr     { OP(OP_LL); OP(ASSIGN); }
  | lvalue TOKEN_GGGEQ { OP(EVAL_LVALUE_AND_KEEP); } expr    { OP(OP_GGG); OP(ASSIGN); }
  | lvalue TOKEN_ANDEQ { OP(EVAL_LVALUE_AND_KEEP); } expr    { OP(OP_BINAND); OP(ASSIGN); }
  | lvalue TOKEN_OREQ { OP(EVAL_LVALUE_AND_KEEP); } expr     { OP(OP_BINOR); OP(ASSIGN); }
  | lvalue TOKEN_XOREQ { OP(EVAL_LVALUE_AND_KEEP); } expr    { OP(OP_BINEOR); OP(ASSIGN); }
  | '{' objectstart objectinits '}'   { OP(POP_OCONTEXT); }
  | '[' arraystart arrayinits ']'     { OP(POP_OCONTEXT); }
  ;

newsym:
    TOKEN_SYMBOL                      { E(emit_name(ps, JSOP_PUSH_VARNAME, $1)); }
  | TOKEN_STRINGFUNC                  { E(emit_literal_name(ps, JSOP_PUSH_VARNAME, "String")); }
  | TOKEN_NUMBER                      { E(emit_literal_name(ps, JSOP_PUSH_VARNAME, "Number")); }
  ;

arguments:
    %empty
  | argumentlist
  ;

argumentlist:
    expr
  | argumentlist ',' expr
  ;

objectstart:
    %empty                            { OP(CREATEOBJECT); }
  ;

objectinits:
    %empty
  | objectinitlist
  ;

objectinitlist:
    objectinit
  | objectinitlist ',' objectinit
  ;

objectinit:
    TOKEN_SYMBOL { E(emit_name(ps, JSOP_PUSH_VARNAME, $1)); } ':' expr
                                      { OP(ASSIGNPROP); }
  | TOKEN_INTEGER { E(emit_integer_key(ps, $1.integer)); } ':' expr
                                      { OP(ASSIGNPROP); }
  ;

arraystart:
    %empty                            { OP(CREATEARRAY); }
  ;

/* Elements in order; an empty place before a comma is an element holding
   the empty text, and a last empty place is no element, so [] is empty
   and [1,] has one element. */
arrayinits:
    arrayprefix
  | arrayprefix expr                  { OP(ASSIGNARRAY); }
  ;

arrayprefix:
    %empty
  | arrayprefix expr ','              { OP(ASSIGNARRAY); }
  | arrayprefix ','
      {
          E(emit_text(ps, JSOP_PUSH_STR, "", 0, "string constant too long"));
          OP(ASSIGNARRAY);
      }
  ;

%%

namespace {

int jsplex(JSPSTYPE *value, JSPLTYPE *location, JSParser *ps)
{
    int code = JSLexer_Scan(&ps->lexer, value);
    // A token ends on the line the scanner stands on after it.
    location->first_line = location->last_line = int(ps->lexer.line);
    location->first_column = location->last_column = 0;
    if (code == JSLEXER_ERROR) {
        JSParser_Fail(ps, ps->lexer.message);
        return JSP_JSPerror;
    }
    return code;
}

void jsperror(JSPLTYPE *location, JSParser *ps, const char *message)
{
    (void)location;
    // The only message the generated parser reports itself.
    if (std::strcmp(message, "memory exhausted") == 0)
        message = "parser stack overflow";
    JSParser_Fail(ps, message);
}

}  // namespace

// "parse error", and when the state takes at most four tokens, which.
static int yyreport_syntax_error(const yypcontext_t *context, JSParser *ps)
{
    if (ps->failed)
        return 0;
    char text[JSPARSER_MESSAGE];
    std::snprintf(text, sizeof text, "parse error");
    int count = yypcontext_expected_tokens(context, nullptr, 0);
    if (count > 0 && count <= 4) {
        yysymbol_kind_t expected[4];
        yypcontext_expected_tokens(context, expected, 4);
        for (int i = 0; i < count; i++) {
            size_t used = std::strlen(text);
            std::snprintf(text + used, sizeof text - used, "%s`%s'", i == 0 ? ", expecting " : " or ",
                          yysymbol_name(expected[i]));
        }
    }
    JSParser_Fail(ps, text);
    return 0;
}

int JSParser_Parse(JSParser *parser)
{
    int result = jspparse(parser);
    return parser->failed ? 1 : result;
}

bool JSParser_Fail(JSParser *parser, const char *message)
{
    if (!parser->failed) {
        parser->failed = true;
        std::snprintf(parser->error.message, sizeof parser->error.message, "%s", message);
        parser->error.line = parser->lexer.line;
    }
    return false;
}

bool JSParser_NewPool(JSParser *parser)
{
    JSParser_FreePool(parser);
    parser->pool = JSPool_Create(4096, 2048, false);
    parser->lexer.pool = parser->pool;
    return parser->pool != nullptr;
}

void JSParser_FreePool(JSParser *parser)
{
    JSPool_Delete(parser->pool);
    parser->pool = nullptr;
    parser->lexer.pool = nullptr;
}

void *JSParser_Alloc(JSParser *parser, size_t size)
{
    return parser->pool ? JSPool_Alloc(parser->pool, size) : nullptr;
}

LONG JSParser_Compile(JSRuntime *runtime, const char *text, ULONG length, LONG firstLine, const char *url,
                      JSCompileError *error, bool keepLast)
{
    JSParser parser{};
    parser.keepLast = keepLast;
    ULONG start = runtime->used;
    size_t urlLength = url ? std::strlen(url) : 0;
    parser.lexer.line = firstLine;
    if (urlLength > JSCODE_MAXURL) {
        JSParser_Fail(&parser, "script URL too long");
    } else if (!JSParser_NewPool(&parser)) {
        JSParser_Fail(&parser, "out of memory");
    } else {
        parser.writer.runtime = runtime;
        parser.writer.url = url;
        parser.writer.urlLength = ULONG(urlLength);
        parser.emitLine = firstLine;
        parser.writer.line = &parser.emitLine;
        parser.writer.lastLine = -1;
        JSLexer_SetInput(&parser.lexer, text, length, firstLine);
        if (JSParser_Parse(&parser) != 0)
            JSParser_Fail(&parser, "parse error");
        else if (!JSCode_Emit(&parser.writer, JSOP_END, nullptr, 0))
            JSParser_Fail(&parser, parser.writer.error);
    }
    JSParser_FreePool(&parser);
    if (parser.failed) {
        // Nothing of a failed compile is ever run: give its words back.
        runtime->used = start;
        if (error)
            *error = parser.error;
        return -1;
    }
    return LONG(start);
}
