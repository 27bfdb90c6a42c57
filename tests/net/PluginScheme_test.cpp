// A page plug-in's URL scheme served through the network server: the test
// plug-in of the build's Plugins drawer answers "tplug:" URLs with a page
// of its own; a scheme nobody serves still fails as an unknown method.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/PluginHost.h"
#include "fixtures/net/TransferOwner.h"

using namespace transfer_test;

namespace {

class PluginSchemeTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        setenv("TREVANEDIR", TREVANE_BINARY_DIR, 1);
        Plugin_LoadAll();
    }
    void TearDown() override
    {
        TransferTest::TearDown();
        Plugin_UnloadAll();
        unsetenv("TREVANEDIR");
    }
    Owner &Fetch(const std::string &url)
    {
        Owner &owner = NewOwner();
        (void)Open(owner, url, nullptr, NETREQF_RELOAD);
        EXPECT_TRUE(Pump([&] { return owner.done(); })) << url;
        return owner;
    }
};

TEST_F(PluginSchemeTest, ThePlugInsSchemeIsServedAsAnHTMLPage)
{
    ASSERT_NE(Plugin_FindByExtension(".tpt", FALSE), nullptr) << "the test plug-in is built into Plugins/";
    Owner &page = Fetch("TPLUG:hello<there>");
    EXPECT_EQ(page.sequence(), "A P D");
    EXPECT_GT(page.doneState, 0);
    EXPECT_EQ(page.mime, "text/html");
    // Its own length, no zero added; the URL in it escaped.
    EXPECT_EQ(page.data.find('\0'), std::string::npos);
    EXPECT_NE(page.data.find("<TITLE>Test plug-in</TITLE>"), std::string::npos) << page.data;
    EXPECT_NE(page.data.find("for TPLUG:hello&lt;there&gt;."), std::string::npos) << page.data;

    Owner &unknown = Fetch("tplugx:hello");
    EXPECT_LT(unknown.doneState, 0);
    EXPECT_NE(unknown.errorText.find("Unknown URL transfer method"), std::string::npos) << unknown.errorText;
}

}  // namespace
