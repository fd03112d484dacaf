#!/usr/bin/env python3
"""Times bck against the usual archivers and the chunked-zlib limit.

Every command runs several times on a warmed page cache; the table gives
the median, min and max speed in MB/s of corpus input, the output size and
ratio, and the peak resident memory of the command (its process tree as
GNU time reports it). Results go to stdout and to OUT/results.md, and
for bench/plot_results.py to OUT/results.json.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

MB = 1024 * 1024


def tree_size(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    total = 0
    for root, _, files in os.walk(path):
        for name in files:
            total += os.path.getsize(os.path.join(root, name))
    return total


def run(command, cwd, shell=False):
    """Runs one command; returns (seconds, peak RSS in KB).

    GNU time measures the memory: a child forked from this interpreter
    would report the interpreter's own resident size as its peak.
    """
    if shell:
        command = ["sh", "-c", command]
    report = os.path.join(cwd, ".peak-rss")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *command], cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {command}\n"
                 f"{proc.stderr.decode(errors='replace')}")
    with open(report) as f:
        peak = int(f.read().split()[-1])
    os.remove(report)
    return seconds, peak


def group_of(name):
    """Which bars of the chart a row belongs to: ours, the peers or the limits."""
    if name.startswith("bck "):
        return "ours"
    if name.startswith(("reference ", "read corpus")):
        return "limits"
    return "peers"


class Bench:
    def __init__(self, args):
        self.args = args
        # Every tool runs in OUT and archives the same relative names.
        self.work = os.path.abspath(args.out)
        self.corpus_bytes = tree_size(os.path.join(self.work, "corpus"))
        self.rows = []
        self.speed = {}
        self.made = []

    def measure(self, name, command, output=None, before=None, shell=False):
        times, peaks = [], []
        for _ in range(self.args.reps):
            if before:
                before()
            seconds, peak = run(command, self.work, shell)
            times.append(seconds)
            peaks.append(peak)
        median = statistics.median(times)
        size = tree_size(os.path.join(self.work, output)) if output else None
        self.made += [output] if output else []
        mbps = self.corpus_bytes / MB / median
        self.speed[name] = mbps
        self.rows.append((name, mbps, self.corpus_bytes / MB / max(times),
                          self.corpus_bytes / MB / min(times), size, max(peaks)))
        print(f"  {name}: {mbps:.1f} MB/s", file=sys.stderr, flush=True)

    def fresh(self, *names):
        def clear():
            self.made += [name for name in names if name not in self.made]
            for name in names:
                path = os.path.join(self.work, name)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                elif os.path.exists(path):
                    os.remove(path)
            for name in names:
                if not os.path.splitext(name)[1]:
                    os.makedirs(os.path.join(self.work, name))
        return clear

    def all(self):
        bck, ref = os.path.abspath(self.args.bck), os.path.abspath(self.args.reference)
        cores = os.cpu_count()
        drive = ["--drive", f"C={self.work}", "-q"]
        subprocess.run(f"find corpus -type f -exec cat {{}} + > /dev/null",
                       shell=True, cwd=self.work, check=True)
        self.measure("read corpus (cat)", "find corpus -type f -exec cat {} + > /dev/null",
                     shell=True)
        for level in ["none", "fastest", "default", "max"]:
            self.measure(f"bck backup --level {level}",
                         [bck, "backup", *drive, "--level", level, f"{level}.bck",
                          "corpus/*", "-r"], output=f"{level}.bck")
        self.measure("bck restore (max)", [bck, "restore", *drive, "max.bck", "restored"],
                     before=self.fresh("restored"))
        self.measure("bck test (max)", [bck, "test", *drive, "max.bck"])
        self.one_thread(bck, drive)
        self.measure("zip -9 -r", "zip -q -9 -r corpus.zip corpus", output="corpus.zip",
                     before=self.fresh("corpus.zip"), shell=True)
        self.measure("unzip", "unzip -q -o corpus.zip -d unzipped",
                     before=self.fresh("unzipped"), shell=True)
        self.measure("unzip -t", "unzip -tq corpus.zip", shell=True)
        self.measure("tar | gzip -9", "tar -cf - corpus | gzip -9 > corpus.tgz",
                     output="corpus.tgz", shell=True)
        self.measure("gzip -d | tar", "gzip -dc corpus.tgz | tar -xf - -C untarred",
                     before=self.fresh("untarred"), shell=True)
        self.measure("tar | pigz -9 -p 2", "tar -cf - corpus | pigz -9 -p 2 > corpus.pgz",
                     output="corpus.pgz", shell=True)
        self.measure("pigz -d | tar", "pigz -dc corpus.pgz | tar -xf - -C unpigz",
                     before=self.fresh("unpigz"), shell=True)
        with open(os.path.join(self.work, "list"), "w") as f:
            for root, _, files in os.walk(os.path.join(self.work, "corpus")):
                for name in sorted(files):
                    f.write(os.path.join(root, name) + "\n")
        for threads in sorted({1, cores}):
            out = f"ref{threads}"
            self.measure(f"reference deflate -9, {threads} thread(s)",
                         [ref, "deflate", "9", str(threads), "list", out], output=out,
                         before=self.fresh(out))
            self.measure(f"reference inflate, {threads} thread(s)",
                         [ref, "inflate", str(threads), out])

    def clean(self):
        for name in set(self.made) | {"list"}:
            path = os.path.join(self.work, name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            elif os.path.exists(path):
                os.remove(path)

    def one_thread(self, bck, drive):
        """Rows for the subcommands that take --threads; older builds lack it."""
        def has_threads(command):
            return "--threads" in subprocess.run([bck, command, "--help"], capture_output=True,
                                                 text=True).stdout
        single = ["--threads", "1"]
        if has_threads("backup"):
            self.measure("bck backup max, 1 thread",
                         [bck, "backup", *drive, *single, "--level", "max", "one.bck",
                          "corpus/*", "-r"], output="one.bck")
        if has_threads("restore"):
            self.measure("bck restore (max), 1 thread",
                         [bck, "restore", *drive, *single, "max.bck", "restored"],
                         before=self.fresh("restored"))
        if has_threads("test"):
            self.measure("bck test (max), 1 thread", [bck, "test", *drive, *single, "max.bck"])

    def report(self):
        cores = os.cpu_count()
        s = self.speed
        lines = [
            f"# Benchmark: {self.corpus_bytes / MB:.1f} MB corpus, {cores} cores, "
            f"{self.args.reps} runs each",
            "",
            "| command | MB/s median | min | max | output bytes | ratio | peak RSS MB |",
            "|---|---:|---:|---:|---:|---:|---:|",
        ]
        for name, median, low, high, size, peak in self.rows:
            ratio = f"{size / self.corpus_bytes:.3f}" if size else ""
            # A pipe in a command's name would end its table cell.
            cell = name.replace("|", "\\|")
            lines.append(f"| {cell} | {median:.1f} | {low:.1f} | {high:.1f} | "
                         f"{size if size else ''} | {ratio} | {peak / 1024:.1f} |")
        ref_all = f"reference deflate -9, {cores} thread(s)"
        inf_all = f"reference inflate, {cores} thread(s)"
        goals = [
            ("backup max ÷ zip -9", s["bck backup --level max"] / s["zip -9 -r"], 2.5),
            ("backup max ÷ reference, all cores",
             s["bck backup --level max"] / s[ref_all], 0.9),
            ("restore ÷ reference inflate, all cores", s["bck restore (max)"] / s[inf_all], 0.9),
            ("restore ÷ unzip", s["bck restore (max)"] / s["unzip"], 1.5),
            ("test ÷ unzip -t", s["bck test (max)"] / s["unzip -t"], 1.0),
        ]
        lines += ["", "| goal | measured | wanted | met |", "|---|---:|---:|---|"]
        for name, value, wanted in goals:
            lines.append(f"| {name} | {value:.2f} | ≥ {wanted} | "
                         f"{'yes' if value >= wanted else 'no'} |")
        # Every writer of the same zlib level-9 chunks is bound by the
        # reference: what it reaches against zip -9 bounds the first goal.
        lines += ["", f"Reference deflate -9 on all cores ÷ zip -9: "
                      f"{s[ref_all] / s['zip -9 -r']:.2f} (the most that writing the same "
                      f"level-9 chunks on {cores} cores can reach against zip -9 here)."]
        text = "\n".join(lines) + "\n"
        print(text)
        with open(os.path.join(self.args.out, "results.md"), "w") as f:
            f.write(text)
        self.write_json(goals)

    def write_json(self, goals):
        keys = ("name", "mbps_median", "mbps_min", "mbps_max", "output_bytes", "peak_rss_kb")
        result = {
            "corpus_bytes": self.corpus_bytes,
            "cores": os.cpu_count(),
            "reps": self.args.reps,
            "rows": [dict(zip(keys, row), group=group_of(row[0])) for row in self.rows],
            "goals": [{"name": name, "measured": value, "wanted": wanted}
                      for name, value, wanted in goals],
        }
        with open(os.path.join(self.args.out, "results.json"), "w") as f:
            json.dump(result, f, indent=1, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bck", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--out", required=True, help="folder that holds corpus/")
    parser.add_argument("--reps", type=int, default=3)
    args = parser.parse_args()
    bench = Bench(args)
    bench.all()
    bench.report()
    bench.clean()


if __name__ == "__main__":
    main()
