// fuzz-deps: platform
// The translation catalogue reader (GNU message catalogues) over untrusted
// bytes, over a storage that can tell its size and one that cannot: every
// input reads, or stops at the first field that does not fit, keeping what
// was read, and table entries pointing into the same bytes cannot make it
// keep more than it was given. The first byte picks the storage and the
// stream's byte order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/stream.h"
#include "platform/translations.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::GP;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  TranslationCatalogue catalogue;
  if (options & 1) {
    ampora_fuzz::OpaqueStorage opaque(body, length);
    Stream stream(&opaque);
    stream.setByteOrder((options & 2) ? 2 : 1);
    readTranslationCatalogue(catalogue, stream);
  } else {
    MemoryStream stream;
    ampora_fuzz::attachInput(stream.memoryStorage(), body, length);
    stream.setByteOrder((options & 2) ? 2 : 1);
    readTranslationCatalogue(catalogue, stream);
  }
  // Every entry has a source; the strings kept never add up to more than
  // the catalogue (or, over a storage of unknown size, 16 MiB).
  uint64_t stored = 0;
  for (const auto& [source, translation] : catalogue.entries()) {
    FUZZ_CHECK(!source.empty());
    stored += source.size() + translation.size();
    FUZZ_CHECK(catalogue.translate(source.c_str()) == translation);
  }
  FUZZ_CHECK(stored <= ((options & 1) ? uint64_t(16) << 20 : uint64_t(length)));
  return 0;
}
