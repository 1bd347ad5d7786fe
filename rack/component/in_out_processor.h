#pragma once

// The rack's hidden input/output component ("Rack", type 100). Its audio
// half carries the parameters of the rack header (input gain, gate and its
// threshold, learn and lamp, the input channels, master volume, the output
// limiter and the host bypass switch) and its DSP object is the rack's input
// and output stage: the audio rack calls the input stage first in every
// section of a block (host input into the rack's pairs, mix pair cleared)
// and the output stage last (signal plus mix times the master gain, the
// limiter, delivery to the host, output peaks).
//
// Input side: the gain, gate, threshold, learn, lamp and channel parameters
// act on the DSP object of the rack's fixed "Audio In" component (an
// AudioInputStage): the stage's setters look that component up through the
// rack document and forward under a rack access record (the component's
// guard: an entry on the audio thread; off it a hold, only while the input
// stage is not processed, so the audio thread never skips its block for
// the header). While there is no such DSP object (a rack without "Audio
// In", or a stand-in component without DSP), the stage keeps the values
// itself, so the parameters still hold and report them; a forward that
// cannot reach the input stage at once (it is processed and the forward
// comes from another thread, or another thread holds it) is retried at the
// next block step on the audio thread, so no write is lost. The read-outs
// read the input stage's atomics through its read-only view, without a
// guard.
//
// Output side (the stage's own): the master volume is a gain law over the
// shared exponential table, applied through four-lane gain ramps that move
// linearly over 20 ms of whole blocks (updateGainRamp, once per internal
// block) and land exactly on their target; the limiter is the OraLimiter
// with Limit 0.49999, Hold 0 and Release 0.5.
//
// Threads: the setters run on the thread that changes the parameter (the
// audio thread for writes handed off to a processed copy); processInput,
// processOutput and updateGainRamp on the audio thread, never allocating,
// locking or throwing. Read-outs that other threads poll are relaxed
// atomics. The object is copied as an image into the process lists
// (isImageCopyable): plain state and non-owning pointers only.

#include <atomic>
#include <cstdint>
#include <memory>

#include "dsp/base/effect_base.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/gain_lanes.h"
#include "dsp/models/ora_limiter.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::DSP {
class AudioInputStage;
}

namespace VL::ORA::DB {
class Database;
}

namespace VL::ORA::COMP {

// Two channel buffers of the rack (one internal block each).
struct StereoPair {
  float* left = nullptr;
  float* right = nullptr;
};

}  // namespace VL::ORA::COMP

namespace VL::ORA::AUDIO {

class alignas(64) InOutProcessor : public VL::DSP::EffectBase {
 public:
  // Its pairs point into the rack's buffers; the database is its owner's.
  using CopiedAsImage = InOutProcessor;

  // Limiter settings of the output stage.
  static constexpr float kLimiterLimit = 0.49999f;
  static constexpr float kLimiterHold = 0.0f;
  static constexpr float kLimiterRelease = 0.5f;
  // The master gain ramp lasts this long, in whole blocks (at least one).
  static constexpr double kRampSeconds = 0.02;
  // Master gains below this are silence ("-Inf dB").
  static constexpr float kSilentGain = 1e-5f;
  // Master gains this close to 1 are 1.
  static constexpr float kUnityTolerance = 2e-5f;

  // Unity gain, limiter switch on (the limiter itself runs once the stage
  // is activated), no rack document.
  InOutProcessor() noexcept;
  InOutProcessor(const InOutProcessor&) = default;
  InOutProcessor& operator=(const InOutProcessor&) = default;
  ~InOutProcessor() override = default;

  // The master gain law: x (limited to 0..1) -> (E(440.1857 x + 819.609) -
  // 0.012345679) x 1.0062261 with E the exponential table (2^(a/60 - 20)):
  // 0 at 0, 1.0 (0 dB) at 0.8653675, 1.9953 (+6 dB) at 1. Gains below
  // kSilentGain (and a NaN) give 0, gains within kUnityTolerance of 1 give
  // exactly 1.
  static float masterGain(float x) noexcept;

  // The rack document the input-side forwarding searches for "Audio In"
  // (not owned; copied with the image).
  void setDatabase(VL::ORA::DB::Database* database) noexcept { database_ = database; }
  VL::ORA::DB::Database* database() const noexcept { return database_; }

  // --- Audio thread ------------------------------------------------------------

