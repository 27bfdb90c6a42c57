// Client-side image maps: COORDS read into points, the geometric hit tests
// of every shape (edges, a circle's own centre, vertices level with the
// point, coordinates far right, polygons of many points), the first area
// appended winning, maps found by name, SHAPE DEFAULT, the outline drawn
// twice leaving the picture as it was, and the activation of an area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementClasses.h"
#include "PageHost.h"
#include "core/MethodQueue.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImageMapClass.h"
#include "document/LinkAreaClass.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

using element_test::make;

// Base element classes come first, since the map and area classes are created after them. A failed
// ASSERT returns from this helper only: called from SetUp it keeps the test body from running, but
// a plain TEST that calls it goes on to its next line.
void make_map_classes()
{
    element_test::make_classes();
    ASSERT_TRUE(ImageMap_CreateClass());
    ASSERT_TRUE(ImageMapArea_CreateClass());
}

// Builds a linked area and then hands it its coordinates in a second step, the order the tests
// here rely on. The caller owns the object and must dispose of it; null comes back when creation
// failed, with the failure already recorded.
Object *area(LONG shape, const char *coords, const char *href = "http://example.org/a")
{
    Object *obj = make(ImageMapArea_GetClass(), MA_Link_Href, href);
    EXPECT_NE(obj, nullptr);
    if (obj) {
        // The shape goes along with the text because it decides how the numbers are treated: a
        // polygon loses its closing point and is rotated, a rectangle is kept as written. The cast
        // makes the shape a full message word in the variadic call.
        EXPECT_EQ(DoMethod(obj, MM_ImageMapArea_SetCoords, IPTR(shape), coords), 1u);
    }
    return obj;
}

// Writes the stored points as "x,y" pairs with one blank between them, so that a table row can be
// compared as plain text. An object that yields no points gives "(no area)", which no expected
// text equals.
std::string points_of(Object *obj)
{
    LONG shape = -1;
    const ImageMapPoint *points = nullptr;
    ULONG count = 0;
    if (!ImageMapArea_GetPoints(obj, &shape, &points, &count))
        return "(no area)";
    std::string out;
    // The blank goes in front of every pair but the first, so nothing trails: two points give "1,2
    // 0,0".
    for (ULONG i = 0; i < count; ++i)
        out += (i ? " " : "") + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    return out;
}

