// pagedump on ftp: URLs served by vsftpd: a directory shows as its listing
// page through a real page view, every name as the link text and the link
// it is, the welcome lines as text; a file shows as its text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/VsftpdFixture.h"

namespace {

std::string dump(const std::vector<std::string> &args)
{
    char pattern[] = "/tmp/trevane-pagedump-ftp-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    std::vector<std::string> command{std::string(TREVANE_BINARY_DIR) + "/pagedump"};
    command.insert(command.end(), args.begin(), args.end());
    int status = ChildProcess_Run(command, 60000, pattern);
    std::string output = ChildProcess_ReadFile(pattern);
    unlink(pattern);
    return status == 0 ? output : "exit " + std::to_string(status) + "\n" + output;
}

struct NameRow {
    const char *text;  // as the dump prints the link text
    const char *path;  // the link's path below the directory
};

TEST(PagedumpFtp, AListingAndAFileThroughThePageView)
{
    VsftpdFixture vsftpd(0);
    ASSERT_TRUE(vsftpd.Start()) << vsftpd.Error();
    const NameRow names[] = {
        {"two words.txt", "two%20words.txt"},  {"quote\\\"d.txt", "quote%22d.txt"},
        {"<tag>.html", "%3Ctag%3E.html"},      {"R&D notes.txt", "R%26D%20notes.txt"},
        {"caf\\xE9.txt", "caf%E9.txt"},        {"sub dir", "sub%20dir/"},
    };
    // Parsed from the fetched text, and shown in a real page view.
    for (const char *view : {"", "--view"}) {
        std::vector<std::string> args;
        if (*view)
            args.push_back(view);
        args.push_back(vsftpd.URL("names"));
        std::string listing = dump(args);
        EXPECT_NE(listing.find("title \"FTP directory names\""), std::string::npos) << view << listing;
        EXPECT_NE(listing.find("text \"Names <here> & there\""), std::string::npos) << view << listing;
        EXPECT_NE(listing.find("text \"Total 1 directories, 5 files (1K)\""), std::string::npos) << view << listing;
        for (const NameRow &row : names) {
            std::string link = "href=\"" + vsftpd.URL("names/" + std::string(row.path)) + "\"";
            size_t at = listing.find(link);
            ASSERT_NE(at, std::string::npos) << view << " " << row.path << "\n" << listing;
            EXPECT_NE(listing.find("text \"" + std::string(row.text) + "\"", at), std::string::npos)
                << view << " " << row.text;
        }
    }
    std::string file = dump({"--view", vsftpd.URL("names/two%20words.txt")});
    EXPECT_NE(file.find("text \"file two words.txt\""), std::string::npos) << file;
    std::string missing = dump({vsftpd.URL("none.txt")});
    EXPECT_EQ(missing.rfind("exit 20", 0), 0u) << missing;
}

}  // namespace
