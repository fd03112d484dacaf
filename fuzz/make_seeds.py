#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

Usage: fuzz/make_seeds.py BCK, where BCK is a built bck program. The seeds
are archives that bck backup writes of a few small files (at several levels,
with the file-ID list, and the first volume of a set), the data blocks cut
out of them, legacy blocks and chunks built here item by item, and archives
whose names lead outside a target directory. The walkers of whole archives
(inspect, readers_agree) start from Restore's seeds and from sets of
volumes built here, joined by the mark at which the targets cut their input
into volumes. Each seed stays within a few kilobytes.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# Where the walkers' targets cut an input into volumes (fuzz/sandbox.h).
VOLUME_MARK = b"%%VOLUME%%"
WALK_TARGETS = ("inspect", "readers_agree")


def int32(value):
    return struct.pack("<i", value)


def text(value):
    return int32(len(value)) + value


def header(title, total, count):
    return text(title) + int32(total) + int32(count)


def entry(name, date=0x2A6F53C0):
    return text(name) + int32(date)


def stored_block(data):
    return b"EC2\0" + int32(-len(data)) + data + int32(0)


def literal_chunk(data):
    """An LZRW1-KH chunk of literals only: a zero control word per 16 items."""
    chunk = bytearray(b"\0")
    for i, byte in enumerate(data):
        if i % 16 == 0:
            chunk += b"\0\0"
        chunk.append(byte)
    return bytes(chunk)


def run_chunk(byte, count):
    """A chunk of one run item of count (16 to 4111) bytes."""
    n = count - 16
    return b"\0\x80\0" + bytes([0, n >> 8, n & 0xFF, byte])


def current_block(data):
    """A current block of data cut into 16384-byte chunks, each compressed."""
    chunks = b"".join(text(zlib.compress(data[i:i + 16384], 9))
                      for i in range(0, len(data), 16384))
    return b"EC2\0" + chunks + int32(0)


def continuation(number):
    return text(b"NEXT:DISK%03d" % number)


def spanning_sets():
    """Sets of volumes, intact, with a file whose data spans them."""
    big = b"tabulka zaloha " * 3000  # 45000 bytes: three chunks
    small = b"obnova"
    parts = [big[:16384], big[16384:32768], big[32768:]]
    lines = b"c:\\data\\big.db\t%d=%d\r\nc:\\data\\small.db\t%d=%d\r\n" % (
        0x2A6F53C0, len(big), 0x2A6F53C0, len(small))
    sets = {}
    for name, file_list in (("spanning", b""), ("spanning_file_ids", lines)):
        first = header(b"Vastor", len(big) + len(small) + len(file_list), 2)
        if file_list:
            first += entry(b"FILE:LIST") + current_block(file_list)
        first += entry(b"c:\\data\\big.db") + current_block(parts[0]) + continuation(2)
        second = current_block(parts[1]) + continuation(3)
        third = (current_block(parts[2]) + entry(b"c:\\data\\small.db") + current_block(small) +
                 int32(0))
        sets[name] = VOLUME_MARK.join([first, second, third])
    return sets


def walk_seeds(archives):
    """The walkers' seeds: whole archives (name: bytes) and sets of volumes."""
    for target in WALK_TARGETS:
        for name, archive in list(archives.items()) + list(spanning_sets().items()):
            write(target, name, archive)


def compressed_chunks(block):
    """The compressed chunks of a current block."""
    pos, chunks = 4, []
    while True:
        (length,) = struct.unpack_from("<i", block, pos)
        pos += 4
        if length == 0:
            return chunks
        if length > 0:
            chunks.append(block[pos:pos + length])
        pos += abs(length)


def inflate_seeds(archives):
    """The chunk decoders' seeds: the compressed chunks of the backups (name:
    bytes), and
    streams that only zlib may decide (cut, too long, trailing bytes, a
    preset dictionary)."""
    for name, archive in archives.items():
        if name == "first_volume":  # its block goes on in the next volume
            continue
        for i, block in enumerate(blocks_of(archive)):
            if block.startswith(b"EC2\0"):
                for j, chunk in enumerate(compressed_chunks(block)):
                    write("inflate_agree", "%s_%d_%d" % (name, i, j), chunk)
    text = prose(16384, 4)
    with_dictionary = zlib.compressobj(9, zdict=b"tabulka zaloha")
    write("inflate_agree", "stored_level", zlib.compress(random.Random(5).randbytes(3000), 0))
    write("inflate_agree", "cut", zlib.compress(text, 9)[:100])
    write("inflate_agree", "too_long", zlib.compress(text + b"x", 9))
    write("inflate_agree", "trailing", zlib.compress(text[:500], 6) + b"abc")
    write("inflate_agree", "dictionary", with_dictionary.compress(text[:900]) +
          with_dictionary.flush())