// One row of the reading test: the attribute text, and the points as points_of writes them after
// clamping, dropping and rotating, not as they stood in the text.
struct CoordsRow {
    LONG shape;
    const char *coords;
    const char *points;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CoordsRow; without it a failing row is printed as raw bytes.
void PrintTo(const CoordsRow &row, std::ostream *os) { *os << '"' << row.coords << '"'; }

class Coords : public ::testing::TestWithParam<CoordsRow> {
protected:
    void SetUp() override { make_map_classes(); }
};

// Compares the stored points rather than a hit, so a wrong order or a lost point shows even where
// the hit test would give the same answer.
TEST_P(Coords, AreReadIntoPoints)
{
    const CoordsRow &row = GetParam();
    Object *obj = area(row.shape, row.coords);
    EXPECT_EQ(points_of(obj), row.points) << row.coords;
    DisposeObject(obj);
}

// Two rows traced: the first has four pairs, the fourth equal to the first, so three stay. In
// "30,30 50,10 10,10 0,20" the least y is 10, shared by 50,10 and 10,10; the lesser x wins, and
// the list is turned to start there with its cyclic order kept: 10,10 0,20 30,30 50,10.
INSTANTIATE_TEST_SUITE_P(
    Rows, Coords,
    ::testing::Values(
        // The closing point of a polygon is dropped.
        CoordsRow{IMAGEMAP_SHAPE_POLYGON, "10, 10, 20, 10, 20, 20, 10, 10", "10,10 20,10 20,20"},
        // A lone last number is ignored; at least two points are kept.
        CoordsRow{IMAGEMAP_SHAPE_RECT, "1,2,3", "1,2 0,0"},
        CoordsRow{IMAGEMAP_SHAPE_RECT, "", "0,0 0,0"},
        // Runs of commas and blanks separate; signs are read; a number
        // ends at the first other character.
        CoordsRow{IMAGEMAP_SHAPE_RECT, "10 , 20,,30 40", "10,20 30,40"},
        CoordsRow{IMAGEMAP_SHAPE_RECT, "-5,+7,12px,9.5", "-5,7 12,9"},
        // A polygon starts at its point of least y, then least x, in order.
        CoordsRow{IMAGEMAP_SHAPE_POLYGON, "30,30 50,10 10,10 0,20", "10,10 0,20 30,30 50,10"},
        // Page numbers beyond any coordinate are clamped.
        CoordsRow{IMAGEMAP_SHAPE_RECT, "99999999999,0,1,1", "131068,0 1,1"}),
    [](const ::testing::TestParamInfo<CoordsRow> &info) { return "row" + std::to_string(info.index); });

// One point asked of one shape. The name becomes part of the test's name, so it must be unique in
// the table and hold only letters, digits or underscores.
struct HitRow {
    const char *name;
    LONG shape;
    const char *coords;
    LONG x, y;
    bool inside;
};

void PrintTo(const HitRow &row, std::ostream *os) { *os << row.name; }

class HitTest : public ::testing::TestWithParam<HitRow> {
protected:
    void SetUp() override { make_map_classes(); }
};

// Asks a single area directly, without a map around it, so the geometry is tested apart from the
// choice between areas.
TEST_P(HitTest, IsGeometric)
{
    const HitRow &row = GetParam();
    Object *obj = area(row.shape, row.coords);
    // The signed cast carries a negative coordinate over as a full word; the row RectAbove asks at
    // y = -1 and depends on it.
    IPTR hit = DoMethod(obj, MM_ImageMap_HitTest, SIPTR(row.x), SIPTR(row.y));
    EXPECT_EQ(hit != 0, row.inside) << row.coords << " at " << row.x << "," << row.y;
    // A hit is answered with the area object itself, not with a mere 1. The map test below expects
    // the same kind of answer from a whole map.
    if (hit) {
        EXPECT_EQ(hit, reinterpret_cast<IPTR>(obj));
    }
    DisposeObject(obj);
}

// Numbers behind some rows: 57,57 is 7 off the centre both ways, 49 + 49 = 98, within 10 squared;
// 58,58 gives 64 + 64 = 128, outside. At y = 20 the notch reaches from x = 7.5 to 22.5, so 15 is
// out and 5 is in. For HugeCircle 70000 squared twice is 9.8 thousand million, below the radius
// squared of 10 thousand million, and both need more than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Rows, HitTest,
    ::testing::Values(
        // Rectangles include their edges, with corners in either order.
        HitRow{"RectCorner", IMAGEMAP_SHAPE_RECT, "0,0,100,50", 100, 50, true},
        HitRow{"RectRightOfEdge", IMAGEMAP_SHAPE_RECT, "0,0,100,50", 101, 50, false},
        HitRow{"RectOrigin", IMAGEMAP_SHAPE_RECT, "0,0,100,50", 0, 0, true},
        HitRow{"RectAbove", IMAGEMAP_SHAPE_RECT, "0,0,100,50", 50, -1, false},
        HitRow{"RectSwappedCorners", IMAGEMAP_SHAPE_RECT, "100,50,0,0", 30, 30, true},
        // Circles hold what lies within the radius, their centre too.
        HitRow{"CircleCentre", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 50, 50, true},
        HitRow{"CircleRightOfCentre", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 57, 50, true},
        HitRow{"CircleDiagonalIn", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 57, 57, true},
        HitRow{"CircleDiagonalOut", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 58, 58, false},
        HitRow{"CircleInside", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 45, 52, true},
        HitRow{"CircleRim", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 60, 50, true},
        HitRow{"CircleBeyondRim", IMAGEMAP_SHAPE_CIRCLE, "50,50,10", 61, 50, false},
        // Polygons: even-odd, with their edges.
        HitRow{"TriangleInside", IMAGEMAP_SHAPE_POLYGON, "10,10,20,10,20,20", 15, 12, true},
        HitRow{"TriangleNearEdge", IMAGEMAP_SHAPE_POLYGON, "10,10,20,10,20,20", 19, 15, true},
        HitRow{"TriangleOnEdge", IMAGEMAP_SHAPE_POLYGON, "10,10,20,10,20,20", 20, 15, true},
        HitRow{"TriangleLeftOfDiagonal", IMAGEMAP_SHAPE_POLYGON, "10,10,20,10,20,20", 12, 15, false},
        HitRow{"TriangleRight", IMAGEMAP_SHAPE_POLYGON, "10,10,20,10,20,20", 25, 15, false},
        // A vertex level with the point to its right is crossed once.
        HitRow{"DiamondLevelWithVertex", IMAGEMAP_SHAPE_POLYGON, "50,40,60,50,50,60,40,50", 45, 50, true},
        HitRow{"DiamondLeftOfVertex", IMAGEMAP_SHAPE_POLYGON, "50,40,60,50,50,60,40,50", 30, 50, false},
        // A concave polygon: the notch is outside.
        HitRow{"NotchOutside", IMAGEMAP_SHAPE_POLYGON, "0,0,30,0,30,30,15,10,0,30", 15, 20, false},
        HitRow{"NotchArm", IMAGEMAP_SHAPE_POLYGON, "0,0,30,0,30,30,15,10,0,30", 5, 20, true},
        // Far right of any screen.
        HitRow{"FarRight", IMAGEMAP_SHAPE_POLYGON, "3000,0,4000,0,4000,100,3000,100", 3500, 50, true},
        HitRow{"FarRightRect", IMAGEMAP_SHAPE_RECT, "3000,0,4000,100", 3999, 99, true},
        // Products beyond 32 bits.
        HitRow{"HugeTriangle", IMAGEMAP_SHAPE_POLYGON, "-100000,-100000,100000,-100000,0,100000", 0, 0, true},
        HitRow{"HugeCircle", IMAGEMAP_SHAPE_CIRCLE, "0,0,100000", 70000, 70000, true}),
    [](const ::testing::TestParamInfo<HitRow> &info) { return std::string(info.param.name); });

