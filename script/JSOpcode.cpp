/*
 * Builds the instruction table at compile time from the list that also makes the opcode enum,
 * checks its size and numbering there, and so lets an opcode index its row directly instead of
 * being searched for.
 */
#include "script/JSOpcode.h"

#include <iterator>

namespace {

#define FLOW JSOP_FLOW
#define REJECTED JSOP_REJECTED
constexpr JSOpcodeInfo rows[] = {
#define JSOP(name, number, operand, pops, pushes) {#name, number, JSOPERAND_##operand, pops, pushes},
#include "script/JSOpcode.def"
};
#undef FLOW
#undef REJECTED

// The plain opcodes are numbered 0.. in order, the data opcodes from
// JSOP_HASDATA + 1, so a row is found by its number.
constexpr size_t plain_count = JSOP_FORIN_END + 1;
constexpr size_t data_count = JSOP_max - JSOP_HASDATA - 1;
static_assert(std::size(rows) == plain_count + data_count);

constexpr bool numbered_in_order()
{
    for (size_t i = 0; i < std::size(rows); i++)
        if (rows[i].number != (i < plain_count ? i : JSOP_HASDATA + 1 + (i - plain_count)))
            return false;
    return true;
}
static_assert(numbered_in_order());

}  // namespace

const JSOpcodeInfo *JSOpcode_Info(UWORD opcode)
{
    if (opcode < plain_count)
        return &rows[opcode];
    // 0x2000 itself has no row: 0x2001 maps to rows[plain_count], and 0x200b, just below JSOP_max,
    // to the last row.
    if (opcode > JSOP_HASDATA && opcode < JSOP_max)
        return &rows[plain_count + (opcode - JSOP_HASDATA - 1)];
    return nullptr;
}

const char *JSOpcode_Name(UWORD opcode)
{
    const JSOpcodeInfo *info = JSOpcode_Info(opcode);
    return info ? info->name : nullptr;
}
