// Building the Cookie line against a store of 1000 cookies over 50 domains,
// and parsing one Set-Cookie value with its attributes.
#include <benchmark/benchmark.h>

#include <string>

#include "net/Cookie.h"
#include "net/Cookies.h"

namespace {

// Passed as the current time throughout, so the work does not depend on the day of the run.
constexpr int64_t kNow = 1700000000;

void fill_store()
{
    Cookies_Clear();
    // Each domain gets 20 cookies, and every third cookie has expiry 0. For i = 7 the domain is
    // d7.example.com, the path "/ppppppp" and the expiry kNow + 1000.
    for (int i = 0; i < 1000; i++) {
        std::string domain = "d" + std::to_string(i % 50) + ".example.com";
        std::string path = "/" + std::string(size_t(i % 8), 'p');
        Cookies_Add(Cookie_New(("c" + std::to_string(i)).c_str(), "value-of-some-length", domain.c_str(),
                               path.c_str(), i % 3 ? kNow + 1000 : 0, kNow, FALSE));
    }
}

void BM_BuildHeader1000(benchmark::State &state)
{
    fill_store();
    std::string line;
    // Filling the store happens before this loop, so only building the line is timed. Clearing the
    // line keeps one round's text out of the next.
    for (auto _ : state) {
        line.clear();
        benchmark::DoNotOptimize(Cookie_BuildHeaderAt("www.d7.example.com", "pppp/index.html", line, FALSE, kNow));
    }
    Cookies_Clear();
}
BENCHMARK(BM_BuildHeader1000);

void BM_ParseSetCookie(benchmark::State &state)
{
    Cookies_Clear();
    for (auto _ : state)
        benchmark::DoNotOptimize(Cookie_ParseSetCookieAt(
            "session=abcdef0123456789; Path=/; Domain=.example.com; Expires=Fri, 01 Jan 2100 00:00:00 GMT; Secure",
            "www.example.com", kNow, nullptr));
    Cookies_Clear();
}
BENCHMARK(BM_ParseSetCookie);

}  // namespace
