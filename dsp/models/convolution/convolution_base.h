#pragma once

// The base of every model that plays an impulse response: the cabinets
// (ConvolutionCabBase) and the convolution effects.
//
// Two convolution engines: the audio thread always plays the active one.
// When the impulse has to change (a setter of an impulse-shaping parameter,
// a prepare at a new rate, a tempo change of a tempo-dependent model), the
// model asks for a rebuild (requestRebuild) and the rack's "Audio Background
// Worker" runs loadPendingImpulse: it asks the subclass for the impulse
// (fillImpulse), converts it to the engine rate, loads it into the spare
// engine and hands it over. A running model then crossfades to the spare on
// the audio thread and swaps the two; a bypassed one swaps at once. The
// audio thread never builds, converts or transforms an impulse and never
// waits for the worker.
//
// Beside the engines the base holds the output gain (Volume, in a decibel
// range given to the constructor, with volume learning), the dry and wet
// gains, the bypass fade and the mono or stereo engine input. Gains ramp
// block by block in four lanes (dsp/kernels/convolution_cab_kernel.h).
//
// Images: the model is copied as an image with its own (defaulted, nothrow)
// copy operations; everything that can be neither copied nor moved lives in
// the ConvolutionResources its owner attaches before initialising it, and
// every image of the model shares that object.
//
// Threads:
//   - the audio thread: the per-block step (advanceRamps, through the
//     subclass's advanceBlock), the block loop, onReset, the setters of
//     automation, and activation while the rack runs the model;
//   - the editing side, under the rack's exclusion: the lifecycle and the
//     user's setters;
//   - the worker: loadPendingImpulse only, which reads nothing of the image
//     but the resources and what fillImpulse reads (a subclass takes its own
//     snapshot of its impulse parameters there);
//   - requestRebuild, wakeLoader and abortLoading: any thread.
//
// The hand-over (all flags in the resources, sequentially consistent):
//   - the worker loads only the spare engine, only while it holds the engine
//     mutex and has set `spareLoading`, and only after it has seen
//     `spareInUse` clear (set after its own flag: so any block that starts
//     later sees `spareLoading` and leaves the spare alone);
//   - the audio thread sets `spareInUse` around every use of the engines (so
//     that a block still playing an engine the worker has just swapped away
//     keeps the worker out of it) and runs the spare only while
//     `spareLoading` is clear;
//   - `handover` moves Idle -> SwapReady (worker, after a load while the
//     model runs), SwapReady -> Crossfading (audio thread) and Crossfading ->
//     Idle (audio thread, after it swapped the engines); a worker that finds
//     SwapReady takes it back (SwapReady -> Idle) before it loads the spare
//     again, so the audio thread never crossfades to an engine that is being
//     loaded;
//   - a model that is neither active nor fading is swapped by the worker.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "dsp/base/audio_block.h"
#include "dsp/base/effect_base.h"
#include "dsp/kernels/convolution_cab_kernel.h"
#include "dsp/models/convolution/convolution_resources.h"

namespace VL::DSP {

class alignas(64) ConvolutionBase : public EffectBase {
 public:
  // Block-sized arrays of the scratch buffer: the mono engine input, the
  // saved dry pair and the spare engine's output pair.
  static constexpr int32_t kScratchArrays = 5;
  // A worker waiting for a hand-over to end re-checks quitting, loader
  // enabled and audio running at least this often.
  static constexpr std::chrono::milliseconds kLoaderWaitSlice{100};
  // How long a load waits for the audio thread to leave the engines before
  // it backs off and tries again in the next sweep.
  static constexpr std::chrono::milliseconds kEngineWait{50};
  // Wet scale: about -11 dB.
  static constexpr float kWetScale = 0.2818f;
  // Volume learning measures for this long.
  static constexpr double kLearnSeconds = 5.0;

  // `minLevelDb` and `maxLevelDb`: the Volume range; `rebuildOnPrepare`:
  // every prepare ends with a rebuild request (the impulse has to be
  // converted to the new rate).
  ConvolutionBase(float minLevelDb, float maxLevelDb, bool rebuildOnPrepare) noexcept;
  ~ConvolutionBase() override = default;
  ConvolutionBase(const ConvolutionBase&) = default;
  ConvolutionBase& operator=(const ConvolutionBase&) = default;

  // The shared part, set by the model's owner before initialize; it must
  // outlive the model and all its images. Without it the model does not
  // initialise.
  void attachResources(ConvolutionResources* resources) noexcept;
  ConvolutionResources* resources() const noexcept { return res_; }

  // --- Time information -------------------------------------------------------------

  int32_t timeInfoNeeds() const override { return 0; }
  // A tempo-dependent model asks for a new impulse when the tempo changes.
  void tempoChanged(double bpm) noexcept override;

  // --- Impulse requests (any thread; never block or allocate) -----------------------

  // The one way to ask for a new impulse: a request while one is pending
  // restarts the pass under way (its parameters are stale) and wakes a
  // worker waiting for a hand-over; then the request is marked and the
  // worker woken.
  void requestRebuild() noexcept;
  // Loader enabled := not stop, and the loader event is signalled.
  void wakeLoader(bool stop) noexcept;
  // Cancels the hand-over and restarts the pass under way; the binding calls
  // it with true when it takes the model out of the rack, before it
  // unregisters it from the worker.
  void abortLoading(bool stop) noexcept;

  // --- Worker ---------------------------------------------------------------------

  // One pass: builds, converts and loads the pending impulse and hands it
  // over. True when the worker should sweep again (5 ms later): the pass was
  // restarted, had to wait for the audio thread, or a newer request came in
  // meanwhile. A bad impulse is refused (logged, counted in the resources):
  // the old one keeps playing and the request is dropped. Never throws.
  bool loadPendingImpulse() noexcept;

