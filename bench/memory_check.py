#!/usr/bin/env python3
"""Peak resident memory of bck on large inputs.

Backup, restore and test of one 1 GB table file: the memory must stay flat
in the file's size, bounded by the chunks in flight. Restore of an archive
of many empty entries, and list and test of one whose file-ID list is large
(about 9 MB of text): the memory may grow by a few tens of bytes per entry
or listed file, not by their names. The archives of the last two are made
here record by record, which takes seconds where backing up as many files
would take minutes.
"""
import argparse
import os
import random
import shutil
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus  # noqa: E402
import run_bench  # noqa: E402

MB = 1024 * 1024
LIMIT_MB = 16
# What an entry or a listed file may add to the limit.
BYTES_PER_ENTRY = 32
CHUNK = 16384
# 15 March 2001, 10:30:00 as a FAT date-time.
DATE = 0x2A6F53C0
EMPTY_BLOCK = b"EC2\0" + struct.pack("<i", 0)


def record(name):
    """A file entry of an empty file: its name, its date, an empty block."""
    data = name.encode("ascii")
    return struct.pack("<i", len(data)) + data + struct.pack("<i", DATE) + EMPTY_BLOCK


def current_block(data):
    """data in 16384-byte chunks, each compressed where it fits, as bck does."""
    out = bytearray(b"EC2\0")
    for at in range(0, len(data), CHUNK):
        piece = data[at:at + CHUNK]
        packed = zlib.compress(piece, 9)
        if len(packed) <= CHUNK:
            out += struct.pack("<i", len(packed)) + packed
        else:
            out += struct.pack("<i", -len(piece)) + piece
    return bytes(out + struct.pack("<i", 0))


def write_archive(path, names, total_size, file_list=None):
    with open(path, "wb") as f:
        f.write(struct.pack("<iii", 0, total_size, len(names)))
        if file_list is not None:
            f.write(struct.pack("<i", 9) + b"FILE:LIST" + struct.pack("<i", DATE))
            f.write(current_block(file_list))
        for at in range(0, len(names), 10000):
            f.write(b"".join(record(name) for name in names[at:at + 10000]))
        f.write(struct.pack("<i", 0))


def empty_entries(path, count):
    """count empty files of distinct names in 100 folders."""
    names = [f"c:\\data\\d{i % 100:02d}\\f{i:07d}.db" for i in range(count)]
    write_archive(path, names, 0)


def large_file_list(path, text_mb):
    """Empty files, as many as make a file-ID list of text_mb MB, all listed."""
    line_bytes = len(f"c:\\vastor\\data\\tabulka_0000000.db\t{DATE}=0\r\n")
    names = [f"c:\\vastor\\data\\tabulka_{i:07d}.db" for i in range(text_mb * MB // line_bytes)]
    text = "".join(f"{name}\t{DATE}=0\r\n" for name in names).encode("ascii")
    write_archive(path, names, len(text), text)
    return len(names)


def big_file_rows(bck, out, drive, size_mb):
    os.makedirs(os.path.join(out, "big"))
    rng = random.Random(7)
    piece = make_corpus.table(rng, 8 * MB)
    with open(os.path.join(out, "big", "Veľká tabuľka.db"), "wb") as f:
        for _ in range(size_mb // 8):
            f.write(piece)
    rows = []
    for name, command in [
        ("backup --level max", [bck, "backup", *drive, "--level", "max", "big.bck", "big/*"]),
        ("restore", [bck, "restore", *drive, "big.bck", "restored"]),
        ("test", [bck, "test", *drive, "big.bck"]),
    ]:
        os.makedirs(os.path.join(out, "restored"), exist_ok=True)
        seconds, peak = run_bench.run(command, out)
        rows.append((f"bck {name}, one {size_mb} MB file", seconds, peak / 1024, 0))
    shutil.rmtree(os.path.join(out, "restored"))
    return rows


def many_entries_rows(bck, out, drive, entries, list_mb):
    rows = []
    empty_entries(os.path.join(out, "empty.bck"), entries)
    os.makedirs(os.path.join(out, "empty"))
    seconds, peak = run_bench.run([bck, "restore", *drive, "empty.bck", "empty"], out)
    rows.append((f"bck restore, {entries:,} empty entries", seconds, peak / 1024, entries))
    shutil.rmtree(os.path.join(out, "empty"))
    listed = large_file_list(os.path.join(out, "listed.bck"), list_mb)
    for command in ("list", "test"):
        seconds, peak = run_bench.run([bck, command, *drive, "listed.bck"], out)
        rows.append((f"bck {command}, {list_mb} MB file-ID list ({listed:,} files)", seconds,
                     peak / 1024, listed))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bck", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--size-mb", type=int, default=1024,
                        help="size of the one big file; 0 leaves it out")
    parser.add_argument("--entries", type=int, default=300000,
                        help="empty entries restored; 0 leaves them and the list out")
    parser.add_argument("--list-mb", type=int, default=9)
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    bck = os.path.abspath(args.bck)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    drive = ["--drive", f"C={out}", "-q"]
    rows = []
    if args.size_mb > 0:
        rows += big_file_rows(bck, out, drive, args.size_mb)
    if args.entries > 0:
        rows += many_entries_rows(bck, out, drive, args.entries, args.list_mb)
    lines = ["# Peak resident memory", "",
             f"Limit: {LIMIT_MB} MB, and {BYTES_PER_ENTRY} bytes more for each entry or "
             "listed file.", "",
             "| command | seconds | peak RSS MB | limit MB | within |", "|---|---:|---:|---:|---|"]
    for name, seconds, peak, entries in rows:
        limit = LIMIT_MB + entries * BYTES_PER_ENTRY / MB
        lines.append(f"| {name} | {seconds:.1f} | {peak:.1f} | {limit:.1f} | "
                     f"{'yes' if peak < limit else 'no'} |")
    text = "\n".join(lines) + "\n"
    print(text)
    shutil.rmtree(out, ignore_errors=True)
    with open(os.path.join(os.path.dirname(out), "memory.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
