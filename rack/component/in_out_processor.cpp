#include "rack/component/in_out_processor.h"

#include <cmath>
#include <cstring>

namespace VL::ORA::AUDIO {

namespace {

void copyOrClear(float* dest, const float* src, int32_t offset, int32_t frames) noexcept {
  if (dest == nullptr || frames <= 0) return;
  if (src != nullptr)
    std::memcpy(dest, src + offset, size_t(frames) * sizeof(float));
  else
    std::memset(dest, 0, size_t(frames) * sizeof(float));
}

const float* channelOf(const float* const* channels, int32_t count, int32_t index) noexcept {
  if (channels == nullptr || count <= 0) return nullptr;
  return channels[index < count ? index : 0];
}

}  // namespace

void InOutProcessor::processInput(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset,
                                  int32_t frames) noexcept {
  copyOrClear(main_.left, channelOf(slice.mainInput, slice.mainInputChannels, 0), offset, frames);
  copyOrClear(main_.right, channelOf(slice.mainInput, slice.mainInputChannels, 1), offset, frames);
  copyOrClear(sideChain_.left, channelOf(slice.sideChainInput, slice.sideChainChannels, 0), offset, frames);
  copyOrClear(sideChain_.right, channelOf(slice.sideChainInput, slice.sideChainChannels, 1), offset, frames);
  copyOrClear(mix_.left, nullptr, 0, frames);
  copyOrClear(mix_.right, nullptr, 0, frames);
}

void InOutProcessor::processOutput(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset, int32_t frames,
                                   float peaks[2]) noexcept {
  peaks[0] = peaks[1] = 0.0f;
  if (slice.output == nullptr || slice.outputChannels <= 0 || frames <= 0) return;
  auto deliver = [&](int32_t channel, const VL::ORA::COMP::StereoPair& pair, bool left) -> float {
    if (channel >= slice.outputChannels || channel >= 64) return 0.0f;
    if ((slice.outputDisconnected >> channel) & 1u) return 0.0f;
    float* out = slice.output[channel];
    if (out == nullptr) return 0.0f;
    const float* signal = left ? pair.left : pair.right;
    const float* mix = left ? mix_.left : mix_.right;
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) {
      const float x = (signal != nullptr ? signal[i] : 0.0f) + (mix != nullptr ? mix[i] : 0.0f);
      out[offset + i] = x;
      const float a = std::fabs(x);
      if (a > peak) peak = a;
    }
    return peak;
  };
  if (slice.outputChannels >= 2) {
    peaks[0] = deliver(0, main_, true);
    peaks[1] = deliver(1, main_, false);
  } else {
    peaks[0] = peaks[1] = deliver(0, main_, true);
  }
}

}  // namespace VL::ORA::AUDIO

namespace VL::ORA::COMP {

void InOutProcessorCompAU::initialize() {
  struct Definition {
    const char* name;
    const char* id;
    bool initial;
    ValueAdaptor<bool>* adaptor;
    uint32_t add;
    uint32_t clear;
  };
  using P = ParameterBase;
  const Definition definitions[] = {
      {"Gate On/Off", "G", true, &gateAdaptor_, P::kBinary, P::kModulatable},
      {"Limiter On/Off", "L", true, &limiterAdaptor_, P::kBinary, P::kModulatable},
      {"Left Channel", "LC", true, &leftChannelAdaptor_, P::kBinary, P::kModulatable | P::kAutomatable},
      {"Right Channel", "RC", false, &rightChannelAdaptor_, P::kBinary, P::kModulatable | P::kAutomatable},
      {"VST3 Bypass", "VBP", false, &bypassAdaptor_, P::kBinary | P::kHostBypass, 0},
  };
  ComponentAudio::initialize();
  for (const Definition& s : definitions) {
    Parameter<bool>* p = createBoolParameter(*this, s.adaptor, s.name, s.id, nullptr, true, false);
    p->addFlags(s.add);
    p->clearFlags(s.clear);
    p->setDefaultValue(s.initial);
  }
}

InOutProcessorComp::InOutProcessorComp() = default;

std::unique_ptr<ComponentAudioBase> InOutProcessorComp::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<InOutProcessorCompAU>();
}

}  // namespace VL::ORA::COMP
