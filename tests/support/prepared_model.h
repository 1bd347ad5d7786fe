#pragma once

// A stereo DSP model outside any component, initialised and prepared at
// `rate` in blocks of `Block`: the test runs whole signals through it the
// way the audio half does (process, then advance the bypass fade).

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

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

// A model initialised (after `settings`, when given), prepared at `rate`
// in blocks of `Block` and, unless told, active with its ramps at rest; the
// amplifier models' tests run signals through it in blocks of any size.
template <class M, int32_t Block = 128>
struct ActiveModel {
  explicit ActiveModel(bool active = true, float rate = 88200.0f, const std::function<void(M&)>& settings = {}) {
    EXPECT_TRUE(model.initialize());
    if (settings) settings(model);
    model.prepare(rate, Block, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~ActiveModel() { model.release(); }
  ActiveModel(const ActiveModel&) = delete;
  ActiveModel& operator=(const ActiveModel&) = delete;
  // `x` on both inputs in blocks of `block` frames (the per-block step
  // after each); the left output. `perBlock` runs before each block.
  std::vector<float> run(const std::vector<float>& x, int32_t block = Block,
                         const std::function<void(M&, size_t)>& perBlock = {}) {
    std::vector<float> l = x, r = x;
    size_t index = 0;
    for (size_t done = 0; done < l.size(); done += size_t(block), ++index) {
      if (perBlock) perBlock(model, index);
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    return l;
  }
  M model;
};

}  // namespace ampora_test
