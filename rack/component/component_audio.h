#pragma once

// The audio half bound to one DSP class: ComponentAudio<XAU, DSP, N, Base, F>
// embeds the DSP object (a VL::DSP::EffectBase) right after its base part
// and supplies the DSP side of ComponentAudioBase: the embedded object, its
// life (initialise, release, prepare), the live copy a process list runs
// (image copies with the model's own copy operations), and the process and
// ramp callbacks.
//
//   XAU   the concrete audio half (derives from this template);
//   DSP   the DSP class (VL::DSP::EffectBaseStereo<D> for stereo types);
//   N     the channel count (1, 2 or 3);
//   Base  ComponentAudioBase or an intermediate base of a family;
//   F     1 for types that also take the rack's side-chain input pair: their
//         process callback gets four slots (main left, main right,
//         side-chain left, side-chain right).
//
// Callbacks. A type declares what the process lists run with static
// functions of XAU, taking its own DSP type (no cast, no virtual call):
//   static void processBlock(DSP&, int32_t frames, float* const* slots) noexcept;
//   static void rampBlock(DSP&) noexcept;
// Without them the template uses the DSP class itself: the process callback
// runs DSP::process(slots, slots, frames), or the in-place form
// DSP::process(slots, frames), while the object is fading or active; the
// ramp callback runs DSP::advanceBlock(),
// DSP::advanceBypassFade() or DSP::endOfBlock(), the first the class has.
// A DSP class with none of these has no callback of that kind.
//
// Copies. A DSP class that is image-copyable (VL::DSP::isImageCopyable: it
// declares that it holds nothing it owns, and its copy construction and
// assignment cannot throw) is
// copied into the process list's block with its copy constructor and back
// with its copy assignment; nothing is ever copied with memcpy (a class
// with virtual operations is never trivially copyable). A class that cannot
// be copied as an image is processed in place: the list runs the embedded
// object and edits reach it under the same rules.
//
// ComponentAudioStereo<XAU, D, 2, Base> runs two D models as an
// EffectBaseStereo<D> and adds the "Stereo" switch ("CASSt"); its process
// callback gets the main pair and its own extra pair.

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "dsp/base/effect_base.h"
#include "dsp/base/effect_base_stereo.h"
#include "dsp/coefficients/speaker_load_coefficients.h"
#include "host/core/thread_helpers.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

namespace detail {

template <class X, class D, class = void>
struct HasProcessBlock : std::false_type {};
template <class X, class D>
struct HasProcessBlock<
    X, D, std::void_t<decltype(X::processBlock(std::declval<D&>(), int32_t(), std::declval<float* const*>()))>>
    : std::true_type {};

template <class X, class D, class = void>
struct HasRampBlock : std::false_type {};
template <class X, class D>
struct HasRampBlock<X, D, std::void_t<decltype(X::rampBlock(std::declval<D&>()))>> : std::true_type {};

template <class D, class = void>
struct HasProcess : std::false_type {};
template <class D>
struct HasProcess<D, std::void_t<decltype(std::declval<D&>().process(
                         std::declval<float* const*>(), std::declval<float* const*>(), int32_t()))>> : std::true_type {
};

template <class D, class = void>
struct HasInPlaceProcess : std::false_type {};
template <class D>
struct HasInPlaceProcess<D, std::void_t<decltype(std::declval<D&>().process(std::declval<float* const*>(), int32_t()))>>
    : std::true_type {};

template <class D, class = void>
struct HasAdvanceBlock : std::false_type {};
template <class D>
struct HasAdvanceBlock<D, std::void_t<decltype(std::declval<D&>().advanceBlock())>> : std::true_type {};

template <class D, class = void>
struct HasAdvanceBypassFade : std::false_type {};
template <class D>
struct HasAdvanceBypassFade<D, std::void_t<decltype(std::declval<D&>().advanceBypassFade())>> : std::true_type {};

template <class D, class = void>
struct HasEndOfBlock : std::false_type {};
template <class D>
struct HasEndOfBlock<D, std::void_t<decltype(std::declval<D&>().endOfBlock())>> : std::true_type {};

}  // namespace detail

