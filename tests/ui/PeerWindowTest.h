#pragma once
// The fixture of the windows that show what the network side holds (page
// information, source view, cookie browser, password manager): the windows
// fixture of tests/ui/NetWindowPeerTest.h with one nginx on loopback for
// the whole suite, and readers of the windows' texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GUI.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "support/NginxFixture.h"
#include "ui/NetWindowPeerTest.h"

namespace peer_window_test {

inline std::string text_of(Object *obj, IPTR attribute = MUIA_String_Contents)
{
    auto text = obj ? reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(obj, attribute)) : nullptr;
    return text ? text : "";
}

// The application's windows, oldest first.
inline std::vector<Object *> app_windows()
{
    std::vector<Object *> out;
    auto *list = reinterpret_cast<MinList *>(GUI_GetAttr(App_Object, MUIA_Application_WindowList));
    APTR state = list ? list->mlh_Head : nullptr;
    while (Object *window = state ? NextObject(&state) : nullptr)
        out.push_back(window);
    return out;
}

class PeerWindowTest : public netwindow_test::NetWindowPeerTest {
protected:
    static void SetUpTestSuite()
    {
        NginxOptions options;
        options.https = false;
        nginx_ = std::make_unique<NginxFixture>(options);
        started_ = nginx_->Start();
    }
    static void TearDownTestSuite() { nginx_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(started_) << nginx_->Error();
        NetWindowPeerTest::SetUp();
    }

    void TearDown() override
    {
        // These windows hold requests of their own: they go before the
        // server does, as at the program's end.
        MethodQueue_Dispatch();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        NetWindowPeerTest::TearDown();
    }

    static std::string URL(const std::string &path) { return nginx_->URL(path); }

    static std::unique_ptr<NginxFixture> nginx_;
    static bool started_;
};

inline std::unique_ptr<NginxFixture> PeerWindowTest::nginx_;
inline bool PeerWindowTest::started_ = false;

}  // namespace peer_window_test
