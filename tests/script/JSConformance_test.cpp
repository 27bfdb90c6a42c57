// The conformance tables: each file under tests/fixtures/script holds cases
//   === name
//   script text
//   ---
//   expected output (debug lines, then "ERROR line: message" for a failed run)
// and each case runs in a fresh runtime, reported as a test of its own
// (Tables/JSConformance.Case/<file>_<case>_<n>).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/script/ScriptCompile.h"
#include "tests/script/ScriptRun.h"

namespace {

struct Case {
    std::string file;
    std::string name;
    std::string script;
    std::string expected;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.file << ": " << c.name; }

std::filesystem::path fixtures()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "script";
}

std::vector<Case> load(const std::filesystem::path &path)
{
    std::vector<Case> cases;
    std::ifstream in(path);
    std::string line;
    Case *current = nullptr;
    bool inExpected = false;
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            cases.push_back(Case{path.filename().string(), line.substr(4), "", ""});
            current = &cases.back();
            inExpected = false;
        } else if (current && line == "---") {
            inExpected = true;
        } else if (current) {
            (inExpected ? current->expected : current->script) += line + "\n";
        }
    }
    return cases;
}

std::vector<Case> all_cases()
{
    std::vector<Case> cases;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(fixtures()))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files)
        for (Case &c : load(file))
            cases.push_back(std::move(c));
    return cases;
}

// A test name from the file and case name: letters and digits, the rest '_'.
std::string test_name(const Case &c, size_t index)
{
    std::string name = c.file.substr(0, c.file.find('.')) + "_" + c.name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + "_" + std::to_string(index);
}

class JSConformance : public ::testing::TestWithParam<Case> {};

TEST_P(JSConformance, Case)
{
    const Case &c = GetParam();
    ScriptRun run;
    ASSERT_NE(run.runtime, nullptr);
    EXPECT_EQ(run.run(c.script), c.expected) << c.file << ": " << c.name << "\n" << c.script;
    // The code of every case that compiles keeps the stack balanced.
    CompiledScript compiled(c.script);
    if (compiled.ok()) {
        JSStackReport report = compiled.stack();
        EXPECT_TRUE(report.balanced) << c.name << ": " << report.problem;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, JSConformance, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return test_name(info.param, info.index); });

TEST(JSConformanceFiles, EveryFileHasCases)
{
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(fixtures()))
        if (entry.path().extension() == ".txt") {
            files++;
            EXPECT_FALSE(load(entry.path()).empty()) << entry.path();
        }
    EXPECT_GT(files, 0u);
}

}  // namespace

[[maybe_unused]] static ::testing::Environment *const script_environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEnvironment);
