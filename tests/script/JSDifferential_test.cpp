// Random programs in the part of the language where this engine and Duktape
// must agree (whole numbers kept small, declared names, bounded loops, calls
// with every argument, Array elements in range) run on both; their printed
// output must be the same. The interpreter takes shortcuts for many of these
// shapes (number variables, elements, parameters, assignments, loops), and
// a shortcut that differs from the general path shows up here as a
// difference from the other engine.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/script/ScriptRun.h"
#include "tests/support/ChildProcess.h"

namespace {

class ProgramMaker {
public:
    explicit ProgramMaker(unsigned seed) : random_(seed) {}

    // With `withError`, one statement somewhere reads a property of an
    // undeclared name (at the end of the top level when none was placed).
    std::string program(bool withError = false)
    {
        wantError_ = withError;
        placed_ = false;
        std::string text = "var g0 = " + small() + "\nvar g1 = " + small() + "\nvar g2 = 0\nvar arr = new Array()\n";
        text += "for (var s = 0; s < 8; s++) arr[s] = s * 3\n";
        text += "var ob = {p0: 1, p1: " + small() + "}\nob.p2 = " + small() + "\nvar st = ''\n";
        text += "function rec(n, acc) { if (n <= 0) return acc; return rec(n - 1, (acc + n * 7) % 1009) }\n";
        // Functions first (f_k may call f_j for j < k), then the top level.
        functions_ = 0;
        for (int k = 0; k < 3; k++) {
            names_ = {"a", "b"};
            text += "function f" + std::to_string(k) + "(a, b) {\n";
            int locals = int(pick(3));
            for (int i = 0; i < locals; i++) {
                text += "  var t" + std::to_string(i) + " = " + wrap(expr(0)) + "\n";
                names_.push_back("t" + std::to_string(i));
            }
            text += block(1, "  ");
            text += "  return " + wrap(expr(0)) + "\n}\n";
            functions_ = k + 1;
        }
        names_ = {};
        text += block(0, "");
        if (wantError_ && !placed_)
            text += "zz.q\n";
        text += "debug(g0 + ' ' + g1 + ' ' + g2 + ' ' + ob.p0 + ' ' + ob.p1 + ' ' + ob.p2)\n";
        // debug() writes at most 511 characters a line.
        text += "for (var q = 0; q < st.length; q = q + 400) debug(st.substring(q, q + 400))\n";
        text += "for (var e = 0; e < 8; e++) debug(arr[e])\n";
        return text;
    }

private:
    std::mt19937 random_;
    std::vector<std::string> names_;  // the current function's parameters and locals
    int functions_ = 0;               // functions a call may name
    bool wantError_ = false, placed_ = false;
    int loopName_ = 0;

    unsigned pick(unsigned n) { return unsigned(random_() % n); }
    std::string small() { return std::to_string(int(pick(41)) - 20); }
    static std::string wrap(const std::string &e) { return "(" + e + ") % 100003"; }

    std::string variable()
    {
        std::vector<std::string> all = names_;
        for (const char *g : {"g0", "g1", "g2", "ob.p0", "ob.p1", "ob.p2"})
            all.push_back(g);
        return all[pick(unsigned(all.size()))];
    }

    std::string index(int depth) { return "arr[((" + expr(depth + 1) + ") % 8 + 8) % 8]"; }

    std::string expr(int depth)
    {
        switch (depth > 2 ? pick(3) : pick(11)) {
        case 0: return small();
        case 1: return variable();
        case 2: return index(depth);
        case 3: return expr(depth + 1) + " + " + expr(depth + 1);
        case 4: return expr(depth + 1) + " - " + expr(depth + 1);
        case 5: return "((" + expr(depth + 1) + ") * (" + expr(depth + 1) + ") % 10007)";
        case 6: return "(" + condition(depth + 1) + " ? " + expr(depth + 1) + " : " + expr(depth + 1) + ")";
        case 7: return "-(" + expr(depth + 1) + ")";
        case 8:
            if (functions_ > 0)
                return "f" + std::to_string(pick(unsigned(functions_))) + "(" + expr(depth + 1) + ", " +
                       expr(depth + 1) + ")";
            return small();
        case 9: return "rec(" + std::to_string(pick(6)) + ", " + expr(depth + 1) + ")";
        default: return "(" + expr(depth + 1) + ")";
        }
    }