  // --- Audio thread ---------------------------------------------------------------

  // The per-block step before processing: the engines' fade steps, the gain,
  // dry and wet ramps, and the bypass fade (whose end turns a fading model
  // off).
  void advanceRamps() noexcept;

  // --- Parameters -----------------------------------------------------------------

  void setParamDry(float value) noexcept;
  // The wet gain is value x 0.2818.
  void setParamWet(float value) noexcept;
  // One knob: dry 1 and wet 2v up to 0.5, then dry 2(1 - v) and wet 1.
  void setParamDryWet(float value) noexcept;
  // Both channels to the engines (true) or their mono sum; asks for a new
  // impulse (the engine's channel count may change).
  void setParamStereo(bool on) noexcept;
  // 0..1 over the decibel range; ignored while learning.
  void setParamVolume(float value) noexcept;
  float getVolume() const noexcept { return volume_; }
  // true starts learning (not while the model is off: then, as false, it only
  // clears the countdown); any call while learning ends it.
  void learnVolume(bool on) noexcept;
  bool isLearningVolume() const noexcept { return learning_; }
  // Learning ends: Volume := the position of the learned gain.
  void finishVolumeLearning() noexcept;

  // --- State (tests, meters) ----------------------------------------------------------

  bool stereoInput() const noexcept { return stereo_; }
  float currentGain() const noexcept { return currentGain_; }
  const LaneRamp& outputGainRamp() const noexcept { return gain_; }
  const LaneRamp& dryRamp() const noexcept { return dry_; }
  const LaneRamp& wetRamp() const noexcept { return wet_; }
  const GainLanes& bypassLanes() const noexcept { return bypass_; }
  bool bypassFadeRunning() const noexcept { return bypassFadeRunning_; }
  int32_t rampBlocks() const noexcept { return rampBlocks_; }
  float rampStep() const noexcept { return rampStep_; }
  int32_t learnCountdown() const noexcept { return learnCountdown_; }
  int32_t learnLength() const noexcept { return learnLength_; }
  float engineRate() const noexcept { return engineRate_; }
  float minLevelDb() const noexcept { return minLevelDb_; }
  float maxLevelDb() const noexcept { return maxLevelDb_; }

 protected:
  // The impulse to play; the worker thread only. Resize the block to the
  // impulse's channel count and length, copy the impulse into it, set its
  // sample rate and whether it is a true stereo impulse, and answer true.
  // A subclass with nothing to play yet answers false: the request is
  // dropped and the engines keep what they play (the silent placeholder of
  // the initialisation, or the previous impulse). Takes its own snapshot of
  // whatever it reads of the model's parameters.
  virtual bool fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) = 0;

  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

  // Subclasses whose impulse depends on the tempo.
  void setTempoDependent(bool on) noexcept { tempoDependent_ = on; }

  // Scratch array `index` (0 .. kScratchArrays - 1) of one block, or null
  // before a prepare (or when its allocation failed).
  float* scratchArray(int32_t index) const noexcept;
  // Audio thread: ends a crossfade: the spare becomes the active engine, the
  // hand-over is idle again, a worker waiting for it is woken (and the worker
  // itself when a rebuild is pending).
  void completeHandover() noexcept;
  // Audio thread, in the block loop: one block of volume learning on the
  // output pair before the output gain.
  void learnFromBlock(const float* left, const float* right, int32_t frames) noexcept;
  float levelGain(float db) const noexcept;

  ConvolutionResources* res_ = nullptr;
  // Set by a cabinet subclass when its cabinet changed (ConvolutionCabBase).
  bool notifyPending_ = false;
  float minLevelDb_;
  float maxLevelDb_;
  bool stereo_ = false;
  float volume_ = 0.0f;
  // The learned gain (the gain of the minimum level until learning sets it).
  float currentGain_ = 0.0f;
  // Output gain: its target is the Volume's gain.
  LaneRamp gain_;
  int32_t learnCountdown_ = 0;
  int32_t learnLength_ = 0;
  bool learning_ = false;
  bool inactive_ = false;
  int32_t rampBlocks_ = 1;
  float rampStep_ = 0.0f;
  float crossfadeStep_ = 0.0f;
  float wetValue_ = 0.5f;
  float dryValue_ = 0.5f;
  LaneRamp dry_;
  LaneRamp wet_;
  bool bypassTargetOff_ = true;
  bool bypassFadeRequested_ = false;
  int32_t crossfadeCountdown_ = 0;
  int32_t bypassCountdown_ = 0;
  bool bypassFadeRunning_ = false;
  GainLanes crossfade_;
  GainLanes bypass_;
  float lastTempo_ = -1.0f;
  float engineRate_ = 1.0f;
  bool tempoDependent_ = false;
  bool rebuildOnPrepare_;

 private:
  // The rest of a pass after the impulse is ready: waits for a hand-over in
  // progress, then loads the spare.
  struct LoadedImpulse {
    const float* const* channels;  // two arrays (a mono impulse's twice)
    int32_t count;                 // engine channels
    int64_t frames;
    bool stereo;     // a true stereo impulse
    bool converted;  // resampled to the engine rate
    double level;    // the level factor of the conversion
  };
  bool loadImpulse(const LoadedImpulse& impulse, uint64_t serial);
  bool refuse(ImpulseLoadError error, const char* what, uint64_t serial) noexcept;
  // The request of `serial` is done: clears the pending mark unless a newer
  // request came in (then true: sweep again).
  bool finishRequest(uint64_t serial) noexcept;
  bool audioRunning() const noexcept;
  void activateEngines(bool fade) noexcept;
  void deactivateEngines() noexcept;
  void enginesStopped() noexcept;
};

}  // namespace VL::DSP
