#pragma once

// OraHiWatt: the signal-processing model of the rack amplifier "Rovo
// Doror", a two-channel head: Normal and Brilliant inputs with their own
// volumes, a further gain stage, a passive tone stack in closed form from
// Bass, Mid, Treble and Master, a presence network on the feedback path, a
// phase splitter, a push-pull power stage and a supply that sags and
// carries mains ripple. One instance processes one mono signal at four
// times the host rate (its coefficients: dsp/coefficients/
// hi_watt_coefficients.h).
//
// Setters take knob values 0..1 (switches as bool); a value outside 0..1 is
// clamped, one that is not a number is ignored. A setter stores the value
// and writes its ramp lanes as targets of the 28-lane ramp; while the model
// is Off every lane a setter writes is taken at once ("Presence" takes all
// 28). Ramp lanes:
//   0, 1        Normal and Brilliant volume   7   presence boost
//   2 to 6      tone-stack gains              8 to 10  tone-stack mixes
//   11          the fade (1 active, 0 dry)    12, 13  the feedback gains
//   14, 15      the power valves' grid-current gains (master presence)
//   16, 19, 23  presence poles                17, 18  tone-stack poles
//   20 to 22    section frequencies           24 to 26  section damping
//   27          unused
// The kernel re-reads the coefficient lanes 16 to 27 while the refresh is
// due (RampRefresh: raised when a ramp starts and by prepare).
//
// Threads: initialize, prepare and release on the thread that edits the
// rack; setters and setSpeakerLoad between blocks; process and
// advanceBypassFade on the audio thread.
// Nothing here allocates or locks: the stage tables are the process-wide
// set, held by const pointer, so the model is copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/coefficient_forms.h"
#include "dsp/coefficients/hi_watt_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/kernels/hi_watt_kernel.h"

namespace VL::DSP {

class alignas(64) OraHiWatt : public EffectBase {
 public:
  using CopiedAsImage = OraHiWatt;

  enum RampLane : int {
    kNormalLane = 0,
    kBrilliantLane = 1,
    kPresenceBoostLane = 7,
    kFadeLane = 11,
    kPresenceBlendALane = 12,
    kPresenceBlendBLane = 13,
    kMasterPresenceLaneA = 14,
    kMasterPresenceLaneB = 15,
    kPresencePoleLowLane = 16,
    kPresencePoleMidLane = 19,
    kPresencePoleHighLane = 23,
  };

  // The speaker-load row: all three sections at the kernel's rate, the
  // output constants in the bank, records 23 to 26 (section 1 x 0.5) and 19
  // (section 2 x 0.55) changed.
  static constexpr SpeakerLoadLayout kSpeakerLoadLayout{
      true, true, kHiWattOutputGainA* kHiWattOutputGainB, false, false, kBritishHeadSpeakerAdjustments, 2};

  // The stored settings (defaults: every knob 0.5, "Power" 50 Hz).
  struct Settings {
    float normal = 0.5f;
    float brilliant = 0.5f;
    float bass = 0.5f;
    float mid = 0.5f;
    float treble = 0.5f;
    float master = 0.5f;
    float presence = 0.5f;
    float variac = 0.5f;
    float bias = 0.5f;
    bool sixtyHz = false;
    float sagDb = 0.0f;
    float responseSemitones = 0.0f;
    float biasScale = 1.0f;
    float supplyVoltage = 489.0f;
  };

  // The fields the setters and prepare write outside the ramp.
  struct Coefficients {
    HiWattFixedCoefficients fixed;
    HiWattResponse response;
    HiWattSag sag;
    float powerBias[4] = {};  // lanes 0, 1 zero, lanes 2, 3 the power valves
    float powerScale = 0.0f;  // the power table's input scale
    float rippleStep = 0.0f;
    float toneCornerNote = 0.0f;
  };

  OraHiWatt() noexcept = default;

  // "Normal", "Brilliant", "Bass", "Mid", "Treble", "Master", "Presence".
  void setParamVolNorm(float v) noexcept;
  void setParamVolBril(float v) noexcept;
  void setParamBass(float v) noexcept;
  void setParamMiddle(float v) noexcept;
  void setParamTreble(float v) noexcept;
  void setParamMaster(float v) noexcept;
  void setParamPresence(float v) noexcept;
  // "Power": 60 Hz mains when on, 50 Hz when off.
  void setParamHz(bool sixtyHz) noexcept;
  // "VAC", "Sag", "Response", "Bias".
  void setParamVariac(float v) noexcept;
  void setParamSag(float v) noexcept;
  void setParamResponse(float v) noexcept;
  void setParamBias(float v) noexcept;

  // The speaker load the cabinet that follows hands over: index 0..26 with
  // its record; index 27, an index outside 0..27 or no record is no load.
  // The kept record is formed again at every prepare for the new rate.
  void setSpeakerLoad(int32_t speakerIndex, const SpeakerLoadRecord* record) noexcept;

  int32_t timeInfoNeeds() const override { return 0; }

  // Audio thread: one block of the channel pair inputs[0..1] into
  // outputs[0..1] (in place allowed). Nothing before the first
  // initialisation.
  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Audio thread, once per block after processing: the ramp step with the
  // refresh flag; a fade-out whose ramp has landed turns the model Off.
  void advanceBypassFade() noexcept;

  const Settings& settings() const noexcept { return settings_; }
  const ParameterRamp<28>& ramp() const noexcept { return ramp_; }
  const RampRefresh& refresh() const noexcept { return refresh_; }
  const Coefficients& coefficients() const noexcept { return coefficients_; }
  const InternalRate& rate() const noexcept { return rate_; }
  const HiWattKernelCoefficients& kernelCoefficients() const noexcept { return kernel_; }
  const HiWattKernelState& kernelState() const noexcept { return state_; }
  const KeptSpeakerLoad& keptSpeakerLoad() const noexcept { return speakerLoad_; }
  // The bank the kernel's output runs through.
  const SpeakerLoadCoefficients& speakerLoadBank() const noexcept { return bank_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool snaps() const noexcept { return !isProcessing(); }
  void write(int lane, float value) noexcept { ramp_.setTarget(lane, value, snaps()); }
  void updateToneStack() noexcept;
  void updatePresence() noexcept;
  void updateMasterPresence() noexcept;
  void updateSag() noexcept;
  void applyResponse() noexcept;
  void applyPowerBias() noexcept;
  void applySpeakerLoad() noexcept;
  void applyKernelFields() noexcept;

  ParameterRamp<28> ramp_;
  RampRefresh refresh_;
  Coefficients coefficients_;
  HiWattKernelCoefficients kernel_;
  HiWattKernelState state_;
  Settings settings_;
  InternalRate rate_;
  KeptSpeakerLoad speakerLoad_;
  SpeakerLoadCoefficients bank_;
};

}  // namespace VL::DSP