    std::string condition(int depth)
    {
        static const char *const compare[] = {" < ", " > ", " <= ", " >= ", " == ", " != "};
        switch (depth > 2 ? 0 : pick(4)) {
        case 0: return expr(depth + 1) + compare[pick(6)] + expr(depth + 1);
        case 1: return "(" + condition(depth + 1) + " && " + condition(depth + 1) + ")";
        case 2: return "(" + condition(depth + 1) + " || " + condition(depth + 1) + ")";
        default: return "!(" + condition(depth + 1) + ")";
        }
    }

    // Names declared in a block are read only after their declaration and
    // inside the block (the two engines find a name declared later apart).
    std::string block(int depth, const std::string &indent)
    {
        std::string text;
        size_t known = names_.size();
        int count = 1 + int(pick(4));
        for (int i = 0; i < count; i++)
            text += statement(depth, indent);
        if (depth > 0)
            names_.resize(known);
        return text;
    }

    std::string statement(int depth, const std::string &indent)
    {
        if (wantError_ && !placed_ && pick(15) == 0) {
            placed_ = true;
            return indent + "zz.q\n";
        }
        switch (depth > 2 ? pick(4) : pick(17)) {
        case 0: return indent + variable() + " = " + wrap(expr(0)) + "\n";
        case 1: return indent + index(0) + " = " + wrap(expr(0)) + "\n";
        case 2: return indent + variable() + (pick(2) ? "++" : "--") + "\n";
        case 3: return indent + "debug(" + expr(0) + ")\n";
        case 4:
            return indent + "if (" + condition(0) + ") {\n" + block(depth + 1, indent + "  ") + indent + "} else {\n" +
                   block(depth + 1, indent + "  ") + indent + "}\n";
        case 5: {
            std::string i = "i" + std::to_string(loopName_++);
            std::string body = block(depth + 1, indent + "  ");
            if (pick(2))
                body += indent + "  if (" + condition(0) + ") " + (pick(2) ? "break" : "continue") + "\n";
            return indent + "for (var " + i + " = 0; " + i + " < " + std::to_string(1 + pick(4)) + "; " + i +
                   "++) {\n" + body + indent + "}\n";
        }
        case 6: {
            std::string w = "w" + std::to_string(loopName_++);
            std::string body = block(depth + 1, indent + "  ");
            if (pick(2))
                body += indent + "  if (" + condition(0) + ") break\n";
            return indent + "var " + w + " = 0\n" + indent + "while (" + w + " < " + std::to_string(1 + pick(3)) +
                   ") {\n" + body + indent + "  " + w + "++\n" + indent + "}\n";
        }
        case 7:
            return indent + variable() + " = " + wrap(variable() + (pick(2) ? " + " : " - ") + index(0)) + "\n";
        case 8: {
            std::string value = wrap(expr(0));  // made before the name exists
            return indent + "var " + fresh_local() + " = " + value + "\n";
        }
        case 9: return indent + variable() + (pick(2) ? " += " : " -= ") + wrap(expr(0)) + "\n";
        case 10:
            if (functions_ > 0)
                return indent + "f" + std::to_string(pick(unsigned(functions_))) + "(" + expr(0) + ", " + expr(0) +
                       ")\n";
            return indent + "st = st + " + expr(0) + " + ','\n";
        case 11: return indent + "st = st + " + expr(0) + " + ','\n";
        case 12: {
            std::string d = "d" + std::to_string(loopName_++);
            std::string body = block(depth + 1, indent + "  ");
            return indent + "var " + d + " = 0\n" + indent + "do {\n" + body + indent + "  " + d + "++\n" + indent +
                   "} while (" + d + " < " + std::to_string(1 + pick(3)) + ")\n";
        }
        case 13: {
            std::string text = indent + "switch (((" + expr(0) + ") % 3 + 3) % 3) {\n";
            for (int k = 0; k < 3; k++) {
                text += indent + (k == 2 ? "default:\n" : "case " + std::to_string(k) + ":\n");
                text += block(depth + 1, indent + "  ");
                if (pick(2))
                    text += indent + "  break\n";
            }
            return text + indent + "}\n";
        }
        // Variables change kind: a text made a number again at once (a text
        // compared with a number compares as text here, as numbers there),
        // or a truth value, read as a number later.
        case 14: {
            std::string v = variable();
            return indent + v + " = '' + (" + expr(0) + ")\n" + indent + "st = st + " + v + " + ','\n" + indent + v +
                   " = " + v + " - 0\n";
        }
        case 15: return indent + variable() + " = (" + condition(0) + ")\n";
        default: return indent + "g2 = " + wrap("g2 + " + expr(0)) + "\n";
        }
    }

