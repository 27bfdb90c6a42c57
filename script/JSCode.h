#pragma once
// Appending instructions to a runtime's code buffer, with the line records
// that tell the interpreter (and its error reports) where it is.
//
// Main task only.

#include "platform/base/Types.h"
#include "script/JSOpcode.h"
#include "script/JSRuntime.h"

// One writer per compile (or per call stub). The caller fills the fields.
struct JSCodeWriter {
    JSRuntime *runtime;
    const char *url;  // the script's URL for the line records; not owned
    ULONG urlLength;  // at most JSCODE_MAXURL
    // The current source line (the scanner's); NULL writes no line records.
    const LONG *line;
    LONG lastLine;      // the line of the last record; -1 before the first
    const char *error;  // why the last JSCode_Emit failed (static text)
};

// A line record carries the 16-bit line, the URL and its zero.
constexpr ULONG JSCODE_MAXURL = JSOP_MAXDATA - 3;
// Lines past this are recorded as this line (the field has 16 bits).
constexpr LONG JSCODE_MAXLINE = 0xFFFF;

// Where the buffer stood; JSCode_Truncate goes back to it.
struct JSCodeMark {
    ULONG used;
    LONG lastLine;
};

// Appends one instruction: first a line record when the line changed, then
// the opcode word and, for a data opcode, the length word and the data
// (padded to an even count). Returns false, with writer->error set, when the
// data is longer than JSOP_MAXDATA or the buffer cannot grow ("out of
// bytecode memory"); nothing is written then.
[[nodiscard]] bool JSCode_Emit(JSCodeWriter *writer, UWORD opcode, const void *data, ULONG length);

// Shorthands for the data kinds of the instruction set.
[[nodiscard]] bool JSCode_EmitInteger(JSCodeWriter *writer, UWORD opcode, LONG value);
[[nodiscard]] bool JSCode_EmitReal(JSCodeWriter *writer, UWORD opcode, double value);

JSCodeMark JSCode_Mark(const JSCodeWriter *writer);
// Takes back everything emitted after the mark.
void JSCode_Truncate(JSCodeWriter *writer, JSCodeMark mark);
