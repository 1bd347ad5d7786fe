#pragma once

// OraTweedLux: the signal-processing model of the rack amplifier "Rerur
// Izovavi", a small tweed-era combo with a bright and a normal channel
// volume, one Tone control shared by both, a phase inverter, a self-biased
// push-pull power stage and a supply whose voltage follows the "VAC"
// control slowly. One instance processes one mono signal at four times the
// host rate (the chain: dsp/kernels/tweed_lux_kernel.h; its coefficients
// and the tone and volume network: dsp/coefficients/tweed_lux_coefficients.h);
// its output sections run at the host rate. The component runs two as a
// stereo pair.
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1
// is clamped, one that is not a number is ignored. "Bright", "Normal" and
// "Tone" store their value and recompute the parts of the network they
// touch (bright volume: the bright channel; normal volume: the normal
// channel; Tone: both channels' tone paths; every call: both bright
// capacitors) as targets of the twenty-lane ramp, taken at once while the
// model is Off. Lane 4 is the fade (1 active, 0 dry), lane 5 is unused; the
// other lanes are the network's (tweed_lux_coefficients.h).
//
// "VAC" sets the supply's target voltage. While the model is Off the
// supply takes it at once; while it runs, the supply moves toward it by at
// most 0.5 V per block (advanceBypassFade), so a change settles over a
// number of blocks, not a time: a step of D volts takes 2 D blocks, longer
// in seconds at larger block sizes.
//
// The speaker load a cabinet hands over shapes the output sections, formed
// at the host rate with the output constant in the sections; the record is
// kept so that the sections are formed again at every prepare.
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks, on the audio thread or
// on the editing side while the model is not processed; process and
// advanceBypassFade on the audio thread. Nothing here allocates or locks:
// the stage tables are the process-wide set, held by const pointer, so the
// model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/coefficients/tweed_lux_coefficients.h"
#include "dsp/kernels/tweed_lux_kernel.h"

namespace VL::DSP {

class alignas(64) OraTweedLux final : public EffectBase {
 public:
  using CopiedAsImage = OraTweedLux;
  static constexpr int kFadeLane = 4;
  // Section 3 alone, the output constant in the sections.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{false, true, kTweedLuxOutputGain};

  struct Settings {
    float brightVolume = 0.5f;
    float normalVolume = 0.5f;
    float tone = 0.5f;
    float variac = 0.5f;
    float bias = 0.5f;
    bool sixtyHz = false;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float biasOffset = -0.25f;
    float supplyTarget = 595.0f;  // from "VAC"
    float supply = 595.0f;        // slewed toward the target, block by block
    float currentScale = 0.0f;    // from the slewed supply
  };

  // "Bright", "Normal", "Tone".
  void setParamVolBright(float v) noexcept;
  void setParamVolNormal(float v) noexcept;
  void setParamTone(float v) noexcept;
  // "Power": 60 Hz mains when on, 50 Hz when off.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC" (floor 5 V), "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step, then the
  // supply's slew toward its target.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<20>& ramp() const noexcept { return ramp_; }
  const TweedLuxKernelCoefficients& kernelCoefficients() const noexcept { return coefficients_; }
  const TweedLuxKernelState& kernelState() const noexcept { return state_; }
  const TweedLuxNetworkCache& networkCache() const noexcept { return cache_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateToneStack(int32_t flags) noexcept;
  void updateSag() noexcept;
  void applySupply() noexcept;
  void applyResponsePoles() noexcept;
  void applySpeakerLoad() noexcept;

  ParameterRamp<20> ramp_;
  TweedLuxKernelCoefficients coefficients_;
  TweedLuxKernelState state_;
  Settings settings_;
  TweedLuxNetworkCache cache_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
};

}  // namespace VL::DSP
