#pragma once

// The zero-latency convolution engine behind every cabinet, control room and
// convolution reverb: one or two channels convolved with an impulse response
// of up to 67,108,864 taps, with no delay.
//
// The impulse is cut by a row of the partition-scheme table
// (partition_schemes.h) into
//   - the head, taps 0 … 127, convolved directly for every sample: taps 0
//     and 1 by a two-tap butterfly, taps 2 … 127 by a four-lane transposed
//     filter (an output that depends on taps 2 … 127 alone is exact to the
//     bit), and
//   - up to seven segments of P partitions of B samples, convolved by
//     uniformly partitioned overlap-save with transforms of 2B points
//     (convolution_fft.h) and a frequency-domain delay line of P spectra.
// A segment works in cycles of B samples. During a cycle it transforms the
// 2B input samples that ended when the cycle began (finished by phase
// F = B/2 − q), multiplies the newest spectrum with its first partition and
// adds the sums of the older partitions (phases F … B/2), transforms back
// (B/2 … B) and adds the B valid samples to the output ring, where they are
// due from S − B samples after the cycle began (S, the segment's first tap,
// is at least 2B). Meanwhile it accumulates the older partitions' products
// for the next cycle. Every part of that work is spread evenly over its
// window of samples, so the cost of a block is nearly the same whatever the
// partition sizes: no block pays for a whole long transform.
//
// Lifecycle (an EffectBase): construct, initialize, setImpulseResponse,
// onReset (directly or through prepare), then process; every later
// setImpulseResponse with the same scheme row and channel count is followed
// by onReset before the next process; release before destruction (the
// destructor frees what is left as well).
//
// Threads: setImpulseResponse runs on the owner's loader thread (the "Audio
// Background Worker") or while the owner sets up, never while the engine is
// processed; the owner keeps a second engine playing meanwhile. onReset is
// cheap enough for the audio thread, which restarts an engine it is not
// processing at that moment. process and advanceBypassFade run on the audio
// thread and never allocate, lock or call the system: every buffer lives in
// one 64-byte aligned working block made by setImpulseResponse, and the
// transforms' plans are made there too.
//
// Failures: setImpulseResponse checks its arguments and refuses (false)
// channel counts other than 1 and 2, missing channel pointers, and a
// working block that cannot be had or would exceed kMaxWorkingBlockBytes;
// a refused call changes nothing, so an engine that played an impulse keeps
// playing it. An engine without an impulse outputs silence.

#include <cstddef>
#include <cstdint>

#include "dsp/base/convolution/partition_schemes.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"

namespace VL::DSP {

class alignas(64) Convolver : public EffectBase {
 public:
  // The largest working block the engine will allocate; longer impulses
  // (above about 60 million taps in mono, 30 million in stereo) are refused.
  static constexpr std::size_t kMaxWorkingBlockBytes = std::size_t(1) << 30;

  Convolver() noexcept;
  ~Convolver() override;
  Convolver(const Convolver&) = delete;
  Convolver& operator=(const Convolver&) = delete;

  // Loader thread: builds the layout and the spectra of an impulse of
  // `length` taps per channel (cut to 67,108,864) from `count` (1 or 2)
  // channel arrays. The working block is made anew only when the scheme row
  // or the channel count changes; a new block starts with cleared signal
  // state. Returns false, changing nothing, on bad arguments or when memory
  // or a transform plan cannot be had.
  bool setImpulseResponse(const float* const* channels, int32_t count, int64_t length) noexcept;

  // Audio thread: `frames` (0 or more) samples of inputs[0] (and inputs[1]
  // with a stereo impulse) convolved into outputs[0] (and outputs[1]). With a
  // mono impulse outputs[1], when not null, receives a copy of outputs[0].
  // Inputs and outputs may be the same arrays. Without an impulse the
  // outputs are cleared.
  void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;

  // Restarts from silence: the next process call gives what a cleared
  // engine gives, bit for bit; the impulse stays. It clears only the head
  // filter's sums at once: whatever the layout, a reset costs about as much
  // as a few samples. Until their first cycle after the restart is through,
  // the segments leave their delay lines, sums and products unread, and
  // process clears the rings a little ahead of its reads and adds, a few
  // samples per processed sample (about one ring's length in all), so no
  // call pays for clearing megabytes.
  void onReset() override;

  // The owner's per-block step at the end of every block: one step of the
  // engine's bypass-gain ramp; when it lands while the engine is fading
  // out, the engine becomes Off. The ramp never scales the output.
  void advanceBypassFade() noexcept;

  bool hasImpulse() const noexcept { return layout_ != nullptr; }
  // Scheme row and channel count of the current layout, −1 without one.
  int32_t schemeRow() const noexcept;
  int32_t layoutChannels() const noexcept;
  const void* workingBlock() const noexcept;
  std::size_t workingBlockBytes() const noexcept;
  const ParameterRamp<4>& gainRamp() const noexcept { return gainRamp_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

  // The working block's memory: 64-byte aligned, or null when it cannot be
  // had. Tests override it to simulate a failed allocation; an override
  // returns null or the base's block (it is freed by the base).
  virtual void* allocateBlock(std::size_t bytes) noexcept;

 private:
  struct Layout;
  struct Segment;
  static void freeLayout(Layout* layout) noexcept;
  Layout* buildLayout(int32_t row, int32_t channels) noexcept;
  // Clears every signal buffer (a new working block; the loader thread).
  static void clearLayout(Layout& layout) noexcept;
  // Restarts the layout's cycles from silence without clearing its buffers.
  static void resetLayout(Layout& layout) noexcept;
  // One pass's share of clearing the rings after a restart.
  static void clearAhead(Layout& layout, int32_t frames) noexcept;
  void advanceSegment(Segment& segment, int32_t frames) noexcept;
  void runHead(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames) noexcept;

  ParameterRamp<4> gainRamp_;
  Layout* layout_ = nullptr;
};

}  // namespace VL::DSP
