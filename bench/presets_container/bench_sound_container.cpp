// The sound container's speed: a large deferred chunk streamed into memory,
// FastLZ level 1 both ways, and a component bank of 1,000 modules of 2 KiB
// each read and written.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/fastlz.h"
#include "platform/stream.h"
#include "presets/container/item_format.h"
#include "presets/container/items.h"
#include "presets/container/repository.h"
#include "presets/container/sound_library.h"

namespace {

using namespace VL::SOUND;
using Bytes = std::vector<uint8_t>;

void startLibrary() {
  if (soundContainerLibraryStarted()) return;
  SoundLibraryIdentity identity;
  identity.applicationCode = kProductApplicationCode;
  identity.version = {6, 3, 0, 0};
  identity.versionFlag = 1;
  startSoundContainerLibrary(*soundItemFactory(), identity);
}

// Component state as it looks: XML-like text with numbers.
Bytes stateLikeBytes(std::size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out;
  out.reserve(n);
  const char* names[] = {"<param id=\"gain\" value=\"", "<param id=\"bass\" value=\"", "<param id=\"treble\" value=\"",
                         "<param id=\"presence\" value=\""};
  while (out.size() < n) {
    const std::string line = std::string(names[random() % 4]) + std::to_string(random() % 100000) + "\"/>\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(n);
  return out;
}

void BM_DeferredChunkWrite1MiB(benchmark::State& state) {
  startLibrary();
  static const Bytes data = stateLikeBytes(1 << 20, 1);
  auto item = makeItem<BinaryChunkItem>();
  const Bytes* source = &data;
  item->setWriter(
      [source](VL::GP::Stream& s) { return s.writeBytes(source->data(), source->size()) == source->size(); }, true);
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 2 << 20, 1 << 20);
  for (auto _ : state) {
    out.seek(0);
    WriteContext context;
    benchmark::DoNotOptimize(writeItem(*item, out, context));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_DeferredChunkWrite1MiB);

void BM_FastLzLevel1Compress(benchmark::State& state) {
  static const Bytes data = stateLikeBytes(1 << 20, 2);
  Bytes packed(VL::GP::fastLzBound(data.size()));
  for (auto _ : state) benchmark::DoNotOptimize(VL::GP::compressFastLz(1, data.data(), data.size(), packed.data()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_FastLzLevel1Compress);

void BM_FastLzLevel1Decompress(benchmark::State& state) {
  static const Bytes data = stateLikeBytes(1 << 20, 3);
  Bytes packed(VL::GP::fastLzBound(data.size()));
  packed.resize(VL::GP::compressFastLz(1, data.data(), data.size(), packed.data()));
  Bytes out(data.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(VL::GP::decompressFastLz(packed.data(), packed.size(), out.data(), out.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_FastLzLevel1Decompress);

std::unique_ptr<RepositoryRoot> bankOfModules() {
  auto root = makeItem<RepositoryRoot>();
  auto* modules = static_cast<ModuleBank*>(root->createChild(ItemType::ModuleBank));
  for (uint32_t i = 0; i < 1000; ++i) {
    auto* module = static_cast<Module*>(modules->createChild(ItemType::Module));
    static_cast<SoundInfoItem*>(module->childByKey(0))->info.soundName = "Module " + std::to_string(i);
    static_cast<BinaryChunkItem*>(module->childByKey(1)->childByKey(0))->chunk.setBytes(stateLikeBytes(2048, i));
  }
  return root;
}

void BM_BankOf1000ModulesWrite(benchmark::State& state) {
  startLibrary();
  auto root = bankOfModules();
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 4 << 20, 1 << 20);
  for (auto _ : state) {
    out.seek(0);
    WriteContext context;
    benchmark::DoNotOptimize(writeItem(*root, out, context));
  }
}
BENCHMARK(BM_BankOf1000ModulesWrite)->Unit(benchmark::kMillisecond);

void BM_BankOf1000ModulesRead(benchmark::State& state) {
  startLibrary();
  auto root = bankOfModules();
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 4 << 20, 1 << 20);
  WriteContext writing;
  writeItem(*root, out, writing);
  const Bytes bytes = out.writtenBytes();
  for (auto _ : state) {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    RepositoryRoot back;
    ReadContext context;
    benchmark::DoNotOptimize(readItem(back, in, context));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BankOf1000ModulesRead)->Unit(benchmark::kMillisecond);

// A bank file of 1,000 modules; the last module is the one looked for.
void BM_FindModuleInBankOf1000(benchmark::State& state) {
  startLibrary();
  Repository repository;
  repository.root().createChild(ItemType::BinaryChunkItem);
  repository.root().createChild(ItemType::Item);
  const HModuleBank bank = repository.createModuleBank("Bank");
  for (uint32_t i = 0; i < 1000; ++i)
    repository.setItemName(HItem(repository.appendModule(HItem(bank.get())).get()), "Module " + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(repository.findModule(bank, "Module 999"));
}
BENCHMARK(BM_FindModuleInBankOf1000)->Unit(benchmark::kMicrosecond);

// A rack preset file of about 20 KB: a database chunk and one preset whose
// chunk holds the instrument's state.
std::filesystem::path rackPresetFile(Repository& repository) {
  repository.root().createChild(ItemType::BinaryChunkItem);
  const HPreset preset = repository.appendPreset(HItem(&repository.root()));
  static const Bytes state = stateLikeBytes(20000, 7);
  repository.writePresetChunk(
      preset, [](VL::GP::Stream& s) { return s.writeBytes(state.data(), state.size()) == state.size(); }, false);
  return std::filesystem::temp_directory_path() / ("ampora-bench-" + std::to_string(::getpid()) + ".vaqr");
}

void BM_RackPresetFileSave20KB(benchmark::State& state) {
  startLibrary();
  Repository repository;
  const std::filesystem::path path = rackPresetFile(repository);
  uint32_t result = 0;
  for (auto _ : state) benchmark::DoNotOptimize(repository.saveToFile(result, path.u16string()));
  std::filesystem::remove(path);
  if (result >= 2) state.SkipWithError("the save failed");
}
BENCHMARK(BM_RackPresetFileSave20KB)->Unit(benchmark::kMicrosecond);

void BM_RackPresetFileLoad20KB(benchmark::State& state) {
  startLibrary();
  std::filesystem::path path;
  {
    Repository repository;
    path = rackPresetFile(repository);
    uint32_t result = 0;
    repository.saveToFile(result, path.u16string());
  }
  uint32_t result = 0;
  for (auto _ : state) {
    Repository repository;
    benchmark::DoNotOptimize(repository.load(result, path.u16string()));
  }
  std::filesystem::remove(path);
  if (result >= 2) state.SkipWithError("the load failed");
}
BENCHMARK(BM_RackPresetFileLoad20KB)->Unit(benchmark::kMicrosecond);

}  // namespace