// Guards against a point list that is cut short: both probes lie beside the last steps, where the
// answer depends on points near the end of the list.
TEST(ImageMapPolygon, ManyPointsCountToTheLast)
{
    make_map_classes();
    // A staircase of 200 points: the step near its end is inside.
    std::string coords;
    std::vector<ImageMapPoint> points;
    // Each turn adds the two ends of one tread, so 99 turns give 198 points, the last being
    // 990,980.
    for (LONG i = 0; i < 99; ++i) {
        points.push_back({i * 10, i * 10});
        points.push_back({i * 10 + 10, i * 10});
    }
    // These two corners close the figure along the bottom and back to the left side, making 200
    // points. The inside is the part below the stairs, y growing downwards.
    points.push_back({990, 1000});
    points.push_back({0, 1000});
    // The text ends in a comma, which must not produce a further number. The first point, 0,0, is
    // already the topmost and differs from the last, so neither rotation nor dropping changes the
    // list.
    for (const ImageMapPoint &p : points)
        coords += std::to_string(p.x) + "," + std::to_string(p.y) + ",";
    ASSERT_EQ(points.size(), 200u);
    Object *obj = area(IMAGEMAP_SHAPE_POLYGON, coords.c_str());
    // At y = 985 the figure reaches from x = 0 to 990, so 975 is inside. At y = 975 the riser
    // stands at x = 980, so 985 is outside.
    EXPECT_NE(DoMethod(obj, MM_ImageMap_HitTest, SIPTR(975), SIPTR(985)), 0u);
    EXPECT_EQ(DoMethod(obj, MM_ImageMap_HitTest, SIPTR(985), SIPTR(975)), 0u);
    DisposeObject(obj);
}

