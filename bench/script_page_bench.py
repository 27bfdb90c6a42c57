#!/usr/bin/env python3
"""What page scripts cost the whole program: Trevane beside NetSurf.

Two pages, generated here:
  write1000  a page that builds its body with 1 000 document.write calls
             (a table row each), beside "static1000", the same body written
             out, so the cost of the scripts is the difference;
  timer10ms  a page whose 10 ms timer rewrites the status line and a form
             field, run for 5 s and for 10 s: the second 5 s show what the
             timer costs while it runs (CPU) and whether memory grows.

Each browser is started on each page from file: with a fresh home on a
private Xvfb by the shared harness (/work/shared/bench-peers/peers.py, or
$BENCH_PEERS): CPU time and peak memory of the browser's processes, start-up
included (compare the pages with each other, not with other benchmarks). The
write pages are measured until the browser is idle; the timer page never
becomes idle, so it is measured for a fixed time (the harness's time-out).
NetSurf gets its scripts switched on (its choices file); each run's
screenshot (in the harness's shots drawer) shows whether the page ran.
Runs are interleaved, browser after browser. Dillo and Links run no scripts,
so only NetSurf stands beside Trevane; a browser that is not installed is
left out.

    bench/script_page_bench.py [--trevane build/release/trevane] [--runs 3] [--peers netsurf]
"""

import argparse
import json
import os
import shutil
import sys
import tempfile

from startup_bench import add_trevane, median  # the same harness set-up for Trevane

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS_DIR = os.environ.get("BENCH_PEERS", "/work/shared/bench-peers")
ROWS = 1000


def load_harness():
    sys.path.insert(0, PEERS_DIR)
    import peers  # noqa: E402
    return peers


def write_pages(directory):
    rows = "".join("<TR><TD>Row %d</TD><TD>%d</TD></TR>\n" % (i, i * i) for i in range(ROWS))
    pages = {
        "write1000": "<HTML><HEAD><TITLE>Written</TITLE></HEAD><BODY>\n<SCRIPT>\n"
                     "document.write(\"<TABLE BORDER=1>\");\n"
                     "for (var i = 0; i < %d; i++)\n"
                     "  document.write(\"<TR><TD>Row \" + i + \"</TD><TD>\" + (i * i) + \"</TD></TR>\");\n"
                     "document.write(\"</TABLE>\");\n"
                     "</SCRIPT>\n</BODY></HTML>\n" % ROWS,
        "static1000": "<HTML><HEAD><TITLE>Written</TITLE></HEAD><BODY><TABLE BORDER=1>\n%s"
                      "</TABLE></BODY></HTML>\n" % rows,
        "timer10ms": "<HTML><HEAD><TITLE>Timer</TITLE><SCRIPT>\n"
                     "var ticks = 0;\n"
                     "function tick() {\n"
                     "  ticks++;\n"
                     "  window.status = \"tick \" + ticks;\n"
                     "  document.f.t.value = \"\" + ticks;\n"
                     "  setTimeout(\"tick()\", 10);\n"
                     "}\n"
                     "</SCRIPT></HEAD><BODY onload=\"tick()\">\n"
                     "<FORM NAME=f><INPUT NAME=t SIZE=10></FORM></BODY></HTML>\n",
    }
    urls = {}
    for name, text in pages.items():
        path = os.path.join(directory, name + ".html")
        with open(path, "w") as f:
            f.write(text)
        urls[name] = "file://" + path
    return urls


def scripts_on(peers):
    """NetSurf runs no scripts unless its choices say so."""
    plain = peers.BROWSERS["netsurf"]["setup"]

    def setup(home):
        plain(home)
        with open(os.path.join(home, ".config", "netsurf", "Choices"), "a") as f:
            f.write("enable_javascript:1\n")
    peers.BROWSERS["netsurf"]["setup"] = setup


def run(peers, browser, url, label, number, out, timeout):
    saved = sys.argv
    sys.argv = ["peers.py", "--browser", browser, "--url", url, "--label", label, "--mode", "file",
                "--runs", "1", "--first-run", str(number), "--out", out]
    if timeout:
        # Never idle: the time-out is the measuring time (the idle test
        # cannot end it earlier).
        sys.argv += ["--timeout", str(timeout), "--quiet", str(timeout * 2)]
    try:
        peers.main()
    finally:
        sys.argv = saved


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--trevane", default=os.path.join(HERE, "..", "build", "release", "trevane"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--peers", default="netsurf")
    a = ap.parse_args()
    program = os.path.abspath(a.trevane)
    if not os.access(program, os.X_OK):
        sys.exit("no program %s (./run builds build/release/trevane)" % program)
    peers = load_harness()
    add_trevane(peers, program)
    scripts_on(peers)
    browsers = ["trevane"]
    for peer in [p for p in a.peers.split(",") if p]:
        if peer in peers.BROWSERS and shutil.which(peers.BROWSERS[peer]["argv"]("x")[0]):
            browsers.append(peer)
        else:
            print("%s is not installed: left out" % peer)
    work = tempfile.mkdtemp(prefix="script-page-bench-")
    urls = write_pages(work)
    out = os.path.join(work, "results.jsonl")
    cases = [("write1000", urls["write1000"], 0), ("static1000", urls["static1000"], 0),
             ("timer5s", urls["timer10ms"], 5), ("timer10s", urls["timer10ms"], 10)]
    for number in range(1, a.runs + 1):
        shift = (number - 1) % len(browsers)
        for browser in browsers[shift:] + browsers[:shift]:
            for label, url, timeout in cases:
                run(peers, browser, url, label, number, out, timeout)
    records = {}
    with open(out) as f:
        for line in f:
            r = json.loads(line)
            records.setdefault((r.get("browser"), r.get("label")), []).append(r)

    def figure(browser, label, key):
        return median(records.get((browser, label), []), key)

    print("\nmedians of %d runs: CPU seconds and peak RSS MB of the browser's processes, start-up included" % a.runs)
    print("%-9s %-11s %8s %9s" % ("browser", "page", "CPU s", "peak MB"))
    for browser in browsers:
        for label, _, _ in cases:
            cpu, rss = figure(browser, label, "cpu_s"), figure(browser, label, "rss_main_kb")
            print("%-9s %-11s %8s %9s" % (browser, label, "-" if cpu is None else "%.3f" % cpu,
                                          "-" if rss is None else "%.1f" % (rss / 1024)))
    print("\nwhat the scripts cost (differences of the medians)")
    print("%-9s %22s %22s %20s" % ("browser", "1000 writes CPU s", "timer, 5 s more CPU s", "timer, 5 s more MB"))
    for browser in browsers:
        def diff(a_label, b_label, key, scale=1.0):
            x, y = figure(browser, a_label, key), figure(browser, b_label, key)
            return "-" if x is None or y is None else "%.3f" % ((x - y) / scale)
        print("%-9s %22s %22s %20s" % (browser, diff("write1000", "static1000", "cpu_s"),
                                       diff("timer10s", "timer5s", "cpu_s"),
                                       diff("timer10s", "timer5s", "rss_main_kb", 1024)))
    print("results: %s" % out)


if __name__ == "__main__":
    main()
