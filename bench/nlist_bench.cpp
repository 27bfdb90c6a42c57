// Filling a laid-out list with 10 000 and 100 000 rows, at the bottom and
// sorted, one row at a time and as one array, and scrolling through it a
// page at a time: the time per row should stay flat as the list grows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/BitMap.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NListClass.h"

namespace {

// Two columns from "name|number" texts.
IPTR display_row(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<const char **>(array);
    // A null entry asks for the column titles.
    if (!entry) {
        columns[0] = "Name";
        columns[1] = "Number";
        return 0;
    }
    auto text = static_cast<const char *>(entry);
    columns[0] = text;
    // Skips the four characters of "row ", so "row 0000042" gives "0000042" here while the first
    // column shows the whole text. Both columns point into the entry and nothing is allocated, so
    // the entry's text must outlive the list's use of it.
    columns[1] = text + 4;
    return 0;
}

Hook g_display{display_row, nullptr};

// Texts in a shuffled order, so sorted inserts land all over the list.
const std::vector<std::string> &texts(size_t count)
{
    static std::vector<std::string> all;
    // Only the set for the latest count is kept. Asking for another count frees the old strings
    // and every pointer taken from them, so the benchmarks gather their entries anew on each run.
    if (all.size() != count) {
        all.clear();
        char text[32];
        for (size_t i = 0; i < count; ++i) {
            // Padding with zeros makes the order by text equal the order by number: "row 0000009"
            // sorts before "row 0000010".
            std::snprintf(text, sizeof text, "row %07zu", i);
            all.emplace_back(text);
        }
        // The fixed seed gives the same shuffle in every run, so results can be compared.
        std::shuffle(all.begin(), all.end(), std::mt19937(42));
    }
    return all;
}

// An empty two-column list with a title row, already laid out on a 640 x 480 bitmap when the
// constructor ends. Rows are thus added to a list that is on display, which has to keep its view
// up to date.
struct Scene {
    MUI_RenderInfo ri{};
    RastPort rp{};
    BitMap *bitmap = AllocBitMap(640, 480, 24, BMF_CLEAR, nullptr);
    Object *list = nullptr;

    Scene()
    {
        InitRastPort(&rp);
        rp.BitMap = bitmap;
        MUI_InitRenderInfo(&ri, &rp);
        list = MUI_NewObject("NList.mcc", MUIA_List_DisplayHook, &g_display, MUIA_List_Format, "BAR,",
                             MUIA_List_Title, TRUE, TAG_DONE);
        MUI_LayoutInto(list, &ri, 0, 0, 640, 480);
    }
    ~Scene()
    {
        // The layout is undone first, then the list goes, and the render info and bitmap it draws
        // with go last.
        MUI_Unlayout(list);
        MUI_DisposeObject(list);
        MUI_FreeRenderInfo(&ri);
        FreeBitMap(bitmap);
    }
};

void per_row(benchmark::State &state, size_t count)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    // Shows seconds per row: 10000 rows in 5 ms an iteration give 0.5 microseconds.
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(count),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// Fills an empty list with the shuffled rows and draws it, at the given position, either in one
// message or with one message a row.
void insert_rows(benchmark::State &state, IPTR position, bool asArray)
{
    size_t count = static_cast<size_t>(state.range(0));
    const std::vector<std::string> &words = texts(count);
    std::vector<APTR> entries;
    // The entries are the strings' own characters, not copies. The const_cast only fits them to
    // the untyped entry pointer.
    for (const std::string &word : words)
        entries.push_back(const_cast<char *>(word.c_str()));
    for (auto _ : state) {
        // Building the scene here and taking it down below are not timed, so the figure covers
        // inserting and one redraw.
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        if (asArray) {
            DoMethod(scene->list, MUIM_List_Insert, entries.data(), static_cast<SIPTR>(count), position);
        } else {
            for (APTR entry : entries)
                DoMethod(scene->list, MUIM_List_InsertSingle, entry, position);
        }
        // Inside the timed part, so any drawing the list has put off until now is counted as well.
        MUI_Redraw(scene->list, MADF_DRAWOBJECT);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    per_row(state, count);
}

void BM_InsertSingleBottom(benchmark::State &state) { insert_rows(state, MUIV_List_Insert_Bottom, false); }
void BM_InsertSingleSorted(benchmark::State &state) { insert_rows(state, MUIV_List_Insert_Sorted, false); }
void BM_InsertArrayBottom(benchmark::State &state) { insert_rows(state, MUIV_List_Insert_Bottom, true); }
void BM_InsertArraySorted(benchmark::State &state) { insert_rows(state, MUIV_List_Insert_Sorted, true); }
// Puts each new row ahead of all the earlier ones, which is costly for a store that must shift its
// rows to make room.
void BM_InsertSingleTop(benchmark::State &state) { insert_rows(state, MUIV_List_Insert_Top, false); }

BENCHMARK(BM_InsertSingleBottom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSingleSorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertArrayBottom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertArraySorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSingleTop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A page down at a time from the top to the bottom, each page drawn.
void BM_ScrollThrough(benchmark::State &state)
{
    size_t count = static_cast<size_t>(state.range(0));
    const std::vector<std::string> &words = texts(count);
    std::vector<APTR> entries;
    for (const std::string &word : words)
        entries.push_back(const_cast<char *>(word.c_str()));
    Scene scene;
    // Filled once, before the timing; the iterations only move the view.
    DoMethod(scene.list, MUIM_List_Insert, entries.data(), static_cast<SIPTR>(count), MUIV_List_Insert_Bottom);
    // Starting at 1 keeps the page step from being zero if GetAttr leaves the variable untouched.
    IPTR visible = 1;
    GetAttr(MUIA_List_Visible, scene.list, &visible);
    for (auto _ : state) {
        // With 20 rows visible, 10000 rows take 500 steps, the last one to row 9980.
        for (IPTR first = 0; first < count; first += visible)
            SetAttrs(scene.list, MUIA_List_First, first, TAG_DONE);
        // The jump back to the top is timed too, and leaves each iteration with the same starting
        // point.
        SetAttrs(scene.list, MUIA_List_First, 0, TAG_DONE);
    }
    per_row(state, count);
}
BENCHMARK(BM_ScrollThrough)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sorting by a column by title click.
void BM_SortByColumn(benchmark::State &state)
{
    size_t count = static_cast<size_t>(state.range(0));
    const std::vector<std::string> &words = texts(count);
    std::vector<APTR> entries;
    for (const std::string &word : words)
        entries.push_back(const_cast<char *>(word.c_str()));
    Scene scene;
    DoMethod(scene.list, MUIM_List_Insert, entries.data(), static_cast<SIPTR>(count), MUIV_List_Insert_Bottom);
    // The rows are not shuffled again between iterations: the first sort meets them in shuffled
    // order, the later ones in the order the sort before left.
    for (auto _ : state)
        DoMethod(scene.list, MUIM_NList_Sort3, 1, MUIV_NList_Sort3_Toggle);
    per_row(state, count);
}
BENCHMARK(BM_SortByColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
