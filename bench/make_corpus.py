#!/usr/bin/env python3
"""Writes a deterministic corpus of table-like files for the benchmark.

Tables with fixed-size records in zero-padded blocks and their index, memo
and secondary-index companions, text, and some incompressible data; names
with spaces and Slovak letters. The same seed and size give the same bytes.
With --small COUNT it writes COUNT small files (1 to 64 KB) instead, in
nested folders, as a database's table folders hold them: tables with their
indexes and memo files.
"""
import argparse
import os
import random

MB = 1024 * 1024

FIRST = ["Ján", "Mária", "Peter", "Zuzana", "Ľubomír", "Šimon", "Žofia", "Ďurko",
         "Katarína", "Tomáš", "Anna", "Michal", "Eva", "Ondrej", "Lucia"]
LAST = ["Novák", "Horváth", "Kováč", "Varga", "Tóth", "Nagy", "Baláž", "Molnár",
        "Šimko", "Krajčír", "Oravec", "Lukáč", "Kučera", "Hudák", "Čierny"]
TOWNS = ["Bratislava", "Košice", "Prešov", "Žilina", "Nitra", "Banská Bystrica",
         "Trnava", "Trenčín", "Martin", "Poprad", "Zvolen", "Ružomberok"]
WORDS = ("faktúra objednávka dodávka sklad tovar zákazník platba splatnosť zľava "
         "množstvo cena spolu poznámka adresa mesto ulica telefón účet banka "
         "the of and to in is that for it as with was on be at by this").split()


def cp1250(text):
    return text.encode("cp1250", errors="replace")


def table(rng, size):
    """Blocks of 2048 bytes: a small header, whole records, zero padding."""
    record = rng.choice([64, 96, 128, 200, 256])
    block = 2048
    per_block = (block - 6) // record
    fill = rng.uniform(0.55, 1.0)
    out = bytearray()
    key = rng.randrange(1000)
    while len(out) < size:
        used = max(1, int(per_block * fill * rng.uniform(0.8, 1.0)))
        body = bytearray()
        for _ in range(min(used, per_block)):
            key += rng.randrange(1, 4)
            row = (key.to_bytes(4, "little") +
                   cp1250(rng.choice(FIRST)).ljust(16, b"\0") +
                   cp1250(rng.choice(LAST)).ljust(20, b"\0") +
                   cp1250(rng.choice(TOWNS)).ljust(20, b"\0") +
                   rng.randrange(1 << 31).to_bytes(4, "little"))
            body += row[:record].ljust(record, b"\0")
        header = len(out).to_bytes(4, "little") + used.to_bytes(2, "little")
        out += (header + body).ljust(block, b"\0")
    return bytes(out[:size])


def index(rng, size):
    out = bytearray()
    key = 0
    while len(out) < size:
        key += rng.randrange(1, 6)
        out += key.to_bytes(4, "little") + rng.randrange(1 << 16).to_bytes(2, "little")
        if rng.random() < 0.05:
            out += bytes(rng.randrange(64))
    return bytes(out[:size])


def text(rng, size):
    out = []
    length = 0
    while length < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randrange(4, 16))) + "\r\n"
        data = cp1250(line)
        out.append(data)
        length += len(data)
    return b"".join(out)[:size]


def memo(rng, size):
    out = bytearray()
    while len(out) < size:
        piece = text(rng, rng.randrange(50, 900))
        out += piece.ljust((len(piece) + 255) // 256 * 256, b"\0")
    return bytes(out[:size])


def noise(rng, size):
    return rng.randbytes(size)


def small_files(rng, root, count):
    """count files of 1 to 64 KB: sets of a table and its companions, in
    folders two levels deep."""
    written = 0
    number = 0
    while written < count:
        number += 1
        folder = os.path.join(root, f"Firma {number % 7}", rng.choice(["Data", "Číselníky",
                                                                        "Archív", "Mzdy"]))
        os.makedirs(folder, exist_ok=True)
        base = f"{rng.choice(LAST)}{number}"
        size = rng.randrange(1024, 32 * 1024)
        files = {".db": table(rng, size), ".px": index(rng, max(1024, size // 8)),
                 ".mb": memo(rng, rng.randrange(1024, 16 * 1024)),
                 ".xg0": index(rng, max(1024, size // 16))}
        for ext, data in list(files.items())[:count - written]:
            with open(os.path.join(folder, base + ext), "wb") as f:
                f.write(data)
            written += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("dir")
    parser.add_argument("--size-mb", type=float, default=100)
    parser.add_argument("--small", type=int, default=0, metavar="COUNT")
    parser.add_argument("--seed", type=int, default=5)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    if args.small:
        small_files(rng, args.dir, args.small)
        return
    budget = int(args.size_mb * MB)
    os.makedirs(args.dir, exist_ok=True)
    folders = ["Účtovníctvo", "Sklad a zásoby", "Mzdy 2026", "Staré dáta"]
    for folder in folders:
        os.makedirs(os.path.join(args.dir, folder), exist_ok=True)
    written = 0
    number = 0
    # A few large tables first, then many small sets, text and noise.
    while written < budget:
        number += 1
        folder = folders[number % len(folders)]
        base = f"{rng.choice(TOWNS)} {rng.choice(LAST)} {number}"
        left = budget - written
        roll = rng.random()
        if roll < 0.08:
            size = min(left, rng.randrange(8 * MB, 30 * MB))
            files = {".db": table(rng, size)}
        elif roll < 0.75:
            size = min(left, rng.randrange(4 * 1024, 3 * MB))
            files = {".db": table(rng, size),
                     ".px": index(rng, max(2048, size // 8)),
                     ".mb": memo(rng, max(4096, size // 4)),
                     ".xg0": index(rng, max(2048, size // 16))}
        elif roll < 0.9:
            files = {".txt": text(rng, min(left, rng.randrange(2 * 1024, 2 * MB)))}
        else:
            files = {".bin": noise(rng, min(left, rng.randrange(64 * 1024, 4 * MB)))}
        for ext, data in files.items():
            with open(os.path.join(args.dir, folder, base + ext), "wb") as f:
                f.write(data)
            written += len(data)


if __name__ == "__main__":
    main()
