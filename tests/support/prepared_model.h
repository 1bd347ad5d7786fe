#pragma once

// A stereo DSP model outside any component, initialised and prepared at
// `rate` in blocks of `Block`: the test runs whole signals through it the
// way the audio half does (process, then advance the bypass fade).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ampora_test {

template <class M, int32_t Block = 128>
struct PreparedModel {
  explicit PreparedModel(float rate = 88200.0f) {
    model->initialize();
    model->prepare(rate, Block, 1);
  }
  // Runs `in` (on both channels) through in whole blocks; returns the left
  // output and, when asked, the right one.
  std::vector<float> run(const std::vector<float>& in, std::vector<float>* right = nullptr) {
    std::vector<float> l = in, r = in;
    for (size_t at = 0; at + Block <= in.size(); at += Block) {
      float* ch[] = {l.data() + at, r.data() + at};
      model->process(ch, ch, Block);
      model->advanceBypassFade();
    }
    if (right != nullptr) *right = r;
    return l;
  }
  // Runs two channels in place in whole blocks, the same way, calling
  // `eachBlock(model)` after every block's per-block step (to read a lamp).
  template <class EachBlock>
  void runPair(std::vector<float>& left, std::vector<float>& right, EachBlock&& eachBlock) {
    for (size_t at = 0; at + Block <= left.size() && at + Block <= right.size(); at += Block) {
      float* ch[] = {left.data() + at, right.data() + at};
      model->process(ch, ch, Block);
      model->advanceBypassFade();
      eachBlock(*model);
    }
  }
  void runPair(std::vector<float>& left, std::vector<float>& right) {
    runPair(left, right, [](M&) {});
  }
  std::unique_ptr<M> model = std::make_unique<M>();
};

}  // namespace ampora_test
