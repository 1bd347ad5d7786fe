#!/usr/bin/env python3
"""Writes the seed inputs of the chunk_block fuzz target.

Run from this folder: python3 make_chunk_seeds.py
"""
import struct

from make_storage_seeds import out

MAGIC = 0xC1516362


class Blocks:
    """Chunk blocks as the writer lays them out: magic, frame version 2, tag,
    count and the absolute end, then the values (least significant byte
    first)."""

    def __init__(self):
        self.data = bytearray()
        self.open = []

    def begin(self, tag):
        self.data += struct.pack("<5I", MAGIC, 2, tag, 0, 0)
        self.open.append([len(self.data), 0])

    def count(self):
        self.open[-1][1] += 1

    def value(self, fmt, *v):
        self.data += struct.pack("<" + fmt, *v)
        self.count()

    def text(self, s):
        b = s.encode()
        self.data += struct.pack("<I", len(b)) + b
        self.count()

    def finish(self):
        start, count = self.open.pop()
        self.data[start - 8:start] = struct.pack("<2I", count, len(self.data))

    def uuid(self, raw):
        self.begin(1)
        first, second, third = struct.unpack("<IHH", raw[:8])
        self.value("I", first)
        self.value("H", second)
        self.value("H", third)
        for b in raw[8:]:
            self.value("B", b)
        self.finish()
        self.count()


def uuids(n, cut=0):
    w = Blocks()
    w.begin(4)
    for i in range(n):
        w.uuid(bytes((i * 16 + k) & 0xFF for k in range(16)))
    w.value("i", 77)
    w.finish()
    data = bytes(w.data)
    return bytes([0]) + (data[:len(data) - cut] if cut else data)


def parameter(w, pid, kind, value, stored=True):
    w.begin(3)
    w.text(pid)
    w.begin(1)
    if stored:
        w.value("f", 0.25)
        w.value("f", 0.75)
    w.finish()
    w.begin(1)
    if stored:
        w.value(kind, value)
        w.begin(1)
        w.finish()
        w.begin(1)
        w.finish()
    w.finish()
    w.finish()


def legacy(w, pid, on):
    w.begin(3)
    w.text(pid)
    w.begin(1)
    w.finish()
    w.begin(1)
    w.value("i", on)
    w.finish()
    w.finish()


def audio(entries):
    w = Blocks()
    w.begin(1)
    w.value("I", len(entries))
    for e in entries:
        e(w)
    w.finish()
    return bytes([1]) + bytes(w.data)


def main():
    out("chunk_block", "uuids", uuids(3))
    out("chunk_block", "uuids-cut", uuids(2, cut=7))
    out("chunk_block", "parameters", audio([
        lambda w: parameter(w, "Lv", "f", 0.125),
        lambda w: parameter(w, "Pwr", "B", 1),
        lambda w: parameter(w, "M", "i", 2),
        lambda w: parameter(w, "Other", "f", 0.5),
    ]))
    out("chunk_block", "parameters-not-stored", audio([
        lambda w: parameter(w, "Lv", "f", 0.0, stored=False),
        lambda w: parameter(w, "M", "i", 3),
    ]))
    out("chunk_block", "step-rate-switches", audio([
        lambda w: legacy(w, "16", 1),
        lambda w: legacy(w, "8", 0),
        lambda w: parameter(w, "Lv", "f", 0.5),
    ]))


if __name__ == "__main__":
    main()
