#!/usr/bin/env python3
"""Start to first drawn page: Trevane beside NetSurf, Dillo and Links.

Each browser is started on the 2 MB text page of the peer benchmarks (a
file: URL) with a fresh home on a private Xvfb, by the same harness
(/work/shared/bench-peers/peers.py, or $BENCH_PEERS): the time from the start
to the end of the browser's activity (the page drawn, the program idle), its
CPU time and its peak memory. The runs are interleaved, browser after
browser, so the machine's drift falls on all of them alike; the medians and
Trevane's ratio to each peer are printed (below 1: Trevane is faster).

    bench/startup_bench.py [--trevane build/release/trevane] [--runs 5]
"""

import argparse
import json
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS_DIR = os.environ.get("BENCH_PEERS", "/work/shared/bench-peers")
PEERS = ["netsurf", "dillo", "links2"]


def load_harness():
    sys.path.insert(0, PEERS_DIR)
    sys.path.insert(0, os.path.join(PEERS_DIR, "pages"))
    import gen_pages  # noqa: E402
    import peers  # noqa: E402
    return peers, gen_pages


def text_page(gen_pages, directory):
    """The 2 MB text page, made by the peers' own generator."""
    path = os.path.join(directory, "text.html")
    gen_pages.write(path, gen_pages.gen_text(gen_pages.Rng(1)))
    return path


def add_trevane(peers, program):
    def setup(home):
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)

    # The settings stay in the run's home (its working directory).
    peers.BROWSERS["trevane"] = dict(pkg="", setup=setup,
                                     argv=lambda url: [program, "CONFIG=Trevane.prefs", "NOSPLASHWIN", url])


def run(peers, browser, url, number, out):
    saved = sys.argv
    sys.argv = ["peers.py", "--browser", browser, "--url", url, "--label", "text", "--mode", "file",
                "--runs", "1", "--first-run", str(number), "--out", out, "--no-shot"]
    try:
        peers.main()
    finally:
        sys.argv = saved


def median(records, key):
    values = [r[key] for r in records if isinstance(r.get(key), (int, float))]
    return statistics.median(values) if values else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--trevane", default=os.path.join(HERE, "..", "build", "release", "trevane"))
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    program = os.path.abspath(a.trevane)
    if not os.access(program, os.X_OK):
        sys.exit("no program %s (./run builds build/release/trevane)" % program)
    peers, gen_pages = load_harness()
    add_trevane(peers, program)
    work = tempfile.mkdtemp(prefix="startup-bench-")
    url = "file://" + text_page(gen_pages, work)
    out = os.path.join(work, "results.jsonl")
    browsers = ["trevane"] + PEERS
    for number in range(1, a.runs + 1):
        # The one that goes first changes from run to run.
        shift = (number - 1) % len(browsers)
        for browser in browsers[shift:] + browsers[:shift]:
            run(peers, browser, url, number, out)
    records = {}
    with open(out) as f:
        for line in f:
            r = json.loads(line)
            records.setdefault(r.get("browser"), []).append(r)
    print("\n2 MB text page from file:, %d runs each (median)" % a.runs)
    print("%-9s %10s %10s %12s" % ("browser", "wall s", "CPU s", "peak RSS MB"))
    figures = {}
    for browser in browsers:
        rs = records.get(browser, [])
        wall, cpu, rss = median(rs, "wall_idle_s"), median(rs, "cpu_s"), median(rs, "rss_main_kb")
        figures[browser] = wall
        print("%-9s %10s %10s %12s" % (browser, "-" if wall is None else "%.3f" % wall,
                                       "-" if cpu is None else "%.3f" % cpu,
                                       "-" if rss is None else "%.1f" % (rss / 1024)))
    mine = figures.get("trevane")
    for peer in PEERS:
        if mine and figures.get(peer):
            print("trevane / %-8s %.2f" % (peer, mine / figures[peer]))
    print("results: %s" % out)


if __name__ == "__main__":
    main()
