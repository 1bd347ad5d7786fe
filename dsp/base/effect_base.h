#pragma once

// The base of every signal-processing object the rack runs (amplifier,
// cabinet and effect models, core adapters, the convolution engine, the
// audio data of the rack's own components). It fixes one lifecycle for all
// of them as a small non-virtual state machine over six hooks:
//
//   construct -> initialize (once; the effect starts Off and bypassed)
//             -> prepare (rate, block size, divisor 1) whenever they are
//                established; always followed by a reset of the signal state
//             -> activate / deactivate, with or without fade
//             -> release (before destruction, and whenever the owner releases)
//
// Threads: initialize, prepare and release run on the thread that edits the
// rack, never while the effect is processed. activate and deactivate run on
// the audio thread (automation, members run for one block) or on the editing
// side under the rack's exclusion; their hooks must not allocate or block.
// The fade step and processing run on the audio thread. The base takes no
// lock; the rack keeps lifecycle calls and processing of one effect apart.
//
// Effects are 64-byte aligned objects (aligned `new` in C++17), so their
// vector state can use aligned loads.
//
// A fade-out ends inside the effect: at the end of every block it advances
// the ramp of its bypass gain (advanceBypassFade) and, in the block in which
// the ramp lands while the effect is FadingOut, it becomes Off without any
// hook being called.

#include <cstdint>
#include <type_traits>

#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/base/time_info.h"

namespace VL::DSP {

class alignas(64) EffectBase : public TimeInfoListener {
 public:
  enum InitState : int32_t { Uninitialised = 0, Initialised = 1, Prepared = 2 };
  enum EffectState : int32_t { Off = 0, FadingOut = 1, Active = 2 };

  EffectBase() = default;
  ~EffectBase() override = default;

  // Once per life (and again after release): the effect is Initialised, Off,
  // with the placeholder rate 1 and block size 1; onInitialize runs, then
  // onDeactivate(false) so that a fresh effect is bypassed. Returns
  // onInitialize's result; an exception out of onInitialize (a failed
  // allocation) is reported as false and the effect stays Initialised, so
  // release frees what was already built. Returns false and calls nothing
  // when the effect is not Uninitialised.
  bool initialize();
  // Nothing when Uninitialised; otherwise Uninitialised and onRelease. The
  // run state is left as it is.
  void release();
  // Prepared (whether or not initialised) with the divisor stored; onPrepare
  // only when the rate or the block size changed (a NaN rate counts as
  // unchanged, a changed divisor alone does not count); then always onReset.
  void prepare(float sampleRate, int32_t blockSize, int32_t rateDivisor);
  // Clears the signal state and jumps running ramps to their targets
  // (onReset), without a prepare: an owner restarting an effect that was
  // off.
  void reset() { onReset(); }
  // Nothing when Active; otherwise Active and onActivate(fade), also from
  // FadingOut (the hook continues from the gain the fade-out reached).
  void activate(bool fade);
  // Active + fade -> FadingOut, onDeactivate(true); Active or FadingOut
  // without fade -> Off, onDeactivate(false); otherwise nothing.
  void deactivate(bool fade);

  float sampleRate() const noexcept { return sampleRate_; }
  int32_t blockSize() const noexcept { return blockSize_; }
  int32_t rateDivisor() const noexcept { return rateDivisor_; }
  InitState initState() const noexcept { return initState_; }
  // The run state may be read on any thread (the editing side asks whether
  // a processed copy is off) while the audio thread changes it.
  EffectState state() const noexcept { return state_; }
  // The bindings run an effect only while it is FadingOut or Active.
  bool isProcessing() const noexcept { return state_ != Off; }

 protected:
  // Defaults, allocations that do not depend on the rate, tables. Runs with
  // rate 1 and block size 1. False only on failure.
  virtual bool onInitialize() = 0;
  // Frees what onInitialize and onPrepare allocated; may run more than once
  // over the object's life.
  virtual void onRelease() = 0;
  // Rate- and block-dependent set-up; frees an earlier call's buffers before
  // allocating new ones.
  virtual void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) = 0;
  // Clears the signal state and jumps running ramps to their targets; works
  // before the first onPrepare.
  virtual void onReset() = 0;
  // With fade: ramp the bypass gain toward active; without: switch at once.
  virtual void onActivate(bool fade) noexcept = 0;
  // With fade: ramp toward bypassed and keep processing; without: at once.
  virtual void onDeactivate(bool fade) noexcept = 0;

  // Audio thread, end of a fade-out: FadingOut becomes Off, no hook is
  // called. Nothing in any other state.
  void finishFadeOut() noexcept {
    if (state_ == FadingOut) state_ = Off;
  }

  // The per-block fade step of every model: advances the ramp and ends a
  // fade-out in the block in which the ramp reports that it landed.
  template <int N>
  void advanceBypassFade(ParameterRamp<N>& ramp) noexcept {
    ramp.advance();
    if (ramp.rampState == ParameterRamp<N>::kFinished) finishFadeOut();
  }
  // The same step for a model with a coefficient refresh that follows its
  // ramp (RampRefresh, parameter_ramp.h).
  template <int N>
  void advanceBypassFade(ParameterRamp<N>& ramp, RampRefresh& refresh) noexcept {
    const int32_t before = ramp.rampState;
    ramp.advance();
    refresh.noteStep(before, ramp.rampState);
    if (ramp.rampState == ParameterRamp<N>::kFinished) finishFadeOut();
  }

  // An owner's reset of a member effect (a stereo pair resets both of its
  // models): the member's onReset, without a prepare.
  static void resetMember(EffectBase& member) { member.onReset(); }

 private:
  float sampleRate_ = 1.0f;
  int32_t blockSize_ = 1;
  int32_t rateDivisor_ = 1;
  InitState initState_ = Uninitialised;
  RelaxedAtomic<EffectState> state_{Off};
};

// Whether a DSP object may be copied as an image: the rack keeps a private
// copy of every processed object and copies it back (and the edit copy in)
// with the object's own copy operations, never with memcpy, so the two
// copies must never share memory one of them owns. The compiler cannot see
// that (a raw pointer may own a buffer or point at shared read-only data),
// so a model declares it, once it holds only plain state and pointers it
// does not own (process-wide tables, records of its owner), with a public
// alias that names its own class:
//
//   using CopiedAsImage = MyModel;
//
// A derived class does not inherit the declaration (the alias names its
// base), so a model that adds an owning member is never copied by mistake.
// Its copy construction and assignment must also exist and not throw, which
// rules out owning containers and smart pointers. Any other model is
// processed in place.
template <class T, class = void>
struct DeclaresImageCopy : std::false_type {};
template <class T>
struct DeclaresImageCopy<T, std::void_t<typename T::CopiedAsImage>> : std::is_same<typename T::CopiedAsImage, T> {};

template <class T>
inline constexpr bool isImageCopyable = std::is_base_of_v<EffectBase, T>&& DeclaresImageCopy<T>::value&&
    std::is_nothrow_copy_constructible_v<T>&& std::is_nothrow_copy_assignable_v<T>;

}  // namespace VL::DSP
