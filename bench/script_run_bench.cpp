// CPU-bound scripts run on this engine (through jsrun) and on Duktape (duk)
// from the same file, side by side; the CPU time of each child is the
// benchmark's time, and the ratio per script is printed at the end.
// The scripts use only what this engine's language accepts.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

struct Script {
    const char *name;
    const char *text;
};

const Script scripts[] = {
    {"recursion", "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }\nprint(fib(24))\n"},
    {"array_loops",
     "var a = new Array()\nfor (var i = 0; i < 20000; i++) a[i] = i\nvar s = 0\n"
     "for (var r = 0; r < 20; r++) for (var j = 0; j < 20000; j++) s = s + a[j]\nprint(s)\n"},
    {"string_build_split",
     "var s = 'word0'\nfor (var i = 1; i < 6000; i++) s = s + ' word' + i\n"
     "var parts = s.split(' ')\nprint(parts.length)\nprint(parts[5999])\n"},
    {"sort_compare",
     "function cmp(a, b) { return a - b }\n"
     "function qs(a, lo, hi) { if (lo >= hi) return; var p = a[lo]; var i = lo; var j = hi;\n"
     "  while (i <= j) { while (cmp(a[i], p) < 0) i++; while (cmp(a[j], p) > 0) j--;\n"
     "    if (i <= j) { var t = a[i]; a[i] = a[j]; a[j] = t; i++; j-- } }\n"
     "  qs(a, lo, j); qs(a, i, hi) }\n"
     "var a = new Array(); var x = 12345\n"
     "for (var i = 0; i < 10000; i++) { x = (x * 1103 + 12345) % 65536; a[i] = x }\n"
     "qs(a, 0, 9999)\nprint(a[0] + ' ' + a[5000] + ' ' + a[9999])\n"},
    {"regexp_replace",
     "var s = 'abcdefghij'\nwhile (s.length < 100000) s = s + s\n"
     "var n = 0\nfor (var k = 0; k < 10; k++) n = n + s.replace(/c/g, 'XY').length\nprint(n)\n"},
    {"object_access",
     "var o = {x: 1, y: 2, z: 3}\nvar t = 0\nfor (var i = 0; i < 300000; i++) t = t + o.x + o.y + o.z\nprint(t)\n"},
    {"methods_this",
     "function Point(x, y) { this.x = x; this.y = y; this.add = point_add; this.norm = point_norm }\n"
     "function point_add(o) { this.x = this.x + o.x; this.y = this.y + o.y; return this.x % 1009 }\n"
     "function point_norm() { return (this.x * this.x + this.y * this.y) % 1009 }\n"
     "var p = new Point(0, 0); var q = new Point(1, 2); var t = 0\n"
     "for (var i = 0; i < 100000; i++) t = t + p.add(q) + q.norm()\nprint(t)\n"},
    {"sort_objects",
     "var a = new Array(); var x = 12345\n"
     "for (var i = 0; i < 10000; i++) { x = (x * 1103 + 12345) % 65536; var o = new Object(); o.key = x;"
     " o.name = 'n' + i; a[i] = o }\n"
     "a.sort(function (l, r) { return l.key - r.key })\nprint(a[0].key + ' ' + a[5000].key + ' ' + a[9999].key)\n"},
    {"sieve",
     "var n = 1000000; var s = new Array()\nfor (var i = 0; i <= n; i++) s[i] = 1\ns[0] = 0; s[1] = 0\n"
     "for (var i = 2; i * i <= n; i++) if (s[i]) for (var j = i * i; j <= n; j += i) s[j] = 0\n"
     "var c = 0\nfor (var i = 0; i <= n; i++) c = c + s[i]\nprint(c)\n"},
    {"char_codes",
     "var s = 'abcdefghijklmnop'; while (s.length < 1048576) s = s + s\nvar h = 0; var n = s.length\n"
     "for (var i = 0; i < n; i++) h = (h * 31 + s.charCodeAt(i)) % 1000003\nprint(h)\n"},
};

std::string directory_of_program()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = 0;
    std::string text(path);
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

std::string jsrun_path()
{
    std::string dir = directory_of_program();
    for (const char *candidate : {"/jsrun", "/../jsrun"})
        if (access((dir + candidate).c_str(), X_OK) == 0)
            return dir + candidate;
    return "jsrun";
}

std::string script_file(const Script &script)
{
    std::string path = "/tmp/trevane_bench_" + std::string(script.name) + ".js";
    std::ofstream(path) << script.text;
    return path;
}

// Runs the program on the file with output discarded; the child's CPU
// seconds, or a negative number when it failed. *peak receives its largest
// resident size (KiB).
double run_child(const std::string &program, const std::string &file, long *peak)
{
    pid_t pid = fork();
    if (pid == 0) {
        FILE *null = std::freopen("/dev/null", "w", stdout);
        (void)null;
        execlp(program.c_str(), program.c_str(), file.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    *peak = usage.ru_maxrss;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The fastest CPU seconds and the smallest peak memory per script seen in
// any run, for this engine and Duktape. Printed as ratios when the program
// ends (the table lives as long as the report that prints it). The fastest
// run is the one least disturbed by the rest of the machine, so repetitions
// make the ratio steadier.
struct Side {
    double seconds = 0;
    long peak = 0;  // KiB
};

struct Report {
    std::map<std::string, std::pair<Side, Side>> table;
    ~Report()
    {
        if (table.empty())
            return;
        std::printf("\nRatios this engine / Duktape (fastest CPU time, smallest peak memory), per script:\n");
        for (const auto &[name, t] : table)
            if (t.first.seconds > 0 && t.second.seconds > 0)
                std::printf("  %-20s CPU %6.2f   memory %6.2f (%ld KiB / %ld KiB)\n", name.c_str(),
                            t.first.seconds / t.second.seconds, double(t.first.peak) / double(t.second.peak),
                            t.first.peak, t.second.peak);
    }
} report;

std::map<std::string, std::pair<Side, Side>> &totals() { return report.table; }

void BM_Script(benchmark::State &state, size_t index, bool duktape)
{
    const Script &script = scripts[index];
    std::string file = script_file(script);
    std::string program = duktape ? "duk" : jsrun_path();
    auto &entry = totals()[script.name];
    Side &side = duktape ? entry.second : entry.first;
    for (auto _ : state) {
        long peak = 0;
        double seconds = run_child(program, file, &peak);
        if (seconds < 0) {
            state.SkipWithError((program + " failed on " + script.name).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_KiB"] = double(peak);
        if (side.seconds <= 0 || seconds < side.seconds)
            side.seconds = seconds;
        if (side.peak <= 0 || peak < side.peak)
            side.peak = peak;
    }
}

int register_all()
{
    for (size_t i = 0; i < std::size(scripts); i++) {
        benchmark::RegisterBenchmark((std::string("trevane/") + scripts[i].name).c_str(), BM_Script, i, false)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("duktape/") + scripts[i].name).c_str(), BM_Script, i, true)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = register_all();

}  // namespace
