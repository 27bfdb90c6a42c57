#pragma once
// The instruction set of the script stack machine. Code is a sequence of
// 16-bit big-endian words; an opcode with JSOP_HASDATA set is followed by a
// word with the data length in bytes, then the data padded to an even count.

#include "platform/base/Types.h"

enum JSOpcode : UWORD {
#define JSOP(name, number, operand, pops, pushes) JSOP_##name = number,
#include "script/JSOpcode.def"
    JSOP_HASDATA = 0x2000,
    JSOP_max = 0x200c,
};

// What a data opcode's data holds.
enum JSOperand : UBYTE {
    JSOPERAND_NONE,     // no data
    JSOPERAND_LINE,     // 16-bit line, then the script URL with its zero
    JSOPERAND_INTEGER,  // 32-bit integer (a number, a truth value, a code position)
    JSOPERAND_REAL,     // 64-bit double
    JSOPERAND_TEXT,     // characters
    JSOPERAND_POINTER,  // an object pointer
    JSOPERAND_NAME,     // a variable, property or function name
    JSOPERAND_PATTERN,  // two flag characters (i or blank, g or blank), then the pattern
};

// Stack effects that are no count.
constexpr BYTE JSOP_FLOW = -1;      // the effect depends on slots, markers, scopes or jumps
constexpr BYTE JSOP_REJECTED = -2;  // never emitted; the interpreter rejects it

// One row of the instruction table.
struct JSOpcodeInfo {
    const char *name;  // without the JSOP_ prefix ("PUSH_INT")
    UWORD number;
    JSOperand operand;
    BYTE pops;         // values taken, or JSOP_FLOW / JSOP_REJECTED
    BYTE pushes;       // values left, likewise
};

// The row of an opcode; NULL for a value that is no opcode.
const JSOpcodeInfo *JSOpcode_Info(UWORD opcode);

// The longest data an instruction can carry: its length word is 16 bits.
constexpr ULONG JSOP_MAXDATA = 0xFFFF;

inline bool JSOpcode_HasData(UWORD opcode) { return (opcode & JSOP_HASDATA) != 0; }

// The opcode's name without the JSOP_ prefix ("PUSH_INT"); NULL for a value
// that is no opcode. The texts are static.
const char *JSOpcode_Name(UWORD opcode);

// Words taken by an instruction whose data has this many bytes.
inline ULONG JSOpcode_Words(UWORD opcode, ULONG dataLength)
{
    return JSOpcode_HasData(opcode) ? 2 + (dataLength + 1) / 2 : 1;
}
