#!/usr/bin/env python3
"""Times bck against the usual archivers and the chunked-zlib limit.

Every command runs several times on a warmed page cache; the table gives
the median, min and max speed in MB/s of corpus input, the output size and
ratio, and the peak resident memory of the command (its process tree as
GNU time reports it). Two corpora: OUT/corpus (table files of all sizes) and
OUT/small (many small files in nested folders). Restore and test run with
libdeflate (the default) and with zlib alone. strace -c -f counts the system
calls of backup and restore; the table gives those per file beyond reads and
writes, and the calls that make them up. Results go to stdout and to
OUT/results.md, and for bench/plot_results.py to OUT/results.json.
"""
import argparse
import collections
import filecmp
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


def file_count(path):
    return sum(len(files) for _, _, files in os.walk(path))


# Calls that move a file's bytes: what every way of copying files pays.
DATA_CALLS = {"read", "write", "pread64", "pwrite64", "readv", "writev", "preadv", "pwritev"}
# The environment that keeps libdeflate out of bck, so that zlib inflates.
ZLIB_ONLY = {"VASTOR_INFLATE_ZLIB_ONLY": "1"}


def run(command, cwd, shell=False, env=None):
    """Runs one command; returns (seconds, peak RSS in KB).

    GNU time measures the memory: a child forked from this interpreter
    would report the interpreter's own resident size as its peak.
    """
    if shell:
        command = ["sh", "-c", command]
    report = os.path.join(cwd, ".peak-rss")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *command], cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          env=dict(os.environ, **env) if env else None)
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
        self.small_bytes = tree_size(os.path.join(self.work, "small"))
        self.rows = []
        self.speed = {}
        self.made = []
        self.calls = []  # (command, files, calls per file, the most frequent calls)
        self.identical = None

    def measure(self, name, command, output=None, before=None, shell=False, env=None,
                small=False):
        corpus = self.small_bytes if small else self.corpus_bytes
        times, peaks = [], []
        for _ in range(self.args.reps):
            if before:
                before()
            seconds, peak = run(command, self.work, shell, env)
            times.append(seconds)
            peaks.append(peak)
        median = statistics.median(times)
        size = tree_size(os.path.join(self.work, output)) if output else None
        self.made += [output] if output else []
        mbps = corpus / MB / median
        self.speed[name] = mbps
        self.rows.append((name, mbps, corpus / MB / max(times), corpus / MB / min(times), size,
                          max(peaks), corpus))
        print(f"  {name}: {mbps:.1f} MB/s", file=sys.stderr, flush=True)

    def count_calls(self, name, command, files, before=None):
        """System calls per file beyond reads and writes, from strace -c -f."""
        if before:
            before()
        log = os.path.join(self.work, ".strace")
        subprocess.run(["strace", "-c", "-f", "-o", log, *command], cwd=self.work, check=True,
                       stdout=subprocess.DEVNULL)
        counts = collections.Counter()
        with open(log) as f:
            for line in f:
                fields = line.split()
                # % time, seconds, usecs/call, calls, [errors,] syscall
                if len(fields) >= 5 and fields[3].isdigit() and fields[-1] != "total":
                    counts[fields[-1]] += int(fields[3])
        os.remove(log)
        other = {call: n for call, n in counts.items() if call not in DATA_CALLS}
        top = sorted(other.items(), key=lambda item: -item[1])[:8]
        self.calls.append((name, files, sum(other.values()) / files,
                           ", ".join(f"{call} {n / files:.2f}" for call, n in top)))
        print(f"  {name}: {sum(other.values()) / files:.1f} calls per file", file=sys.stderr,
              flush=True)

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
        self.measure("bck restore (max), zlib only",
                     [bck, "restore", *drive, "max.bck", "restored"], before=self.fresh("restored"),
                     env=ZLIB_ONLY)
        self.measure("bck test (max)", [bck, "test", *drive, "max.bck"])
        self.measure("bck test (max), zlib only", [bck, "test", *drive, "max.bck"], env=ZLIB_ONLY)
        self.one_thread(bck, drive)
        if os.path.exists(os.path.join(self.work, "one.bck")):
            self.identical = filecmp.cmp(os.path.join(self.work, "max.bck"),
                                         os.path.join(self.work, "one.bck"), shallow=False)
        files = file_count(os.path.join(self.work, "corpus"))
        self.count_calls("bck backup --level max", [bck, "backup", *drive, "--level", "max",
                                                    "calls.bck", "corpus/*", "-r"], files)
        self.made.append("calls.bck")
        self.count_calls("bck restore (max)", [bck, "restore", *drive, "max.bck", "restored"],
                         files, before=self.fresh("restored"))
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
        self.small(bck, drive)

    def small(self, bck, drive):
        """The many small files: bck against unzip and tar with gzip."""
        self.measure("small: bck backup --level max",
                     [bck, "backup", *drive, "--level", "max", "small.bck", "small/*", "-r"],
                     output="small.bck", small=True)
        self.measure("small: bck restore", [bck, "restore", *drive, "small.bck", "small-out"],
                     before=self.fresh("small-out"), small=True)
        self.measure("small: bck restore, zlib only",
                     [bck, "restore", *drive, "small.bck", "small-out"],
                     before=self.fresh("small-out"), small=True, env=ZLIB_ONLY)
        self.measure("small: bck test", [bck, "test", *drive, "small.bck"], small=True)
        self.measure("small: zip -9 -r", "zip -q -9 -r small.zip small", output="small.zip",
                     before=self.fresh("small.zip"), shell=True, small=True)
        self.measure("small: unzip", "unzip -q -o small.zip -d small-unzipped",
                     before=self.fresh("small-unzipped"), shell=True, small=True)
        self.measure("small: tar -czf", "tar -czf small.tgz small", output="small.tgz",
                     shell=True, small=True)
        self.measure("small: tar -xzf", "tar -xzf small.tgz -C small-untarred",
                     before=self.fresh("small-untarred"), shell=True, small=True)
        files = file_count(os.path.join(self.work, "small"))
        self.count_calls("small: bck backup --level max",
                         [bck, "backup", *drive, "--level", "max", "small-calls.bck", "small/*",
                          "-r"], files)
        self.made.append("small-calls.bck")
        self.count_calls("small: bck restore", [bck, "restore", *drive, "small.bck", "small-out"],
                         files, before=self.fresh("small-out"))

    def clean(self):
        for name in set(self.made) | {"list", "restored"}:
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
            f"# Benchmark: {self.corpus_bytes / MB:.1f} MB corpus, "
            f"{self.small_bytes / MB:.1f} MB of small files, {cores} cores, "
            f"{self.args.reps} runs each",
            "",
            "| command | MB/s median | min | max | output bytes | ratio | peak RSS MB |",
            "|---|---:|---:|---:|---:|---:|---:|",
        ]
        for name, median, low, high, size, peak, corpus in self.rows:
            ratio = f"{size / corpus:.3f}" if size else ""
            # A pipe in a command's name would end its table cell.
            cell = name.replace("|", "\\|")
            lines.append(f"| {cell} | {median:.1f} | {low:.1f} | {high:.1f} | "
                         f"{size if size else ''} | {ratio} | {peak / 1024:.1f} |")
        lines += ["", "| system calls of | files | per file beyond reads and writes | "
                      "the most frequent, per file |", "|---|---:|---:|---|"]
        for name, files, per_file, top in self.calls:
            lines.append(f"| {name} | {files} | {per_file:.1f} | {top} |")
        calls = {name: per_file for name, _, per_file, _ in self.calls}
        ref_all = f"reference deflate -9, {cores} thread(s)"
        inf_all = f"reference inflate, {cores} thread(s)"
        peak_bck = max(row[5] for row in self.rows if row[0].startswith(("bck ", "small: bck")))

        def ratio(name, a, b, wanted):
            value = s[a] / s[b]
            return (name, f"{value:.2f}", f"≥ {wanted}", value >= wanted, (value, wanted))

        goals = [
            ratio("restore ÷ reference inflate, all cores", "bck restore (max)", inf_all, 1.4),
            ratio("restore ÷ unzip", "bck restore (max)", "unzip", 3),
            ratio("test ÷ unzip -t", "bck test (max)", "unzip -t", 4),
            ratio("small files: restore ÷ unzip", "small: bck restore", "small: unzip", 2),
            ratio("small files: restore ÷ tar -xzf", "small: bck restore", "small: tar -xzf", 1),
            ("small files: restore, system calls per file beyond reads and writes",
             f"{calls['small: bck restore']:.1f}", "≤ 12", calls["small: bck restore"] <= 12, None),
            ratio("backup max ÷ tar | pigz -9 -p 2", "bck backup --level max",
                  "tar | pigz -9 -p 2", 1.0),
            ratio("backup max ÷ reference, all cores", "bck backup --level max", ref_all, 0.95),
            ratio("backup max ÷ zip -9", "bck backup --level max", "zip -9 -r", 2.5),
            ("backup max byte-identical to the single-threaded writer",
             {None: "not measured", True: "yes", False: "no"}[self.identical], "yes",
             self.identical is True, None),
            ("peak memory of every bck command, MB", f"{peak_bck / 1024:.1f}", "< 16",
             peak_bck < 16 * 1024, None),
        ]
        lines += ["", "| goal | measured | wanted | met |", "|---|---:|---:|---|"]
        for name, value, wanted, met, _ in goals:
            cell = name.replace("|", "\\|")
            lines.append(f"| {cell} | {value} | {wanted} | {'yes' if met else 'NOT MET'} |")
        # Every writer of the same zlib level-9 chunks is bound by the
        # reference: what it reaches against zip -9 bounds that goal.
        lines += ["", f"Reference deflate -9 on all cores ÷ zip -9: "
                      f"{s[ref_all] / s['zip -9 -r']:.2f} (the most that writing the same "
                      f"level-9 chunks on {cores} cores can reach against zip -9 here).",
                  f"libdeflate against zlib alone: restore "
                  f"{s['bck restore (max)'] / s['bck restore (max), zlib only']:.2f}×, test "
                  f"{s['bck test (max)'] / s['bck test (max), zlib only']:.2f}×, small-file "
                  f"restore {s['small: bck restore'] / s['small: bck restore, zlib only']:.2f}×."]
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
            "calls_per_file": [{"name": name, "files": files, "calls": per_file}
                               for name, files, per_file, _ in self.calls],
            # Ratios of speeds for the chart; the other goals by their words.
            "goals": [{"name": name, "measured": numbers[0], "wanted": numbers[1]}
                      for name, _, _, _, numbers in goals if numbers],
            "checks": [{"name": name, "measured": value, "wanted": wanted, "met": met}
                       for name, value, wanted, met, numbers in goals if not numbers],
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
