// The network status window and board, headless: a network task writes the
// board while the window shows it through the method queue; the URL's
// status text; parked links; Stop reaching only the connection it saw; the
// window closed while the network task is still writing.

#include "ui/NetStatusWindowClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/NetStatusBoard.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "ui/AppClass.h"
#include "ui/TextLabelClass.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/ui/NetWindowPeerTest.h"

namespace {

// Null becomes an empty string here too, which lets the tests compare the text of a free row with
// "".
std::string attr_text(Object *obj, IPTR attribute)
{
    auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute));
    return text ? text : "";
}

class NetStatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("ui_tests");
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        // The classes come before the application object and any window, and TearDown deletes them
        // after those objects are disposed.
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(TextLabel_CreateClass());
        ASSERT_TRUE(NetStatusWindow_CreateClass());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        NetStatus_Reset();
    }

    void TearDown() override
    {
        // Calls still in the queue are delivered while their objects exist; after the next line
        // there would be nothing left to receive them.
        MethodQueue_Dispatch();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        // A window a test left open goes with the application, and it must also have taken itself
        // out of NetStatus_Window().
        EXPECT_EQ(NetStatus_Window(), nullptr);
        NetStatusWindow_DeleteClass();
        TextLabel_DeleteClass();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        MethodQueue_Exit();
        // The board belongs to no window and keeps pointers to the tests' own abort flags, which
        // are gone by now, so it is emptied before the next test.
        NetStatus_Reset();
        Prefs_Cleanup();
    }

    static void press(Object *button)
    {
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }

    // The parts of a row are 0 for the number label, 1 for the gauge and 2 for the Stop button.
    static Object *gauge(Object *window, ULONG row) { return NetStatusWindow_Part(window, row, 1); }
    static Object *stop(Object *window, ULONG row) { return NetStatusWindow_Part(window, row, 2); }
};

TEST_F(NetStatusWindowTest, RowsFollowTheBoardWrittenByTheNetworkTask)
{
    // The setting decides the number of rows, so it is written before the window is opened.
    Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 3);
    std::atomic<bool> abort0{false}, abort2{false};
    NetStatus_SetSlotURL(2, "http://127.0.0.1/before", &abort2);  // before the window: read at creation
    NetStatus_AddTotal(2, 500);
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GUI_GetAttr(window, MUIA_Window_ID), NETSTATUSWINDOW_ID);
    EXPECT_EQ(attr_text(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_NETWORK_STATUS]);
    ASSERT_EQ(NetStatusWindow_Rows(window), 3u);
    // Rows count from 0 but are labelled from 1 after a blank: row 0 shows " 1".
    for (ULONG row = 0; row < 3; row++)
        EXPECT_EQ(attr_text(NetStatusWindow_Part(window, row, 0), MA_TextLabel_Text), " " + std::to_string(row + 1));
    EXPECT_EQ(GUI_GetAttr(gauge(window, 2), MUIA_Gauge_Max), 500u);
    EXPECT_EQ(GUI_GetAttr(stop(window, 2), MUIA_Disabled), 0u);  // running: can be stopped at once
    EXPECT_NE(GUI_GetAttr(stop(window, 0), MUIA_Disabled), 0u);

    std::thread network([&] {
        NetStatus_SetSlotURL(0, "http://127.0.0.1/a", &abort0);
        NetStatus_AddTotal(0, 1000);
        // Received bytes add up: four times 100 gives the 400 checked below, against a total of
        // 1000.
        for (int i = 0; i < 4; i++)
            NetStatus_AddReceived(0, 100);
        NetStatus_SetIdle(1);
        NetStatus_AddReceived(5, 1);  // beyond the rows: nothing to show
        NetStatus_AddReceived(40, 1); // beyond the board
    });
    // Joining first means that the board is complete, so the 0 on the next line can only come from
    // the queue not having run.
    network.join();
    EXPECT_EQ(GUI_GetAttr(gauge(window, 0), MUIA_Gauge_Current), 0u);  // nothing before the queue runs
    MethodQueue_Dispatch();
    // The escape and the l in front are MUI's text code for left alignment; they are part of the
    // attribute's value.
    EXPECT_EQ(attr_text(gauge(window, 0), MUIA_Gauge_InfoText), "\033lhttp://127.0.0.1/a");
    EXPECT_EQ(GUI_GetAttr(gauge(window, 0), MUIA_Gauge_Max), 1000u);
    EXPECT_EQ(GUI_GetAttr(gauge(window, 0), MUIA_Gauge_Current), 400u);
    EXPECT_EQ(GUI_GetAttr(stop(window, 0), MUIA_Disabled), 0u);
    // A parked link: its text, an empty gauge, no Stop.
    EXPECT_EQ(attr_text(gauge(window, 1), MUIA_Gauge_InfoText), CatalogStrings[MSG_PARKED_CONNECTION]);
    EXPECT_EQ(GUI_GetAttr(gauge(window, 1), MUIA_Gauge_Current), 0u);
    EXPECT_NE(GUI_GetAttr(stop(window, 1), MUIA_Disabled), 0u);

    NetStatus_ClearSlot(0);
    MethodQueue_Dispatch();
    EXPECT_EQ(attr_text(gauge(window, 0), MUIA_Gauge_InfoText), "");
    EXPECT_EQ(GUI_GetAttr(gauge(window, 0), MUIA_Gauge_Current), 0u);
    EXPECT_NE(GUI_GetAttr(stop(window, 0), MUIA_Disabled), 0u);
    // Clearing a slot and showing a running one must leave the abort flags alone; raising them is
    // left to Stop.
    EXPECT_FALSE(abort0.load());
    EXPECT_FALSE(abort2.load());
}

