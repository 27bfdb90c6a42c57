#pragma once
// One interpreter call: the instruction loop over a runtime's code
// (JSInterpreter.cpp), the decoding of new code into native words
// (JSInterpDecode.cpp), the shortcuts (JSInterpFast.h, in line), the control
// flow (JSInterpFlow.h in line, JSInterpFlow.cpp) and the operations on
// values (JSInterpOps.cpp). Internal to the script engine.
//
// Main task only.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/JSClasses.h"
#include "script/JSContext.h"
#include "script/JSJumpCache.h"
#include "script/JSObject.h"
#include "script/JSOpcode.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"

struct JSBlock;
struct JSReply;
struct JSPropertyList;
struct JSPropertyNode;

// The interpreter's switch is on small dense keys: the opcodes without data
// as they are, those with data after them; every other word gets a key no
// case has.
constexpr ULONG JSInterp_DispatchKey(UWORD opcode)
{
    return (opcode & JSOP_HASDATA) ? 0x70 + (opcode & 0xff) : opcode;
}
constexpr ULONG JSINTERP_UNKNOWN = 0xff;
static_assert(JSInterp_DispatchKey(JSOP_FORIN_END) < 0x70 &&
              JSInterp_DispatchKey(JSOpcode(JSOP_max - 1)) < JSINTERP_UNKNOWN);

// Code words are big-endian.
inline UWORD JSInterp_BE16(UWORD w)
{
    const UBYTE *b = reinterpret_cast<const UBYTE *>(&w);
    return UWORD((b[0] << 8) | b[1]);
}

struct JSInterp {
    JSContext *context;
    JSRuntime *runtime;
    ULONG end;
    // Closing positions found by match, by (start, opening op, closing op):
    // the code below `end` does not change while this loop runs, and loops
    // and branches skip the same blocks again and again.
    JSJumpCache matches{};
    // Every loop round and every call counts; each 65th asks the clock.
    ULONG ticks = 0;

    // Shape flags of a native word, marked on the name that starts the
    // shape (the switch key leaves these bits free).
    static constexpr uint64_t WORD_STEP = uint64_t(1) << 24;     // `name++;` or `name--;`
    static constexpr uint64_t WORD_ASSIGN = uint64_t(1) << 25;   // a plain number assignment
    static constexpr uint64_t WORD_ELEMENT = uint64_t(1) << 26;  // an element read by a variable
    static constexpr uint64_t WORD_MEMBER = uint64_t(1) << 27;   // a read of a String member's name
    static constexpr uint64_t WORD_COMPOUND = uint64_t(1) << 28; // `name op= ...`
    static constexpr uint64_t WORD_APPEND = uint64_t(1) << 29;   // a read added at once (`t + name`)
    // On a PUSH_REFOP: 1 + the row of its name in JSString_Table, 0 none.
    static constexpr int WORD_STRINGROW_SHIFT = 27;
    static ULONG string_row(uint64_t w) { return ULONG(w >> WORD_STRINGROW_SHIFT) & 31; }

    // The native words are read through the runtime each time: a nested run
    // (eval, a call from a native method) may grow and so move them.
    uint64_t word(ULONG p) const { return runtime->words[p]; }
    UWORD op(ULONG p) const { return UWORD(word(p)); }
    ULONG data_length(ULONG p) const { return UWORD(word(p + 1)); }
    const char *data(ULONG p) const { return reinterpret_cast<const char *>(&runtime->code[p + 2]); }
    ULONG next(ULONG p) const { return p + ULONG(word(p) >> 32); }
    // The top value, or NULL on an empty stack.
    JSValue *top_value() const
    {
        MinNode *node = context->stack.mlh_Head;
        return node->mln_Succ ? reinterpret_cast<JSValue *>(node) : nullptr;
    }

    void run(ULONG start);

    // Decoding (JSInterpDecode.cpp).
    void decode();
    static ULONG element_read_end(const uint64_t *words, ULONG q, ULONG used);
    static bool is_plain_assignment(const uint64_t *words, ULONG q, ULONG used);
    static bool is_step(const uint64_t *words, ULONG ip, ULONG used);
    static bool is_member_read(const uint64_t *words, ULONG q, ULONG used);
    static ULONG string_row_of(const char *name, ULONG length);

    // Control flow in line (JSInterpFlow.h).
    ULONG match(ULONG p, UWORD open1, UWORD open2, UWORD close);
    ULONG own_blocks() const { return context->blockDepth - context->blockBase; }
    void unwind_to(JSBlock *block);
    bool do_return(ULONG *ip);
    void drop_locals();
    void enter_call(ULONG *ip, LONG position, bool constructor, ULONG stackDepth);
    LONG pop_condition();
    ULONG for_condition(ULONG ip, bool condition);
    JSBlock *for_block();
    void pop_while();
    ULONG branch(UWORD o, ULONG ip, bool condition);
    ULONG loop_start(LONG kind);
    ULONG for_end();
    void tick();

