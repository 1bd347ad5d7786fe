#pragma once

// The contract of a self-contained effect core: a processor that knows
// nothing of the rack, of components or of EffectBase. It takes its
// parameters as floats by a zero-based index (mostly normalised to 0..1),
// processes arrays of channel pointers and may follow the host's tempo and
// song position.
//
// Whoever drives a core (the rack's adapter, IDSPCoreToEffectBaseAdapter, or
// an owner core driving its members) keeps this order: initialize before
// prepare, prepare before process, reset after every prepare; per block
// process then endOfBlock, with setParameter, setTempo and setPosition
// between blocks. setParameter may come at any time after construction,
// also before the first prepare.
//
// Threads: process, endOfBlock, enable, bypass, setTempo and setPosition run
// on the audio thread; setParameter on the audio thread (automation) or on
// the editing side under the rack's exclusion; getParameter also serves
// displays and meters. initialize, prepare, reset and release run while the
// core is not processed. A core takes no lock. process, endOfBlock,
// setParameter and the time operations never allocate or block: buffers
// are sized in prepare from the maximum block size.
//
// Parameters: an index outside a core's set is refused: setParameter writes
// nothing and getParameter answers 0 (CoreParameterStore does this for a
// core's stored values).

#include <cstdint>

namespace VL::FXPLUGIN {

class IDSPCore {
 public:
  virtual ~IDSPCore() = default;

  // Clears all state and sets the defaults; true on success.
  virtual bool initialize() { return true; }
  // Frees what prepare took.
  virtual void release() {}
  // Rate-dependent set-up (coefficients, delay lengths, ramp length) for
  // blocks of at most `maxBlockSize` frames; true on success.
  virtual bool prepare(float sampleRate, int32_t maxBlockSize) = 0;
  // Clears / sets the core's bypassed flag (owners pass it on).
  virtual void enable() noexcept = 0;
  virtual void bypass() noexcept = 0;
  // Clears the signal state and jumps running ramps to their targets.
  virtual void reset() {}
  // One block: every output channel is written for every frame. Inputs and
  // outputs may be the same buffers.
  virtual void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept = 0;
  // Advances the parameter ramps by one block.
  virtual void endOfBlock() noexcept {}
  // Input channels: 2, or 4 where channels 2 and 3 are a stereo side chain.
  virtual int32_t numInputs() const { return 2; }
  virtual int32_t numOutputs() const { return 2; }
  // Answers 0; nothing asks.
  virtual int32_t reservedQuery() const { return 0; }
  virtual void setParameter(int32_t index, float value) noexcept = 0;
  // Current value of one parameter; cores also expose meters this way.
  virtual float getParameter(int32_t index) noexcept = 0;
  virtual bool needsTempo() const { return false; }
  // Tempo in beats per minute.
  virtual void setTempo(double bpm) noexcept { (void)bpm; }
  virtual bool needsPosition() const { return false; }
  // Song position in quarter notes and the host's playing state.
  virtual void setPosition(double quarterNotes, bool playing) noexcept {
    (void)quarterNotes;
    (void)playing;
  }
};

// The extension implemented by the equaliser, bus compressor, transient
// designer and delay cores. Nothing in the rack calls these operations. The
// channel counts these cores report are the counts set through
// setNumInputs / setNumOutputs, 0 until then.
class IDSPCore4Samplaro : public IDSPCore {
 public:
  // Channel counts the kernels handle at most.
  static constexpr int32_t kMaxChannels = 16;

  virtual bool isActive() const = 0;
  // Copies the parameter values and switches of another core of the same
  // class into this one.
  virtual void copyStateFrom(const IDSPCore4Samplaro& other) = 0;
  // Stops the core once its tail has played; returns the tail's length in
  // samples (0 for cores without a tail, which bypass at once).
  virtual int64_t bypassAfterTail() = 0;
  // Stores the count numInputs / numOutputs answer; a count outside
  // 0..kMaxChannels is refused (false) and the stored count kept.
  virtual bool setNumInputs(int32_t count) {
    if (count < 0 || count > kMaxChannels) return false;
    inputCount_ = count;
    return true;
  }
  virtual bool setNumOutputs(int32_t count) {
    if (count < 0 || count > kMaxChannels) return false;
    outputCount_ = count;
    return true;
  }
  // Answers 0; nothing asks.
  virtual int32_t reservedQuery2() const { return 0; }

  int32_t numInputs() const override { return inputCount_; }
  int32_t numOutputs() const override { return outputCount_; }

 private:
  int32_t inputCount_ = 0;
  int32_t outputCount_ = 0;
};

// The stored parameter values of a core with `Count` parameters, with the
// index checked on every access.
template <int Count>
class CoreParameterStore {
 public:
  static_assert(Count > 0, "a parameter store holds at least one value");
  static constexpr int32_t kCount = Count;

  // False (and nothing written) for an index outside 0..Count-1.
  bool set(int32_t index, float value) noexcept {
    if (!contains(index)) return false;
    values_[index] = value;
    return true;
  }
  // 0 for an index outside 0..Count-1.
  float get(int32_t index) const noexcept { return contains(index) ? values_[index] : 0.0f; }
  static constexpr bool contains(int32_t index) noexcept { return index >= 0 && index < Count; }

 private:
  float values_[Count] = {};
};

}  // namespace VL::FXPLUGIN
