// fuzz-deps: presets_manager
// Version-3 preset banks over untrusted bytes, read from a storage that
// knows its size and from one that does not: every input reads or fails,
// nothing is allocated beyond the input, and a bank that reads holds only
// what the input carried.
#include <cstdint>
#include <cstdio>

#include "platform/storage.h"
#include "platform/stream.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/legacy_library.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

void check(const VL::PM::MGR::LegacyBank& bank, size_t size) {
  // Every slot takes at least one byte of the input.
  FUZZ_CHECK(bank.records.size() <= size);
  for (const auto& record : bank.records) {
    if (!record) continue;
    FUZZ_CHECK(record->rackData.size() <= size);
    FUZZ_CHECK(record->name.size() <= 2 * size);
    VL::PM::MGR::cleanLegacyPresetName(record->name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    VL::GP::MemoryStorage storage;
    ampora_fuzz::attachInput(storage, data, size);
    VL::GP::Stream stream(&storage);
    VL::PM::MGR::LegacyBank bank;
    VL::PM::MGR::readLegacyBank(bank, stream);
    check(bank, size);
  }
  {
    ampora_fuzz::OpaqueStorage storage(data, size);
    VL::GP::Stream stream(&storage);
    VL::PM::MGR::LegacyBank bank;
    const bool read = VL::PM::MGR::readLegacyBank(bank, stream);
    FUZZ_CHECK(read == bank.loaded);
    check(bank, size);
  }
  {
    // The same bytes as a chunk with its length.
    VL::GP::MemoryStorage storage;
    ampora_fuzz::attachInput(storage, data, size);
    VL::GP::Stream stream(&storage);
    VL::PM::MGR::Chunk chunk;
    if (chunk.readChunkFromStream(stream)) FUZZ_CHECK(chunk.bytes.size() + 8 <= size);
  }
  return 0;
}