// The two rectangles overlap from 25,25 to 50,50, which lets one probe tell which area is
// preferred.
TEST(ImageMapClass, TheFirstAreaAppendedWinsAndNamesMatchWithoutCase)
{
    make_map_classes();
    Object *map = make(ImageMap_GetClass(), MA_ImageMap_Name, "name");
    Object *first = area(IMAGEMAP_SHAPE_RECT, "0,0,50,50", "http://example.org/first");
    Object *second = area(IMAGEMAP_SHAPE_RECT, "25,25,100,100", "http://example.org/second");
    // The order of these two calls is what the test is about: swapped, the probe at 30,30 would
    // find the other area.
    DoMethod(map, MM_JsArrayAppend, first);
    DoMethod(map, MM_JsArrayAppend, second);
    EXPECT_EQ(ImageMap_AreaCount(map), 2u);
    // 30,30 lies in both rectangles, 80,80 in the second alone, and x = 200 in neither, which must
    // give 0.
    EXPECT_EQ(DoMethod(map, MM_ImageMap_HitTest, SIPTR(30), SIPTR(30)), reinterpret_cast<IPTR>(first));
    EXPECT_EQ(DoMethod(map, MM_ImageMap_HitTest, SIPTR(80), SIPTR(80)), reinterpret_cast<IPTR>(second));
    EXPECT_EQ(DoMethod(map, MM_ImageMap_HitTest, SIPTR(200), SIPTR(80)), 0u);
    // One leading hash is passed over and case is ignored. A match answers 1 and stores the map
    // itself through the pointer.
    for (const char *asked : {"name", "#name", "NAME", "#Name"}) {
        Object *found = nullptr;
        EXPECT_EQ(DoMethod(map, MM_ImageMap_NameEquals, asked, &found), 1u) << asked;
        EXPECT_EQ(found, map) << asked;
    }
    // Just one hash is passed over, a mere beginning of the name is no match, and neither is an
    // empty text. On a mismatch the caller's pointer must stay null.
    for (const char *asked : {"##name", "other", "nam", ""}) {
        Object *found = nullptr;
        EXPECT_EQ(DoMethod(map, MM_ImageMap_NameEquals, asked, &found), 0u) << asked;
        EXPECT_EQ(found, nullptr) << asked;
    }
    // The areas are disposed of by the test, after the map. That is right only as long as
    // disposing of the map leaves its appended areas alive.
    DisposeObject(map);
    DisposeObject(first);
    DisposeObject(second);
}

// Each pixel of the outline is inverted once, and drawn again it is back.
TEST(ImageMapArea, TheOutlineDrawnTwiceLeavesThePicture)
{
    make_map_classes();
    BitMap *bitmap = AllocBitMap(120, 120, 24, BMF_CLEAR, nullptr);
    ASSERT_NE(bitmap, nullptr);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = bitmap;
    for (LONG y = 0; y < 120; ++y)
        for (LONG x = 0; x < 120; ++x) {
            // Gives every pixel a colour of its own, red from x and green from y, so any changed
            // pixel can be told from its neighbours. Pixel 10,5 becomes 0x140A40; the largest
            // value, 119 * 2 = 238, still fits in eight bits.
            SetRPAttrs(&rp, RPTAG_APenColor, ULONG((x * 2) << 16 | (y * 2) << 8 | 0x40), TAG_DONE);
            WritePixel(&rp, x, y);
        }
    // Just the rast port and the pens are filled in; the remaining fields stay zero.
    MUI_RenderInfo ri{};
    ri.mri_RastPort = &rp;
    ri.mri_Pens = MUI_DefaultPens();
    // A copy of the picture row by row: pixel x,y is at index y * 120 + x, which the comparison
    // below relies on.
    std::vector<ULONG> before;
    for (LONG y = 0; y < 120; ++y)
        for (LONG x = 0; x < 120; ++x)
            before.push_back(Graphics_ReadRGB(&rp, x, y));
    // The shapes are placed so that they stay inside the 120 by 120 bitmap after the offset; the
    // polygon's far corner comes to 104,103.
    struct {
        LONG shape;
        const char *coords;
        LONG insideX, insideY;  // the top of the outline
    } shapes[] = {{IMAGEMAP_SHAPE_RECT, "10,10,50,40", 10, 10},
                  {IMAGEMAP_SHAPE_CIRCLE, "60,60,20", 0, 40},
                  {IMAGEMAP_SHAPE_POLYGON, "5,5,100,5,100,100", 5, 5}};
    for (const auto &s : shapes) {
        Object *obj = area(s.shape, s.coords);
        // Laying the object out hands it the render info it draws with, so this must come before
        // the first outline. The box is a single pixel; the outline is placed by COORDS and the
        // offset and reaches far beyond it.
        ASSERT_TRUE(MUI_LayoutInto(obj, &ri, 0, 0, 1, 1));
        // Counts the pixels that differ from the copy and reports the first one found. As rows are
        // scanned from the top, that pixel gives the top of the outline.
        auto changed = [&](LONG *nearX, LONG *nearY) {
            size_t count = 0;
            for (LONG y = 0; y < 120; ++y)
                for (LONG x = 0; x < 120; ++x)
                    if (Graphics_ReadRGB(&rp, x, y) != before[size_t(y * 120 + x)]) {
                        // Only the first pointer is tested, so a caller passes both or neither.
                        if (!count && nearX) {
                            *nearX = x;
                            *nearY = y;
                        }
                        ++count;
                    }
            return count;
        };
        DoMethod(obj, MM_ImageMapArea_DrawOutline, SIPTR(4), SIPTR(3));
        LONG firstX = -1, firstY = -1;
        EXPECT_GT(changed(&firstX, &firstY), 10u) << s.coords;
        // The offset of 3 is added to the shape's own top: 13 for the rectangle, 60 - 20 + 3 = 43
        // for the circle, 8 for the polygon.
        EXPECT_EQ(firstY, s.insideY + 3) << s.coords << ": the top of the outline, offset";
        // The offset has to be the same as before, since inverting other pixels would leave two
        // outlines instead of none.
        DoMethod(obj, MM_ImageMapArea_DrawOutline, SIPTR(4), SIPTR(3));
        EXPECT_EQ(changed(nullptr, nullptr), 0u) << s.coords;
        // Undone before disposal, as the object was given the render info of this test's stack.
        MUI_Unlayout(obj);
        DisposeObject(obj);
    }
    FreeBitMap(bitmap);
}

