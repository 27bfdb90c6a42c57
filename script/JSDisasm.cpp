/*
 * Decodes script code, held as big-endian 16-bit words, prints it as text and checks that its
 * paths keep the stack balanced. JSDisasm_Decode is the base of both uses, which move on through
 * the `next` it fills in. The check first pairs block starts with their ends, because the jumps
 * depend on those pairs. It then walks the paths from a work list, applying each instruction to a
 * stack state and comparing states where paths meet. The main code goes first, then the function
 * bodies one by one, and the first problem found ends the check.
 */
#include "script/JSDisasm.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/base/BigEndian.h"
#include "script/JSOpcode.h"
#include "script/JSValue.h"

namespace {

// Quote, backslash and control characters are escaped so that an operand stays on one line; byte 7
// becomes \x07. Bytes from 0x80 up pass through unchanged.
void append_quoted(std::string &out, const UBYTE *text, ULONG length)
{
    out += '"';
    for (ULONG i = 0; i < length; i++) {
        UBYTE c = text[i];
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

}  // namespace

// Positions count 16-bit words, while `length` counts the bytes of data. False means the end was
// reached, the opcode is unknown or the data would run past the end; the instruction may then be
// half filled and must not be used. `data` points into the code, so the code has to outlive the
// instruction.
bool JSDisasm_Decode(const UWORD *code, ULONG position, ULONG end, JSInstruction *instruction)
{
    if (position >= end)
        return false;
    UWORD opcode = BE_Read16(code + position);
    if (!JSOpcode_Name(opcode))
        return false;
    instruction->position = position;
    instruction->opcode = opcode;
    instruction->length = 0;
    instruction->data = nullptr;
    instruction->next = position + 1;
    if (JSOpcode_HasData(opcode)) {
        if (position + 1 >= end)
            return false;
        ULONG length = BE_Read16(code + position + 1);
        // The data follows the opcode word and the length word, so it starts two words after the
        // position.
        ULONG next = position + JSOpcode_Words(opcode, length);
        if (next > end)
            return false;
        instruction->length = length;
        instruction->data = reinterpret_cast<const UBYTE *>(code + position + 2);
        instruction->next = next;
    }
    return true;
}

// Takes an instruction that JSDisasm_Decode accepted, which ensures a known opcode. The decoder
// does not compare the data length with the operand's type, so that is done here before a fixed
// number of bytes is read.
std::string JSDisasm_Instruction(const JSInstruction &in)
{
    const JSOpcodeInfo *info = JSOpcode_Info(in.opcode);
    std::string out = info->name;
    char buffer[64];
    switch (info->operand) {
    case JSOPERAND_NONE:
        break;
    case JSOPERAND_INTEGER:
        if (in.length == 4) {
            std::snprintf(buffer, sizeof buffer, " %d", int(LONG(BE_Read32(in.data))));
            out += buffer;
        } else {
            out += " <bad length>";
        }
        break;
    case JSOPERAND_REAL:
        if (in.length == 8) {
            // The bytes are put together as an integer first, which settles the byte order, and
            // the bit pattern is then copied into the double without converting its value.
            uint64_t bits = BE_Read64(in.data);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            char text[JSVALUE_NUMBERTEXT];
            JSValue_NumberText(value, text);
            out += ' ';
            out += text;
        } else {
            out += " <bad length>";
        }
        break;
    case JSOPERAND_POINTER: {
        uint64_t bits = 0;
        // Takes as many bytes as there are, up to eight, with the highest first: the bytes 12 34
        // give 0x1234.
        for (ULONG i = 0; i < in.length && i < 8; i++)
            bits = bits << 8 | in.data[i];
        std::snprintf(buffer, sizeof buffer, " 0x%llx", static_cast<unsigned long long>(bits));
        out += buffer;
        break;
    }
    case JSOPERAND_NAME:
        out += ' ';
        out.append(reinterpret_cast<const char *>(in.data), in.length);
        break;
    case JSOPERAND_TEXT:
        out += ' ';
        append_quoted(out, in.data, in.length);
        break;
    case JSOPERAND_PATTERN:
        out += ' ';
        // The first two bytes are quoted apart from the rest, so data of five bytes prints as a
        // text of two and a text of three. The listing shows two texts even when the data is
        // shorter.
        append_quoted(out, in.data, in.length < 2 ? in.length : 2);
        out += ' ';
        if (in.length > 2)
            append_quoted(out, in.data + 2, in.length - 2);
        else
            out += "\"\"";
        break;
    case JSOPERAND_LINE:
        // Two bytes of line number and the closing zero make three the least possible length.
        // Without the check the unsigned subtraction below would wrap round for shorter data.
        if (in.length >= 3) {
            std::snprintf(buffer, sizeof buffer, " %u ", unsigned(BE_Read16(in.data)));
            out += buffer;
            // The URL ends with its zero, which the length counts.
            append_quoted(out, in.data + 2, in.length - 3);
        } else {
            out += " <bad length>";
        }
        break;
    }
    return out;
}

// The listing ends without a message at the first instruction that does not decode, so a text that
// stops early points to the bad position. Line records are left out unless JSDISASM_LINES is set.
std::string JSDisasm_Text(const UWORD *code, ULONG start, ULONG end, ULONG flags)
{
    std::string out;
    JSInstruction in;
    for (ULONG position = start; JSDisasm_Decode(code, position, end, &in); position = in.next) {
        if (in.opcode == JSOP_LINENO && !(flags & JSDISASM_LINES))
            continue;
        if (flags & JSDISASM_POSITIONS) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%5u  ", unsigned(position));
            out += buffer;
        }
        out += JSDisasm_Instruction(in);
        out += '\n';
    }
    return out;
}

// The stack check. The abstract state of a path: how many values lie on the
// stack, where the call markers are, what the reference slots hold and how
// many scopes are entered.
namespace {

// The kind decides whether giving up a slot also costs a stack value: only slot_property still has
// its object on the stack.
enum SlotKind : UBYTE {
    slot_name,      // a plain name
    slot_property,  // a property whose object lies on the stack below
    slot_held,      // a property whose object the slot has taken over
};

// Paths that meet at one position must have equal states, so a field added here also takes part in
// that comparison. depth counts call markers as values.
struct State {
    LONG depth = 0;
    std::vector<LONG> markers;  // stack index of each call marker
    std::vector<UBYTE> slots;
    LONG scopes = 0;
    bool operator==(const State &) const = default;
};

enum BlockKind { block_none, block_while, block_for, block_switch, block_do, block_forin };

struct Checker {
    const UWORD *code;
    ULONG start;
    ULONG end;
    JSStackReport report;
    // The state before the instruction at each position. It is shared by the main code and the
    // function bodies, and break and continue look up in it how the stack stood when their block
    // began.
    std::map<ULONG, State> seen;
    // Paths still to be followed, each as the position to go on from and the state it arrives
    // with.
    std::vector<std::pair<ULONG, State>> work;
    std::map<ULONG, BlockKind> breakKind;  // the block a break or continue leaves
    std::map<ULONG, ULONG> breakOpener;    // the opening instruction of that block
    std::map<ULONG, ULONG> opener;         // closing instruction -> its opening one
    std::vector<ULONG> functionBodies;

