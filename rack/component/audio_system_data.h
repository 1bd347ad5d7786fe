#pragma once

// The per-slice processing record that the instrument hands to the audio
// rack: pointer arrays of the host's channels (never copied), their counts,
// the slice's frames and its offset into the host buffers, and the frames
// the rack did not process since its last call.

#include <cstdint>

namespace VL::ORA::COMP {

struct AudioSystemData {
  const float* const* mainInput = nullptr;
  int32_t mainInputChannels = 0;
  const float* const* sideChainInput = nullptr;
  int32_t sideChainChannels = 0;
  float* const* output = nullptr;
  int32_t outputChannels = 0;
  // Per output channel: bit i set = channel i is disconnected (not written).
  uint64_t outputDisconnected = 0;
  int32_t frames = 0;
  int32_t offset = 0;
  int32_t skippedFrames = 0;
};

}  // namespace VL::ORA::COMP
