#pragma once

// One block of stereo audio through an audio rack as the audio thread runs
// it (the audio-thread mark set while it processes).

#include <cstdint>
#include <vector>

#include "host/core/thread_helpers.h"
#include "rack/component/audio_system_data.h"
#include "rack/database/audio_rack.h"

namespace ampora_test {

inline void processStereoBlock(VL::ORA::AUDIO::Rack& rack, const float* left, const float* right, float* outLeft,
                               float* outRight, int32_t frames) {
  const float* inputs[] = {left, right};
  float* outputs[] = {outLeft, outRight};
  VL::ORA::COMP::AudioSystemData slice;
  slice.mainInput = inputs;
  slice.mainInputChannels = 2;
  slice.output = outputs;
  slice.outputChannels = 2;
  slice.frames = frames;
  VL::AB::AudioContextScope audio;
  rack.process(slice);
}

// A block of silence: handed-off writes and power steps reach the live
// copies.
inline void processSilentBlock(VL::ORA::AUDIO::Rack& rack, int32_t frames = 128) {
  std::vector<float> in(size_t(frames), 0.0f), out(size_t(frames), 0.0f);
  processStereoBlock(rack, in.data(), in.data(), out.data(), out.data(), frames);
}

}  // namespace ampora_test
