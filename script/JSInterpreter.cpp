// The interpreter: one loop over the instructions of a runtime's code, each
// case handing its instruction to a named operation.

#include "script/JSInterp.h"
#include "script/JSInterpFast.h"
#include "script/JSRun.h"

// Case labels go by the dispatch key of an opcode, not the opcode itself, so a case added here
// must use K to agree with the byte the switch reads.
#define K(name) case JSInterp_DispatchKey(JSOP_##name)

// Runs from `start` until ip reaches `end`. A handler that takes ip moves control by returning the
// next position, and a case stops the loop by setting ip to `end`.
void JSInterp::run(ULONG start)
{
    // The bound is cut to the code in use before anything is read; match() and branch() stop their
    // walks at this same `end`.
    if (end > runtime->used)
        end = runtime->used;
    decode();
    hoist(start);
    ULONG ip = start;
    while (ip < end) {
        uint64_t w = word(ip);
        UWORD o = UWORD(w);
        ULONG here = ip;
        // ip is already past the instruction when its case runs: at 40 with 6 in the upper half of
        // the word, `here` stays 40 for reading operands and ip is 46, where matching and loop
        // markers begin.
        ip += ULONG(w >> 32);
        switch (UBYTE(w >> 16)) {
        K(OP_SUB): K(OP_MUL): K(OP_DIV): K(OP_MOD): arithmetic(o); break;
        K(OP_ADD): add(); break;
        K(OP_ADDONE): K(OP_SUBONE): K(OP_NEGATE): step_top(o); break;
        K(OP_BINAND): K(OP_BINOR): K(OP_BINEOR): bitwise(o); break;
        K(OP_BINNEG): complement(); break;
        K(OP_GG): K(OP_LL): K(OP_GGG): shift(o); break;
        K(OP_BOOLNEG): JSStack_PushBoolean(context, !pop_condition()); break;
        // A false left side skips the right one and leaves the boolean false, so `0 && f()` gives
        // false, not 0. A true one leaves nothing, and the right side's own value becomes the
        // result.
        K(OP_BOOLAND):
            if (!pop_condition()) {
                ip = next(match(ip, JSOP_OP_BOOLAND, JSOP_OP_BOOLAND, JSOP_OP_BOOLAND_END));
                JSStack_PushBoolean(context, 0);
            }
            break;
        K(OP_BOOLOR):
            if (pop_condition()) {
                ip = next(match(ip, JSOP_OP_BOOLOR, JSOP_OP_BOOLOR, JSOP_OP_BOOLOR_END));
                JSStack_PushBoolean(context, 1);
            }
            break;
        // These only mark where jumps land; reached in sequence they do nothing.
        K(OP_BOOLAND_END): K(OP_BOOLOR_END): K(OP_SELECT_END): K(EX_ENDIF): K(DO_END): break;
        K(OP_LT): K(OP_GT): K(OP_LTEQ): K(OP_GTEQ): K(OP_EQ): compare(o); break;
        K(OP_STREQ): strict_equal(); break;
        K(OP_SELECT):
            if (!pop_condition())
                ip = next(match(ip, JSOP_OP_SELECT, JSOP_OP_SELECT, JSOP_OP_SELECT_SKIP));
            break;
        // Reached after the first arm has run, since a false condition lands just behind this
        // instruction; it jumps over the second arm.
        K(OP_SELECT_SKIP): ip = next(match(ip, JSOP_OP_SELECT, JSOP_OP_SELECT, JSOP_OP_SELECT_END)); break;
        K(OP_TYPEOF): typeof_top(); break;
        K(OP_POPVAL): JSStack_Drop(context); break;
        K(PUSH_ARRAYOP): ip = array_operator(ip); break;
        K(PUSH_OCONTEXT): enter_with(); break;
        K(POP_OCONTEXT): JSScope_Pop(context); break;
        K(EVAL_LVALUE): read_reference(false, ip); break;
        K(EVAL_LVALUE_CHECK): read_reference(true, ip); break;
        K(EVAL_LVALUE_AND_KEEP): JSRun_ResolveReference(context, true, true); break;
        K(ASSIGN): store(false, ip); break;
        K(ASSIGN_AND_KEEP): JSRun_Assign(context, JSASSIGN_NORMAL); break;
        K(ASSIGNPROP): assign_initialiser(); break;
        K(ASSIGNLOCAL): store(true, ip); break;
        K(ASSIGNARRAY): assign_element(); break;
        K(SETIFUNSET): set_if_unset(); break;
        K(EX_DEBUG): debug(); break;
        K(EX_IF): K(EX_WHILE): ip = branch(o, ip, pop_condition()); break;
        // Reached only from the end of a taken IF part: a false condition continues behind the
        // ELSE.
        K(EX_ELSE): ip = next(match(ip, JSOP_EX_IF, JSOP_EX_IF, JSOP_EX_ENDIF)); break;
        // The marker keeps the start of the condition, so EX_WHILEEND tests it again each round;
        // the marker goes when branch() finds it false.
        K(EX_WHILEBEGIN): JSBlock_Push(context, JSBLOCK_WHILE, ip); break;
        K(EX_WHILEEND):
            tick();
            ip = loop_start(JSBLOCK_WHILE);
            break;
        K(EX_BREAK): K(EX_CONTINUE): ip = break_or_continue(o, ip); break;
        K(FUNC_END): ip = function_end_return(ip); break;
        // With no call of this run to return from, do_return changes nothing: the value stays on
        // the stack and the run ends.
        K(FUNC_RETURN):
            if (!do_return(&ip))
                ip = end;
            break;
        // do_return takes the top value as the result, so one must be there first.
        K(FUNC_RETURN_NOVAL):
            JSStack_PushUndefined(context);
            if (!do_return(&ip))
                ip = end;
            break;
        K(FUNC_CALL):
            if (!quick_call(&ip))
                call(&ip, false, JSStack_UnwindToMarker(context, true));
            break;
        K(FUNC_ASSIGNPARM): assign_parameter(); break;
        K(FUNC_PARMCLEANUP): parameter_cleanup(); break;
        K(FUNC_BEGINPARMS): JSStack_PushMarker(context); break;
        K(EVAL): eval(); break;
        // The code lies as condition, FOR_COND, step, FOR_BODY, body, FOR_END, but runs condition,
        // body, step. FOR_COND jumps over the step, FOR_END goes back to it, and FOR_BODY returns
        // to the condition. Both backward jumps tick, so a loop with no other ticks, starting from
        // zero, reaches the time check in its 33rd round.
        K(FOR_PRECOND): JSBlock_Push(context, JSBLOCK_FOR, ip); break;
        K(FOR_COND): ip = for_condition(ip, pop_condition()); break;
        K(FOR_BODY):
            tick();
            ip = loop_start(JSBLOCK_FOR);
            break;
        K(FOR_END): ip = for_end(); break;
        K(ISNAN): JSStack_PushBoolean(context, std::isnan(JSStack_PopNumber(context))); break;
        K(ISFINITE): JSStack_PushBoolean(context, std::isfinite(JSStack_PopNumber(context))); break;
        K(PARSEINT): parse_int(); break;
        K(PARSEFLOAT): parse_float(); break;
        K(MAKESTRING): make_string(); break;
        K(MAKENUMBER): JSStack_PushNumber(context, JSStack_PopNumber(context)); break;
        K(ESCAPE): escape_top(); break;
        K(UNESCAPE): unescape_top(); break;
        K(PUSH_THIS): JSStack_PushObject(context, context->thisObject); break;
        K(PUSH_NULL): JSStack_PushObject(context, nullptr); break;
        K(PUSH_UNDEFINED): JSStack_PushUndefined(context); break;
        K(CREATEOBJECT): K(CREATEARRAY): create_object(o); break;
        K(NEW): construct(&ip); break;
        K(NEW_END): construct_end(); break;
        K(DELETE): delete_reference(); break;
        K(END): ip = end; break;
        K(FUNC_BEGIN_EXPR): function_expression(&ip); break;
        K(SWITCH_BEGIN): JSBlock_Push(context, JSBLOCK_SWITCH, 0); break;  // position: the recorded default
        K(SWITCH_DUP): duplicate_top(); break;
        K(SWITCH_CASE): ip = switch_case(ip); break;
        K(SWITCH_FALLTHROUGH): ip = switch_fallthrough(ip); break;
        K(SWITCH_DEFAULT): ip = switch_default(ip); break;
        K(SWITCH_END): ip = switch_end(ip); break;
        K(DO_BEGIN): JSBlock_Push(context, JSBLOCK_DO, ip); break;
        K(DO_COND): ip = do_condition(ip); break;
        K(FORIN_BEGIN): forin_begin(ip); break;
        K(FORIN_NEXT): ip = forin_next(ip); break;
        K(FORIN_END):
            tick();
            ip = loop_start(JSBLOCK_FORIN);
            break;
        K(LINENO): set_line(here); break;
        K(PUSH_INT): ip = push_integer(here, ip); break;
        K(PUSH_REAL): ip = push_real(here, ip); break;
        K(PUSH_STR): push_string(here); break;
        K(PUSH_BOOL): push_boolean(here); break;
        K(PUSH_OBJECT): push_object(here); break;
        K(PUSH_FUNCPTR): push_function(here); break;
        // Two shortcuts come before the general path, and 0 from either means not taken.
        // quick_name returns the position to go on from, first_member_read a distance to add to
        // ip.
        K(PUSH_VARNAME):
            if (ULONG after = quick_name(here, ip, w)) {
                ip = after;
                break;
            }
            if (w & WORD_MEMBER) [[unlikely]]
                if (ULONG taken = first_member_read(here, ip)) {
                    ip += taken;
                    break;
                }
            [[fallthrough]];
        K(PUSH_REFOP): name_slot(here, o); break;
        // A body met in sequence is stepped over; it runs only when a call sets ip into it.
        K(FUNC_BEGIN): ip = next(function_end(ip)); break;
        K(CREATE_REGEXP): create_regexp(here); break;
        default: JSContext_Raise(context, JSERR_UNKNOWNOPCODE);
        }
    }
}

#undef K

void JSRun_Interpret(JSContext *context, ULONG start, ULONG end)
{
    JSInterp interp{context, context->runtime, end};
    interp.run(start);
}
