#pragma once

// Hand-made RIFF/WAVE images for the media tests: chunks with any id, body
// and declared size, with or without a pad byte after an odd body.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ampora_media_test {

using Bytes = std::vector<uint8_t>;

inline void putU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

inline void putU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline void putF32(Bytes& b, float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  putU32(b, bits);
}

struct Chunk {
  std::string id;  // four characters
  Bytes body;
  bool pad = true;  // a 0 byte after an odd body
  std::optional<uint32_t> declaredSize = std::nullopt;
};

// "fmt " body: the sixteen bytes of the basic record, then zero bytes up to
// `size` (with the extension size word at 16 when there is room).
inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
  Bytes b;
  const uint16_t container = bits == 20 ? 3 : uint16_t((bits + 7) / 8);
  const uint16_t align = uint16_t(container * channels);
  putU16(b, tag);
  putU16(b, channels);
  putU32(b, rate);
  putU32(b, rate * align);
  putU16(b, align);
  putU16(b, bits);
  if (size >= 18) putU16(b, uint16_t(size - 18));
  b.resize(size, 0);
  return b;
}

// "RIFF", the size (the true one unless given), "WAVE" and the chunks.
inline Bytes riffImage(const std::vector<Chunk>& chunks, std::optional<uint32_t> riffSize = std::nullopt) {
  Bytes body;
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    putU32(body, c.declaredSize.value_or(uint32_t(c.body.size())));
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.pad && (c.body.size() & 1) != 0) body.push_back(0);
  }
  Bytes out = {'R', 'I', 'F', 'F'};
  putU32(out, riffSize.value_or(uint32_t(body.size() + 4)));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A plain WAV of the given format and sample bytes.
inline Bytes simpleWav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
  return riffImage({{"fmt ", fmtBody(tag, channels, rate, bits)}, {"data", samples}});
}

inline Bytes floatSamples(const std::vector<float>& values) {
  Bytes b;
  for (float v : values) putF32(b, v);
  return b;
}

}  // namespace ampora_media_test