    bool decode(ULONG position, JSInstruction *in) const { return JSDisasm_Decode(code, position, end, in); }

    // Only the first problem is kept, since later ones may merely follow from it. The result is
    // false in each case, so a caller can report and leave in one statement.
    bool fail(ULONG position, const char *what)
    {
        if (report.balanced) {
            report.balanced = false;
            char text[200];
            std::snprintf(text, sizeof text, "%s at %u", what, unsigned(position));
            report.problem = text;
        }
        return false;
    }

    // The interpreter's forward walk: from after `from`, depth 1, opening
    // instructions add one and closing ones take one; the closing one that
    // brings the depth to 0 is found. Returns its position (or the one after
    // it with `past`), 0 when the code ends first.
    ULONG skip(ULONG from, std::initializer_list<UWORD> open, std::initializer_list<UWORD> close, bool past) const
    {
        JSInstruction in;
        if (!decode(from, &in))
            return 0;
        // The instruction at `from` is not counted, so a caller can pass an opening instruction
        // itself. With one nested block after it the depth goes 1, 2, 1, 0 and the second closing
        // one is found.
        LONG depth = 1;
        for (ULONG p = in.next; decode(p, &in); p = in.next) {
            for (UWORD o : open)
                if (in.opcode == o)
                    depth++;
            for (UWORD c : close)
                if (in.opcode == c && --depth == 0)
                    return past ? in.next : p;
        }
        return 0;
    }

