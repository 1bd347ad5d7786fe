// Taking and giving back blocks of the pools, alone and contended.

#include "platform/block_pool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using VL::GP::Atomic::RegularAllocator;

// One pool shared by every thread of a benchmark run: the host interface's
// event pool (64-byte nodes, 1,000 at a time).
RegularAllocator& sharedEventPool() {
  static RegularAllocator pool(64, 1000, 1000, 0);
  return pool;
}

// One take and one give back per iteration.
void BM_AtomicPool_TakeGive(benchmark::State& state) {
  RegularAllocator& pool = sharedEventPool();
  for (auto _ : state) {
    void* node = pool.take();
    benchmark::DoNotOptimize(node);
    pool.giveBack(node);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AtomicPool_TakeGive)->Threads(1)->Threads(2)->Threads(3)->Threads(4)->UseRealTime();

// 32 takes, then 32 give-backs: a block's worth of host events.
void BM_AtomicPool_Batch32(benchmark::State& state) {
  RegularAllocator& pool = sharedEventPool();
  void* nodes[32];
  for (auto _ : state) {
    for (void*& node : nodes) node = pool.take();
    benchmark::DoNotOptimize(nodes);
    for (void* node : nodes) pool.giveBack(node);
  }
  state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_AtomicPool_Batch32)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// For comparison: the mutex-guarded pool and the general heap.
void BM_GuardedPool_TakeGive(benchmark::State& state) {
  static VL::GP::DA::RegularAllocator pool(64);
  for (auto _ : state) {
    void* block = pool.take();
    benchmark::DoNotOptimize(block);
    pool.release(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuardedPool_TakeGive)->Threads(1)->Threads(4)->UseRealTime();

void BM_Malloc_64(benchmark::State& state) {
  for (auto _ : state) {
    void* block = std::malloc(64);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Malloc_64)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
