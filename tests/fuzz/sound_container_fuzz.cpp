// fuzz-deps: presets_container
// The sound container's reader over untrusted bytes: every input reads with
// a result (2 or more for a damaged one) or fails cleanly, never reads
// outside the input, never allocates more than the input can hold (a single
// allocation above 512 times the input is a failure) and frees the partial
// tree. A tree that reads is written; what it writes reads back, and from the
// second write on the bytes stay the same. Reading also runs over a storage that does not tell
// its size, with a depth limit and with deferred content.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/stream.h"
#include "presets/container/item_format.h"
#include "presets/container/items.h"
#include "presets/container/sound_library.h"
#include "tests/fuzz/fuzz_input.h"

using namespace VL::SOUND;

namespace {

std::size_t g_allocationLimit = 0;

void* allocate(std::size_t size) {
  FUZZ_CHECK(g_allocationLimit == 0 || size <= g_allocationLimit);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

std::vector<uint8_t> written(Item& item) {
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
  WriteContext context;
  const uint32_t result = writeItem(item, out, context);
  FUZZ_CHECK(result < 2);
  return out.writtenBytes();
}

uint32_t readBytes(const std::vector<uint8_t>& bytes, Item& item) {
  VL::GP::MemoryStream in;
  ampora_fuzz::attachInput(in.memoryStorage(), bytes.data(), bytes.size());
  ReadContext context;
  return readItem(item, in, context);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    SoundLibraryIdentity identity;
    identity.applicationCode = kProductApplicationCode;
    identity.version = {6, 3, 0, 0};
    identity.versionFlag = 1;
    return startSoundContainerLibrary(*soundItemFactory(), identity);
  }();
  (void)started;
  g_allocationLimit = size * 512 + (std::size_t(4) << 20);

  {
    VL::GP::MemoryStream in;
    ampora_fuzz::attachInput(in.memoryStorage(), data, size);
    ReadContext context;
    RepositoryRoot root;
    const uint32_t result = readItem(root, in, context);
    FUZZ_CHECK(context.currentDepth == 0);
    FUZZ_CHECK(in.tell() >= 0 && static_cast<uint64_t>(in.tell()) <= size);
    if (result < 2) {
      // The first write may still change what it wrote: an entry whose type
      // differs from its record's outermost level is written with the
      // level's type, and the next read knows that type and normalises its
      // fields. From the second write on nothing changes.
      const std::vector<uint8_t> first = written(root);
      RepositoryRoot back;
      FUZZ_CHECK(readBytes(first, back) < 2);
      const std::vector<uint8_t> second = written(back);
      RepositoryRoot again;
      FUZZ_CHECK(readBytes(second, again) < 2);
      FUZZ_CHECK(written(again) == second);
    }
  }
  // A plain item over the same bytes, from a storage without a size, with a
  // depth limit and content deferred by kind.
  {
    ampora_fuzz::OpaqueStorage opaque(data, size);
    VL::GP::Stream in(&opaque);
    ReadContext context;
    context.maximumDepth = 1 + (size % 5);
    context.filterMode = 1;
    context.listedKinds = {{ItemType::Bank, kDomainVLSD}, {ItemType::BinaryChunkItem, kDomainVLSD}};
    Item item;
    readItem(item, in, context);
    for (uint32_t i = 0; i < item.childCount(); ++i) item.childAt(i)->loadDeferredContent(in, context, 2);
  }
  g_allocationLimit = 0;
  return 0;
}