// --- Activation, with a browser object that records what reaches it.

struct Navigation {
    // Copies of the three texts of a message, which outlive the buffers the message brought.
    std::string url, referrer, target;
};
// The records are global because the dispatcher is a plain function without access to the fixture;
// SetUp empties them so that tests do not see one another's entries.
std::vector<Navigation> g_navigations;
std::vector<IPTR> g_events;
// What the browser answers to a script event. Nonzero means the handler cancelled the default
// action.
IPTR g_eventAnswer = 0;

// Stands in for the browser: it records navigations and script events and leaves everything else,
// creation and disposal included, to the superclass.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Browser_GotoURL: {
        auto *m = reinterpret_cast<MP_Browser_GotoURL *>(msg);
        // An absent text is recorded as empty, because a std::string must not be built from a null
        // pointer.
        g_navigations.push_back({m->url ? m->url : "", m->referrer ? m->referrer : "", m->target ? m->target : ""});
        // The message hands its three buffers to the receiver, so they are freed here, and only
        // after the copies above are made.
        FreeVec(m->url);
        FreeVec(m->referrer);
        FreeVec(m->target);
        return 1;
    }
    case MM_Browser_RunScriptEvent:
        g_events.push_back(reinterpret_cast<MP_Browser_RunScriptEvent *>(msg)->code);
        return g_eventAnswer;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

class AreaActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagehost::Start();
        make_map_classes();
        // No instance data is asked for, as the dispatcher keeps its records in the globals.
        browserClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        SetClassDispatcher(browserClass_, browser_dispatch);
        browser_ = NewObject(browserClass_, nullptr, TAG_DONE);
        doc_ = HTMLDoc_New();
        ASSERT_NE(doc_, nullptr);
        // The owner is the object that navigations and script events of the document's areas
        // reach; the base URL set next is what shows up as their referrer.
        HTMLDoc_SetOwner(doc_, browser_, nullptr);
        HTMLDoc_SetBaseURL(doc_, "http://example.org/page.html");
        g_navigations.clear();
        g_events.clear();
        g_eventAnswer = 0;
    }
    void TearDown() override
    {
        // The document goes first, then the queue is run while the browser object still exists,
        // since queued calls may be meant for it. The class can be freed only when its object is
        // gone.
        HTMLDoc_Dispose(doc_);
        MethodQueue_Dispatch();
        DisposeObject(browser_);
        FreeClass(browserClass_);
    }
    // An area tied to the document, which is how it finds the browser. The caller disposes of it
    // before TearDown disposes of the document.
    Object *doc_area(IPTR flags = 0, const char *target = nullptr)
    {
        Object *obj = make(ImageMapArea_GetClass(), MA_Layout_Doc, doc_, MA_Link_Href, "http://example.org/area",
                           MA_Link_Flags, flags, MA_Link_Target, target);
        DoMethod(obj, MM_ImageMapArea_SetCoords, IPTR(IMAGEMAP_SHAPE_RECT), "0,0,10,10");
        return obj;
    }
    IClass *browserClass_ = nullptr;
    Object *browser_ = nullptr;
    HTMLDoc *doc_ = nullptr;
};