    // A new local (a global at the top level), readable from here on.
    std::string fresh_local()
    {
        std::string name = "v" + std::to_string(loopName_++);
        if (!names_.empty())
            names_.push_back(name);
        return name;
    }
};

std::string with_print(std::string text)
{
    for (size_t at = 0; (at = text.find("debug(", at)) != std::string::npos; at += 6)
        text.replace(at, 6, "print(");
    return text;
}

// Duktape in a directory of its own: runs a program and splits what it
// wrote into the printed lines and, for an uncaught error, the line of the
// innermost frame of its trace.
class Duktape {
public:
    Duktape()
        : program_(ChildProcess_Find("duk")),
          dir_(::testing::TempDir() + "trevane_differential_" + std::to_string(getpid()))
    {
        if (mkdir(dir_.c_str(), 0700) != 0 && errno != EEXIST)
            dir_.clear();
    }
    ~Duktape()
    {
        unlink(file().c_str());
        unlink(log().c_str());
        rmdir(dir_.c_str());
    }
    bool usable() const { return !program_.empty() && !dir_.empty(); }

    struct Result {
        int status = -1;
        std::string printed;
        int errorLine = 0;  // 0: none in the trace
        std::string all;
    };
    Result run(const std::string &text)
    {
        Result result;
        if (!ChildProcess_WriteFile(file(), with_print(text)))
            return result;
        unlink(log().c_str());
        result.status = ChildProcess_Run({program_, file()}, 20000, log());
        result.all = ChildProcess_ReadFile(log());
        size_t start = 0;
        while (start < result.all.size()) {
            size_t end = result.all.find('\n', start);
            std::string line = result.all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? result.all.size() : end + 1;
            size_t at = line.find("program.js:");
            if (line.rfind("    at ", 0) == 0) {
                if (at != std::string::npos && !result.errorLine)
                    result.errorLine = std::atoi(line.c_str() + at + 11);
            } else if (line.find("Error:") == std::string::npos && line.rfind("error in executing file", 0) != 0) {
                result.printed += line + "\n";
            }
        }
        return result;
    }

private:
    std::string program_, dir_;
    std::string file() const { return dir_ + "/program.js"; }
    std::string log() const { return dir_ + "/out.txt"; }
};

std::string run_here(const std::string &program)
{
    ScriptRun run;
    return run.run(program);
}

TEST(JSDifferential, RandomProgramsPrintWhatDuktapePrints)
{
    Duktape duk;
    ASSERT_TRUE(duk.usable()) << "duk (Debian package duktape) is needed; scripts/bootstrap installs it";
    ProgramMaker maker(20261221);
    for (int n = 0; n < 250; n++) {
        std::string program = maker.program();
        Duktape::Result theirs = duk.run(program);
        ASSERT_EQ(theirs.status, 0) << "duk failed on:\n" << program << "\n" << theirs.all;
        ASSERT_EQ(run_here(program), theirs.printed) << "program " << n << ":\n" << program;
    }
}

// The same programs with an error somewhere: both stop at the same point,
// and the line the error report names is the one Duktape's trace names.
TEST(JSDifferential, RandomErrorsNameTheLineDuktapeNames)
{
    Duktape duk;
    ASSERT_TRUE(duk.usable()) << "duk (Debian package duktape) is needed; scripts/bootstrap installs it";
    ProgramMaker maker(1221);
    int failed = 0;
    for (int n = 0; n < 150; n++) {
        std::string program = maker.program(true);
        Duktape::Result theirs = duk.run(program);
        std::string ours = run_here(program);
        if (theirs.status == 0) {
            ASSERT_EQ(ours, theirs.printed) << "program " << n << ":\n" << program;  // the error was not reached
            continue;
        }
        ASSERT_GT(theirs.errorLine, 0) << theirs.all;
        std::string report = "ERROR " + std::to_string(theirs.errorLine) + ": undefined object/variable zz\n";
        ASSERT_EQ(ours, theirs.printed + report) << "program " << n << ":\n" << program << "\n" << theirs.all;
        failed++;
    }
    EXPECT_GT(failed, 50);  // most programs reach their error
}

// Programs of the areas pages rely on beyond whole-number arithmetic:
// objects whose methods are called through `this`, sorting with comparison
// functions (keys kept distinct: Duktape's sort need not be stable), number
// printing of fractions, huge and tiny numbers and radix texts, and escape
// round trips of Latin-1 texts, and properties taking values of every kind in
// turn.
class FeatureMaker {
public:
    explicit FeatureMaker(unsigned seed) : random_(seed) {}

