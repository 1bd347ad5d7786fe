// fuzz-deps: platform
// Compressed-document reader over untrusted bytes: document check, chunk
// walk, reads, skips and seeks must end in clean failures, never in a crash
// or a runaway allocation. Then the input is written as a document of a few
// chunks and must read back unchanged. The first byte holds options (read-
// ahead, compression of the written chunks, byte order).
#include "platform/compressed_storage.h"
#include "tests/fuzz/fuzz_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>

using namespace VL::GP;

namespace {

const char kName[] = "#VL#TonalCrate#Sound#";

void readDocument(const uint8_t* data, size_t size, uint8_t flags) {
  MemoryStorage memory;
  memory.attach(StorageMode::Read, static_cast<const void*>(data), size);
  CompressedStream s;
  s.compressedStorage().setReadAheadSize((flags & 1) ? 512 : 0);
  s.open(kName, 325, &memory);
  CompressedStorage& c = s.compressedStorage();
  uint32_t version = 0;
  const int verdict = c.checkDocument(version);
  FUZZ_CHECK(verdict >= -4 && verdict <= 1);
  FUZZ_CHECK(c.byteOrder() == 1 || c.byteOrder() == 2);

  static std::vector<uint8_t> buffer(65536);
  for (int chunk = 0; chunk < 64; ++chunk) {
    if (c.chunkType() == ChunkCode::None) break;
    const uint64_t n = std::min<uint64_t>(c.chunkSize(), buffer.size());
    if (chunk % 3 == 2) {
      c.skipChunk();
    } else {
      const uint64_t got = c.read(buffer.data(), n);
      FUZZ_CHECK(got <= n);
      if (chunk % 3 == 1) {
        s.readUInt32();
        s.readString();
        s.readWideString();
      }
    }
    if (!c.good()) break;
  }
  // Seeks to places named by the input (bounded, so that a small payload
  // claiming gigabytes costs little).
  for (size_t i = 0; i + 2 < size && i < 24; i += 3) {
    const int64_t target = ((data[i] << 12) | (data[i + 1] << 4) | (data[i + 2] & 0xF)) % (1 << 20);
    c.seek(target, 0);
    if (c.good()) FUZZ_CHECK(c.tell() == target);
    c.read(buffer.data(), 300);
  }
  s.close();  // a damaged document may fail to close cleanly
}

void writeAndReadBack(const uint8_t* data, size_t size, uint8_t flags) {
  const int32_t order = (flags & 2) ? 2 : 1;
  MemoryStorage memory;
  FUZZ_CHECK(memory.allocate(StorageMode::ReadWrite, 0, 1024));
  {
    CompressedStorage c;
    c.setByteOrder(order);
    c.setLevel(1);
    FUZZ_CHECK(c.open(&memory, kName, 7));
    // Up to four chunks, cut where the option bits say.
    size_t at = 0;
    for (int k = 0; k < 4 && at < size; ++k) {
      const size_t n = k == 3 ? size - at : std::min(size - at, static_cast<size_t>(data[at]) * 3 + 1);
      c.setCompression(((flags >> (2 + k)) & 1) ? ChunkCode::None : ChunkCode::Zlib);
      FUZZ_CHECK(c.setChunkType(fourCharCode("fuzz") + static_cast<uint32_t>(k)));
      FUZZ_CHECK(c.write(data + at, n) == n);
      at += n;
    }
    FUZZ_CHECK(c.close());
  }
  MemoryStorage source;
  source.attach(StorageMode::Read, static_cast<const void*>(memory.data()), memory.position());
  CompressedStorage r;
  FUZZ_CHECK(r.open(&source, kName, 7) == (size > 0));
  if (!size) return;
  uint32_t version = 0;
  FUZZ_CHECK(r.checkDocument(version) == 1 && version == 7);
  FUZZ_CHECK(r.byteOrder() == order);
  std::vector<uint8_t> back(size);
  FUZZ_CHECK(r.read(back.data(), size) == size);
  FUZZ_CHECK(std::memcmp(back.data(), data, size) == 0);
  FUZZ_CHECK(r.chunkType() == ChunkCode::None);
  if (size > 1) {
    const size_t mid = size / 2;
    r.seek(static_cast<int64_t>(mid), 0);
    FUZZ_CHECK(r.good() && r.read(back.data(), size - mid) == size - mid);
    FUZZ_CHECK(std::memcmp(back.data(), data + mid, size - mid) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every document allocates and frees the zlib streams' few hundred KiB;
  // without this the C library gives the heap back to the system after each
  // input and the replay spends its time in page faults.
  static const bool heapKept = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
  (void)heapKept;
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  readDocument(data + 1, size - 1, flags);
  writeAndReadBack(data + 1, std::min<size_t>(size - 1, 8192), flags);
  return 0;
}
