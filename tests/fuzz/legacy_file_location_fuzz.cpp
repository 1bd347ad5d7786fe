// fuzz-deps: platform
// Stored file locations of older presets over untrusted bytes: every input
// gives a location (an empty path when nothing usable was stored), never a
// crash or an exception. A path that comes back is absolute and holds no
// zero byte, and the reader never runs past a URL's limit. The first byte
// picks the byte order and whether the storage can tell its size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/stream.h"
#include "platform/volumes.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::GP;

namespace {

void checkLocation(const FileLocation& location) {
  const std::string path = location.path.string();
  FUZZ_CHECK(path.empty() || path.front() == '/');
  FUZZ_CHECK(path.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  const int32_t order = (options & 1) ? 2 : 1;
  if (options & 2) {
    ampora_fuzz::OpaqueStorage opaque(body, length);
    Stream stream(&opaque);
    stream.setByteOrder(order);
    const FileLocation location = readLegacyFileLocation(stream);
    checkLocation(location);
    FUZZ_CHECK(stream.tell() <= static_cast<int64_t>(length));
  } else {
    MemoryStream stream;
    ampora_fuzz::attachInput(stream.memoryStorage(), body, length);
    stream.setByteOrder(order);
    const FileLocation location = readLegacyFileLocation(stream);
    checkLocation(location);
    // A URL location ends at its zero byte or at the limit.
    if (length >= 4) {
      const uint32_t version =
          order == 2 ? (uint32_t(body[0]) << 24 | uint32_t(body[1]) << 16 | uint32_t(body[2]) << 8 | body[3])
                     : (uint32_t(body[3]) << 24 | uint32_t(body[2]) << 16 | uint32_t(body[1]) << 8 | body[0]);
      if (version >= 3) FUZZ_CHECK(stream.tell() <= 6 + 4096);
    }
  }
  return 0;
}
