// The URLs visited since start-up: one node per URL, in visiting order,
// nodes that stay in place, and adds from several tasks at once.

#include "net/SessionURLs.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> listed()
{
    std::vector<std::string> urls;
    SessionURLs_Obtain();
    for (SessionURLNode *node = SessionURLs_First(); node; node = SessionURLs_Next(node))
        urls.push_back(node->sun_URL);
    SessionURLs_Release();
    return urls;
}

class SessionURLsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SessionURLs_Init()); }
    void TearDown() override { SessionURLs_Free(); }
};

TEST_F(SessionURLsTest, EachURLOnceInVisitingOrderCaseSensitive)
{
    SessionURLNode *a = SessionURLs_Add("http://a/");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->sun_URL, "http://a/");
    EXPECT_NE(SessionURLs_Add("http://b/"), nullptr);
    // Already there: no node of the caller's own.
    EXPECT_EQ(SessionURLs_Add("http://a/"), nullptr);
    EXPECT_NE(SessionURLs_Add("HTTP://a/"), nullptr);
    EXPECT_EQ(SessionURLs_Add(nullptr), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{"http://a/", "http://b/", "HTTP://a/"}));
    EXPECT_EQ(SessionURLs_Count(), 3u);
    // The first node is still the one handed out.
    SessionURLs_Obtain();
    EXPECT_EQ(SessionURLs_First(), a);
    SessionURLs_Release();

    SessionURLs_Free();
    EXPECT_EQ(SessionURLs_Count(), 0u);
    EXPECT_TRUE(listed().empty());
    EXPECT_NE(SessionURLs_Add("http://a/"), nullptr);
}

TEST_F(SessionURLsTest, TasksAddingTheSameURLsAtOnceMakeOneNodeEach)
{
    constexpr int kTasks = 4;
    constexpr int kURLs = 200;
    std::vector<int> made(kTasks, 0);
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; t++)
        tasks.emplace_back([t, &made] {
            for (int i = 0; i < kURLs; i++)
                if (SessionURLs_Add(("http://h/" + std::to_string(i)).c_str()))
                    made[t]++;
        });
    for (std::thread &task : tasks)
        task.join();
    int total = 0;
    for (int n : made)
        total += n;
    EXPECT_EQ(total, kURLs);
    EXPECT_EQ(SessionURLs_Count(), ULONG(kURLs));
    EXPECT_EQ(listed().size(), size_t(kURLs));
}

}  // namespace
