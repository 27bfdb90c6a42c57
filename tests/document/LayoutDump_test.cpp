// Pages laid out at the widths their first line names, compared with the
// reviewed dumps of tests/fixtures/layout/ and tests/fixtures/document/tables/
// (scripts/rebaseline-layout rewrites them after a reviewed change). Each
// page and width is a test.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "PageHost.h"

namespace {

using pagehost::ReadFile;

struct LayoutCase {
    std::string dir;     // under the fixtures, with a trailing '/'
    std::string prefix;  // of the test name
    std::string name;
    long width;
};

void PrintTo(const LayoutCase &c, std::ostream *out) { *out << c.prefix << c.name << " at " << c.width; }

// Every page with each width of its "<!-- widths: ... -->" line.
std::vector<LayoutCase> layout_cases()
{
    std::vector<LayoutCase> cases;
    const struct {
        const char *dir, *prefix;
    } dirs[] = {{"layout/", ""}, {"document/tables/", "tables_"}};
    for (const auto &d : dirs) {
        std::string dir = std::string(TREVANE_FIXTURES) + "/" + d.dir;
        for (const std::string &name : pagehost::FileStems(dir, ".html")) {
            std::string html = ReadFile(dir + name + ".html");
            std::istringstream first(html.substr(0, html.find('\n')));
            std::string word;
            while (first >> word)
                if (long width = std::strtol(word.c_str(), nullptr, 10); width > 0)
                    cases.push_back({dir, d.prefix, name, width});
        }
    }
    return cases;
}

class LayoutFixture : public testing::TestWithParam<LayoutCase> {
protected:
    std::string html() const { return ReadFile(GetParam().dir + GetParam().name + ".html"); }
    std::string base() const { return "file:///layout/" + GetParam().name + ".html"; }
};

TEST_P(LayoutFixture, MatchesTheReviewedDump)
{
    const LayoutCase &c = GetParam();
    std::string expected = ReadFile(c.dir + c.name + "." + std::to_string(c.width) + ".dump");
    ASSERT_FALSE(expected.empty()) << "no dump for " << c.name << " at " << c.width
                                   << ": run scripts/rebaseline-layout";
    pagehost::Page page(html(), {}, false, base().c_str());
    EXPECT_EQ(page.Dump(LONG(c.width)), expected);
    // A second layout of the same page changes nothing.
    EXPECT_EQ(page.Dump(LONG(c.width)), expected);
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutFixture, testing::ValuesIn(layout_cases()),
                         [](const testing::TestParamInfo<LayoutCase> &info) {
                             std::string name = info.param.prefix + info.param.name + "_" +
                                                std::to_string(info.param.width);
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
