// fuzz-deps: presets_container presets_manager rack_database
// The sound container's reader over untrusted bytes: every input reads with
// a result (2 or more for a damaged one) or fails cleanly, never reads
// outside the input, never allocates more than the input can hold (a single
// allocation above 512 times the input is a failure) and frees the partial
// tree. A tree that reads is written; what it writes reads back, and from the
// second write on the bytes stay the same. Reading also runs over a storage that does not tell
// its size, with a depth limit and with deferred content. The same bytes are
// then opened as a rack preset file and as a component preset bank file:
// what opens has its state, database information and every preset read
// (damaged ones answer false), is saved and opens again with the same banks
// and presets.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "presets/container/item_format.h"
#include "presets/container/items.h"
#include "presets/container/sound_library.h"
#include "presets/manager/rack_repository.h"
#include "rack/component/component.h"
#include "rack/database/component_repository.h"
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

class Instrument : public VL::ORA::VLS::InstrumentStateAccess {
 public:
  bool writeInstrumentState(VL::GP::Document& document) override { return document.create("aq-instrument-chunk"); }
  bool readInstrumentState(const VL::GP::Document& document) override {
    FUZZ_CHECK(static_cast<bool>(document.rootElement()));
    return true;
  }
};

std::filesystem::path scratch(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("ampora-fuzz-container-" + std::to_string(::getpid()) + "-" + name + ".vaqc");
}

void rackFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  VL::ORA::VLS::RackRepository rack;
  uint32_t result = 0;
  rack.load(result, input.u16string());
  if (result >= 2) return;
  Instrument instrument;
  rack.applyToInstrument(instrument);
  rack.saveToFile(result, output.u16string());
  if (result >= 2) return;
  VL::ORA::VLS::RackRepository again;
  again.load(result, output.u16string());
  FUZZ_CHECK(result < 2);
}

using Presets = std::vector<std::pair<std::string, std::vector<std::string>>>;

Presets presetsOf(const VL::ORA::VLS::ComponentRepository& bank) {
  Presets presets;
  for (const std::string& name : bank.bankNames()) presets.emplace_back(name, bank.presetNames(name));
  return presets;
}

void componentFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  // Opened for the type its type chunk names (a first load finds it out).
  VL::ORA::VLS::ComponentRepository probe(0, input, VL::ORA::COMP::kPackUser);
  uint32_t result = 0;
  probe.load(result, input.u16string());
  if (result >= 2 && result != VL::ORA::VLS::ComponentRepository::kOtherType) return;
  VL::ORA::VLS::ComponentRepository bank(probe.typeId(), input, VL::ORA::COMP::kPackUser);
  if (!bank.load()) return;
  const Presets presets = presetsOf(bank);
  for (const auto& [bankName, names] : presets)
    for (const std::string& name : names) {
      VL::ORA::VLS::PresetModule module;
      std::vector<uint8_t> payload;
      const bool read = bank.readPreset(bankName, name, module);
      // A module without a readable payload chunk holds no preset.
      if (!bank.presetPayload(bankName, name, payload)) {
        FUZZ_CHECK(!read);
        continue;
      }
      FUZZ_CHECK(read == VL::ORA::VLS::ComponentRepository::moduleOf(payload, module));
    }
  uint32_t saved = 0;
  bank.saveToFile(saved, output.u16string());
  if (saved >= 2) return;
  VL::ORA::VLS::ComponentRepository again(bank.typeId(), output, VL::ORA::COMP::kPackUser);
  FUZZ_CHECK(again.load());
  FUZZ_CHECK(presetsOf(again) == presets);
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
  // Rack and component preset files (the platform's XML parser allocates
  // for itself: no allocation limit here).
  {
    static const bool xml = [] {
      VL::GP::initXml();
      return true;
    }();
    (void)xml;
    static const std::filesystem::path input = scratch("in");
    static const std::filesystem::path output = scratch("out");
    std::FILE* file = std::fopen(input.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    rackFile(input, output);
    componentFile(input, output);
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    std::filesystem::remove(input, ignored);
  }
  return 0;
}