template <class XAU, class DSP, int N = 1, class Base = ComponentAudioBase, int F = 0>
class ComponentAudio : public Base {
 public:
  static_assert(std::is_base_of_v<ComponentAudioBase, Base>, "the base is an audio half");
  static_assert(std::is_base_of_v<VL::DSP::EffectBase, DSP>, "the DSP object is an effect");
  static_assert(N >= 1 && N <= 3, "one, two or three channels");
  static_assert(F == 0 || F == 1, "F is 1 for side-chain types, else 0");

  using Dsp = DSP;
  using EffectBase = VL::DSP::EffectBase;
  // Whether the list runs a copy (true) or the embedded object.
  static constexpr bool kImageCopied = VL::DSP::isImageCopyable<DSP>;
  static constexpr bool kSideChain = F == 1;

  ComponentAudio() = default;
  ~ComponentAudio() override { dsp_.release(); }

  // The embedded object, for the type's own use on the editing side while
  // it is not processed; edits of a processed component go through
  // audioDataForEdit.
  DSP& ownDsp() { return dsp_; }
  const DSP& ownDsp() const { return dsp_; }

  EffectBase* dsp() override { return &dsp_; }
  EffectBase* dspForEdit() override { return &dsp_; }
  void* dspAddress(EffectBase* effect) const override {
    return effect != nullptr ? static_cast<DSP*>(effect) : nullptr;
  }
  EffectBase* effectAt(void* address) const override {
    return address != nullptr ? static_cast<EffectBase*>(static_cast<DSP*>(address)) : nullptr;
  }
  // The DSP object reads see, as its own type.
  DSP* dspForRead() { return static_cast<DSP*>(this->audioDataForRead()); }

  void initializeDsp() override {
    Base::initializeDsp();
    dsp_.initialize();
  }
  void releaseDsp() override {
    dsp_.release();
    Base::releaseDsp();
  }
  void clearLiveDsp() override {
    Base::clearLiveDsp();
    dsp_.release();
  }
  void prepare(float sampleRate, int32_t blockSize) override {
    VL::ORA::DB::RackAccessLock lock;
    if (EffectBase* effect = this->audioDataForEdit(lock)) effect->prepare(sampleRate, blockSize, 1);
  }

  size_t dspCopySize() const override {
    if constexpr (kImageCopied)
      return sizeof(DSP) + 64;
    else
      return 0;
  }
  void* snapshotDsp(void* place) override {
    if constexpr (kImageCopied) {
      static_assert(alignof(DSP) <= 64, "list copies sit on 64-byte boundaries");
      return ::new (place) DSP(dsp_);
    } else {
      (void)place;
      return &dsp_;
    }
  }
  void restoreDsp(const void* copy) override {
    if constexpr (kImageCopied) {
      if (copy != nullptr && copy != &dsp_) dsp_ = *static_cast<const DSP*>(copy);
    } else {
      (void)copy;
    }
  }
  DspCopyDestructor dspCopyDestructor() const override {
    if constexpr (kImageCopied)
      return [](void* copy) noexcept { static_cast<DSP*>(copy)->~DSP(); };
    else
      return nullptr;
  }

  ProcessCallback processCallback() const override {
    if constexpr (detail::HasProcessBlock<XAU, DSP>::value) {
      return [](void* d, int32_t frames, float* const* channels) noexcept {
        XAU::processBlock(*static_cast<DSP*>(d), frames, channels);
      };
    } else if constexpr (detail::HasProcess<DSP>::value) {
      return [](void* d, int32_t frames, float* const* channels) noexcept {
        DSP& dsp = *static_cast<DSP*>(d);
        if (channels != nullptr && dsp.isProcessing()) dsp.process(channels, channels, frames);
      };
    } else if constexpr (detail::HasInPlaceProcess<DSP>::value) {
      return [](void* d, int32_t frames, float* const* channels) noexcept {
        DSP& dsp = *static_cast<DSP*>(d);
        if (channels != nullptr && dsp.isProcessing()) dsp.process(channels, frames);
      };
    } else {
      return nullptr;
    }
  }
  RampCallback rampCallback() const override {
    if constexpr (detail::HasRampBlock<XAU, DSP>::value) {
      return [](void* d) noexcept { XAU::rampBlock(*static_cast<DSP*>(d)); };
    } else if constexpr (detail::HasAdvanceBlock<DSP>::value) {
      return [](void* d) noexcept { static_cast<DSP*>(d)->advanceBlock(); };
    } else if constexpr (detail::HasAdvanceBypassFade<DSP>::value) {
      return [](void* d) noexcept { static_cast<DSP*>(d)->advanceBypassFade(); };
    } else if constexpr (detail::HasEndOfBlock<DSP>::value) {
      return [](void* d) noexcept { static_cast<DSP*>(d)->endOfBlock(); };
    } else {
      return nullptr;
    }
  }

