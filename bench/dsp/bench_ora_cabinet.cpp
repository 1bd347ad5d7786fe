// Speed of the "Cabinets & Mics" model (OraCabinet) at the rack's rate of
// 88.2 kHz in blocks of 128 frames, on one core, flush-to-zero and
// denormals-are-zero on as the host interface sets them:
//   BM_OraCabinetOneSlot         one block and its block step, one slot on
//   BM_OraCabinetEightSlotsRoom  the same with all eight slots on, each with
//                                a room send and a distance
//   BM_OraCabinetLoadResponse    one slot's 23 sections designed and loaded
//                                (a cabinet change on a slot that is off
//                                while the model does not run)
// pct_realtime: percent of one core the block takes at its rate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/dsp/bench_support.h"
#include "dsp/models/ora_cabinet.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;

using VL::DSP::Bench::setFlushToZero;

struct Rig {
  explicit Rig(int slots, bool room) {
    model = std::make_unique<VL::DSP::OraCabinet>();
    model->setLines(&lines);
    model->initialize();
    model->prepare(float(kRate), kBlock, 1);
    for (int s = 0; s < slots; ++s) {
      model->setSlotOn(s, true);
      model->setSlotCabinet(s, s * 3);
      model->setSlotMicrophone(s, s % 5);
      model->setSlotVolume(s, 0.5f);
      model->setSlotPan(s, float(s) / 7.0f);
      if (room) {
        model->setSlotRoom(s, 0.3f);
        model->setSlotDistance(s, float(s) / 8.0f);
      }
    }
    model->activate(false);
  }
  ~Rig() { model->release(); }
  VL::DSP::OraCabinetLines lines;
  std::unique_ptr<VL::DSP::OraCabinet> model;
};

void blocks(benchmark::State& state, int slots, bool room) {
  setFlushToZero();
  Rig rig(slots, room);
  const std::vector<float> input = VL::DSP::Bench::noise(size_t(kRate), 7, 0.3f);
  std::vector<float> left(kBlock), right(kBlock);
  size_t position = 0;
  for (auto _ : state) {
    if (position + kBlock > input.size()) position = 0;
    for (int32_t i = 0; i < kBlock; ++i) left[size_t(i)] = right[size_t(i)] = input[position + size_t(i)];
    position += kBlock;
    rig.model->process(left.data(), right.data(), kBlock);
    rig.model->advanceBlock();
    benchmark::DoNotOptimize(left[0]);
  }
  VL::DSP::Bench::setRealtimeCounter(state, kBlock, kRate);
}

void BM_OraCabinetOneSlot(benchmark::State& state) { blocks(state, 1, false); }
void BM_OraCabinetEightSlotsRoom(benchmark::State& state) { blocks(state, 8, true); }
BENCHMARK(BM_OraCabinetOneSlot);
BENCHMARK(BM_OraCabinetEightSlotsRoom);

void BM_OraCabinetLoadResponse(benchmark::State& state) {
  Rig rig(1, false);
  rig.model->deactivate(false);
  int32_t cabinet = 0;
  for (auto _ : state) {
    cabinet = (cabinet + 1) % 27;
    rig.model->setSlotCabinet(0, cabinet);
    benchmark::DoNotOptimize(rig.model->slotResponseGain(0));
  }
}
BENCHMARK(BM_OraCabinetLoadResponse);

}  // namespace