// Walks one area through four clicks in turn: a full one, a release without a press, a release
// elsewhere, and a cancelled one. The counts carry over from step to step.
TEST_F(AreaActivation, OneClickOneNavigationAndOnclickOnceOnRelease)
{
    Object *obj = doc_area(0, "main");
    // The number merely stands for a script function. It is passed by address and is not what the
    // browser records: that is the event code, 4.
    LONG handler = 77;
    ASSERT_EQ(DoMethod(obj, MM_JsSetProperty, "onclick", &handler, IPTR(0), IPTR(JSVALUE_FUNCTION)), 1u);
    SetAttrs(obj, MUIA_Pressed, TRUE, TAG_DONE);
    EXPECT_TRUE(g_events.empty()) << "nothing runs on the press";
    SetAttrs(obj, MUIA_Pressed, FALSE, TAG_DONE);
    // Checked before the queue runs, so the handler is called during the release itself, while the
    // navigation waits in the queue until MethodQueue_Dispatch.
    EXPECT_EQ(g_events, std::vector<IPTR>{4});
    MethodQueue_Dispatch();
    ASSERT_EQ(g_navigations.size(), 1u);
    EXPECT_EQ(g_navigations[0].url, "http://example.org/area");
    EXPECT_EQ(g_navigations[0].referrer, "http://example.org/page.html");
    EXPECT_EQ(g_navigations[0].target, "main");
    // A release without a press, and a release elsewhere, do nothing.
    SetAttrs(obj, MUIA_Pressed, FALSE, TAG_DONE);
    SetAttrs(obj, MUIA_Pressed, TRUE, TAG_DONE);
    // A release outside the area arrives without notification; it must end the press without
    // counting as a click.
    SetAttrs(obj, MUIA_Pressed, FALSE, MUIA_NoNotify, TRUE, TAG_DONE);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_navigations.size(), 1u);
    EXPECT_EQ(g_events.size(), 1u);
    // A cancelling onclick keeps the page.
    g_eventAnswer = 1;
    // The handler now answers 1, so the click must queue no navigation and the count stays at 1.
    SetAttrs(obj, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(obj, MUIA_Pressed, FALSE, TAG_DONE);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_navigations.size(), 1u);
    DisposeObject(obj);
}

TEST_F(AreaActivation, NewWindowFlagsOpenBlankAndSaveFlagsDownload)
{
    // The flag overrides the target given: "main" is passed, "_blank" is what must arrive.
    Object *blank = doc_area(LINK_FLAGS_NEWWINDOW, "main");
    SetAttrs(blank, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(blank, MUIA_Pressed, FALSE, TAG_DONE);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_navigations.size(), 1u);
    EXPECT_EQ(g_navigations[0].target, "_blank");
    // Static so that the hook, a lambda without captures, can reach it. It therefore outlives the
    // test and is cleared before use.
    static std::vector<std::string> saved;
    saved.clear();
    LinkArea_SetDownloadHook([](const char *url, const char *referrer) {
        saved.push_back(std::string(url) + " from " + (referrer ? referrer : ""));
    });
    Object *save = doc_area(LINK_FLAGS_SAVE);
    SetAttrs(save, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(save, MUIA_Pressed, FALSE, TAG_DONE);
    MethodQueue_Dispatch();
    // The hook is global, so it is taken out again before the checks and does not stay behind for
    // later tests.
    LinkArea_SetDownloadHook(nullptr);
    EXPECT_EQ(saved, std::vector<std::string>{"http://example.org/area from http://example.org/page.html"});
    // Still the one navigation of the first area: a download goes to the hook and not to the
    // browser.
    EXPECT_EQ(g_navigations.size(), 1u);
    DisposeObject(blank);
    DisposeObject(save);
}

TEST_F(AreaActivation, HoverRunsOverAndOutOncePerCrossing)
{
    Object *obj = doc_area();
    LONG over = 5, out = 6;
    DoMethod(obj, MM_JsSetProperty, "onmouseover", &over, IPTR(0), IPTR(JSVALUE_FUNCTION));
    DoMethod(obj, MM_JsSetProperty, "onmouseout", &out, IPTR(0), IPTR(JSVALUE_FUNCTION));
    // Each state is reported twice, and the repeated call must run nothing, so four calls give two
    // events.
    ImageMapArea_Hover(obj, TRUE);
    ImageMapArea_Hover(obj, TRUE);
    ImageMapArea_Hover(obj, FALSE);
    ImageMapArea_Hover(obj, FALSE);
    // 16 is the code recorded for entering and 15 for leaving; the handlers' own values 5 and 6 do
    // not appear.
    EXPECT_EQ(g_events, (std::vector<IPTR>{16, 15}));
    DisposeObject(obj);
}

// --- The parser's MAP and AREA.

class MapParsing : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagehost::Start();
        make_map_classes();
        // The parser makes its MAP and AREA objects through these factories, so they must be in
        // place before a page is parsed.
        HTMLParse_SetFactory(HTMLFACTORY_MAP, ImageMap_New);
        HTMLParse_SetFactory(HTMLFACTORY_AREA, ImageMapArea_New);
    }
    void TearDown() override
    {
        // The factories are shared by the whole process; clearing them lets later tests parse
        // without map objects.
        HTMLParse_SetFactory(HTMLFACTORY_MAP, nullptr);
        HTMLParse_SetFactory(HTMLFACTORY_AREA, nullptr);
    }
};