  // The rack's three pairs (signal, mix, side-chain); set under the audio
  // rack's processing mutex.
  void setBuffers(const VL::ORA::COMP::StereoPair& main, const VL::ORA::COMP::StereoPair& mix,
                  const VL::ORA::COMP::StereoPair& sideChain) noexcept {
    main_ = main;
    mix_ = mix;
    sideChain_ = sideChain;
  }
  // `frames` frames of the slice from `offset`: main left to the signal's
  // left, main right (or left again for a mono input) to its right; the
  // same for the side-chain; a missing input writes zeros. Samples that are
  // not finite (NaN, infinity) become 0. The mix pair is cleared.
  void processInput(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset, int32_t frames) noexcept;
  // signal = (signal + mix) x the master gain lanes, then the limiter (a
  // limiter that is off passes), then delivery to the host outputs at
  // `offset` (two or more channels: left and right into the first two; one
  // channel: left), skipping disconnected and null channels; the peaks of
  // the written left and right channels (a mono output's peak twice). A
  // section whose signal is not finite after the limiter is delivered as
  // silence and the stage is reset (gain ramp on its target, limiter at
  // rest).
  void processOutput(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset, int32_t frames,
                     float peaks[2]) noexcept;
  // Once per internal block: a new master target starts a ramp of
  // rampBlocks() blocks from the last lane's value (a negligible step takes
  // the target at once); a running ramp counts down and snaps onto the
  // target with its last block; then the limiter's block step.
  void updateGainRamp() noexcept;
  // The largest magnitude of the first and of the second output channel
  // over `frames` frames from `offset` (a mono block's peak twice; 0 for a
  // missing or null channel).
  static void measurePeaks(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset, int32_t frames,
                           float peaks[2]) noexcept;

  // --- Output side (parameter setters) -------------------------------------------

  // Stores the gain law of x as the target; updateGainRamp takes it up.
  void setMasterAmp(float x) noexcept;
  // On: a limiter neither active nor fading is reset and activated (with
  // fade); off: an active or fading limiter fades out. Nothing when
  // unchanged.
  void setLimiterOnOff(bool on) noexcept;
  bool isLimiterOn() const noexcept { return limiterOn_.load(); }
  // The peak level the delivered output keeps to while the limiter is
  // Active (its limit level); 0 while it is off or fading, when no ceiling
  // holds. The audio thread, after processOutput.
  float outputCeiling() const noexcept {
    return limiter_.state() == VL::DSP::EffectBase::Active ? limiter_.coefficients().limitLevel : 0.0f;
  }
  void setVst3Bypass(bool on) noexcept { vst3Bypass_.store(on); }
  bool isVst3Bypassed() const noexcept { return vst3Bypass_.load(); }

  // --- Input side (forwarded to "Audio In") -----------------------------------------

  void setAmp(float amp) noexcept;
  float getAmp() const noexcept;
  void setThreshold(float threshold) noexcept;
  float getThreshold() const noexcept;
  void setGate(bool on) noexcept;
  bool isGateOn() const noexcept;
  void learnThreshold(bool on) noexcept;
  bool getLearnButtonState() const noexcept;
  void setLeftChannelOn(bool on) noexcept;
  bool isLeftChannelOn() const noexcept;
  void setRightChannelOn(bool on) noexcept;
  bool isRightChannelOn() const noexcept;
  float displayGateLamp() const noexcept;
  // Gives an input stage the input values as last set here (gain, gate
  // switch, channel switches): for a stage that has just been made or
  // copied into a new list, which may have missed a forward.
  void copyInputTo(VL::DSP::AudioInputStage& stage) const noexcept;

  // --- Inspection ----------------------------------------------------------------------

  const VL::DSP::LaneRamp& gainRamp() const noexcept { return gainRamp_; }
  float masterGainTarget() const noexcept { return gainRamp_.target; }
  int32_t rampBlocks() const noexcept { return rampBlocks_; }
  float rampScale() const noexcept { return rampScale_; }
  const VL::DSP::OraLimiter& limiter() const noexcept { return limiter_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  // Input values not yet delivered to the input stage.
  enum Pending : uint32_t {
    kPendingAmp = 1,
    kPendingThreshold = 2,
    kPendingGate = 4,
    kPendingLeft = 8,
    kPendingRight = 16,
    kPendingLearn = 32,
  };
  // A value still on its way to the input stage: its reader answers the
  // value as set, not the stage's older one.
  bool isPending(uint32_t bit) const noexcept { return (pendingInput_.load() & bit) != 0; }
  // Delivers the pending values to the input stage when it can be reached
  // now; what cannot stays pending.
  void deliverInput(uint32_t pending) noexcept;
  // Calls `read` with the input stage for reading (no guard: its read-outs
  // are atomics); false without one.
  template <class Read>
  bool readInput(Read&& read) const noexcept;

  VL::ORA::DB::Database* database_ = nullptr;
  VL::ORA::COMP::StereoPair main_;
  VL::ORA::COMP::StereoPair mix_;
  VL::ORA::COMP::StereoPair sideChain_;
  VL::DSP::LaneRamp gainRamp_;
  VL::DSP::OraLimiter limiter_;
  int32_t rampBlocks_ = 0;
  float rampScale_ = 0.0f;
  VL::DSP::RelaxedAtomic<bool> limiterOn_{true};
  VL::DSP::RelaxedAtomic<bool> vst3Bypass_{false};
  // The input side as last set (what the parameters report while there is
  // no input stage), and what still waits for delivery.
  VL::DSP::RelaxedAtomic<float> amp_{0.5f};
  VL::DSP::RelaxedAtomic<float> threshold_{0.0f};
  VL::DSP::RelaxedAtomic<bool> gateOn_{true};
  VL::DSP::RelaxedAtomic<bool> leftOn_{true};
  VL::DSP::RelaxedAtomic<bool> rightOn_{false};
  VL::DSP::RelaxedAtomic<bool> learn_{false};
  VL::DSP::RelaxedAtomic<uint32_t> pendingInput_{0};
};

static_assert(VL::DSP::isImageCopyable<InOutProcessor>, "the process lists copy the output stage as an image");

}  // namespace VL::ORA::AUDIO

namespace VL::ORA::COMP {

// The value texts of the header parameters (normalised value in).
// (n - 0.5) x 40 as "%+5.1fdB": -20 dB .. +20 dB.
void inputGainText(float normalizedValue, std::string& out, Component* owner);
// n x 60 - 80 as "%+5.1fdB": -80 dB .. -20 dB.
void gateThresholdText(float normalizedValue, std::string& out, Component* owner);
// The master gain law in decibels as "%+5.1fdB"; "-Inf dB" below 1e-5.
void masterVolumeText(float normalizedValue, std::string& out, Component* owner);

class InOutProcessorCompAU : public ComponentAudio<InOutProcessorCompAU, VL::ORA::AUDIO::InOutProcessor> {
 public:
  using Processor = VL::ORA::AUDIO::InOutProcessor;
  // The input-channel selector's modes.
  enum InputChannels : int32_t { kInputNone = 0, kInputLeft = 1, kInputRight = 2, kInputBoth = 3 };

