// netfetch fetching ftp: URLs through the same network server, against
// vsftpd: files saved whole, a directory as its listing page, a missing
// file as a failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/VsftpdFixture.h"

namespace {

namespace fs = std::filesystem;

// One vsftpd peer serves two runs of netfetch, whose results are read from the exit status, the
// report lines and the saved files. The first run saves two files with -o and must exit 0. The
// second, without -o, mixes a listing with a missing name: it must exit 5 and still report the
// listing as ok.
TEST(NetfetchFtpTest, FilesAndListingsComeThroughTheFtpClient)
{
    VsftpdFixture vsftpd(1 << 20);
    ASSERT_TRUE(vsftpd.Start()) << vsftpd.Error();
    char pattern[] = "/tmp/trevane-netfetch-ftp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern, log = dir + "/run.log";
    std::string program = std::string(TREVANE_BINARY_DIR) + "/netfetch";
    int status = ChildProcess_Run({program, "-o", dir, vsftpd.URL("binary.bin"), vsftpd.URL("names/two%20words.txt")},
                                  60000, log);
    std::string output = ChildProcess_ReadFile(log);
    EXPECT_EQ(status, 0) << output;
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print 70000 raw bytes.
    EXPECT_TRUE(ChildProcess_ReadFile(dir + "/binary.bin") == VsftpdFixture::BinaryBody());
    // A report line is tab-separated: URL, outcome, type, size.
    EXPECT_NE(output.find(vsftpd.URL("binary.bin") + "\tok\tapplication/octet-stream\t70000\t"), std::string::npos)
        << output;

    status = ChildProcess_Run({program, vsftpd.URL("names"), vsftpd.URL("missing.txt")}, 60000, log);
    output = ChildProcess_ReadFile(log);
    EXPECT_EQ(status, 5) << output;  // one URL failed
    EXPECT_NE(output.find(vsftpd.URL("names") + "\tok\ttext/html\t"), std::string::npos) << output;
    EXPECT_NE(output.find(vsftpd.URL("missing.txt") + "\tfailed"), std::string::npos) << output;
    EXPECT_NE(output.find("Server returned: 550"), std::string::npos) << output;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
