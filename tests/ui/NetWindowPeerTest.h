#pragma once
// The fixture of the windows that watch real transfers (the network status
// window, the download manager): the network server with the HTTP client
// and its drawers (tests/net/HttpPeerTest.h), plus a headless application
// with the window parts those windows are made of. Serve dispatches the
// method queue and the application's pushed methods.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "net/HttpPeerTest.h"
#include "core/App.h"
#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "ui/AppClass.h"
#include "ui/NetLampsClass.h"
#include "ui/TextLabelClass.h"

namespace netwindow_test {

class NetWindowPeerTest : public http_peer_test::HttpPeerTest {
protected:
    void SetUp() override
    {
        HttpPeerTest::SetUp();
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(TextLabel_CreateClass());
        ASSERT_TRUE(NetLamps_CreateClass());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
    }

    void TearDown() override
    {
        // The server first: nothing is queued to the windows after this.
        NetServer_Stop();
        MethodQueue_Dispatch();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        NetLamps_DeleteClass();
        TextLabel_DeleteClass();
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
        HttpPeerTest::TearDown();
    }

    void RunInput()
    {
        for (int i = 0; i < 3; i++) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }

    // The queue and the pushed methods until done() holds or the time is up.
    bool ServeWindows(const std::function<bool()> &done, int milliseconds = 15000)
    {
        return Serve(
            [&] {
                RunInput();
                return done();
            },
            milliseconds);
    }

    static void Press(Object *button)
    {
        ASSERT_NE(button, nullptr);
        SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
        SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    }
};

}  // namespace netwindow_test
