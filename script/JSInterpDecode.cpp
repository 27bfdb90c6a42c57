// Decoding new code into the interpreter's native words, with the shapes
// the shortcuts look for marked on the name that starts them.

#include <iterator>
#include <new>

#include "script/JSInterp.h"

// Brings the native words and the name cache up to the code's end (once per
// new code), so positions below `end` index both.
void JSInterp::decode()
{
    ULONG from = ULONG(runtime->words.size());
    ULONG used = runtime->used;
    if (from >= used)
        return;
    try {
        // Name lists are looked up by position without a bounds check.
        if (runtime->nameCache.size() < used)
            runtime->nameCache.resize(used, nullptr);
        runtime->words.resize(used);
    } catch (const std::bad_alloc &) {
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
    const UWORD *code = runtime->code;
    uint64_t *words = runtime->words.data();
    for (ULONG p = from; p < used; p++) {
        UWORD w = JSInterp_BE16(code[p]);
        uint64_t size =
            JSOpcode_HasData(w) && p + 1 < used ? JSOpcode_Words(w, JSInterp_BE16(code[p + 1])) : 1;
        uint64_t key = JSOpcode_Info(w) ? JSInterp_DispatchKey(w) : JSINTERP_UNKNOWN;
        words[p] = (size << 32) | (key << 16) | w;
    }
    // Shapes known once: a `name++;` or `name--;` statement, a plain number
    // assignment, an element read after an Array's name, a property read of
    // a name; and the String member a property name is.
    for (ULONG p = from; p < used; p = ULONG(p + (words[p] >> 32))) {
        if (UWORD(words[p]) == JSOP_PUSH_REFOP && p + 1 < used) {
            ULONG length = JSInterp_BE16(code[p + 1]);
            if (p + JSOpcode_Words(JSOP_PUSH_REFOP, length) <= used)
                words[p] |= uint64_t(string_row_of(reinterpret_cast<const char *>(code + p + 2), length))
                            << WORD_STRINGROW_SHIFT;
            continue;
        }
        if (UWORD(words[p]) != JSOP_PUSH_VARNAME)
            continue;
        ULONG q = p + ULONG(words[p] >> 32);
        if (is_step(words, q, used))
            words[p] |= WORD_STEP;
        else if (q < used && UWORD(words[q]) == JSOP_EVAL_LVALUE_AND_KEEP)
            words[p] |= WORD_COMPOUND;
        else if (is_plain_assignment(words, q, used))
            words[p] |= WORD_ASSIGN;
        if (element_read_end(words, q, used))
            words[p] |= WORD_ELEMENT;
        if (q + 1 < used && UWORD(words[q]) == JSOP_EVAL_LVALUE && UWORD(words[q + 1]) == JSOP_OP_ADD)
            words[p] |= WORD_APPEND;
        if (is_member_read(words, q, used) &&
            string_row_of(reinterpret_cast<const char *>(code + q + 3), JSInterp_BE16(code[q + 2])))
            words[p] |= WORD_MEMBER;
    }
}

// From q (after a name): EVAL_LVALUE_CHECK, PUSH_REFOP, EVAL_LVALUE (the
// property's name lies in the words of the PUSH_REFOP at q + 1).
bool JSInterp::is_member_read(const uint64_t *words, ULONG q, ULONG used)
{
    auto at = [&](ULONG p, UWORD o) { return p < used && UWORD(words[p]) == o; };
    return at(q, JSOP_EVAL_LVALUE_CHECK) && at(q + 1, JSOP_PUSH_REFOP) &&
           at(q + 1 + ULONG(words[q + 1] >> 32), JSOP_EVAL_LVALUE);
}

// 1 + the row of the name in JSString_Table, 0 when it has none.
ULONG JSInterp::string_row_of(const char *name, ULONG length)
{
    for (ULONG row = 0; JSString_Table[row].name; row++)
        if (std::strlen(JSString_Table[row].name) == length && std::memcmp(JSString_Table[row].name, name, length) == 0)
            return row + 1 < 32 ? row + 1 : 0;
    return 0;
}

// From q (after an Array's name): EVAL_LVALUE_CHECK, a name, EVAL_LVALUE,
// PUSH_ARRAYOP, EVAL_LVALUE, an element read by a variable: the position
// after it, or 0 when the code is something else.
ULONG JSInterp::element_read_end(const uint64_t *words, ULONG q, ULONG used)
{
    auto at = [&](ULONG p, UWORD o) { return p < used && UWORD(words[p]) == o; };
    if (!at(q, JSOP_EVAL_LVALUE_CHECK) || !at(q + 1, JSOP_PUSH_VARNAME))
        return 0;
    ULONG s = q + 1 + ULONG(words[q + 1] >> 32);
    return at(s, JSOP_EVAL_LVALUE) && at(s + 1, JSOP_PUSH_ARRAYOP) && at(s + 2, JSOP_EVAL_LVALUE) ? s + 3 : 0;
}

// From q: a plain value (see plain_number), then ASSIGN or ASSIGNLOCAL and
// OP_POPVAL.
bool JSInterp::is_plain_assignment(const uint64_t *words, ULONG q, ULONG used)
{
    auto at = [&](ULONG p, UWORD o) { return p < used && UWORD(words[p]) == o; };
    if (!at(q, JSOP_PUSH_VARNAME))
        return false;
    ULONG r = q + ULONG(words[q] >> 32);
    ULONG end = at(r, JSOP_EVAL_LVALUE) ? r + 1 : element_read_end(words, r, used);
    return end && (at(end, JSOP_ASSIGN) || at(end, JSOP_ASSIGNLOCAL)) && at(end + 1, JSOP_OP_POPVAL);
}

// The eight instructions the compiler makes for `name++;` and `name--;` (the
// name first) start before ip with these seven.
bool JSInterp::is_step(const uint64_t *words, ULONG ip, ULONG used)
{
    static constexpr UWORD shape[] = {JSOP_EVAL_LVALUE_AND_KEEP, JSOP_MAKENUMBER, JSOP_EVAL_LVALUE_AND_KEEP, 0,
                                      JSOP_ASSIGN, JSOP_OP_POPVAL, JSOP_OP_POPVAL};
    if (ip + std::size(shape) > used)
        return false;
    for (size_t i = 0; i < std::size(shape); i++)
        if (shape[i] && UWORD(words[ip + i]) != shape[i])
            return false;
    UWORD step = UWORD(words[ip + 3]);
    return step == JSOP_OP_ADDONE || step == JSOP_OP_SUBONE;
}