    std::string program()
    {
        std::string text =
            "function accAdd(k) { this.v = (this.v + k) % 10007; return this.v }\n"
            "function accGet() { return this.v }\n"
            "function Acc(v) { this.v = v; this.add = accAdd; this.get = accGet;\n"
            "  this.twice = function (k) { return this.add(k) + this.add(k) } }\n"
            "function byKey(a, b) { return a.k - b.k }\n"
            "function down(a, b) { return b - a }\n"
            "function byText(a, b) { return a < b ? -1 : a > b ? 1 : 0 }\n";
        int objects = 0;
        int count = 8 + int(pick(12));
        for (int i = 0; i < count; i++) {
            if (pick(6) == 0)
                text += property_values();
            if (pick(6) == 0)
                text += array_values();
            switch (pick(objects ? 9 : 5)) {
            case 0: text += sort_numbers(); break;
            case 1: text += sort_objects(); break;
            case 2: text += number_texts(); break;
            case 3: text += escape_texts(); break;
            case 4:
                text += "var o" + std::to_string(objects++) + " = new Acc(" + small() + ")\n";
                break;
            case 5: text += "o" + std::to_string(pick(unsigned(objects))) + ".add(" + small() + ")\n"; break;
            case 6:
                text += "debug(o" + std::to_string(pick(unsigned(objects))) + ".twice(" + small() + "))\n";
                break;
            case 7:
                text += "debug(o" + std::to_string(pick(unsigned(objects))) + ".get() + ' ' + o" +
                        std::to_string(pick(unsigned(objects))) + ".v)\n";
                break;
            default:  // a method of one object given to another still works on its new base
                text += "o" + std::to_string(pick(unsigned(objects))) + ".add = o" +
                        std::to_string(pick(unsigned(objects))) + ".add\n";
                break;
            }
        }
        return text;
    }

private:
    std::mt19937 random_;

    unsigned pick(unsigned n) { return unsigned(random_() % n); }
    std::string small() { return std::to_string(int(pick(41)) - 20); }

    // Distinct numbers in a random order.
    std::vector<int> distinct(unsigned count)
    {
        std::vector<int> values;
        int v = int(pick(50)) - 25;
        for (unsigned i = 0; i < count; i++)
            values.push_back(v += 1 + int(pick(30)));
        std::shuffle(values.begin(), values.end(), random_);
        return values;
    }

