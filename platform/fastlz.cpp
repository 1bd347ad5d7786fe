#include "platform/fastlz.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace VL::GP {

namespace {

constexpr std::size_t kLevel2Threshold = 65536;
constexpr std::size_t kMaxLiteralRun = 32;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kLevel1MaxMatch = 264;       // 7 + 255 + 2
constexpr std::size_t kMaxNearDistance = 8192;     // a 13-bit offset + 1
constexpr std::size_t kLevel2NearDistance = 8191;  // offset 8,191 marks a far match
constexpr std::size_t kLevel2MaxDistance = 65535 + 8192;
// A far match costs four bytes, so a shorter one gains nothing.
constexpr std::size_t kMinFarMatch = 5;
constexpr int kHashBits = 14;

uint32_t hashAt(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

uint8_t* putLiterals(uint8_t* op, const uint8_t* from, std::size_t count) {
  while (count > 0) {
    const std::size_t run = std::min(count, kMaxLiteralRun);
    *op++ = static_cast<uint8_t>(run - 1);
    std::memcpy(op, from, run);
    op += run;
    from += run;
    count -= run;
  }
  return op;
}

// A match of `length` bytes starting `distance` bytes back.
uint8_t* putMatch(uint8_t* op, int level, std::size_t length, std::size_t distance) {
  const std::size_t code = length - 2;  // 1 and up; 7 and up takes extension bytes
  const std::size_t offset = distance - 1;
  const uint8_t kind = static_cast<uint8_t>(std::min<std::size_t>(code, 7) << 5);
  const bool far = level == 2 && offset >= kLevel2NearDistance;
  *op++ = static_cast<uint8_t>(kind | (far ? 31 : (offset >> 8)));
  if (code >= 7) {
    std::size_t rest = code - 7;
    if (level == 2) {
      for (; rest >= 255; rest -= 255) *op++ = 255;
    }
    *op++ = static_cast<uint8_t>(rest);
  }
  if (far) {
    const std::size_t farOffset = offset - kLevel2NearDistance;
    *op++ = 255;
    *op++ = static_cast<uint8_t>(farOffset >> 8);
    *op++ = static_cast<uint8_t>(farOffset & 255);
  } else {
    *op++ = static_cast<uint8_t>(offset & 255);
  }
  return op;
}

}  // namespace

int fastLzLevelFor(std::size_t length) { return length < kLevel2Threshold ? 1 : 2; }

std::size_t fastLzBound(std::size_t length) {
  return std::max<std::size_t>(66, length + (length + kMaxLiteralRun - 1) / kMaxLiteralRun);
}

std::size_t compressFastLz(const void* input, std::size_t length, void* output) {
  return compressFastLz(fastLzLevelFor(length), input, length, output);
}

std::size_t compressFastLz(int level, const void* input, std::size_t length, void* output) {
  if (level != 1 && level != 2) level = fastLzLevelFor(length);
  if (length == 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(input);
  uint8_t* const start = static_cast<uint8_t*>(output);
  uint8_t* op = start;
  const std::size_t maxDistance = level == 1 ? kMaxNearDistance : kLevel2MaxDistance;
  const std::size_t maxMatch = level == 1 ? kLevel1MaxMatch : length;

  // Positions + 1 of the last place each hash was seen (0: none).
  std::unique_ptr<uint32_t[]> table(new uint32_t[std::size_t(1) << kHashBits]());
  std::size_t anchor = 0;
  std::size_t ip = 0;
  while (ip + kMinMatch <= length) {
    const uint32_t h = hashAt(in + ip);
    const std::size_t seen = table[h];
    table[h] = static_cast<uint32_t>(ip + 1);
    if (seen == 0) {
      ++ip;
      continue;
    }
    const std::size_t ref = seen - 1;
    const std::size_t distance = ip - ref;
    if (distance > maxDistance || in[ref] != in[ip] || in[ref + 1] != in[ip + 1] || in[ref + 2] != in[ip + 2]) {
      ++ip;
      continue;
    }
    std::size_t matched = kMinMatch;
    const std::size_t most = std::min(maxMatch, length - ip);
    while (matched < most && in[ref + matched] == in[ip + matched]) ++matched;
    if (level == 2 && distance - 1 >= kLevel2NearDistance && matched < kMinFarMatch) {
      ++ip;
      continue;
    }
    op = putLiterals(op, in + anchor, ip - anchor);
    op = putMatch(op, level, matched, distance);
    // Remember the match's last positions, so the next match can start there.
    const std::size_t end = ip + matched;
    for (std::size_t p = std::max(ip + 1, end >= 2 ? end - 2 : 0); p + kMinMatch <= length && p < end; ++p)
      table[hashAt(in + p)] = static_cast<uint32_t>(p + 1);
    ip = end;
    anchor = ip;
  }
  op = putLiterals(op, in + anchor, length - anchor);
  if (level == 2) start[0] |= uint8_t(1u << 5);
  return static_cast<std::size_t>(op - start);
}

std::size_t decompressFastLz(const void* input, std::size_t length, void* output, std::size_t capacity) {
  if (length == 0) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(input);
  uint8_t* out = static_cast<uint8_t*>(output);
  const int level = (in[0] >> 5) + 1;
  if (level > 2) return 0;
  std::size_t ip = 1;
  std::size_t op = 0;
  std::size_t ctrl = in[0] & 31u;
  for (;;) {
    if (ctrl >= 32) {
      const std::size_t kind = ctrl >> 5;
      std::size_t count = kind - 1;
      std::size_t offset = (ctrl & 31u) << 8;
      if (kind == 7) {
        if (level == 1) {
          if (ip >= length) return 0;
          count += in[ip++];
        } else {
          uint8_t code = 0;
          do {
            if (ip >= length || count > capacity) return 0;
            code = in[ip++];
            count += code;
          } while (code == 255);
        }
      }
      if (ip >= length) return 0;
      const uint8_t low = in[ip++];
      std::size_t distance = offset + low + 1;
      if (level == 2 && low == 255 && offset == (31u << 8)) {
        if (ip + 2 > length) return 0;
        offset = (std::size_t(in[ip]) << 8) | in[ip + 1];
        ip += 2;
        distance = offset + kLevel2NearDistance + 1;
      }
      count += 3;
      if (distance > op || count > capacity - op) return 0;
      uint8_t* dst = out + op;
      const uint8_t* src = dst - distance;
      if (distance >= count) {
        std::memcpy(dst, src, count);
      } else {
        for (std::size_t i = 0; i < count; ++i) dst[i] = src[i];
      }
      op += count;
    } else {
      const std::size_t run = ctrl + 1;
      if (run > length - ip || run > capacity - op) return 0;
      std::memcpy(out + op, in + ip, run);
      ip += run;
      op += run;
    }
    if (ip >= length) break;
    ctrl = in[ip++];
  }
  return op;
}

}  // namespace VL::GP