    // First pass: pairs loops with their ends and finds, for each break and
    // continue, the block it leaves; collects the function bodies.
    bool scan_structure()
    {
        struct Open {
            UWORD opcode;
            ULONG position;
        };
        // Blocks entered and not yet closed, the innermost at the back.
        std::vector<Open> open;
        JSInstruction in;
        ULONG p = start;
        for (; p < end && decode(p, &in); p = in.next) {
            switch (in.opcode) {
            case JSOP_EX_WHILEBEGIN:
            case JSOP_FOR_PRECOND:
            case JSOP_DO_BEGIN:
            case JSOP_SWITCH_BEGIN:
            case JSOP_FORIN_BEGIN:
                open.push_back({in.opcode, p});
                break;
            case JSOP_FUNC_BEGIN:
            case JSOP_FUNC_BEGIN_EXPR:
                open.push_back({in.opcode, p});
                functionBodies.push_back(in.next);
                break;
            // The middle mark of a for loop is paired with the loop's start but leaves the block
            // open; only FOR_END closes it.
            case JSOP_FOR_BODY:
            case JSOP_FOR_END:
                if (open.empty() || open.back().opcode != JSOP_FOR_PRECOND)
                    return fail(p, "for without its start");
                opener[p] = open.back().position;
                if (in.opcode == JSOP_FOR_END)
                    open.pop_back();
                break;
            case JSOP_EX_WHILEEND:
            case JSOP_DO_COND:
            case JSOP_SWITCH_END:
            case JSOP_FORIN_END:
            case JSOP_FUNC_END: {
                // A function end is not in this table because it has two possible starts; it is
                // matched separately below.
                static const std::pair<UWORD, UWORD> pairs[] = {
                    {JSOP_EX_WHILEEND, JSOP_EX_WHILEBEGIN}, {JSOP_DO_COND, JSOP_DO_BEGIN},
                    {JSOP_SWITCH_END, JSOP_SWITCH_BEGIN}, {JSOP_FORIN_END, JSOP_FORIN_BEGIN}};
                bool match = false;
                for (auto [close, start_op] : pairs)
                    if (close == in.opcode)
                        match = !open.empty() && open.back().opcode == start_op;
                if (in.opcode == JSOP_FUNC_END)
                    match = !open.empty() && (open.back().opcode == JSOP_FUNC_BEGIN ||
                                              open.back().opcode == JSOP_FUNC_BEGIN_EXPR);
                if (!match)
                    return fail(p, "block end without its start");
                // step_loop reads this pair when it jumps back to the start of a loop.
                opener[p] = open.back().position;
                open.pop_back();
                break;
            }
            case JSOP_EX_BREAK:
            case JSOP_EX_CONTINUE: {
                BlockKind kind = block_none;
                // continue goes to the nearest loop, through switches.
                size_t at = open.size();
                // The search passes switches but stops at a function's begin, so a continue inside
                // a function body does not reach a loop around that function. `at` stays one above
                // the index of the chosen block.
                if (in.opcode == JSOP_EX_CONTINUE)
                    while (at > 0 && open[at - 1].opcode == JSOP_SWITCH_BEGIN)
                        at--;
                if (at > 0) {
                    breakOpener[p] = open[at - 1].position;
                    switch (open[at - 1].opcode) {
                    case JSOP_EX_WHILEBEGIN: kind = block_while; break;
                    case JSOP_FOR_PRECOND: kind = block_for; break;
                    case JSOP_DO_BEGIN: kind = block_do; break;
                    case JSOP_SWITCH_BEGIN: kind = block_switch; break;
                    case JSOP_FORIN_BEGIN: kind = block_forin; break;
                    default: break;  // a function's own code: no loop to leave
                    }
                }
                breakKind[p] = kind;
                break;
            }
            case JSOP_END:
                if (!open.empty())
                    return fail(p, "end inside an open block");
                break;
            default:
                break;
            }
        }
        // The loop stops either at the end of the code or at an instruction that does not decode;
        // only the second is a problem.
        if (p < end && !decode(p, &in))
            return fail(p, "undecodable instruction");
        if (!open.empty())
            return fail(open.back().position, "block without its end");
        return true;
    }

    // Position 0 stands for a target that was not found, as skip and next_label return it, so code
    // to be checked has to start above 0. The state is copied, and the caller may go on changing
    // its own.
    void go(ULONG position, const State &state)
    {
        if (position == 0) {
            fail(0, "jump past the end of the code");
            return;
        }
        work.emplace_back(position, state);
    }

    // Values may be taken only down to the innermost call marker, which has to stay itself. With a
    // marker at index 2 and depth 4, one pop leaves 3 and is fine; a second would leave 2 and is
    // reported.
    bool pop(ULONG p, State &s, LONG n)
    {
        s.depth -= n;
        if (s.depth < 0 || (!s.markers.empty() && s.depth <= s.markers.back()))
            return fail(p, "value taken that is not there");
        return true;
    }