    static std::string list(const std::vector<int> &values)
    {
        std::string text;
        for (size_t i = 0; i < values.size(); i++)
            text += (i ? ", " : "") + std::to_string(values[i]);
        return text;
    }

    std::string sort_numbers()
    {
        std::string a = "[" + list(distinct(pick(12))) + "]";
        switch (pick(3)) {
        case 0: return "debug(" + a + ".sort(function (x, y) { return x - y }).join(','))\n";
        case 1: return "debug(" + a + ".sort(down).join(','))\n";
        default: return "debug(" + a + ".sort().join(','))\n";  // by text
        }
    }

    std::string sort_objects()
    {
        std::vector<int> keys = distinct(1 + pick(10));
        std::string text = "var os = new Array()\n";
        for (size_t i = 0; i < keys.size(); i++)
            text += "os[" + std::to_string(i) + "] = {k: " + std::to_string(keys[i]) + ", n: " + std::to_string(i) +
                    "}\n";
        text += pick(2) ? "os.sort(byKey)\n" : "os.sort(function (a, b) { return b.k - a.k })\n";
        text += "var t = ''\nfor (var i = 0; i < os.length; i++) t = t + os[i].k + ':' + os[i].n + ' '\ndebug(t)\n";
        if (pick(2)) {
            text += "var ws = new Array()\nfor (var i = 0; i < os.length; i++) ws[i] = 'w' + os[i].n\n";
            text += "debug(ws.sort(byText).join(' '))\n";
        }
        return text;
    }

    // Powers of ten up to 1e22 are exact doubles; larger literals Duktape
    // does not always read to the nearest double, so the big and small
    // numbers are made by multiplying and dividing by exact ones.
    // True when the number lies exactly halfway between the two closest
    // texts of its shortest length: ECMA-262 then takes the even digit,
    // Duktape the higher one (-877036 / 12 * 1e10 ends in .25; it prints .3).
    static bool halfway(double value)
    {
        char shortest[64], exact[512];
        auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
        std::string digits(shortest, std::find(shortest, end, 'e'));
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
        std::snprintf(exact, sizeof exact, "%.400e", value);  // every digit of the double
        std::string all(exact, std::strchr(exact, 'e'));
        all.erase(std::remove(all.begin(), all.end(), '.'), all.end());
        all.erase(std::remove(all.begin(), all.end(), '-'), all.end());
        all.erase(all.find_last_not_of('0') + 1);
        return error == std::errc() && all.size() == digits.size() + 1 && all.back() == '5';
    }

    std::string number_texts()
    {
        for (int tries = 0; tries < 20; tries++) {
            std::string text = number_text();
            if (!text.empty())
                return text;
        }
        return "";
    }

    // One number printed, or "" for a number halfway between two texts.
    std::string number_text()
    {
        int n = int(pick(2000001)) - 1000000, d = 1 + int(pick(997));
        unsigned exponent = pick(23);
        std::string power = "1e" + std::to_string(exponent);
        double scale = std::pow(10.0, double(exponent));  // exact up to 1e22
        unsigned form = pick(6);
        double values[] = {double(n) / d, double(n) / d * scale, double(n) / d / scale, double(n) * 1e22 * scale,
                           0.1 * n + 0.2};
        if (form < 5 && halfway(values[form]))
            return "";
        switch (form) {
        case 0: return "debug(" + std::to_string(n) + " / " + std::to_string(d) + ")\n";
        case 1: return "debug(" + std::to_string(n) + " / " + std::to_string(d) + " * " + power + ")\n";
        case 2: return "debug(" + std::to_string(n) + " / " + std::to_string(d) + " / " + power + ")\n";
        case 3: return "debug(" + std::to_string(n) + " * 1e22 * " + power + ")\n";
        case 4: return "debug(0.1 * " + std::to_string(n) + " + 0.2)\n";
        default:
            return "debug((" + std::to_string(n) + ").toString(" + std::to_string(2 + pick(35)) + "))\n";
        }
    }

