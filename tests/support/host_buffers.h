#pragma once

// Host audio buffers of one block, as a host hands them to a plug-in: one
// vector of samples per channel (zeros at first) and the arrays of channel
// pointers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ampora_test {

struct HostBuffers {
  HostBuffers(int32_t inputs, int32_t outputs, int32_t frames) : frames(frames) {
    in.assign(size_t(inputs), std::vector<float>(size_t(frames), 0.0f));
    out.assign(size_t(outputs), std::vector<float>(size_t(frames), 0.0f));
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());
  }
  HostBuffers(const HostBuffers&) = delete;
  HostBuffers& operator=(const HostBuffers&) = delete;

  // A ramp into one input: start, start + step, ...
  void fillInput(int32_t channel, float start, float step) {
    for (size_t i = 0; i < in[size_t(channel)].size(); ++i) in[size_t(channel)][i] = start + step * float(i);
  }
  void fillOutputs(float v) {
    for (auto& o : out) std::fill(o.begin(), o.end(), v);
  }
  bool outputsSilent() const {
    for (const auto& o : out)
      for (float v : o)
        if (v != 0.0f) return false;
    return true;
  }

  int32_t frames;
  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
  std::vector<float*> inPtr;
  std::vector<float*> outPtr;
};

}  // namespace ampora_test