  // Side-chain types: one binding of four slots the component fills
  // itself, main pair then the rack's side-chain pair.
  int32_t requestExtraBuffers(BufferBindingMap& map) override {
    if constexpr (kSideChain) {
      map.insert(this, 0, 4, false);
      return 1;
    } else {
      return Base::requestExtraBuffers(map);
    }
  }
  BufferBinding* buffers(BufferBindingMap& map) override {
    if constexpr (kSideChain) {
      return map.fillFromMain(map.find(this, 0), {map.sideChainBinding()});
    } else {
      return Base::buffers(map);
    }
  }

 protected:
  DSP dsp_;
};

// Whether an audio half asks for the stereo amplifier block without being
// an amplifier's audio half (a static constexpr bool kRunsAmplifierBlock).
template <class XAU, class = void>
struct RunsAmplifierBlock : std::false_type {};
template <class XAU>
struct RunsAmplifierBlock<XAU, std::void_t<decltype(XAU::kRunsAmplifierBlock)>>
    : std::bool_constant<XAU::kRunsAmplifierBlock> {};

// Whether an amplifier's models give two different outputs (a built-in
// stereo effect) that the pair plays as they are in mono (a static
// constexpr bool kTwoOutputModels; EffectBaseStereo::
// processAmplifierTwoOutputs).
template <class XAU, class = void>
struct HasTwoOutputModels : std::false_type {};
template <class XAU>
struct HasTwoOutputModels<XAU, std::void_t<decltype(XAU::kTwoOutputModels)>>
    : std::bool_constant<XAU::kTwoOutputModels> {};

// Two models of D as one stereo pair, with the "Stereo" switch.
template <class XAU, class D, int N = 2, class Base = ComponentAudioBase>
class ComponentAudioStereo : public ComponentAudio<XAU, VL::DSP::EffectBaseStereo<D>, N, Base, 0> {
 public:
  using Pair = VL::DSP::EffectBaseStereo<D>;
  using Bound = ComponentAudio<XAU, Pair, N, Base, 0>;

  // The "Stereo" switch's adaptor: the value is remembered and, when
  // applied, switches the pair (EffectBaseStereo::setStereo, which ignores
  // the value the pair already has).
  using ComponentStereoAdaptor = EffectValueChangeAdaptor<bool, Pair, &Pair::setStereo>;

  // The base's parameters ("Pwr"), then "Stereo".
  void initialize() override {
    Bound::initialize();
    if (this->findParameter("CASSt") != nullptr) return;
    Parameter<bool>* stereo =
        createBoolParameter(*this, &stereoAdaptor_, "Stereo", "CASSt", &onOffValueText, true, false);
    stereo->setFlags(kStereoParameterFlags);
  }
  bool isStereoSwitchable() const override { return true; }

  // Two bindings: port 0 the component's own pair (buffers of the list),
  // port 1 the four slots the process callback gets: the main pair, then
  // port 0's pair.
  int32_t requestExtraBuffers(BufferBindingMap& map) override {
    map.insert(this, 0, 2, true);
    map.insert(this, 1, 4, false);
    return 2;
  }
  BufferBinding* buffers(BufferBindingMap& map) override {
    return map.fillFromMain(map.find(this, 1), {map.find(this, 0)});
  }

