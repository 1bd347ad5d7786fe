// fuzz-deps: platform
// FastLZ over untrusted bytes: decoding a damaged block fails without
// writing past the output's capacity or reading past the input; any input
// compresses within the bound at both levels and decodes back unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/fastlz.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace VL::GP;
  // Decoding with a capacity the first byte chooses, guarded on both sides.
  const std::size_t capacity = size == 0 ? 0 : (std::size_t(data[0]) * 257 + size) % (1 << 20);
  std::vector<uint8_t> out(capacity + 32, 0xA5);
  const std::vector<uint8_t> input(data, data + size);
  const std::size_t n = decompressFastLz(input.data(), input.size(), out.data() + 16, capacity);
  FUZZ_CHECK(n <= capacity);
  for (std::size_t i = 0; i < 16; ++i) FUZZ_CHECK(out[i] == 0xA5 && out[capacity + 16 + i] == 0xA5);

  for (int level : {1, 2}) {
    std::vector<uint8_t> packed(fastLzBound(size));
    const std::size_t m = compressFastLz(level, input.data(), size, packed.data());
    FUZZ_CHECK(m <= packed.size());
    FUZZ_CHECK((size == 0) == (m == 0));
    std::vector<uint8_t> back(size);
    FUZZ_CHECK(decompressFastLz(packed.data(), m, back.data(), size) == size);
    FUZZ_CHECK(back == input);
  }
  return 0;
}
