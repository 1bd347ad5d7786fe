// Stream and compressed-document throughput on 1 MiB of data in memory.
#include "platform/compressed_storage.h"
#include "platform/stream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace VL::GP;

namespace {

constexpr uint64_t kBytes = 1 << 20;
constexpr uint32_t kWords = kBytes / 4;

// Sample-like data: a slow wave with a little noise, as 32-bit words.
std::vector<uint8_t> sampleData() {
  std::vector<uint8_t> v(kBytes);
  uint32_t noise = 12345;
  for (uint64_t i = 0; i < kBytes; i += 4) {
    noise = noise * 1664525u + 1013904223u;
    const uint32_t w = static_cast<uint32_t>((i / 4) % 512) * 8191u + (noise >> 28);
    for (int k = 0; k < 4; ++k) v[i + k] = static_cast<uint8_t>(w >> (8 * k));
  }
  return v;
}

void BM_StreamWriteUInt32(benchmark::State& state) {
  MemoryStream s(StorageMode::ReadWrite, kBytes, 0);
  s.setByteOrder(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    s.seek(0);
    for (uint32_t i = 0; i < kWords; ++i) s.writeUInt32(i);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_StreamWriteUInt32)->Arg(1)->Arg(2);

void BM_StreamReadUInt32(benchmark::State& state) {
  MemoryStream s(StorageMode::ReadWrite, kBytes, 0);
  for (uint32_t i = 0; i < kWords; ++i) s.writeUInt32(i);
  s.setByteOrder(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    s.seek(0);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kWords; ++i) sum += s.readUInt32();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_StreamReadUInt32)->Arg(1)->Arg(2);

void BM_StreamWriteFloat(benchmark::State& state) {
  MemoryStream s(StorageMode::ReadWrite, kBytes, 0);
  for (auto _ : state) {
    s.seek(0);
    float x = 0.0f;
    for (uint32_t i = 0; i < kWords; ++i, x += 0.25f) s.writeFloat(x);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_StreamWriteFloat);

void BM_StreamReadFloat(benchmark::State& state) {
  MemoryStream s(StorageMode::ReadWrite, kBytes, 0);
  for (uint32_t i = 0; i < kWords; ++i) s.writeFloat(static_cast<float>(i) * 0.5f);
  for (auto _ : state) {
    s.seek(0);
    float sum = 0.0f;
    for (uint32_t i = 0; i < kWords; ++i) sum += s.readFloat();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_StreamReadFloat);

// Growing from a small buffer, as the rack's command streams do.
void BM_StreamWriteGrowing(benchmark::State& state) {
  for (auto _ : state) {
    MemoryStream s;
    s.allocateWithGrowthFactor(StorageMode::ReadWrite, 1024, 0.5f);
    for (uint32_t i = 0; i < kWords; ++i) s.writeUInt32(i);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_StreamWriteGrowing);

// Compressed document of one 1 MiB chunk: range(0) is the zlib level.
void BM_CompressedWrite(benchmark::State& state) {
  const auto data = sampleData();
  MemoryStorage target;
  target.allocate(StorageMode::ReadWrite, 2 * kBytes, kBytes);
  uint64_t docSize = 0;
  for (auto _ : state) {
    target.seek(0, 0);
    CompressedStream s;
    s.compressedStorage().setLevel(static_cast<int>(state.range(0)));
    s.open("#VL#Bench#", 1, &target);
    s.writeBytes(data.data(), data.size());
    s.close();
    docSize = static_cast<uint64_t>(target.tell());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
  state.counters["ratio"] = static_cast<double>(docSize) / kBytes;
}
BENCHMARK(BM_CompressedWrite)->Arg(9)->Arg(6)->Arg(1)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> compressedDocument() {
  const auto data = sampleData();
  MemoryStorage target;
  target.allocate(StorageMode::ReadWrite, 2 * kBytes, kBytes);
  CompressedStream s;
  s.open("#VL#Bench#", 1, &target);
  s.writeBytes(data.data(), data.size());
  s.close();
  return std::vector<uint8_t>(target.data(), target.data() + target.tell());
}

// Reading the document back in 4 KiB blocks.
void BM_CompressedReadBlocks(benchmark::State& state) {
  const auto doc = compressedDocument();
  std::vector<uint8_t> block(4096);
  for (auto _ : state) {
    MemoryStorage source;
    source.attach(StorageMode::Read, static_cast<const void*>(doc.data()), doc.size());
    CompressedStream s;
    s.open("#VL#Bench#", 1, &source);
    for (uint64_t done = 0; done < kBytes; done += block.size()) s.readBytes(block.data(), block.size());
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_CompressedReadBlocks)->Unit(benchmark::kMillisecond);

// Reading it as 32-bit words; range(0) is the read-ahead size (0 = none).
void BM_CompressedReadWords(benchmark::State& state) {
  const auto doc = compressedDocument();
  for (auto _ : state) {
    MemoryStorage source;
    source.attach(StorageMode::Read, static_cast<const void*>(doc.data()), doc.size());
    CompressedStream s;
    s.compressedStorage().setReadAheadSize(static_cast<uint64_t>(state.range(0)));
    s.open("#VL#Bench#", 1, &source);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kWords; ++i) sum += s.readUInt32();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_CompressedReadWords)->Arg(0)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace
