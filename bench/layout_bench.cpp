// Text measuring and the filling of layout groups: what the parser and the
// flow layout pay per character and per run.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Prefs.h"
#include "document/BreakClass.h"
#include "document/FillerClass.h"
#include "document/Font.h"
#include "document/Layout.h"
#include "document/LayoutGroupClass.h"
#include "document/Text.h"
#include "include/PrefIds.h"
#include "platform/intuition/Object.h"

namespace {

// The lambda runs on the first call only, so the benchmarks share one width table. The font
// preferences are set before the face list is opened, and the table comes back through the last
// argument; it stays null if the call does not fill it in.
const WidthTable *default_widths()
{
    static const WidthTable *widths = [] {
        (void)Prefs_Init();
        Prefs_SetString(PREF_FONT_FACE, "(Default)");
        Prefs_SetString(PREF_FONT_FACE + 1 + 2, "helvetica/12");
        const WidthTable *table = nullptr;
        Font_OpenFaceList("", 2, &table);
        return table;
    }();
    return widths;
}

// Repeats the sentence until it is long enough, then cuts it to exactly length bytes, in mid-word
// if need be: 16 gives "The quick brown ".
std::string sample_text(size_t length)
{
    const std::string words = "The quick brown fox jumps over the lazy dog, and then some more words. ";
    std::string text;
    while (text.size() < length)
        text += words;
    text.resize(length);
    return text;
}

void BM_TextRunWidth(benchmark::State &state)
{
    const WidthTable *widths = default_widths();
    std::string text = sample_text(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Text_RunWidth(reinterpret_cast<const UBYTE *>(text.data()), widths, ULONG(text.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TextRunWidth)->Arg(16)->Arg(4096);

void BM_TextRunFit(benchmark::State &state)
{
    const WidthTable *widths = default_widths();
    std::string text = sample_text(4096);
    // Half the width of the whole text, so the fit has to stop somewhere inside the run instead of
    // at its end.
    LONG available = Text_RunWidth(reinterpret_cast<const UBYTE *>(text.data()), widths, 4096, 0) / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Text_RunFit(reinterpret_cast<const UBYTE *>(text.data()), widths, ULONG(text.size()), available, 0));
    // Half of the 4096 bytes, an estimate of how far the fit gets in half the width; the real
    // count varies a little with the letters' widths.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}
BENCHMARK(BM_TextRunFit);

// A FONT tag's FACE resolved again (the cache hit every FONT tag pays).
void BM_FaceListCached(benchmark::State &state)
{
    // Called for its effect: it sets up the preferences and fonts before a face list is resolved.
    // The table it returns is not needed here.
    default_widths();
    // The first resolving happens outside the loop, so the timed calls repeat a request already
    // made with the same list and size.
    Font_OpenFaceList("Verdana, Arial, Helvetica, sans-serif", 3, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(Font_OpenFaceList("Verdana, Arial, Helvetica, sans-serif", 3, nullptr));
}
BENCHMARK(BM_FaceListCached);

// Runs and breaks added to a body group that is not shown, as the parser
// adds them: items per second.
void BM_GroupAddRuns(benchmark::State &state)
{
    const WidthTable *widths = default_widths();
    // The benchmark library may enter this function several times while it settles on an iteration
    // count, so the three create calls must still succeed when the classes already exist.
    if (!FillerClass_Create() || !BreakClass_Create() || !LayoutGroupClass_Create()) {
        state.SkipWithError("classes");
        return;
    }
    const std::string run = "a run of words ";
    for (auto _ : state) {
        // A new group for each iteration, so that each starts empty. Making and disposing of it is
        // part of the measured time.
        Object *group = NewObject(LayoutGroupClass_Get()->mcc_Class, nullptr, TAG_DONE);
        for (int i = 0; i < state.range(0); ++i) {
            // DoMethod takes variable arguments, so the length is widened to a pointer-sized
            // integer to fill a whole message slot.
            DoMethod(group, MM_Layout_AddText, run.data(), SIPTR(run.size()), nullptr, widths, 0, 0, nullptr);
            // A break follows each eighth run (i = 7, 15, 23 and so on), so 10000 runs bring 1250
            // breaks.
            if (i % 8 == 7)
                DoMethod(group, MM_Layout_AddObject,
                         NewObject(BreakClass_Get()->mcc_Class, nullptr, MA_Break_Kind, 5, TAG_DONE));
        }
        DisposeObject(group);
    }
    // Counts the runs only; the time for the breaks is spread over them.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GroupAddRuns)->Arg(10000);

}  // namespace