    // maxDepth is the highest depth over all walks. A function body counts from its own entry, not
    // from the depth of its caller.
    void push(State &s, LONG n)
    {
        s.depth += n;
        if (s.depth > report.maxDepth)
            report.maxDepth = s.depth;
    }

    // Takes the top slot; `object` tells whether its object comes off the stack.
    bool release_slot(ULONG p, State &s, bool takesObject)
    {
        // For a property whose object is still on the stack, one value comes off together with the
        // slot. Plain names and held objects cost no stack value.
        if (s.slots.empty())
            return fail(p, "no reference slot in use");
        UBYTE kind = s.slots.back();
        s.slots.pop_back();
        return !(takesObject && kind == slot_property) || pop(p, s, 1);
    }

    // The end state allows no slot, marker or scope to be left. `depth` is the number of values
    // expected, which is 1 only when the main code ends with a result.
    bool at_terminal(ULONG p, const State &s, LONG depth)
    {
        if (s.depth != depth)
            return fail(p, depth ? "value count at the end" : "values left over at the end");
        if (!s.slots.empty())
            return fail(p, "reference slot left in use");
        if (!s.markers.empty())
            return fail(p, "call marker left over");
        if (s.scopes)
            return fail(p, "scope left entered");
        return true;
    }

    // What a group of instructions did: go on to the next instruction, the
    // path ends here (also after a problem), or not an instruction of the group.
    enum Step { step_on, step_stop, step_unknown };
    // Ends the path whether the check passed or not, since a failure is already in the report and
    // stops the walk there.
    static Step stopped(bool) { return step_stop; }
    Step step_reference(ULONG p, const JSInstruction &in, State &s, bool inFunction);
    Step step_call(ULONG p, const JSInstruction &in, State &s, bool inFunction);
    Step step_loop(ULONG p, const JSInstruction &in, State &s, bool inFunction);
    Step step_jump(ULONG p, const JSInstruction &in, State &s, bool inFunction);
    bool step(ULONG p, State s, bool inFunction);