TEST_F(NetStatusWindowTest, StopAbortsOnlyTheConnectionItSaw)
{
    std::atomic<bool> first{false}, second{false};
    NetStatus_SetSlotURL(0, "http://127.0.0.1/first", &first);
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    // The slot was filled before the window opened, so the row knows its connection without a run
    // of the queue.
    press(stop(window, 0));
    EXPECT_TRUE(first.load());

    // The slot goes to another connection, and the window has not heard
    // yet: the old Stop must not abort the new one.
    first = false;
    NetStatus_ClearSlot(0);
    NetStatus_SetSlotURL(0, "http://127.0.0.1/second", &second);
    press(stop(window, 0));
    // The row still stands for the first connection, which no longer has the slot, so the press
    // raises neither flag.
    EXPECT_FALSE(first.load());
    EXPECT_FALSE(second.load());
    MethodQueue_Dispatch();
    // The queue has told the row about the second connection, so the same button now aborts that
    // one.
    press(stop(window, 0));
    EXPECT_TRUE(second.load());
}

TEST_F(NetStatusWindowTest, StatusTextOfAURL)
{
    struct Row {
        std::string url, text;
    };
    const std::string u77 = "http://127.0.0.1/" + std::string(60, 'a');
    const std::string u78 = u77 + "b";
    // The last row shows the limit with doubling. 38 doubled signs are 76 characters, 78 with the
    // two of the prefix. One more pair would make 80, past the 79 that the first row reaches, and
    // a pair is not split.
    const Row rows[] = {
        {u77, "\033l" + u77},
        {u78, "\033l" + u78.substr(0, 73) + "..."},
        {"http://127.0.0.1/a%20b", "\033lhttp://127.0.0.1/a%%20b"},
        // Doubling stops where the text would pass the slot.
        {std::string(77, '%'), "\033l" + std::string(76, '%')},
    };
    for (const Row &row : rows) {
        char text[NETSTATUS_TEXT_SIZE];
        NetStatus_FormatURL(row.url.c_str(), text);
        EXPECT_EQ(text, row.text) << row.url;
        // Strictly less, because the terminating null needs a place in the buffer as well.
        EXPECT_LT(std::string(text).size(), NETSTATUS_TEXT_SIZE);
    }
    // The gauge shows a doubled percent once.
    std::atomic<bool> flag{false};
    NetStatus_SetSlotURL(0, "http://127.0.0.1/a%20b", &flag);
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    // The gauge takes its text as a format, where a single percent would start a placeholder. The
    // attribute gives back that format, so the sign is still doubled here.
    EXPECT_EQ(attr_text(gauge(window, 0), MUIA_Gauge_InfoText), "\033lhttp://127.0.0.1/a%%20b");
}