    std::string value()
    {
        switch (pick(7)) {
        case 0: return small();
        case 1: return small() + " / 8";
        case 2: return "'t" + std::to_string(pick(100)) + "'";  // short enough to be held in the node
        case 3: return "'a longer text " + std::to_string(pick(1000)) + "'";
        case 4: return pick(2) ? "true" : "false";
        case 5: return "{k: " + small() + "}";
        default: return "null";
        }
    }

    // Writes, copies and deletes of properties; a copy is a value of its
    // own, and what was deleted reads as undefined.
    std::string property_values()
    {
        std::string text = "var pv = new Object(); var pw = new Object()\n";
        unsigned writes = 1 + pick(8);
        for (unsigned i = 0; i < writes; i++) {
            std::string name = std::string("p") + char('a' + pick(4));
            text += "pv." + name + " = " + value() + "\n";
            if (pick(3) == 0)
                text += "pw." + name + " = pv." + name + "\n";
            if (pick(4) == 0)
                text += "pv." + name + " = pv." + name + " + 1\n";
            if (pick(5) == 0)
                text += "delete pv." + name + "\n";
        }
        for (char c = 'a'; c < 'e'; c++) {
            std::string v = std::string("pv.p") + c, w = std::string("pw.p") + c;
            text += "debug(typeof " + v + " + ' ' + " + v + " + ' ' + typeof " + w + " + ' ' + " + w + ")\n";
        }
        return text;
    }

    // Arrays of texts, numbers, truth values and objects through the methods
    // that move, copy and cut elements. unshift takes one value (this
    // dialect puts several in the other order); sorted arrays hold no
    // objects or null, whose texts this dialect gives otherwise.
    std::string array_values()
    {
        bool sortable = pick(2);
        auto element = [&] {
            std::string v = value();
            return sortable && (v[0] == '{' || v == "null") ? "'t" + std::to_string(pick(100)) + "'" : v;
        };
        std::string text = "var av = [";
        unsigned count = pick(6);
        for (unsigned i = 0; i < count; i++)
            text += (i ? ", " : "") + element();
        text += "]\n";
        unsigned steps = 1 + pick(8);
        for (unsigned i = 0; i < steps; i++) {
            switch (pick(10)) {
            case 0: text += "av.push(" + element() + ", " + element() + ")\n"; break;
            case 1: text += "debug(typeof av.pop())\n"; break;
            case 2: text += "var sh = av.shift(); debug(typeof sh + ' ' + sh)\n"; break;
            case 3: text += "av.unshift(" + element() + ")\n"; break;
            case 4: text += "av.reverse()\n"; break;
            case 5: text += "av = av.concat([" + element() + "], " + element() + ")\n"; break;
            case 6: text += "av[av.length] = " + element() + "\n"; break;
            case 7: text += "if (av.length > 1) av.length = av.length - 1\n"; break;
            case 8: text += sortable ? "av.sort()\n" : "av[0] = " + element() + "\n"; break;
            default: text += "av = av.join('/').split('/')\n"; break;
            }
        }
        text += "debug(av.length + ' ' + av.join('|'))\n"
                "for (var ai = 0; ai < av.length; ai++) debug(ai + ' ' + typeof av[ai] + ' ' + av[ai])\n";
        return text;
    }

