#!/usr/bin/env python3
"""Writes the PNG files the picture tests decode. Run from this folder."""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, bit_depth, colour_type, rows, extra=b"", interlace=0, raw=None):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, interlace)
    if raw is None:
        raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# 4 x 2 palette image; index 1 is fully transparent, index 2 half transparent.
palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30])
rows = [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0])]
write("palette_trns.png", png(4, 2, 8, 3, rows,
                              chunk(b"PLTE", palette) + chunk(b"tRNS", bytes([255, 0, 128]))))
# The same without transparency.
write("palette_opaque.png", png(4, 2, 8, 3, rows, chunk(b"PLTE", palette)))
# 2 x 2 RGBA.
write("rgba.png", png(2, 2, 8, 6, [bytes([1, 2, 3, 4, 5, 6, 7, 255]), bytes([9, 10, 11, 0, 13, 14, 15, 200])]))
# 2 x 2 RGBA, every pixel opaque.
write("rgba_opaque.png", png(2, 2, 8, 6, [bytes([1, 2, 3, 255, 5, 6, 7, 255]), bytes([9, 10, 11, 255, 13, 14, 15, 255])]))
# 3 x 1 RGB.
write("rgb.png", png(3, 1, 8, 2, [bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])]))
# 2 x 1 grey, 16 bits per sample.
write("gray16.png", png(2, 1, 16, 0, [struct.pack(">HH", 0x1234, 0xFFFF)]))
# 8 x 1 grey, 1 bit per sample: 10110000.
write("gray1.png", png(8, 1, 1, 0, [bytes([0b10110000])]))
# 2 x 1 grey with alpha.
write("gray_alpha.png", png(2, 1, 8, 4, [bytes([100, 50, 200, 255])]))
# RGB with a transparent colour key (green).
write("rgb_trns.png", png(3, 1, 8, 2, [bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])],
                          chunk(b"tRNS", struct.pack(">HHH", 0, 255, 0))))

# 5 x 5 RGB, Adam7 interlaced; pixel (x, y) = (x * 40, y * 40, 7).
W = H = 5
def px(x, y):
    return bytes([x * 40, y * 40, 7])
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
raw = b""
for (x0, y0, dx, dy) in passes:
    xs = list(range(x0, W, dx))
    ys = list(range(y0, H, dy))
    if not xs or not ys:
        continue
    for y in ys:
        raw += b"\x00" + b"".join(px(x, y) for x in xs)
write("interlaced.png", png(W, H, 8, 2, None, interlace=1, raw=raw))

# Broken files.
good = open("rgba.png", "rb").read()
write("truncated.png", good[: len(good) - 20])
bad_crc = bytearray(good)
bad_crc[29] ^= 0xFF  # inside the IHDR CRC
write("bad_crc.png", bytes(bad_crc))
# IDAT holds bytes that are not a zlib stream (with a correct CRC).
ihdr = struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)
write("bad_idat.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", b"\x01\x02\x03\x04garbage") +
      chunk(b"IEND", b""))
# A header claiming 100000 x 100000 pixels.
write("huge.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)) +
      chunk(b"IDAT", zlib.compress(b"\x00" * 64)) + chunk(b"IEND", b""))
# Sides within limits, but more pixels than a picture may have.
write("too_many_pixels.png", b"\x89PNG\r\n\x1a\n" +
      chunk(b"IHDR", struct.pack(">IIBBBBB", 16384, 1100, 8, 6, 0, 0, 0)) +
      chunk(b"IDAT", zlib.compress(b"\x00" * 64)) + chunk(b"IEND", b""))
write("not_png.png", b"GIF89a this is not a png file at all")
