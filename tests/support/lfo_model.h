#pragma once

// An LFO model on its own: initialised, prepared at `rate` in blocks of
// 128 and (unless told otherwise) switched on at once. run() plays the
// audio thread over whole blocks of two channels in place: the model's
// per-block step, the lamp read as the editor would, then the block.
// `Step` and `Lamp` name the model's per-block step and its lamp getter.

#include <cstdint>
#include <memory>
#include <algorithm>
#include <utility>
#include <vector>

namespace ampora_test {

template <class M, auto Step, auto Lamp>
struct LfoModel {
  static constexpr int32_t kBlock = 128;

  explicit LfoModel(float rate = 44100.0f, bool active = true) {
    model->initialize();
    model->prepare(rate, kBlock, 1);
    if (active) model->activate(false);
  }
  // `onBlock` (if given) runs after each block's step, before the block.
  template <class F>
  void run(std::vector<float>& left, std::vector<float>& right, std::vector<float>* lamps, F&& onBlock) {
    for (size_t at = 0; at + kBlock <= left.size(); at += kBlock) {
      ((*model).*Step)();
      if (lamps != nullptr) lamps->push_back(((*model).*Lamp)());
      onBlock();
      float* in[] = {left.data() + at, right.data() + at};
      model->process(in, in, kBlock);
    }
  }
  void run(std::vector<float>& left, std::vector<float>& right, std::vector<float>* lamps = nullptr) {
    run(left, right, lamps, [] {});
  }
  // The lowest and highest lamp over `seconds` of silence.
  std::pair<float, float> lampRange(double seconds, float rate = 44100.0f) {
    std::vector<float> l(size_t(double(rate) * seconds) / kBlock * kBlock, 0.0f), r = l, lamps;
    run(l, r, &lamps);
    float lo = 1e9f, hi = -1e9f;
    for (float v : lamps) lo = std::min(lo, v), hi = std::max(hi, v);
    return {lo, hi};
  }

  std::unique_ptr<M> model = std::make_unique<M>();
};

}  // namespace ampora_test
