// Compile speed of the script parser on a generated script of about 1 MB
// (functions, loops, object literals, calls and strings). Reports bytes per
// second.

#include <benchmark/benchmark.h>

#include <string>

#include "script/JSParser.h"
#include "script/JSRuntime.h"

namespace {

std::string make_script(size_t size)
{
    std::string text = "<!--\n";
    // The size is tested before each round, so the text ends a little above the requested size.
    // The index goes into the function name, the call and the string, so no two rounds define the
    // same function.
    for (int i = 0; text.size() < size; i++) {
        std::string n = std::to_string(i);
        text += "function f" + n + "(a, b) {\n"
                "  var s = 0, o = {x: a, y: [b, 2, 3], 4: 'four'};\n"
                "  for (var i = 0; i < a.length; i++) { if (a[i] > b) s += a[i] * 2; else s -= 1; }\n"
                "  for (var p in o) document.write(p + \": \" + o[p] + \"\\n\");\n"
                "  switch (s % 3) { case 0: s = parseInt('12', 10); break; default: s = -s; }\n"
                "  while (s > 100 && !done) { s = s >> 1; }\n"
                "  return typeof s == 'number' ? s : /x+y/gi;\n"
                "}\n"
                "window.status = f" + n + "([1, 2, 3], " + n + ") + 'text " + n + "';\n";
    }
    text += "//-->\n";
    return text;
}

void BM_CompileScript(benchmark::State &state)
{
    const std::string text = make_script(1 << 20);
    for (auto _ : state) {
        // A fresh runtime for each round keeps earlier compiled code from piling up; creating and
        // freeing it is part of the measured time.
        JSRuntime *runtime = JSRuntime_Create();
        JSCompileError error;
        LONG start = JSParser_Compile(runtime, text.data(), ULONG(text.size()), 1, "bench.js", &error);
        // A compiled script has a positive start. On failure the runtime is freed here, because
        // the break skips the free at the end of the loop.
        if (start <= 0) {
            state.SkipWithError(error.message);
            JSRuntime_Free(runtime);
            break;
        }
        benchmark::DoNotOptimize(runtime->used);
        JSRuntime_Free(runtime);
    }
    // The real text length is used, since it exceeds the 1 MiB asked for.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompileScript)->Unit(benchmark::kMillisecond);

}  // namespace
