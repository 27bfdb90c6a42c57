// pageshot as a user runs it: the pictures of a few fixture pages against
// reviewed ones (scripts/rebaseline-pageshots makes them; the fonts are
// the DejaVu faces the bootstrap installs, so a few pixels of tolerance),
// and the arguments it refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/DisplayPng.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr int RUN_LIMIT_MS = 60000;
// A pixel differs when a channel is further off than this; a picture may
// differ in this many pixels of a thousand.
constexpr int channel_tolerance = 24;
constexpr size_t differing_per_mille = 5;

std::string program() { return std::string(TREVANE_BINARY_DIR) + "/pageshot"; }
std::string fixture(const std::string &name) { return std::string(TREVANE_FIXTURES) + "/shots/" + name; }

struct Outcome {
    int status;
    std::string output;
};

Outcome run(std::vector<std::string> args)
{
    char pattern[] = "/tmp/trevane-pageshot-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    args.insert(args.begin(), program());
    int status = ChildProcess_Run(args, RUN_LIMIT_MS, pattern);
    Outcome result{status, ChildProcess_ReadFile(pattern)};
    unlink(pattern);
    return result;
}

size_t differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            int x = int((a[i] >> shift) & 0xFF), y = int((b[i] >> shift) & 0xFF);
            if (std::abs(x - y) > channel_tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

class Pageshot : public ::testing::TestWithParam<const char *> {};

TEST_P(Pageshot, DrawsTheReviewedPicture)
{
    std::string page = fixture(GetParam());
    std::string expectedPath = page.substr(0, page.rfind('.')) + ".png";
    char out[] = "/tmp/trevane-shot-XXXXXX";
    int fd = mkstemp(out);
    ASSERT_GE(fd, 0);
    close(fd);
    Outcome result = run({"--width", "400", "--height", "300", page, out});
    ASSERT_EQ(result.status, 0) << result.output;
    std::vector<uint32_t> got, expected;
    LONG width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
    ASSERT_TRUE(Display_ReadPNG(out, &got, &width, &height));
    unlink(out);
    ASSERT_TRUE(Display_ReadPNG(expectedPath.c_str(), &expected, &expectedWidth, &expectedHeight)) << expectedPath;
    ASSERT_EQ(width, expectedWidth);
    ASSERT_EQ(height, expectedHeight);
    EXPECT_LE(differing(got, expected), got.size() * differing_per_mille / 1000);
}

INSTANTIATE_TEST_SUITE_P(Pages, Pageshot,
                         ::testing::Values("text.html", "blocks.html", "plain.txt", "images.html", "background.html",
                                           "tables.html"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(PageshotArguments, BadArgumentsAndMissingPagesAreRefused)
{
    struct Row {
        std::vector<std::string> args;
        int status;
    };
    const Row rows[] = {
        {{}, 10},
        {{"only-one"}, 10},
        {{"--width", "3", fixture("text.html"), "/tmp/x.png"}, 10},
        {{"--frobnicate", fixture("text.html"), "/tmp/x.png"}, 10},
        {{fixture("absent.html"), "/tmp/trevane-never.png"}, 20},
    };
    for (const Row &row : rows)
        EXPECT_EQ(run(row.args).status, row.status) << testing::PrintToString(row.args);
}

// The libraries a page needs only for some of its content are loaded when
// that content comes: the dynamic loader's own log names every one it maps.
TEST(PageshotLibraries, TheDecodersAndTheTlsLibraryAreLoadedOnlyWhenNeeded)
{
    std::string env = ChildProcess_Find("env");
    ASSERT_FALSE(env.empty());
    struct Row {
        const char *page;
        bool decoders;  // libjpeg and giflib
    };
    const Row rows[] = {{"text.html", false}, {"images.html", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.page);
        char out[] = "/tmp/trevane-shot-XXXXXX";
        int fd = mkstemp(out);
        ASSERT_GE(fd, 0);
        close(fd);
        std::vector<std::string> args = {"LD_DEBUG=files", program(), "--width", "400", "--height", "300",
                                         fixture(row.page), out};
        args.insert(args.begin(), env);
        char log[] = "/tmp/trevane-pageshot-log-XXXXXX";
        fd = mkstemp(log);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_EQ(ChildProcess_Run(args, RUN_LIMIT_MS, log), 0);
        std::string output = ChildProcess_ReadFile(log);
        unlink(log);
        unlink(out);
        ASSERT_NE(output.find("file=libfreetype.so"), std::string::npos) << "no loader log";
        EXPECT_NE(output.find("timgdec_"), std::string::npos);
        EXPECT_EQ(output.find("file=libjpeg.so") != std::string::npos, row.decoders);
        EXPECT_EQ(output.find("file=libgif.so") != std::string::npos, row.decoders);
        // Neither page sets a cookie or speaks TLS.
        for (const char *library : {"file=libssl.so", "file=libcrypto.so", "file=libpsl.so"})
            EXPECT_EQ(output.find(library), std::string::npos) << library;
    }
}

}  // namespace
