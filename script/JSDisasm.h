#pragma once
// Reading compiled code back: instruction decoding, a text listing, and a
// static check that the code keeps the value stack, the reference slots and
// the scope stack balanced. Used by the tests and by debugging tools.
//
// Any thread (it only reads the code it is given).

#include <string>

#include "platform/base/Types.h"

struct JSInstruction {
    ULONG position;      // word index of the opcode
    UWORD opcode;
    ULONG length;        // data bytes (data opcodes only)
    const UBYTE *data;   // the data bytes, inside the code
    ULONG next;          // word index of the next instruction
};

// Decodes the instruction at `position`; false when it is no opcode or its
// data runs past `end` (a word index).
[[nodiscard]] bool JSDisasm_Decode(const UWORD *code, ULONG position, ULONG end, JSInstruction *instruction);

// One instruction as text: "PUSH_INT 1", "PUSH_STR \"a\\n\"", "LINENO 2 \"url\"".
std::string JSDisasm_Instruction(const JSInstruction &instruction);

enum : ULONG {
    JSDISASM_LINES = 1,      // list the line records too
    JSDISASM_POSITIONS = 2,  // start each line with the word position
};

// The instructions from `start` up to `end` (or the first one that cannot
// be decoded), one a line, each ended by a line feed.
std::string JSDisasm_Text(const UWORD *code, ULONG start, ULONG end, ULONG flags);

struct JSStackReport {
    bool balanced;        // no problem found
    std::string problem;  // the first problem, with its position
    LONG resultDepth;     // values left at the main code's JSOP_END (0 or 1)
    LONG maxDepth;        // the most values the code ever holds
    ULONG functions;      // function bodies checked
};

// Follows every path of the code from `start` (up to `end`) with the stack
// effect of each instruction, as the interpreter runs it, and checks that
// paths meet with the same depth, nothing is taken that is not there, and
// every function body and the main code end with nothing left over (the
// main code may leave one value: a program that is a single expression).
JSStackReport JSDisasm_CheckStack(const UWORD *code, ULONG start, ULONG end);
