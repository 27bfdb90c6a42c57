// The transfer gauge: the pages its four methods show, the texts it keeps,
// and calls queued by another task.

#include "ui/TransferGaugeClass.h"

#include <string>
#include <thread>

#include "WindowPartsFixture.h"
#include "core/GUI.h"
#include "platform/mui/GaugeClass.h"

namespace {

using winparts_test::get;

// Each test starts with a fresh gauge that belongs to no window or application, so its state can
// be read directly after each call. A test that disposes of the gauge itself sets the pointer to
// null.
struct TransferGaugeTest : winparts_test::Offscreen {
    Object *gauge = nullptr;
    void SetUp() override
    {
        Offscreen::SetUp();
        ASSERT_TRUE(TransferGauge_CreateClass());
        gauge = NewObject(TransferGauge_GetClass()->mcc_Class, nullptr, TAG_DONE);
        ASSERT_NE(gauge, nullptr);
    }
    void TearDown() override
    {
        if (gauge)
            MUI_DisposeObject(gauge);
        TransferGauge_DeleteClass();
        Offscreen::TearDown();
    }
    // Copies the text out of the gauge, so the result stays valid when a later call replaces it.
    std::string info() { return reinterpret_cast<CONST_STRPTR>(get(TransferGauge_Gauge(gauge), MUIA_Gauge_InfoText)); }
};

TEST_F(TransferGaugeTest, EachMethodShowsItsPage)
{
    // A method of 0 means that nothing is called and only the present state is checked.
    struct Step {
        const char *what;
        IPTR method;
        IPTR maximum, current;
        const char *text;
        ULONG mode;
        IPTR gaugeMax, gaugeCurrent;
        const char *info;
    };
    // The rows run on one gauge and build on each other, so their order matters. A text changes
    // neither the mode nor the 1500 of 2000 reached before it, and going idle sets the level to 0
    // but keeps the maximum of 2000.
    const Step steps[] = {
        {"made", 0, 0, 0, nullptr, TRANSFERGAUGE_IDLE, 100, 0, ""},
        {"busy", MM_TransferGauge_Busy, 0, 0, nullptr, TRANSFERGAUGE_BUSY, 100, 0, ""},
        {"progress", MM_TransferGauge_Progress, 2000, 500, "25%% of 2K", TRANSFERGAUGE_PROGRESS, 2000, 500,
         "25%% of 2K"},
        {"more progress", MM_TransferGauge_Progress, 2000, 1500, "75%% of 2K", TRANSFERGAUGE_PROGRESS, 2000, 1500,
         "75%% of 2K"},
        {"text", MM_TransferGauge_Text, 0, 0, "(stalled)", TRANSFERGAUGE_PROGRESS, 2000, 1500, "(stalled)"},
        {"idle", MM_TransferGauge_Idle, 0, 0, nullptr, TRANSFERGAUGE_IDLE, 2000, 0, ""},
        {"text while idle", MM_TransferGauge_Text, 0, 0, "later", TRANSFERGAUGE_IDLE, 2000, 0, "later"},
        {"progress without text", MM_TransferGauge_Progress, 10, 5, nullptr, TRANSFERGAUGE_PROGRESS, 10, 5, ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The methods take different arguments, so each is sent with just its own.
        if (step.method == MM_TransferGauge_Progress)
            DoMethod(gauge, step.method, step.maximum, step.current, step.text);
        else if (step.method == MM_TransferGauge_Text)
            DoMethod(gauge, step.method, step.text);
        else if (step.method)
            DoMethod(gauge, step.method);
        EXPECT_EQ(TransferGauge_Mode(gauge), step.mode);
        // The mode doubles as the number of the visible page.
        EXPECT_EQ(get(gauge, MUIA_Group_ActivePage), step.mode);
        EXPECT_EQ(get(TransferGauge_Gauge(gauge), MUIA_Gauge_Max), step.gaugeMax);
        EXPECT_EQ(get(TransferGauge_Gauge(gauge), MUIA_Gauge_Current), step.gaugeCurrent);
        EXPECT_EQ(info(), step.info);
    }
    // The gauge shows "%%" as "%" and nothing else of the text as a format.
    DoMethod(gauge, MM_TransferGauge_Progress, 100, 50, "50%% of %s %n");
    // The text has "%s" and "%n" with no arguments to match, so passing it to a printf-style
    // function would read arguments that aren't there.
    EXPECT_EQ(MUI_GaugeText(info().c_str(), 50), "50% of %s %n");
}

TEST_F(TransferGaugeTest, TextsAreCopiedWhole)
{
    // Makes 304 characters, long enough to show up a short fixed buffer, with an ending that
    // reveals a cut.
    std::string text(300, 'x');
    text += " end";
    std::string given = text;
    DoMethod(gauge, MM_TransferGauge_Progress, 10, 1, given.c_str());
    // Overwrites the buffer with dashes of the same length, so a gauge that had kept only the
    // pointer would now show them.
    given.assign(given.size(), '-');  // the caller's buffer goes on
    EXPECT_EQ(info(), text);
    EXPECT_STREQ(TransferGauge_Text(gauge), text.c_str());
}

TEST_F(TransferGaugeTest, LaidOutItIsNarrowAndDrawsItsPage)
{
    ASSERT_TRUE(MUI_LayoutInto(gauge, &ri, 0, 0, 120, 16));
    EXPECT_LE(_minwidth(gauge), 32);
    // Full at 100 of 100, with an empty text so that no letters cover the middle pixel tested
    // below.
    DoMethod(gauge, MM_TransferGauge_Progress, 100, 100, "");
    MUI_Redraw(gauge, MADF_DRAWOBJECT);
    const LONG *pens = MUI_DefaultPens();
    // A full gauge is filled in the middle.
    EXPECT_EQ(rgb(60, 8), Graphics_PenColor(pens[MPEN_FILL]));
    MUI_Unlayout(gauge);
}

TEST_F(TransferGaugeTest, CallsQueuedByAnotherTaskArriveInOrderAndStopAtDisposal)
{
    // The number after the object counts the words that follow, method included: 1 for the method
    // alone, 4 for the method and three arguments.
    std::thread server([this] {
        MethodQueue_Push(gauge, 1, MM_TransferGauge_Busy);
        MethodQueue_Push(gauge, 4, MM_TransferGauge_Progress, 1000, 10, IPTR("1%% of 1K"));
    });
    // Waits until both calls are queued, so the idle mode seen next is not just a matter of
    // timing.
    server.join();
    EXPECT_EQ(TransferGauge_Mode(gauge), TRANSFERGAUGE_IDLE);  // nothing runs before the main task
    // Runs both calls in turn; had they come in reverse, the gauge would end up busy.
    MethodQueue_Dispatch();
    EXPECT_EQ(TransferGauge_Mode(gauge), TRANSFERGAUGE_PROGRESS);
    EXPECT_EQ(info(), "1%% of 1K");

    // Calls still queued when the gauge goes are dropped (ASan would see
    // them reach the freed object).
    MethodQueue_Push(gauge, 1, MM_TransferGauge_Idle);
    MUI_DisposeObject(gauge);
    // Keeps TearDown from disposing of the gauge a second time.
    gauge = nullptr;
    MethodQueue_Dispatch();
}

}  // namespace
