#pragma once

// FastLZ block compression (the public block format, levels 1 and 2).
//
// A block is a sequence of instructions. The three high bits of an
// instruction byte give its kind: 0 is a literal run of (low five bits + 1)
// bytes that follow; 1 to 7 is a match that copies from the output already
// produced. The first instruction is always a literal run, and the high three
// bits of the block's first byte record the level (0: level 1, 1: level 2).
//
// Level 1 matches reach 8,192 bytes back and copy 3 to 264 bytes. Level 2
// adds run lengths of any size (255-valued continuation bytes) and far
// matches up to 65,535 + 8,191 bytes back.

#include <cstddef>
#include <cstdint>

namespace VL::GP {

// The level compressFastLz picks for an input: 1 below 65,536 bytes, 2 from
// there on.
int fastLzLevelFor(std::size_t length);

// Bytes the compressed form of `length` bytes can take at most: the input
// plus one instruction byte per 32 literals, and never less than 66.
std::size_t fastLzBound(std::size_t length);

// Compresses `length` bytes with the given level (1 or 2; anything else
// chooses by fastLzLevelFor) into `output`, which must hold at least
// fastLzBound(length) bytes. Returns the compressed length (0 for an empty
// input).
std::size_t compressFastLz(int level, const void* input, std::size_t length, void* output);
// The level chosen by the input's length.
std::size_t compressFastLz(const void* input, std::size_t length, void* output);

// Decompresses a block of `length` bytes into `output` (room for `capacity`
// bytes). Returns the decompressed length, or 0 when the block is damaged:
// an instruction cut short, a match reaching before the output's start, or
// output beyond the capacity. Nothing outside the input and the output is
// touched.
std::size_t decompressFastLz(const void* input, std::size_t length, void* output, std::size_t capacity);

}  // namespace VL::GP