// The first child of a class in the body.
Object *first_of(HTMLDoc *doc, MUI_CustomClass *cl)
{
    // Items without a child are passed over, and the class must match exactly: an object of a
    // subclass is not found.
    for (const LayoutItem *item = LayoutGroup_FirstItem(doc->body); item; item = LayoutGroup_NextItem(item))
        if (item->child && OCLASS(item->child) == cl->mcc_Class)
            return item->child;
    return nullptr;
}

TEST_F(MapParsing, AreasInOrderAndTheDefaultAreaAsAttributes)
{
    // Of the eight AREA tags, counting none twice, only the first three become areas. The fourth
    // lacks COORDS, the fifth lacks HREF, the default one turns into attributes of the map, and
    // the last stands after the closing tag.
    pagehost::Page page("<map name=nav>"
                        "<area shape=circle coords='50,50,10' href=round.html alt=Round>"
                        "<area shape=POLY coords='0,0,10,0,10,10' href=poly.html target=side>"
                        "<area coords='1,1,5,5' href=box.html>"
                        "<area href=nocoords.html>"
                        "<area coords='1,1,5,5'>"
                        "<area shape=default href=home.html target=top>"
                        "</map><area coords='1,1,2,2' href=outside.html>",
                        {}, false, "http://example.org/dir/page.html");
    ASSERT_NE(page.doc(), nullptr);
    Object *map = first_of(page.doc(), ImageMap_GetClass());
    ASSERT_NE(map, nullptr);
    IPTR name = 0, defaultURL = 0, defaultTarget = 0;
    GetAttr(MA_ImageMap_Name, map, &name);
    GetAttr(MA_ImageMap_DefaultURL, map, &defaultURL);
    GetAttr(MA_ImageMap_DefaultTarget, map, &defaultTarget);
    EXPECT_STREQ(reinterpret_cast<const char *>(name), "nav");
    // The default address is stored joined to the page's directory, while the target is kept as
    // written.
    EXPECT_STREQ(reinterpret_cast<const char *>(defaultURL), "http://example.org/dir/home.html");
    EXPECT_STREQ(reinterpret_cast<const char *>(defaultTarget), "top");
    ASSERT_EQ(ImageMap_AreaCount(map), 3u) << "no area without HREF or COORDS, none for SHAPE DEFAULT";
    const char *hrefs[] = {"http://example.org/dir/round.html", "http://example.org/dir/poly.html",
                           "http://example.org/dir/box.html"};
    // The third tag names no SHAPE and so becomes a rectangle; "POLY" shows that the shape is read
    // without regard to case and in its short form.
    const LONG shapes[] = {IMAGEMAP_SHAPE_CIRCLE, IMAGEMAP_SHAPE_POLYGON, IMAGEMAP_SHAPE_RECT};
    for (ULONG i = 0; i < 3; ++i) {
        Object *a = ImageMap_Area(map, i);
        IPTR href = 0;
        GetAttr(MA_Link_Href, a, &href);
        EXPECT_STREQ(reinterpret_cast<const char *>(href), hrefs[i]);
        LONG shape = -1;
        // Null may be passed for the points and the count when just the shape is wanted.
        ASSERT_TRUE(ImageMapArea_GetPoints(a, &shape, nullptr, nullptr));
        EXPECT_EQ(shape, shapes[i]);
    }
    IPTR title = 0, target = 0;
    // The ALT text is kept as the link's title.
    GetAttr(MA_Link_Title, ImageMap_Area(map, 0), &title);
    GetAttr(MA_Link_Target, ImageMap_Area(map, 1), &target);
    EXPECT_STREQ(reinterpret_cast<const char *>(title), "Round");
    EXPECT_STREQ(reinterpret_cast<const char *>(target), "side");
}

}  // namespace