TEST_F(NetStatusWindowTest, ClosedWhileTheNetworkTaskWrites)
{
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    std::atomic<bool> running{true}, flag{false};
    NetStatus_SetSlotURL(0, "http://127.0.0.1/x", &flag);
    std::thread network([&] {
        // The count is a limit in case the flag is never cleared. The slots go round from 0 to 7,
        // so several rows change while the window closes.
        for (int i = 0; i < 20000 && running; i++) {
            NetStatus_SetSlotURL(i % 8, "http://127.0.0.1/x", &flag);
            NetStatus_AddReceived(i % 8, 10);
        }
    });
    MethodQueue_Dispatch();
    // The close is only requested here; the rounds of application input below carry it out while
    // the other task goes on writing.
    SetAttrs(window, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    for (int i = 0; i < 3; i++) {
        ULONG signals = 0;
        DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    }
    // This is not a fatal check, because returning before the join would destroy a running
    // std::thread and end the program.
    EXPECT_EQ(NetStatus_Window(), nullptr);
    running = false;
    network.join();
    MethodQueue_Dispatch();  // nothing may reach the disposed window
    // A new window starts from the board.
    window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    // Closing the window does not clear the board, so the URL is still in slot 0 and the new row
    // reads it at creation.
    EXPECT_EQ(attr_text(gauge(window, 0), MUIA_Gauge_InfoText), "\033lhttp://127.0.0.1/x");
}

}  // namespace

// The window and the lamps while the network server runs real transfers.
namespace {

using namespace transfer_test;

using netwindow_test::NetWindowPeerTest;

std::string gauge_text(Object *window, ULONG row)
{
    return attr_text(NetStatusWindow_Part(window, row, 1), MUIA_Gauge_InfoText);
}
IPTR part_attr(Object *window, ULONG row, ULONG part, IPTR attribute)
{
    return GUI_GetAttr(NetStatusWindow_Part(window, row, part), attribute);
}

// A body of 2000 bytes dripped over about two seconds.
Script dripping_answer()
{
    // 2000 bytes in pieces of 100 are 20 pieces, and 100 ms for each gives the two seconds. The
    // Content-Length supplies the gauge's maximum, and "Connection: close" keeps the link from
    // being parked afterwards.
    return {ScriptStep::ExpectRequest(),
            ScriptStep::SendText("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Content-Length: 2000\r\nConnection: close\r\n\r\n"),
            ScriptStep::DripText(std::string(2000, 'x'), 100, 100)};
}

class NetStatusTransfers : public NetWindowPeerTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the window class needs the environment it sets up.
        NetWindowPeerTest::SetUp();
        ASSERT_TRUE(NetStatusWindow_CreateClass());
        NetStatus_Reset();
    }
    void TearDown() override
    {
        // The base is taken down before the class is deleted, so that a window still open then
        // does not lose its class first.
        NetWindowPeerTest::TearDown();
        NetStatusWindow_DeleteClass();
        NetStatus_Reset();
    }
};

