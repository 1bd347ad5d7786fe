#!/usr/bin/env python3
"""Writes the seed inputs of the impulse_response fuzz target: WAV images
of every depth and chunk arrangement the reader takes, and ".aqir" files.
The first byte of an input chooses what the target does with the rest:
0 reads it as an ".aqir" file, 1 as a WAV image, 2 wraps it (a WAV image)
into an ".aqir" file with the version and id of its first eight bytes.

Run from this folder: python3 make_impulse_response_seeds.py
"""
import struct

from make_storage_seeds import out

KEY = 0x5BD1E995


def chunk(cid, body, pad=True):
    data = cid + struct.pack("<I", len(body)) + body
    if pad and len(body) % 2:
        data += b"\0"
    return data


def fmt(tag, channels, rate, bits, size=16):
    container = 3 if bits == 20 else (bits + 7) // 8
    align = container * channels
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if size >= 18:
        body += struct.pack("<H", size - 18)
    return body.ljust(size, b"\0")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def aqir(wav, version=2, component=156000):
    wav = wav + b"\0" * (-len(wav) % 4)
    words = struct.unpack("<%dI" % (len(wav) // 4), wav)
    payload = struct.pack("<%dI" % len(words), *[w ^ KEY for w in words])
    return struct.pack("<IIII", 0x61716972, version, component, 0) + b"\0" * 56 + payload


FLOAT_STEREO = riff(chunk(b"fmt ", fmt(3, 2, 44100, 32)),
                    chunk(b"data", struct.pack("<6f", 0.5, -0.5, 0.25, -0.25, 1.0, -1.0)))


def write_seeds():
    out("impulse_response", "wav-float-stereo", b"\1" + FLOAT_STEREO)
    out("impulse_response", "wav-pcm16-odd-chunk",
        b"\1" + riff(chunk(b"fmt ", fmt(1, 1, 48000, 16)), chunk(b"LIST", b"abc", pad=False),
                     chunk(b"data", struct.pack("<4h", 0, 32767, -32768, 1))))
    out("impulse_response", "wav-pcm24-extended-fmt",
        b"\1" + riff(chunk(b"fmt ", fmt(1, 2, 96000, 24, 18)), chunk(b"data", bytes([0, 0, 0x80, 0xFF, 0xFF, 0x7F]))))
    out("impulse_response", "wav-pcm8-padded",
        b"\1" + riff(chunk(b"junk", b"xyz"), chunk(b"fmt ", fmt(1, 1, 8000, 8)), chunk(b"data", bytes([0, 127, 254]))))
    out("impulse_response", "wav-pcm32-data-first",
        b"\1" + riff(chunk(b"data", struct.pack("<2i", -2**31, 2**30)), chunk(b"fmt ", fmt(1, 1, 22050, 32))))
    out("impulse_response", "aqir-cabinet", b"\0" + aqir(FLOAT_STEREO))
    out("impulse_response", "aqir-control-room-trailing", b"\0" + aqir(FLOAT_STEREO, 2, 119000) + b"\1\2\3")
    out("impulse_response", "wrap-float-stereo", b"\2" + struct.pack("<II", 2, 156000) + FLOAT_STEREO)


if __name__ == "__main__":
    write_seeds()