    // From `from`: the next label of the switch (DUP or DEFAULT) or its end.
    ULONG next_label(ULONG from) const
    {
        // Labels of nested switches are passed over: an inner begin raises the depth to 1 and its
        // end brings it back to 0, so only the end met at depth 0 belongs to this switch. The
        // position returned is that of the label itself.
        JSInstruction walk;
        LONG depth = 0;
        for (ULONG q = from; decode(q, &walk); q = walk.next) {
            if (walk.opcode == JSOP_SWITCH_BEGIN)
                depth++;
            else if (walk.opcode == JSOP_SWITCH_END && depth-- == 0)
                return q;
            else if ((walk.opcode == JSOP_SWITCH_DUP || walk.opcode == JSOP_SWITCH_DEFAULT) && depth == 0)
                return q;
        }
        return 0;
    }
    void run(ULONG entry, const State &state, bool inFunction);
};

// References, slots, scopes and the value tests that skip.
Checker::Step Checker::step_reference(ULONG p, const JSInstruction &in, State &s, bool)
{
    switch (in.opcode) {
    case JSOP_OP_BOOLAND:
    case JSOP_OP_BOOLOR: {
        UWORD close = in.opcode == JSOP_OP_BOOLAND ? JSOP_OP_BOOLAND_END : JSOP_OP_BOOLOR_END;
        if (!pop(p, s, 1))
            return step_stop;
        // The short way keeps the tested value as the result, while the other way drops it and
        // computes the right operand. From depth 3 the first jumps with 3, and the second goes on
        // with 2 and has to come back to 3 at the end mark.
        State shortcut = s;
        push(shortcut, 1);
        go(skip(p, {in.opcode}, {close}, true), shortcut);
        return step_on;
    }
    case JSOP_OP_SELECT:
        if (!pop(p, s, 1))
            return step_stop;
        // The condition is gone on both ways. This one enters the second branch; the first branch
        // runs on to its SELECT_SKIP, which jumps past the end mark.
        go(skip(p, {JSOP_OP_SELECT}, {JSOP_OP_SELECT_SKIP}, true), s);
        return step_on;
    case JSOP_OP_SELECT_SKIP:
        go(skip(p, {JSOP_OP_SELECT}, {JSOP_OP_SELECT_END}, true), s);
        return step_stop;
    case JSOP_PUSH_VARNAME:
        s.slots.push_back(slot_name);
        return step_on;
    case JSOP_PUSH_REFOP:
        if (s.depth < 1)
            return stopped(fail(p, "property without its object"));
        s.slots.push_back(slot_property);
        return step_on;
    // The index comes off at once, but the object below it stays on the stack until the slot is
    // released.
    case JSOP_PUSH_ARRAYOP:
        if (!pop(p, s, 1))
            return step_stop;
        if (s.depth < 1)
            return stopped(fail(p, "property without its object"));
        s.slots.push_back(slot_property);
        return step_on;
    case JSOP_EVAL_LVALUE:
    case JSOP_EVAL_LVALUE_CHECK:
    case JSOP_DELETE:
        if (!release_slot(p, s, true))
            return step_stop;
        push(s, 1);
        return step_on;
    case JSOP_EVAL_LVALUE_AND_KEEP:
        if (s.slots.empty())
            return stopped(fail(p, "no reference slot in use"));
        // The object moves from the stack into the slot, so a later assignment through this slot
        // must not take it again. slot_held records that.
        if (s.slots.back() == slot_property) {
            if (!pop(p, s, 1))
                return step_stop;
            s.slots.back() = slot_held;
        }
        push(s, 1);
        return step_on;
    // The assigned value stays as the result and only the object under it goes: a property
    // assignment takes depth 2 to 1, a plain name leaves it alone.
    case JSOP_ASSIGN:
    case JSOP_ASSIGNLOCAL:
        if (s.depth < 1)
            return stopped(fail(p, "value taken that is not there"));
        if (!s.slots.empty() && s.slots.back() == slot_property && s.depth < 2)
            return stopped(fail(p, "property without its object"));
        if (!release_slot(p, s, true))
            return step_stop;
        if (s.depth < 1)
            return stopped(fail(p, "value taken that is not there"));
        return step_on;
    case JSOP_ASSIGN_AND_KEEP:
        if (s.slots.empty() || s.depth < 1)
            return stopped(fail(p, "assignment without its parts"));
        // As in EVAL_LVALUE_AND_KEEP the slot stays in use and takes over the object, so that
        // releasing it later costs no stack value.
        if (s.slots.back() == slot_property) {
            if (!pop(p, s, 1))
                return step_stop;
            s.slots.back() = slot_held;
        }
        return step_on;
    case JSOP_ASSIGNPROP:
        if (!release_slot(p, s, false) || !pop(p, s, 1))
            return step_stop;
        return step_on;
    case JSOP_SETIFUNSET:
    case JSOP_FUNC_ASSIGNPARM:
        if (!release_slot(p, s, false))
            return step_stop;
        return step_on;
    case JSOP_PUSH_OCONTEXT:
        if (!pop(p, s, 1))
            return step_stop;
        s.scopes++;
        return step_on;
    case JSOP_POP_OCONTEXT:
        if (--s.scopes < 0)
            return stopped(fail(p, "scope left that was not entered"));
        return step_on;
    // Besides pushing a value this enters a scope, which has to be left again before the code ends
    // or at_terminal reports it.
    case JSOP_CREATEOBJECT:
    case JSOP_CREATEARRAY:
        push(s, 1);
        s.scopes++;
        return step_on;
    default:
        return step_unknown;
    }
}

// Calls, construction, function bodies and the ends of runs.
Checker::Step Checker::step_call(ULONG p, const JSInstruction &in, State &s, bool inFunction)
{
    switch (in.opcode) {
    // The marker's index is the depth before it is pushed: at depth 3 it lies at index 3 and the
    // depth becomes 4.
    case JSOP_FUNC_BEGINPARMS:
        s.markers.push_back(s.depth);
        push(s, 1);
        return step_on;
    case JSOP_FUNC_CALL:
        // The function lies right below its marker, so a marker at index 0 has no function.
        // Cutting the depth to the marker's index removes marker and arguments and lets the result
        // take the function's place: with the function at index 2, the marker at 3 and two
        // arguments, 6 becomes 3.
        if (s.markers.empty() || s.markers.back() < 1)
            return stopped(fail(p, "call without its function and marker"));
        s.depth = s.markers.back();
        s.markers.pop_back();
        return step_on;
    case JSOP_NEW:
        if (s.markers.empty())
            return stopped(fail(p, "new without its marker"));
        if (!release_slot(p, s, false))
            return step_stop;
        // Marker and arguments go here, but no value takes their place yet; NEW_END pushes it.
        s.depth = s.markers.back();
        s.markers.pop_back();
        s.scopes++;  // the new object is `this` until NEW_END
        return step_on;
    case JSOP_NEW_END:
        if (--s.scopes < 0)
            return stopped(fail(p, "new end without its new"));
        push(s, 1);
        return step_on;
    case JSOP_FUNC_PARMCLEANUP:
        // The depth has to be just above the marker, which shows that the parameter bindings took
        // all arguments.
        if (s.markers.empty() || s.depth != s.markers.back() + 1)
            return stopped(fail(p, "parameters without their marker"));
        s.depth = s.markers.back();
        s.markers.pop_back();
        return step_on;
    case JSOP_FUNC_BEGIN:
    case JSOP_FUNC_BEGIN_EXPR: {
        // The path around the function steps over the body, which gets a walk of its own later.
        // Only the expression form leaves a value.
        ULONG after = skip(p, {JSOP_FUNC_BEGIN, JSOP_FUNC_BEGIN_EXPR}, {JSOP_FUNC_END}, true);
        if (in.opcode == JSOP_FUNC_BEGIN_EXPR)
            push(s, 1);
        go(after, s);
        return step_stop;
    }
    case JSOP_FUNC_END:
        if (!inFunction)
            return stopped(fail(p, "function end outside a function"));
        return stopped(at_terminal(p, s, 0));
    case JSOP_FUNC_RETURN:
    case JSOP_FUNC_RETURN_NOVAL:
        // There is no check of what is left over, because a return may leave from the middle of
        // loops and scopes that are still open.
        if (in.opcode == JSOP_FUNC_RETURN && !pop(p, s, 1))
            return step_stop;
        return step_stop;  // the run or the call ends here
    case JSOP_END:
        if (inFunction)
            return stopped(fail(p, "end inside a function"));
        // The main code may end with one value, its result, or with none; more than one is
        // reported.
        if (s.depth == 1)
            report.resultDepth = 1;
        return stopped(at_terminal(p, s, s.depth == 1 ? 1 : 0));
    default:
        return step_unknown;
    }
}

// Branches and loops.
Checker::Step Checker::step_loop(ULONG p, const JSInstruction &in, State &s, bool)
{
    const ULONG next = in.next;
    switch (in.opcode) {
    case JSOP_EX_IF: {
        if (!pop(p, s, 1))
            return step_stop;
        // False: past the else of depth 1, or past the matching end.
        JSInstruction walk;
        // skip cannot serve here, because an else counts only at depth 1 and an endif closes a
        // level. If neither is found the target stays 0 and go reports it.
        LONG depth = 1;
        ULONG target = 0;
        for (ULONG q = next; !target && decode(q, &walk); q = walk.next) {
            if (walk.opcode == JSOP_EX_IF)
                depth++;
            else if (walk.opcode == JSOP_EX_ELSE && depth == 1)
                target = walk.next;
            else if (walk.opcode == JSOP_EX_ENDIF && --depth == 0)
                target = walk.next;
        }
        go(target, s);
        return step_on;
    }
    case JSOP_EX_ELSE:
        // An else is reached at the end of the true branch, so this path jumps over the false
        // branch.
        go(skip(p, {JSOP_EX_IF}, {JSOP_EX_ENDIF}, true), s);
        return step_stop;
    case JSOP_SWITCH_BEGIN:
        // The value stays on the stack while the labels are tested, so nothing is popped here.
        if (s.depth < 1)
            return stopped(fail(p, "switch without its value"));
        return step_on;
    case JSOP_EX_WHILE:
        if (!pop(p, s, 1))
            return step_stop;
        go(skip(p, {JSOP_EX_WHILE}, {JSOP_EX_WHILEEND}, true), s);
        return step_on;
    case JSOP_EX_WHILEEND: {
        JSInstruction open;
        // Back to the condition, just after the loop's start. This does not go on for ever, since
        // run drops a path that reaches a known position.
        if (!decode(opener[p], &open))
            return stopped(fail(p, "while end without its start"));
        go(open.next, s);
        return step_stop;
    }
    // The code of a for loop lies as start, condition, FOR_COND, update, FOR_BODY, body, FOR_END.
    // A false condition therefore goes past FOR_END, and a true one jumps over the update to the
    // body.
    case JSOP_FOR_COND:
        if (!pop(p, s, 1))
            return step_stop;
        go(skip(p, {JSOP_FOR_COND}, {JSOP_FOR_END}, true), s);
        go(skip(p, {JSOP_FOR_COND}, {JSOP_FOR_BODY}, true), s);
        return step_stop;
    case JSOP_FOR_BODY: {
        JSInstruction open;
        if (!decode(opener[p], &open))
            return stopped(fail(p, "for without its start"));
        // The update has just run, so the condition comes next.
        go(open.next, s);
        return step_stop;
    }
    case JSOP_FOR_END: {
        JSInstruction open;
        if (!decode(opener[p], &open))
            return stopped(fail(p, "for without its start"));
        // The update expression: past the condition's test.
        go(skip(open.position, {JSOP_FOR_PRECOND}, {JSOP_FOR_COND}, true), s);
        return step_stop;
    }
    case JSOP_DO_COND: {
        if (!pop(p, s, 1))
            return step_stop;
        JSInstruction open;
        if (!decode(opener[p], &open))
            return stopped(fail(p, "do without its start"));
        // A true condition goes back to the body; a false one runs on to the next instruction.
        go(open.next, s);
        return step_on;
    }
    case JSOP_FORIN_BEGIN:
        if (!release_slot(p, s, false) || !pop(p, s, 1))
            return step_stop;
        return step_on;
    case JSOP_FORIN_NEXT: {
        // Queued before the push, because the path that leaves the loop gets no value while the
        // body starts with one.
        go(skip(p, {JSOP_FORIN_NEXT}, {JSOP_FORIN_END}, true), s);
        push(s, 1);
        return step_on;
    }
    case JSOP_FORIN_END: {
        JSInstruction open;
        if (!decode(opener[p], &open))
            return stopped(fail(p, "for-in end without its start"));
        go(open.next, s);
        return step_stop;
    }
    default:
        return step_unknown;
    }
}

// Switch labels, break and continue.
Checker::Step Checker::step_jump(ULONG p, const JSInstruction &in, State &s, bool)
{
    const ULONG next = in.next;
    switch (in.opcode) {
    case JSOP_SWITCH_CASE: {
        if (!pop(p, s, 1))
            return step_stop;
        // False: on to the next label of this switch, or its end.
        go(next_label(next), s);
        return step_on;
    }
    case JSOP_SWITCH_DEFAULT: {
        // Recorded, then on like a failed case; the switch end comes back here.
        go(next_label(next), s);
        return step_on;
    }
    case JSOP_SWITCH_FALLTHROUGH: {
        // Into the next case body, or to the break before the switch end.
        JSInstruction walk;
        LONG depth = 0;
        // `previous` trails one instruction behind the walk, so at the end of this switch it names
        // the last instruction before that end. A case met first wins, and the target lies behind
        // its test.
        ULONG target = 0, previous = p;
        for (ULONG q = next; !target && decode(q, &walk); previous = q, q = walk.next) {
            if (walk.opcode == JSOP_SWITCH_BEGIN)
                depth++;
            else if (walk.opcode == JSOP_SWITCH_END && depth-- == 0)
                target = previous;
            else if (walk.opcode == JSOP_SWITCH_CASE && depth == 0)
                target = walk.next;
        }
        go(target, s);
        return step_stop;
    }
    case JSOP_EX_BREAK:
    case JSOP_EX_CONTINUE: {
        bool isBreak = in.opcode == JSOP_EX_BREAK;
        // Leaving a block drops what was pushed and left in it since it
        // began (switch values, with-objects), as the interpreter does.
        auto opened = breakOpener.find(p);
        // For example, a continue inside a switch inside a while loop drops the switch value,
        // because the depth falls back to that at the start of the while.
        if (opened != breakOpener.end()) {
            auto before = seen.find(opened->second);
            JSInstruction start;
            if (before != seen.end() && decode(opened->second, &start)) {
                // The recorded state is the one before the opening instruction. FORIN_BEGIN takes
                // the object itself, so inside that loop the stack is one lower: 3 before means 2
                // within.
                LONG depth = before->second.depth - (start.opcode == JSOP_FORIN_BEGIN ? 1 : 0);
                if (s.depth > depth)
                    s.depth = depth;
                if (s.scopes > before->second.scopes)
                    s.scopes = before->second.scopes;
                // A marker at index m exists only while the depth is above m, so those cut off by
                // the lower depth have to go as well.
                while (!s.markers.empty() && s.markers.back() >= s.depth)
                    s.markers.pop_back();
            }
        }
        switch (breakKind[p]) {
        case block_while:
            // A break goes past the loop's end, while a continue goes to the end instruction
            // itself, which then jumps back. Loops nested after this position are skipped as
            // pairs.
            go(skip(p, {JSOP_EX_WHILEBEGIN}, {JSOP_EX_WHILEEND}, isBreak), s);
            break;
        case block_for:
            go(skip(p, {JSOP_FOR_PRECOND}, {JSOP_FOR_END}, isBreak), s);
            break;
        case block_switch:
            // The target is the switch end itself and not the place after it, so its own stack
            // effect still counts on this path.
            go(skip(p, {JSOP_SWITCH_BEGIN}, {JSOP_SWITCH_END}, false), s);
            break;
        case block_forin:
            go(skip(p, {JSOP_FORIN_NEXT}, {JSOP_FORIN_END}, isBreak), s);
            break;
        case block_do: {
            // A do loop lies as body, DO_END, condition, DO_COND. A continue goes to DO_END so
            // that the condition is still tested, and a break goes past DO_COND.
            ULONG doEnd = skip(p, {JSOP_DO_BEGIN}, {JSOP_DO_END}, false);
            if (!isBreak) {
                go(doEnd, s);
                break;
            }
            JSInstruction walk;
            ULONG target = 0;
            // The test of doEnd keeps a failed search from starting a walk at position 0; the
            // target then stays 0 and go reports it.
            for (ULONG q = doEnd; doEnd && !target && decode(q, &walk); q = walk.next)
                if (walk.opcode == JSOP_DO_COND)
                    target = walk.next;
            go(target, s);
            break;
        }
        case block_none:
            break;  // a run-time error: the path ends
        }
        return step_stop;
    }
    default:
        return step_unknown;
    }
}

// Works on a copy of the state, so the one recorded in `seen` does not change. Instructions with a
// fixed effect are done from the table, the others by the four groups.
bool Checker::step(ULONG p, State s, bool inFunction)
{
    JSInstruction in;
    if (!decode(p, &in))
        return fail(p, "undecodable instruction");
    ULONG next = in.next;
    const JSOpcodeInfo *info = JSOpcode_Info(in.opcode);
    if (info->pops == JSOP_REJECTED)
        return fail(p, "instruction the compiler never emits");
    if (info->pops != JSOP_FLOW) {
        // A counted effect, from the instruction table.
        if (info->pops && !pop(p, s, info->pops))
            return false;
        push(s, info->pushes);
        go(next, s);
        return true;
    }
    // Each opcode is handled by one group only, so the order of the groups does not affect the
    // result.
    for (auto group : {&Checker::step_reference, &Checker::step_call, &Checker::step_loop, &Checker::step_jump}) {
        Step taken = (this->*group)(p, in, s, inFunction);
        if (taken == step_unknown)
            continue;
        if (taken == step_on)
            go(next, s);
        return true;
    }
    return fail(p, "instruction without its stack effect");
}

void Checker::run(ULONG entry, const State &state, bool inFunction)
{
    work.clear();
    go(entry, state);
    size_t steps = 0;
    while (!work.empty() && report.balanced) {
        auto [p, s] = work.back();
        work.pop_back();
        // Reaching the end means that the path passed neither an end, a function end nor a return.
        if (p >= end) {
            fail(p, "code runs past its end");
            return;
        }
        // A known position with the same state needs no second walk, which is what ends loops. A
        // different state means that the stack depends on the way taken.
        auto found = seen.find(p);
        if (found != seen.end()) {
            if (!(found->second == s))
                fail(p, "paths meet with different stacks");
            continue;
        }
        seen.emplace(p, s);
        // A bound on the walk that grows with the code: 50 words allow 600 steps.
        if (++steps > 10 * size_t(end - start) + 100) {
            fail(p, "no end to the walk");
            return;
        }
        step(p, s, inFunction);
    }
}

}  // namespace

// The braces below fill the checker in the order of its fields, so a new field needs its place
// there too. A failed structure pass returns at once, because the walk looks up its jumps in the
// maps that pass fills.
JSStackReport JSDisasm_CheckStack(const UWORD *code, ULONG start, ULONG end)
{
    Checker checker{code, start, end, JSStackReport{true, {}, 0, 0, 0}, {}, {}, {}, {}, {}, {}};
    if (!checker.scan_structure())
        return checker.report;
    checker.run(start, State{}, false);
    // Bodies of nested functions are in this list as well, so each gets its own walk. The function
    // count includes a body whose walk failed.
    for (ULONG body : checker.functionBodies) {
        if (!checker.report.balanced)
            break;
        // A call enters with its marker and the arguments above it; the
        // parameter bindings take the arguments, the clean-up the marker.
        State entry;
        entry.markers.push_back(0);
        entry.depth = 1;
        checker.run(body, entry, true);
        checker.report.functions++;
    }
    return checker.report;
}