    // Control flow out of line (JSInterpFlow.cpp).
    void time_check();
    void hoist(ULONG start);
    ULONG function_end(ULONG p);
    ULONG switch_walk(ULONG p, bool fallthrough, ULONG *before);
    JSBlock *block_at(ULONG n);
    ULONG break_or_continue(UWORD o, ULONG ip);
    ULONG function_end_return(ULONG ip);
    void call(ULONG *ip, bool constructor, ULONG argc);
    void native_call(JSObject *owner, LONG position, ULONG argc);
    bool foreign_call(JSObject *scope, JSObject *functionObject, LONG position, ULONG serial, JSObject *thisObject,
                      ULONG argc);
    void give_back(JSObject *owner, ULONG held);
    void drop_arguments(ULONG count);
    // o.f(): o becomes `this` of the call just entered (its return takes it
    // off). Out of line: most calls are no member calls.
    [[gnu::noinline, gnu::cold]] void enter_method(JSObject *base);
    void push_reply(const JSReply &reply, JSObject *owner);
    void assign_parameter();
    void parameter_cleanup();
    void eval();
    void construct(ULONG *ip);
    void construct_end();
    ULONG switch_case(ULONG ip);
    ULONG switch_fallthrough(ULONG ip);
    ULONG switch_default(ULONG ip);
    ULONG switch_end(ULONG ip);
    ULONG do_condition(ULONG ip);
    void forin_begin(ULONG ip);
    ULONG forin_next(ULONG ip);

    // Shortcuts and the common operations, in line (JSInterpFast.h).
    JSValue *numbers_on_top() const;
    bool quick_constant(double r, ULONG *at);
    static bool takes_constant(UWORD o);
    bool quick_operator(double r, ULONG *at);
    JSVariable *quick_variable(ULONG here);
    ULONG quick_read(ULONG here, ULONG ip);
    bool quick_parameter(ULONG here);
    ULONG quick_parameters(ULONG p);
    ULONG quick_step(ULONG here, ULONG ip);
    ULONG quick_compound(ULONG here, ULONG ip);
    bool quick_element();
    void push_element(JSObject *value);
    void push_slot(double slot);
    static JSPropertyNode *element_of(const JSValue *base, double index, double **number);
    static JSPropertyNode *element_in(JSObject *object, double index, JSPropertyList **list, double **number);
    bool quick_store(bool declare);
    ULONG quick_assign(ULONG here, ULONG ip);
    bool store_number(std::vector<JSVariable> *list, bool declare, double value);
    ULONG plain_number(ULONG p, double *value);
    ULONG element_number(JSVariable *variable, ULONG name, double *value);
    ULONG quick_element_write(ULONG ip);
    ULONG quick_indexed(double index, ULONG at);
    ULONG string_member(JSObject *object, ULONG refop);
    bool append_variable_text(JSObject *object);
    ULONG first_member_read(ULONG here, ULONG ip);
    bool string_property(ULONG ip);
    bool quick_call(ULONG *ip);
    ULONG quick_name(ULONG here, ULONG ip, uint64_t w);
    void name_slot(ULONG here, UWORD o);
    ULONG array_operator(ULONG ip);
    void arithmetic(UWORD o);
    void step_top(UWORD o);
    void compare(UWORD o);
    void strict_equal();
    void add();
    ULONG push_integer(ULONG here, ULONG ip);
    ULONG push_real(ULONG here, ULONG ip);
    void store(bool declare, ULONG ip);
    void read_reference(bool required, ULONG ip);
    void set_line(ULONG here);
    void push_string(ULONG here);
    void push_boolean(ULONG here);

    // Operations on values out of line (JSInterpOps.cpp).
    void compare_values(UWORD o);
    void add_values();
    static bool joins_as_text(JSValue *v);
    void bitwise(UWORD o);
    void complement();
    void shift(UWORD o);
    void typeof_top();
    std::string short_text();
    void parse_int();
    void parse_float();
    void make_string();
    void escape_top();
    void unescape_top();
    void debug();
    void element_slot();
    void enter_with();
    void assign_initialiser();
    void assign_element();
    void set_if_unset();
    void create_object(UWORD o);
    void delete_reference();
    void function_expression(ULONG *ip);
    void duplicate_top();
    void push_object(ULONG here);
    void push_function(ULONG here);
    void create_regexp(ULONG here);
};