TEST_F(NetStatusTransfers, ARunningTransferShowsInItsRowAndLampUntilItEnds)
{
    ScriptedServer server({dripping_answer()});
    ASSERT_TRUE(server.Start());
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_NETSTATUS), window);
    const std::string url = server.URL("/slow.bin");
    Owner &owner = NewOwner();
    ASSERT_NE(Open(owner, url), nullptr);
    // Row and lamp are tested in one condition, so both must show the running transfer at the same
    // moment. On a timeout the message gives the text the row had.
    ASSERT_TRUE(ServeWindows([&] {
        return part_attr(window, 0, 1, MUIA_Gauge_Current) > 0 && NetLamps_State(0) == TRANSFER_LAMP_RECEIVING;
    })) << gauge_text(window, 0);
    EXPECT_EQ(gauge_text(window, 0), "\033l" + url);
    EXPECT_EQ(part_attr(window, 0, 1, MUIA_Gauge_Max), 2000u);
    EXPECT_EQ(part_attr(window, 0, 2, MUIA_Disabled), 0u);  // can be stopped
    ASSERT_TRUE(ServeWindows([&] { return owner.done(); }));
    // 1 stands for a transfer that ran to its end; the stopped one in the next test reports -1.
    EXPECT_EQ(owner.doneState, 1);
    // The link closed: the row and the lamp are free again.
    ASSERT_TRUE(ServeWindows([&] { return gauge_text(window, 0).empty(); }));
    EXPECT_EQ(part_attr(window, 0, 1, MUIA_Gauge_Current), 0u);
    EXPECT_NE(part_attr(window, 0, 2, MUIA_Disabled), 0u);
    // The lamp is off and not parked, because the server closed the link after its answer.
    EXPECT_EQ(NetLamps_State(0), TRANSFER_LAMP_OFF);
}

TEST_F(NetStatusTransfers, StopEndsTheTransferOfItsRow)
{
    ScriptedServer server({dripping_answer()});
    ASSERT_TRUE(server.Start());
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    Owner &owner = NewOwner();
    ASSERT_NE(Open(owner, server.URL("/slow.bin")), nullptr);
    // Waiting for the first bytes makes sure that Stop meets a transfer that is under way and not
    // one still connecting.
    ASSERT_TRUE(ServeWindows([&] { return part_attr(window, 0, 1, MUIA_Gauge_Current) > 0; }));
    Press(NetStatusWindow_Part(window, 0, 2));
    ASSERT_TRUE(ServeWindows([&] { return owner.done(); }, 5000));
    EXPECT_EQ(owner.doneState, -1);
    // The whole body would also arrive within the time allowed above, so the short count is what
    // shows that the transfer was cut off.
    EXPECT_LT(owner.received, 2000u);
}

TEST_F(NetStatusTransfers, AKeptAliveLinkIsShownParkedAndReusedInItsRow)
{
    NginxOptions options;
    options.https = false;
    NginxFixture nginx(options);
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    Object *window = NetStatusWindow_Open();
    ASSERT_NE(window, nullptr);
    Owner &first = Fetch(nginx.URL("/small.txt"));
    EXPECT_EQ(first.doneState, 1);
    // The owner is done before the link is shown as parked, so the row's text is waited for
    // separately.
    ASSERT_TRUE(ServeWindows([&] { return gauge_text(window, 0) == CatalogStrings[MSG_PARKED_CONNECTION]; }))
        << gauge_text(window, 0);
    EXPECT_EQ(NetLamps_State(0), TRANSFER_LAMP_PARKED);
    EXPECT_NE(part_attr(window, 0, 2, MUIA_Disabled), 0u);
    // The next transfer to the host takes the parked link and its row.
    Owner &second = NewOwner(Answer::Wait);
    NetRequest *request = Open(second, nginx.URL("/large.bin"));
    ASSERT_TRUE(ServeWindows([&] { return second.count(MM_Transfer_Answered) > 0; }));
    // The answer can reach the owner before the row's update has been delivered, so the queue is
    // run once more.
    MethodQueue_Dispatch();
    EXPECT_EQ(gauge_text(window, 0), "\033l" + nginx.URL("/large.bin"));
    EXPECT_EQ(part_attr(window, 0, 1, MUIA_Gauge_Max), NginxFixture::LARGE_SIZE);
    // An empty second row shows that no new link was opened beside the parked one.
    EXPECT_EQ(gauge_text(window, 1), "");
    // The test does not wait for the large body; it ends the request itself once the row has been
    // checked.
    NetRequest_Close(request);
}

}  // namespace
