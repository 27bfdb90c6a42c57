// Laying out and drawing a group of many Text objects: the time per object
// should stay flat as the number of objects grows (the layout is linear).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/graphics/BitMap.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// An off-screen 800 x 600 bitmap with a render info drawing into it, and a group of count Text
// objects. The group is only built here: each benchmark lays it out, and must undo that layout
// before the scene goes, since the destructor disposes of the group without doing so.
struct Scene {
    MUI_RenderInfo ri{};
    RastPort rp{};
    BitMap *bitmap = AllocBitMap(800, 600, 24, BMF_CLEAR, nullptr);
    Object *group = nullptr;

    explicit Scene(int count)
    {
        // InitRastPort resets the whole RastPort, so the bitmap is attached after it and before
        // the render info is set up from it.
        InitRastPort(&rp);
        rp.BitMap = bitmap;
        MUI_InitRenderInfo(&ri, &rp);
        group = MUI_NewObject("Group.mui", MUIA_Group_Spacing, 1, TAG_DONE);
        char text[32];
        for (int i = 0; i < count; ++i) {
            // The literal is split after \x1b because a hex escape takes in all the hex digits
            // that follow, and b is one. The longest text, for i = 9999, is 21 characters and a
            // null, within the 32 bytes.
            std::snprintf(text, sizeof text, "Line \x1b" "b%d\x1b" "n of text", i);
            DoMethod(group, OM_ADDMEMBER, MUI_NewObject("Text.mui", MUIA_Text_Contents, text, TAG_DONE));
        }
    }
    ~Scene()
    {
        // Taken down in the reverse order of setting up, so the bitmap outlives what draws into
        // it.
        MUI_DisposeObject(group);
        MUI_FreeRenderInfo(&ri);
        FreeBitMap(bitmap);
    }
};

void BM_LayoutAndDrawTexts(benchmark::State &state)
{
    int count = static_cast<int>(state.range(0));
    Scene scene(count);
    // Tall enough for every line at its minimum, so nothing is squeezed.
    LONG height = 20 * count;
    for (auto _ : state) {
        // Each iteration lays out, draws and undoes the layout, so the next one starts again from
        // a group that is not laid out.
        MUI_LayoutInto(scene.group, &scene.ri, 0, 0, 800, height);
        MUI_Redraw(scene.group, MADF_DRAWOBJECT);
        MUI_Unlayout(scene.group);
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The inverted rate is seconds per object: 1000 objects in 2 ms an iteration show as 2
    // microseconds.
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutAndDrawTexts)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterChange(benchmark::State &state)
{
    int count = static_cast<int>(state.range(0));
    Scene scene(count);
    MUI_LayoutInto(scene.group, &scene.ri, 0, 0, 800, 20 * count);
    for (auto _ : state) {
        // Nothing changes between the two calls, so the time is that of the relayout which ends a
        // change, without adding or removing children.
        DoMethod(scene.group, MUIM_Group_InitChange);
        DoMethod(scene.group, MUIM_Group_ExitChange);
    }
    state.SetItemsProcessed(state.iterations() * count);
    MUI_Unlayout(scene.group);
}
BENCHMARK(BM_RelayoutAfterChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
