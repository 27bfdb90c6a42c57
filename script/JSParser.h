#pragma once
// The script compiler: an LALR(1) parser (generated from JSParser.y) whose
// grammar actions append bytecode straight to a runtime's code buffer. There
// is no syntax tree.
//
// Main task only; each compile has its own parser state, so compiles do not
// share anything but the runtime they write into.

#include "platform/base/Types.h"
#include "script/JSCode.h"
#include "script/JSLexer.h"
#include "script/JSPool.h"
#include "script/JSRuntime.h"

constexpr size_t JSPARSER_MESSAGE = 160;

// Why a compile failed: the message and the source line it was found on.
struct JSCompileError {
    char message[JSPARSER_MESSAGE];
    LONG line;
};

// The state of one compile.
struct JSParser {
    JSLexer lexer;
    JSCodeWriter writer;
    JSPool *pool;  // the compiler pool: every text of the compile lives here
    bool failed;
    JSCompileError error;
    // The pop after the last expression statement, so a program that is one
    // bare expression can keep its value as the result.
    JSCodeMark bareMark;
    ULONG bareEnd;
    // eval: the value of a last expression statement is the result too.
    bool keepLast;
    // The line of the code being emitted: the last line of the rule whose
    // action runs (the line records' source).
    LONG emitLine;
};

// Compiles `length` characters of `text` (first line `firstLine`) into the
// runtime's code, followed by JSOP_END; the line records name `url` (may be
// NULL). Returns the start position (> 0), or -1 with *error filled (error
// may be NULL); a failed compile leaves the code buffer as it was.
// With `keepLast` (eval) the value of a last expression statement stays
// as the result ("2+3; 7" gives 7).
[[nodiscard]] LONG JSParser_Compile(JSRuntime *runtime, const char *text, ULONG length, LONG firstLine,
                                    const char *url, JSCompileError *error, bool keepLast = false);

// Runs the parser over the input already set in parser->lexer, emitting
// through parser->writer. 0 when the whole input was accepted; otherwise
// parser->error holds the message.
int JSParser_Parse(JSParser *parser);

// The compiler pool: NewPool replaces any pool the parser has; FreePool
// deletes it (nothing without one); Alloc takes memory from it (NULL when
// short). NewPool returns false when no pool can be had.
[[nodiscard]] bool JSParser_NewPool(JSParser *parser);
void JSParser_FreePool(JSParser *parser);
[[nodiscard]] void *JSParser_Alloc(JSParser *parser, size_t size);

// Records a compile error (the first one counts). Returns false, for the
// grammar actions' convenience.
bool JSParser_Fail(JSParser *parser, const char *message);