  InOutProcessorCompAU();

  // Creates the ten parameters ("A", "G", "T", "MV", "L", "LC", "RC", "Lmp",
  // "Lrn", "VBP"), then setDefaults.
  void initialize() override;
  // "G" on, "A" 0.5 (0 dB), "T" 0.1 (-74 dB), "VBP" off, "MV" 0.8653675
  // (0 dB), "L" on, "LC" on only when the document's "Stompdeck1" setting is
  // 2, "RC" off.
  void setDefaults();
  // Gives the stage its rack document.
  void databaseChanged() override;
  // The DSP's own steps, then automation enabled (the header's parameters
  // reach the host although the component is fixed).
  void initializeDsp() override;

  // The master gain ramp and the limiter's block step, once per internal
  // block of the process list that holds the component.
  static void rampBlock(Processor& stage) noexcept { stage.updateGainRamp(); }

  // The rack header's input-channel selector (user-interface thread), as
  // one undo step "Modify Input Channels": choosing the present selection
  // again switches the input off; otherwise "LC" and "RC" follow the mode.
  // Then the rack's stereo parameters follow the input.
  void setInputChannels(int32_t mode);

  // The stage the audio rack runs while the component is not in a process
  // list (its own object).
  Processor& processor() { return ownDsp(); }
  // "VBP" as the audio thread sees it (any thread; lock-free).
  bool isVst3Bypassed() const;

  ParameterBase* parameter(const char* id) const { return findParameter(id); }

 private:
  template <auto setter>
  using Switch = EffectValueChangeAdaptor<bool, Processor, setter>;
  template <class T, auto setter, auto getter, class Base = ValueAdaptor<T>>
  using Forward = EffectValueChangeAdaptorDouble<T, Processor, setter, getter, Base>;

  Switch<&Processor::setGate> gateAdaptor_;
  Forward<float, &Processor::setAmp, &Processor::getAmp> ampAdaptor_;
  Forward<float, &Processor::setThreshold, &Processor::getThreshold, LinearValueConverter<float>> thresholdAdaptor_;
  Switch<&Processor::setLimiterOnOff> limiterAdaptor_;
  EffectValueChangeAdaptor<float, Processor, &Processor::setMasterAmp> masterAdaptor_;
  Forward<bool, &Processor::setLeftChannelOn, &Processor::isLeftChannelOn> leftAdaptor_;
  Forward<bool, &Processor::setRightChannelOn, &Processor::isRightChannelOn> rightAdaptor_;
  Forward<bool, &Processor::learnThreshold, &Processor::getLearnButtonState> learnAdaptor_;
  EffectGetValueAdaptor<float, Processor, &Processor::displayGateLamp> lampAdaptor_;
  Switch<&Processor::setVst3Bypass> bypassAdaptor_;
  ParameterBase* bypass_ = nullptr;
};

class InOutProcessorComp : public Component {
 public:
  static constexpr uint32_t kTypeId = 100;
  InOutProcessorComp();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Rack"; }
  bool isFix() const override { return true; }
  // Hidden: its "visible" is stored as "false" whatever the flag holds.
  bool isVisible() const override { return false; }
  bool hasOnOffSwitch() const override { return false; }
  bool placementFlagA() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  InOutProcessorCompAU* inOutAudio() const { return static_cast<InOutProcessorCompAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
