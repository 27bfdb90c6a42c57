// Pages laid out at the widths their first line names, compared with the
// reviewed dumps of tests/fixtures/layout/ (scripts/rebaseline-layout
// rewrites them after a reviewed change). Each page and width is a test.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PageHost.h"

namespace {

std::string layout_dir() { return std::string(TREVANE_FIXTURES) + "/layout/"; }

std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct LayoutCase {
    std::string name;
    long width;
};

// Every page with each width of its "<!-- widths: ... -->" line.
std::vector<LayoutCase> layout_cases()
{
    std::vector<LayoutCase> cases;
    std::vector<std::string> names;
    if (DIR *dir = opendir(layout_dir().c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0)
                names.push_back(name.substr(0, name.size() - 5));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string html = read(layout_dir() + name + ".html");
        std::istringstream first(html.substr(0, html.find('\n')));
        std::string word;
        while (first >> word)
            if (long width = std::strtol(word.c_str(), nullptr, 10); width > 0)
                cases.push_back({name, width});
    }
    return cases;
}

class LayoutFixture : public testing::TestWithParam<LayoutCase> {
protected:
    std::string html() const { return read(layout_dir() + GetParam().name + ".html"); }
    std::string base() const { return "file:///layout/" + GetParam().name + ".html"; }
};

TEST_P(LayoutFixture, MatchesTheReviewedDump)
{
    const LayoutCase &c = GetParam();
    std::string expected = read(layout_dir() + c.name + "." + std::to_string(c.width) + ".dump");
    ASSERT_FALSE(expected.empty()) << "no dump for " << c.name << " at " << c.width
                                   << ": run scripts/rebaseline-layout";
    pagehost::Page page(html(), {}, false, base().c_str());
    EXPECT_EQ(page.Dump(LONG(c.width)), expected);
    // A second layout of the same page changes nothing.
    EXPECT_EQ(page.Dump(LONG(c.width)), expected);
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutFixture, testing::ValuesIn(layout_cases()),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                             return info.param.name + "_" + std::to_string(info.param.width);
                         });

}  // namespace