  // While the pair is fading or active it runs the pair's click-free block
  // on the four slots: the right model keeps running while the stereo gain
  // ramps either way, and each output moves between the mono model's own
  // output and its side's model by that gain
  // (EffectBaseStereo::processAmplifierTwoOutputs). In mono the left model
  // plays the input pair as it is (a stereo tail stays stereo); in stereo
  // the left model takes the left input on both channels and the right
  // model the right input, and each side plays the mean of its model's
  // pair. So the "Stereo" switch never steps, whichever way it goes.
  //
  // An amplifier (Base an amplifier's audio half) runs the pair's amplifier
  // block (EffectBaseStereo::processAmplifier), whose models take the mono
  // sum; an audio half that takes no loudspeaker load but wants that block
  // states kRunsAmplifierBlock = true; an amplifier whose models give two
  // different outputs states kTwoOutputModels = true.
  static void processBlock(Pair& pair, int32_t frames, float* const* channels) noexcept {
    if (channels == nullptr || !pair.isProcessing() || frames <= 0) return;
    if (channels[0] == nullptr || channels[1] == nullptr || channels[2] == nullptr || channels[3] == nullptr) return;
    constexpr bool kAmplifierBlock =
        (std::is_base_of_v<ComponentAudioAmpBase, Base> || RunsAmplifierBlock<XAU>::value) &&
        !HasTwoOutputModels<XAU>::value;
    if constexpr (kAmplifierBlock)
      pair.processAmplifier(channels, frames);
    else
      pair.processAmplifierTwoOutputs(channels, frames);
  }

 protected:
  ComponentStereoAdaptor stereoAdaptor_;
};

// The base of a stereo amplifier's audio half over a pair of D models
// (the audio half is a ComponentAudioStereo<XAU, D, 2,
// ComponentAudioAmpStereo<D>>): the loudspeaker load reaches both models,
// and a component newly placed in a processing list starts with no load
// until the cabinet behind it hands one over.
template <class D>
class ComponentAudioAmpStereo : public ComponentAudioAmpBase {
 public:
  using Pair = VL::DSP::EffectBaseStereo<D>;

  // Both models, left first. For a processed amplifier, from any thread
  // but the audio thread, the load is handed off (the latest wins) and the
  // audio thread applies it before the amplifier's next block, so the
  // amplifier keeps playing meanwhile; otherwise it goes to the DSP object
  // an edit reaches.
  void setSpeakerLoad(int32_t speakerIndex, const VL::DSP::SpeakerLoadRecord* record) override {
    if (!VL::AB::inAudioContext() && this->liveDsp() != nullptr) {
      loads_.write(speakerIndex, record);
      this->markTypeHandOff();
      return;
    }
    VL::ORA::DB::RackAccessLock lock;
    EffectBase* effect = this->audioDataForEdit(lock);
    if (effect == nullptr) return;
    applyLoad(*static_cast<Pair*>(this->dspAddress(effect)), speakerIndex, record);
  }
  void enteredProcessingList() override { setSpeakerLoad(VL::DSP::kNoSpeakerLoad, nullptr); }

 protected:
  void applyTypeHandOff(void* dsp) noexcept override {
    if (const LoadSlot* slot = loads_.take()) applyLoad(*static_cast<Pair*>(dsp), slot->index, slot->record());
  }

 private:
  static void applyLoad(Pair& pair, int32_t speakerIndex, const VL::DSP::SpeakerLoadRecord* record) noexcept {
    pair.left().setSpeakerLoad(speakerIndex, record);
    pair.right().setSpeakerLoad(speakerIndex, record);
  }

  struct LoadSlot {
    int32_t index = VL::DSP::kNoSpeakerLoad;
    bool hasRecord = false;
    VL::DSP::SpeakerLoadRecord copy{};
    const VL::DSP::SpeakerLoadRecord* record() const { return hasRecord ? &copy : nullptr; }
  };
  // One writer (the editing side) and one reader (whoever applies the
  // marked writes, one at a time under the component's guard) exchange
  // whole loads through three slots: each side only touches the slot it
  // holds, and the middle one changes hands by an atomic exchange, so
  // neither waits and the reader always gets the latest complete load.
  class LoadExchange {
   public:
    void write(int32_t index, const VL::DSP::SpeakerLoadRecord* record) noexcept {
      LoadSlot& slot = slots_[back_];
      slot.index = index;
      slot.hasRecord = record != nullptr;
      if (record != nullptr) slot.copy = *record;
      back_ = middle_.exchange(uint8_t(back_ | kFresh), std::memory_order_acq_rel) & kIndex;
    }
    // The latest load written since the last take, or null.
    const LoadSlot* take() noexcept {
      if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) return nullptr;
      front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
      return &slots_[front_];
    }

   private:
    static constexpr uint8_t kIndex = 3;
    static constexpr uint8_t kFresh = 4;
    LoadSlot slots_[3];
    uint8_t back_ = 0;
    uint8_t front_ = 1;
    std::atomic<uint8_t> middle_{2};
  };
  LoadExchange loads_;
};

}  // namespace VL::ORA::COMP
