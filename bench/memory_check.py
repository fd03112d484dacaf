#!/usr/bin/env python3
"""Peak resident memory of bck backup and restore of one 1 GB table file.

The memory of both must stay flat in the file's size: bounded by the chunks
in flight, not by the file or the archive.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus  # noqa: E402
import run_bench  # noqa: E402

MB = 1024 * 1024
LIMIT_MB = 16


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bck", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--size-mb", type=int, default=1024)
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    bck = os.path.abspath(args.bck)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "big"))
    import random
    rng = random.Random(7)
    piece = make_corpus.table(rng, 8 * MB)
    with open(os.path.join(out, "big", "Veľká tabuľka.db"), "wb") as f:
        for _ in range(args.size_mb // 8):
            f.write(piece)
    drive = ["--drive", f"C={out}", "-q"]
    rows = []
    for name, command in [
        ("backup --level max", [bck, "backup", *drive, "--level", "max", "big.bck", "big/*"]),
        ("restore", [bck, "restore", *drive, "big.bck", "restored"]),
        ("test", [bck, "test", *drive, "big.bck"]),
    ]:
        os.makedirs(os.path.join(out, "restored"), exist_ok=True)
        seconds, peak = run_bench.run(command, out)
        rows.append((name, seconds, peak / 1024))
    lines = [f"# Peak resident memory, one {args.size_mb} MB file", "",
             "| command | seconds | peak RSS MB | below 16 MB |", "|---|---:|---:|---|"]
    for name, seconds, peak in rows:
        lines.append(f"| bck {name} | {seconds:.1f} | {peak:.1f} | "
                     f"{'yes' if peak < LIMIT_MB else 'no'} |")
    text = "\n".join(lines) + "\n"
    print(text)
    shutil.rmtree(out, ignore_errors=True)
    with open(os.path.join(os.path.dirname(out), "memory.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
