#!/usr/bin/env python3
"""Writes the seed inputs of the stream and compressed_storage fuzz targets.

Run from this folder: python3 make_storage_seeds.py
"""
import os
import struct
import zlib

NAME = b"#VL#TonalCrate#Sound#"


def out(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def code(s):
    return struct.unpack(">I", s.encode())[0]


# --- stream: first byte = flags (bit 0 big-endian, bit 1 storage of unknown
# size), then operation codes each followed by its operand.
def stream_program(big):
    e = ">" if big else "<"
    p = b""
    p += bytes([4]) + struct.pack(e + "I", 3) + b"abc"                     # string
    p += bytes([5]) + struct.pack(e + "I", 3) + struct.pack(e + "3H", 0x63, 0xE9, 0xD83C)  # wide
    p += bytes([0]) + struct.pack(e + "H", 0x1234)                          # u16
    p += bytes([1]) + struct.pack(e + "i", -7)                              # i32
    p += bytes([2]) + struct.pack(e + "Q", 0x0102030405060708)              # u64
    p += bytes([3]) + struct.pack(e + "f", 1.5)                             # float
    p += bytes([6, 0xFE])                                                   # seek back 2
    p += bytes([9, 5]) + b"hello"                                           # raw bytes
    p += bytes([5]) + struct.pack(e + "I", 1024) + b"x\0" * 1024            # long wide
    p += bytes([7]) + struct.pack(e + "H", 1)                               # seek to 1
    return p


# --- compressed_storage: first byte = flags (bit 0 read-ahead, bit 1
# big-endian writing, bits 2-5 stored chunks), then a document.
def header(big, version=325):
    e = ">" if big else "<"
    return struct.pack(e + "II", code("-vl-"), 2) + b"#VL#CS#Document#" + NAME.ljust(32, b"\0") + struct.pack(e + "I", version)


def chunk(big, typ, data, compress=True):
    e = ">" if big else "<"
    payload = zlib.compress(data, 9) if compress else data
    comp = code("zlib") if compress else code("none")
    return struct.pack(e + "6I", code("data"), 2, code(typ), comp, len(payload), len(data)) + payload


def old_chunk(big, data, compress):
    e = ">" if big else "<"
    payload = zlib.compress(data) if compress else data
    tag = b"-VL-" if big else b"-LV-"
    return tag + bytes([1, 0, 0, 0, 1 if compress else 0, 0, 0, 0]) + struct.pack(e + "II", len(payload), len(data)) + payload


def frame(big):
    e = ">" if big else "<"
    return struct.pack(e + "4I", 2, code("-VL-"), code("Vl$A"), 0)


def values(big):
    e = ">" if big else "<"
    text = "caf\u00e9".encode("utf-16-be" if big else "utf-16-le")
    return struct.pack(e + "I", 42) + struct.pack(e + "I", 5) + b"hello" + struct.pack(e + "I", 4) + text


def write_stream_seeds():
    for flags in range(4):
        out("stream", "program-%d" % flags, bytes([flags]) + stream_program(flags & 1))
    out("stream", "huge-length", bytes([0, 4]) + b"\xff\xff\xff\xff" + b"abcdef")
    out("stream", "huge-wide-length-opaque", bytes([2, 5]) + b"\xff\xff\xff\xff" + b"abcdef")


def write_storage_seeds():
    for big in (False, True):
        doc = header(big) + chunk(big, "ssnd", frame(big)) + chunk(big, "info", b"<info/>" * 20)
        doc += chunk(big, "prst", values(big) + bytes(range(256)) * 8, compress=False)
        doc += chunk(big, "guis", bytes(3000)) + chunk(big, "SSND", frame(big))
        out("compressed_storage", "sound-%s" % ("be" if big else "le"), bytes([0x01 if big else 0x00]) + doc)
        out("compressed_storage", "old-chunks-%s" % ("be" if big else "le"),
            bytes([0x3C]) + old_chunk(big, b"old stored data", False) + old_chunk(big, b"old zlib data" * 9, True))
    out("compressed_storage", "headerless", bytes([0x02]) + chunk(False, "gnrc", values(False)) + chunk(False, "gnrc", b"tail"))
    out("compressed_storage", "newer-version", bytes([0x00]) + header(False, 326) + chunk(False, "info", b"x" * 100))


if __name__ == "__main__":
    write_stream_seeds()
    write_storage_seeds()
