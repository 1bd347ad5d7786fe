// fuzz-deps: app
// PNG decoding into a picture over untrusted bytes: any input either decodes
// into a picture within the size limits or fails cleanly. The first byte
// holds the options: bit 0 asks for alpha detection, bit 1 reads through a
// stream instead of memory, bit 2 first repairs the chunk checksums so that
// mutations reach the decoder behind them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "app/picture.h"
#include "platform/stream.h"
#include "tests/fuzz/fuzz_input.h"

using VL::UIA::Picture;

namespace {

uint32_t bigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Rewrites the CRC of every whole chunk after the signature.
void repairChecksums(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint64_t length = bigEndian(&png[at]);
    if (length > png.size() - at - 12) break;
    const uLong crc = crc32(0L, &png[at + 4], static_cast<uInt>(length + 4));
    uint8_t* out = &png[at + 8 + length];
    out[0] = uint8_t(crc >> 24);
    out[1] = uint8_t(crc >> 16);
    out[2] = uint8_t(crc >> 8);
    out[3] = uint8_t(crc);
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  std::vector<uint8_t> png(data + 1, data + size);
  if (options & 4) repairChecksums(png);
  const bool detectAlpha = (options & 1) != 0;

  Picture picture;
  bool decoded;
  if (options & 2) {
    ampora_fuzz::OpaqueStorage opaque(png.data(), png.size());
    VL::GP::Stream stream(&opaque);
    decoded = picture.readPng(stream, detectAlpha);
  } else {
    decoded = picture.readPng(png.data(), png.size(), detectAlpha);
  }
  if (decoded) {
    FUZZ_CHECK(picture.width() > 0 && picture.height() > 0);
    FUZZ_CHECK(picture.width() <= Picture::kMaxDecodedSide && picture.height() <= Picture::kMaxDecodedSide);
    FUZZ_CHECK(int64_t(picture.width()) * picture.height() <= Picture::kMaxDecodedPixels);
    FUZZ_CHECK(picture.pixels() != nullptr);
    FUZZ_CHECK(picture.blockSize() >= size_t(picture.width()) * size_t(picture.height()) * 4u);
    if (!detectAlpha) FUZZ_CHECK(!picture.hasAlpha);
    // Every pixel is there to be read; alpha detection agrees with them.
    bool translucent = false;
    for (int32_t y = 0; y < picture.height(); ++y)
      for (int32_t x = 0; x < picture.width(); ++x) translucent |= (picture.pixelAt(x, y) >> 24) != 0xFF;
    if (detectAlpha) FUZZ_CHECK(picture.hasAlpha == translucent);
  }
  return 0;
}
