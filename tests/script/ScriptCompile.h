/*
 * Each CompiledScript owns one runtime for its whole life: compile() leaves the start offset and
 * any error in the object, and ok(), listing() and stack() read them from there. A further
 * compile() goes into the same runtime, after which start belongs to the latest text.
 */
#pragma once
// Compiling a text into a fresh runtime and reading the code back, for the
// script tests.

#include <string>

#include "script/JSDisasm.h"
#include "script/JSParser.h"
#include "script/JSRuntime.h"

struct CompiledScript {
    JSRuntime *runtime = JSRuntime_Create();
    LONG start = -1;
    JSCompileError error{};

    CompiledScript() = default;
    explicit CompiledScript(const std::string &text, const char *url = "test.js", LONG firstLine = 1)
    {
        compile(text, url, firstLine);
    }
    CompiledScript(const CompiledScript &) = delete;
    CompiledScript &operator=(const CompiledScript &) = delete;
    ~CompiledScript() { JSRuntime_Free(runtime); }

    LONG compile(const std::string &text, const char *url = "test.js", LONG firstLine = 1)
    {
        start = JSParser_Compile(runtime, text.data(), ULONG(text.size()), firstLine, url, &error);
        return start;
    }

    // Both the initial -1 and a start of 0 count as failure, so an object that has compiled
    // nothing is not ok.
    bool ok() const { return start > 0; }

    // The listing without line records, instructions separated by "; ".
    std::string listing(ULONG flags = 0) const
    {
        if (start <= 0)
            return std::string("error: ") + error.message;
        std::string text = JSDisasm_Text(runtime->code, ULONG(start), runtime->used, flags);
        std::string out;
        for (char c : text)
            out += c == '\n' ? std::string("; ") : std::string(1, c);
        // A text "a\nb\n" has become "a; b; " here; the cut drops the separator after the last
        // instruction.
        if (out.size() >= 2)
            out.resize(out.size() - 2);
        return out;
    }

    // Call it only when ok(), since start is not tested here.
    JSStackReport stack() const { return JSDisasm_CheckStack(runtime->code, ULONG(start), runtime->used); }
};
