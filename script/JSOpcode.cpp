#include "script/JSOpcode.h"

namespace {

const char *const plain_names[] = {
    "debug_dummy",  // 0
    "dummy",  // 1
    "OP_SUB",  // 2
    "OP_SUBONE",  // 3
    "OP_ADD",  // 4
    "OP_ADDONE",  // 5
    "OP_NEG",  // 6
    "OP_MUL",  // 7
    "OP_DIV",  // 8
    "OP_MOD",  // 9
    "OP_BINAND",  // 10
    "OP_BINOR",  // 11
    "OP_BINEOR",  // 12
    "OP_BINNEG",  // 13
    "OP_NEGATE",  // 14
    "OP_BOOLNEG",  // 15
    "OP_BOOLAND",  // 16
    "OP_BOOLOR",  // 17
    "OP_LT",  // 18
    "OP_GT",  // 19
    "OP_LTEQ",  // 20
    "OP_GTEQ",  // 21
    "OP_EQ",  // 22
    "OP_STREQ",  // 23
    "OP_GG",  // 24
    "OP_LL",  // 25
    "OP_GGG",  // 26
    "OP_SELECT",  // 27
    "OP_SELECT_SKIP",  // 28
    "OP_SELECT_END",  // 29
    "OP_TYPEOF",  // 30
    "OP_BOOLAND_END",  // 31
    "OP_BOOLOR_END",  // 32
    "OP_POPVAL",  // 33
    "PUSH_ARRAYOP",  // 34
    "PUSH_OCONTEXT",  // 35
    "POP_OCONTEXT",  // 36
    "EVAL_LVALUE",  // 37
    "EVAL_LVALUE_CHECK",  // 38
    "EVAL_LVALUE_AND_KEEP",  // 39
    "ASSIGN",  // 40
    "ASSIGN_AND_KEEP",  // 41
    "ASSIGNPROP",  // 42
    "ASSIGNLOCAL",  // 43
    "ASSIGNARRAY",  // 44
    "SETIFUNSET",  // 45
    "EX_DEBUG",  // 46
    "EX_DEBUGESTACK",  // 47
    "EX_IF",  // 48
    "EX_ELSE",  // 49
    "EX_ENDIF",  // 50
    "EX_WHILEBEGIN",  // 51
    "EX_WHILE",  // 52
    "EX_WHILEEND",  // 53
    "EX_BREAK",  // 54
    "EX_CONTINUE",  // 55
    "FUNC_END",  // 56
    "FUNC_RETURN",  // 57
    "FUNC_RETURN_NOVAL",  // 58
    "FUNC_CALL",  // 59
    "FUNC_ASSIGNPARM",  // 60
    "FUNC_PARMCLEANUP",  // 61
    "FUNC_BEGINPARMS",  // 62
    "EVAL",  // 63
    "FOR_PRECOND",  // 64
    "FOR_COND",  // 65
    "FOR_BODY",  // 66
    "FOR_END",  // 67
    "ISNAN",  // 68
    "ISFINITE",  // 69
    "PARSEINT",  // 70
    "PARSEFLOAT",  // 71
    "MAKESTRING",  // 72
    "MAKENUMBER",  // 73
    "ESCAPE",  // 74
    "UNESCAPE",  // 75
    "PUSH_THIS",  // 76
    "PUSH_NULL",  // 77
    "PUSH_UNDEFINED",  // 78
    "CREATEOBJECT",  // 79
    "CREATEARRAY",  // 80
    "NEW",  // 81
    "NEW_END",  // 82
    "DELETE",  // 83
    "END",  // 84
    "FUNC_BEGIN_EXPR",  // 85
    "SWITCH_BEGIN",  // 86
    "SWITCH_END",  // 87
    "SWITCH_DUP",  // 88
    "SWITCH_CASE",  // 89
    "SWITCH_FALLTHROUGH",  // 90
    "SWITCH_DEFAULT",  // 91
    "DO_BEGIN",  // 92
    "DO_COND",  // 93
    "DO_END",  // 94
    "FORIN_BEGIN",  // 95
    "FORIN_NEXT",  // 96
    "FORIN_END",  // 97
};

const char *const data_names[] = {
    "LINENO",  // 0x2001
    "PUSH_INT",  // 0x2002
    "PUSH_REAL",  // 0x2003
    "PUSH_STR",  // 0x2004
    "PUSH_BOOL",  // 0x2005
    "PUSH_OBJECT",  // 0x2006
    "PUSH_FUNCPTR",  // 0x2007
    "PUSH_VARNAME",  // 0x2008
    "PUSH_REFOP",  // 0x2009
    "FUNC_BEGIN",  // 0x200a
    "CREATE_REGEXP",  // 0x200b
};

static_assert(sizeof plain_names / sizeof plain_names[0] == JSOP_FORIN_END + 1);
static_assert(sizeof data_names / sizeof data_names[0] == JSOP_max - JSOP_HASDATA - 1);

}  // namespace

const char *JSOpcode_Name(UWORD opcode)
{
    if (opcode < sizeof plain_names / sizeof plain_names[0])
        return plain_names[opcode];
    if (opcode > JSOP_HASDATA && opcode < JSOP_max)
        return data_names[opcode - JSOP_HASDATA - 1];
    return nullptr;
}
