// links: trevane_script
// libFuzzer target: any text through the scanner and parser. It must not
// crash, and code that compiles must keep the value stack balanced.

#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "script/JSDisasm.h"
#include "script/JSParser.h"
#include "script/JSRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    JSRuntime *runtime = JSRuntime_Create();
    if (!runtime)
        return 0;
    JSCompileError error;
    LONG start = JSParser_Compile(runtime, reinterpret_cast<const char *>(data), ULONG(size), 1, "fuzz", &error);
    if (start > 0) {
        JSStackReport report = JSDisasm_CheckStack(runtime->code, ULONG(start), runtime->used);
        if (!report.balanced) {
            std::fprintf(stderr, "unbalanced code: %s\n", report.problem.c_str());
            std::abort();
        }
    } else if (runtime->used != 1) {
        std::abort();
    }
    JSRuntime_Free(runtime);
    return 0;
}
