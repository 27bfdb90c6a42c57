#pragma once
// Comparisons across types (ECMA-262 11.8.5 and 11.9.3): < > <= >= and ==
// of any two values. Objects compare by their value: a Number, Boolean or
// String object by what it holds, a Date by its time, others by their text;
// == of two objects is identity.
//
// Main task only.

#include "platform/base/Types.h"
#include "script/JSContext.h"

// Takes the two top values (the right one on top) and answers the
// comparison `opcode` (JSOP_OP_LT, _GT, _LTEQ, _GTEQ or _EQ) between them.
bool JSCompare_Pop(JSContext *context, UWORD opcode);
