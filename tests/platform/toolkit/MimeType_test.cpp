/*
 * Checks how a file name becomes a MIME type, through the string lookup, the form that fills a C
 * buffer and the library vector. Answers come from a built-in table joined by one loaded from a
 * file, and each load replaces what the previous one brought in. That table is shared by the
 * process, so set-up loads the system's file before each test and undoes whatever table an earlier
 * test left.
 */
#include "platform/toolkit/MimeType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/toolkit/Toolkit.h"

namespace {

const std::string fixtures = std::string(TREVANE_SOURCE_DIR) + "/tests/platform/toolkit/fixtures";

struct Case {
    const char *name;
    const char *type;  // NULL: no type
};

// The built-in table and the system's mime.types together (media-types
// provides the system table; these cases fail without it).
const Case cases[] = {
    {"index.html", "text/html"},
    {"INDEX.HTM", "text/html"},
    {"page.ShTmL", "text/html"},
    {"readme.txt", "text/plain"},
    {"a/b/c.GIF", "image/gif"},
    {"PROGDIR:Images/logo.jpeg", "image/jpeg"},
    {"photo.JPG", "image/jpeg"},
    {"x.jpe", "image/jpeg"},
    {"picture.png", "image/png"},
    {"data.bin", "application/octet-stream"},
    {"archive.tar.gz", "application/gzip"},  // the last extension counts
    {"/home/u/Report.PDF", "application/pdf"},
    {"style.css", "text/css"},
    {"drawing.svgz", "image/svg+xml"},
    {"Makefile", nullptr},
    {".profile", nullptr},
    {"dir/.html", nullptr},
    {"file.", nullptr},
    {"dir.d/file", nullptr},  // a dot in the drawer is no extension
    {"vol.x:file", nullptr},
    {"strange.no-such-extension", nullptr},
    {"", nullptr},
};

class MimeTypeTest : public ::testing::Test {
protected:
    void SetUp() override { MimeType_LoadTable(MIMETYPE_SYSTEM_TABLE); }
};

TEST_F(MimeTypeTest, TypeOfFileNames)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string type;
        char buffer[MIMETYPE_MAX];
        // The marker shows that a failed lookup leaves the caller's buffer alone.
        std::strcpy(buffer, "unchanged");
        if (c.type) {
            ASSERT_TRUE(MimeType_Lookup(c.name, type));
            EXPECT_EQ(type, c.type);
            // Both forms are run on each name, so they cannot drift apart in how they find the
            // extension.
            ASSERT_EQ(MimeType_FromName(c.name, buffer, sizeof buffer), 1);
            EXPECT_STREQ(buffer, c.type);
        } else {
            EXPECT_FALSE(MimeType_Lookup(c.name, type));
            EXPECT_EQ(MimeType_FromName(c.name, buffer, sizeof buffer), 0);
            EXPECT_STREQ(buffer, "unchanged");
        }
    }
    std::string type;
    EXPECT_FALSE(MimeType_Lookup(nullptr, type));
}

TEST_F(MimeTypeTest, TooSmallBufferCopiesNothing)
{
    char buffer[9];  // "text/html" needs 10
    std::strcpy(buffer, "none");
    // The text is copied whole or not at all: 9 characters plus the closing zero do not fit in 9
    // bytes, so the result is 0 rather than a shortened type.
    EXPECT_EQ(MimeType_FromName("a.html", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "none");
    // Exactly 10 bytes is the smallest buffer that works, which pins the boundary from the other
    // side.
    char exact[10];
    EXPECT_EQ(MimeType_FromName("a.html", exact, sizeof exact), 1);
    EXPECT_STREQ(exact, "text/html");
    // A null buffer is refused even when the size given with it would be enough.
    EXPECT_EQ(MimeType_FromName("a.html", nullptr, 10), 0);
}

TEST_F(MimeTypeTest, SystemTableFileIsRead)
{
    // The fixture's table: the first line naming an extension wins; a line
    // without a "/" in its type is no type line; built-in types hold.
    EXPECT_EQ(MimeType_LoadTable((fixtures + "/mime.types").c_str()), 3);
    struct Case {
        const char *name;
        const char *type;
    };
    // Extensions match without regard to case, as x.TVT2 shows. x.pdf finds nothing here although
    // the system table knows it, which shows that loading replaces the earlier file's entries
    // instead of adding to them.
    const Case table[] = {
        {"x.tvt", "application/x-trevane-test"},
        {"x.TVT2", "application/x-trevane-test"},
        {"x.other", "application/x-second"},
        {"x.xyz", nullptr},
        {"x.pdf", nullptr},  // not in this table
        {"x.html", "text/html"},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        std::string type;
        // The expected type doubles as the expected result: null means that the lookup must fail.
        EXPECT_EQ(MimeType_Lookup(c.name, type), c.type != nullptr);
        if (c.type) {
            EXPECT_EQ(type, c.type);
        }
    }
    // A load that fails still drops the entries of the table before it: x.tvt is no longer known
    // afterwards, while the built-in x.gif still is.
    EXPECT_EQ(MimeType_LoadTable((fixtures + "/no-such-file").c_str()), -1);
    std::string type;
    EXPECT_FALSE(MimeType_Lookup("x.tvt", type));
    EXPECT_TRUE(MimeType_Lookup("x.gif", type));
}

TEST_F(MimeTypeTest, ReachableThroughTheLibraryVector)
{
    ASSERT_TRUE(Toolkit_Install());
    Library *toolkit = OpenLibrary(TOOLKIT_LIBRARY_NAME, 0);
    ASSERT_NE(toolkit, nullptr);
    auto mime_type = Library_VectorAs<ToolkitMimeTypeFunction>(toolkit, -336);
    ASSERT_NE(mime_type, nullptr);
    // The vector call passes no buffer size, so the buffer gets the full MIMETYPE_MAX bytes.
    char buffer[MIMETYPE_MAX];
    EXPECT_EQ(mime_type("PROGDIR:Cache/picture.GIF", buffer, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(buffer, "image/gif");
    // A name without a dot has no type, the same answer as from the direct functions.
    EXPECT_EQ(mime_type("README", buffer, nullptr, nullptr, nullptr), 0);
    CloseLibrary(toolkit);
}

}  // namespace