    std::string escape_texts()
    {
        std::string codes;
        unsigned length = pick(12);
        for (unsigned i = 0; i < length; i++)
            codes += (i ? ", " : "") + std::to_string(pick(4) ? 32 + pick(95) : 1 + pick(255));
        return "var s = String.fromCharCode(" + codes + ")\ndebug(escape(s))\ndebug(unescape(escape(s)) == s)\n"
               "debug(escape(unescape('%' + s.length + 'A%u00' + (s.length + 10) + '%zz')))\n";
    }
};

TEST(JSDifferential, MethodsSortingNumberTextsAndEscapesPrintWhatDuktapePrints)
{
    Duktape duk;
    ASSERT_TRUE(duk.usable()) << "duk (Debian package duktape) is needed; scripts/bootstrap installs it";
    FeatureMaker maker(20261227);
    for (int n = 0; n < 200; n++) {
        std::string program = maker.program();
        Duktape::Result theirs = duk.run(program);
        ASSERT_EQ(theirs.status, 0) << "duk failed on:\n" << program << "\n" << theirs.all;
        ASSERT_EQ(run_here(program), theirs.printed) << "program " << n << ":\n" << program;
    }
}

// Dates from text: the forms this engine reads (Duktape reads none of
// them) must give the time Duktape computes from the same fields, local
// or UTC, in a zone with summer time (hours from 4 on, past its gaps).
TEST(JSDifferential, DatesFromTextAreTheTimesDuktapeComputes)
{
    Duktape duk;
    ASSERT_TRUE(duk.usable()) << "duk (Debian package duktape) is needed; scripts/bootstrap installs it";
    const char *old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    static const char *const months[] = {"January", "February", "March", "April", "May", "June", "July",
                                         "August", "September", "October", "November", "December"};
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::mt19937 random(27122026);
    std::string ours, theirs;
    for (int n = 0; n < 300; n++) {
        // 1970-2037: before 1970 the two engines apply summer time differently.
        int year = 1970 + int(random() % 68), month = int(random() % 12), day = 1 + int(random() % 28);
        int hour = 4 + int(random() % 20), minute = int(random() % 60), second = int(random() % 60);
        std::string fields = std::to_string(year) + ", " + std::to_string(month) + ", " + std::to_string(day);
        std::string clock = std::to_string(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) + ":" +
                            (second < 10 ? "0" : "") + std::to_string(second);
        std::string time = ", " + std::to_string(hour) + ", " + std::to_string(minute) + ", " + std::to_string(second);
        std::string mon = std::string(months[month]).substr(0, 3);
        char two[3];
        std::snprintf(two, sizeof two, "%02d", day);
        switch (n % 5) {
        case 0:
            ours += "debug(Date.parse('" + std::string(months[month]) + " " + std::to_string(day) + ", " +
                    std::to_string(year) + " " + clock + "'))\n";
            theirs += "print(new Date(" + fields + time + ").getTime())\n";
            break;
        case 1:
            ours += "debug(Date.parse('" + std::to_string(day) + " " + mon + " " + std::to_string(year) + "'))\n";
            theirs += "print(new Date(" + fields + ").getTime())\n";
            break;
        case 2:
            ours += "debug(Date.parse('" + std::to_string(month + 1) + "/" + std::to_string(day) + "/" +
                    std::to_string(year) + "'))\n";
            theirs += "print(new Date(" + fields + ").getTime())\n";
            break;
        case 3: {  // RFC 1123 in GMT (the weekday is not checked)
            ours += "debug(Date.parse('" + std::string(days[n % 7]) + ", " + two + " " + mon + " " +
                    std::to_string(year) + " " + clock + " GMT'))\n";
            theirs += "print(Date.UTC(" + fields + time + "))\n";
            break;
        }
        default: {  // with an offset east or west
            int offset = int(random() % 25) - 12;
            char zone[8];
            std::snprintf(zone, sizeof zone, "%c%02d00", offset < 0 ? '-' : '+', offset < 0 ? -offset : offset);
            ours += "debug(Date.parse('" + std::string(days[n % 7]) + ", " + two + " " + mon + " " +
                    std::to_string(year) + " " + clock + " " + zone + "'))\n";
            theirs += "print(Date.UTC(" + fields + time + ") - " + std::to_string(offset) + " * 3600000)\n";
            break;
        }
        }
    }
    Duktape::Result expected = duk.run(theirs);
    std::string got = run_here(ours);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(expected.status, 0) << expected.all;
    EXPECT_EQ(got, expected.printed) << ours;
}

}  // namespace