def legacy_block(chunks):
    body = b"".join(int32(len(c)) + c for c in chunks)
    return b"ECS\0" + int32(len(body)) + body


def blocks_of(archive):
    """The data blocks of a single-volume archive of current blocks."""
    (title_length,) = struct.unpack_from("<i", archive, 0)
    pos = 4 + title_length + 8
    blocks = []
    while True:
        (length,) = struct.unpack_from("<i", archive, pos)
        pos += 4
        if length <= 0:
            return blocks
        name = archive[pos:pos + length]
        pos += length
        if name.startswith(b"NEXT:DISK"):
            return blocks
        pos += 4
        start = pos
        pos += 4
        while True:
            (chunk,) = struct.unpack_from("<i", archive, pos)
            pos += 4 + abs(chunk)
            if chunk == 0:
                break
        blocks.append(archive[start:pos])


def prose(size, seed):
    words = [b"tabulka ", b"zaloha ", b"obnova ", b"Vastor ", b"data ", b"\r\n"]
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words)
    return bytes(out[:size])


def backups(bck, work):
    drive = os.path.join(work, "c")
    os.makedirs(os.path.join(drive, "data", "sub"))
    files = {
        "data/a.txt": b"abc",
        "data/b.txt": b"hello",
        "data/e.db": b"",
        "data/p.db": prose(20000, 1),
        "data/n.db": random.Random(2).randbytes(1500),
        "data/sub/s.db": prose(300, 3),
    }
    for name, data in files.items():
        with open(os.path.join(drive, name), "wb") as f:
            f.write(data)
    env = dict(os.environ, VASTOR_BACKUP_CONFIG=os.path.join(work, "none.ini"),
               XDG_DATA_HOME=os.path.join(work, "xdg"), XDG_STATE_HOME=os.path.join(work, "xdg"))
    runs = {  # name: (options, specifications)
        "two_file_archive": ([], ["c:\\data\\a.txt", "c:\\data\\b.txt"]),
        "file_ids": (["--file-ids"], ["c:\\data\\*.txt", "c:\\data\\e.db"]),
        "prose_max": ([], ["c:\\data\\p.db"]),
        "mixed_fastest": (["--level", "fastest"], ["c:\\data\\*.* /s"]),
        "stored_none": (["--level", "none"], ["c:\\data\\n.db", "c:\\data\\sub\\s.db"]),
        "first_volume": (["--max-size", "16489", "--yes"], ["c:\\data\\p.db"]),
    }
    archives = {}
    for name, (options, specs) in runs.items():
        subprocess.run([bck, "backup", "--quiet", "--drive", "C=" + drive] + options +
                       ["C:\\" + name + ".bck"] + specs, check=True, env=env,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(drive, name + ".bck"), "rb") as f:
            archives[name] = f.read()
    return archives


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target in ("lzrw_decompress", "extract_file_data", "restore", "inflate_agree") + \
            WALK_TARGETS:
        shutil.rmtree(os.path.join(HERE, "corpus", target), ignore_errors=True)
    work = tempfile.mkdtemp()
    try:
        archives = backups(os.path.abspath(sys.argv[1]), work)
    finally:
        shutil.rmtree(work)

    chunks = {
        "two_file_archive": bytes.fromhex("00180041424300360000042D21"),
        "next_control_word": b"\0\0\0" + bytes(range(0x41, 0x51)) + b"\x80\x00\x01\x0F",
        "stored": bytes.fromhex("806869"),
        "longest_run": run_chunk(0x2A, 4111),
        "literals": literal_chunk(b"Obnova tabuliek zo zalohy"),
        "copy_offset_one": bytes.fromhex("0040005A001F"),
    }
    for name, chunk in chunks.items():
        write("lzrw_decompress", name, chunk)

    legacy = legacy_block([chunks["two_file_archive"], chunks["literals"], run_chunk(0x41, 100),
                           b"\x80" + b"stored legacy data"])
    write("extract_file_data", "legacy", legacy)
    write("extract_file_data", "legacy_empty", b"ECS\0" + int32(0))
    inflate_seeds(archives)
    for name, archive in archives.items():
        for i, block in enumerate(blocks_of(archive)):
            if len(block) <= 4096:
                write("extract_file_data", "%s_%d" % (name, i), block)

    archives["legacy"] = header(b"Vastor", 60, 1) + entry(b"c:\\data\\old.db") + legacy + int32(0)
    for i, name in enumerate([b"c:\\..\\..\\escape.txt", b"..\\up.txt", b"/etc/x", b"c:\\a/../../b",
                              b"z:\\root.txt"]):
        archives["hostile_%d" % i] = (header(b"", 3, 1) + entry(name) + stored_block(b"abc") +
                                      int32(-5) + int32(0))
    for name, archive in archives.items():
        write("restore", name, archive)
    walk_seeds(archives)


if __name__ == "__main__":
    main()
