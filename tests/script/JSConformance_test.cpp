// The conformance tables: each file under tests/fixtures/script holds cases
//   === name
//   script text
//   ---
//   expected output (debug lines, then "ERROR line: message" for a failed run)
// and each case runs in a fresh runtime.

#include <gtest/gtest.h>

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

TEST(JSConformance, Fixtures)
{
    ULONG files = 0, total = 0;
    for (const auto &entry : std::filesystem::directory_iterator(fixtures())) {
        if (entry.path().extension() != ".txt")
            continue;
        files++;
        for (const Case &c : load(entry.path())) {
            ScriptRun run;
            ASSERT_NE(run.runtime, nullptr);
            EXPECT_EQ(run.run(c.script), c.expected) << c.file << ": " << c.name << "\n" << c.script;
            // The code of every case that compiles keeps the stack balanced.
            CompiledScript compiled(c.script);
            if (compiled.ok()) {
                JSStackReport report = compiled.stack();
                EXPECT_TRUE(report.balanced) << c.name << ": " << report.problem;
            }
            total++;
        }
    }
    EXPECT_GT(files, 0u);
    EXPECT_GT(total, 0u);
}

}  // namespace

[[maybe_unused]] static ::testing::Environment *const script_environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEnvironment);
