// Source snippets against the exact code the compiler must produce.

#include <gtest/gtest.h>

#include "ScriptCompile.h"

namespace {

struct Case {
    const char *source;
    const char *code;  // the listing without line records, ending with END
};

void check_table(const Case *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        CompiledScript script(cases[i].source);
        EXPECT_EQ(script.listing(), cases[i].code) << "source: " << cases[i].source;
        if (script.ok()) {
            JSStackReport report = script.stack();
            EXPECT_TRUE(report.balanced) << "source: " << cases[i].source << ": " << report.problem;
        }
    }
}

TEST(JSParser, SmokeAssignment)
{
    static const Case cases[] = {
        {"x=1;", "PUSH_VARNAME x; PUSH_INT 1; ASSIGN; OP_POPVAL; END"},
    };
    check_table(cases, std::size(cases));
}

}  // namespace
