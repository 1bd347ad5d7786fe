#pragma once

// Bindings of the convolution models (VL::DSP::ConvolutionBase and its
// subclasses), whose impulses the rack's "Audio Background Worker" builds.
//
// ComponentAudioConvolution<XAU, D> owns, beside the embedded model, what
// the model's images share (the model's resources: D::Resources when D names
// one, else VL::DSP::ConvolutionResources) and the model's link to the rack
// (its loader event and the audio rack's worker). The images hold a pointer
// to the resources, so the resources and the link outlive every image: the
// binding leaves the worker and releases the model before they go.
//
//   - initialising the audio half gives the link the audio rack of the
//     owner's rack (none outside a rack: no wake-ups, loads run only when a
//     caller runs the background step);
//   - entering a built processing list (placed in the rack) enables the
//     model's loader without signalling it and makes the audio half one of
//     the worker's convolution clients; its background step is the model's
//     loadPendingImpulse, which runs beside the callbacks (the model hands
//     its impulse over to the audio thread itself);
//   - leaving the rack (detach), leaving processing for good, releasing and
//     destroying the audio half abort the model's loading, stop its loader
//     and take the audio half off the worker's clients.
//
// ComponentAudioConvolutionCab<XAU, D> adds what the cabinets (D derived
// from VL::DSP::ConvolutionCabBase) share: the process callback runs the
// cabinet's block loop in place on the main pair while the model is fading
// or active (its ramp callback is the model's advanceBlock), and leaving the
// rack tells the cabinet's listeners that no cabinet follows them and
// forgets them.
//
// Threads: the user-interface thread owns the audio half (creation, attach
// and detach, the list builder's hooks); the worker runs the background
// step; the callbacks run on the audio thread.

#include <cstdint>
#include <type_traits>

#include "dsp/models/convolution/convolution_base.h"
#include "dsp/models/convolution/convolution_cab_base.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_registries.h"
#include "rack/database/impulse_loader_link.h"

namespace VL::ORA::COMP {

class Component;

// The audio rack's convolution clients for a component in a rack (null
// outside one).
ConvolutionClientRegistry* convolutionClientsOf(const Component* component);
// The rack document's channel of messages to the user (null without one).
UserMessageSink* userMessagesOf(const VL::ORA::DB::DatabaseOwner& owner);

namespace detail {

template <class D, class = void>
struct ResourcesOf {
  using type = VL::DSP::ConvolutionResources;
};
template <class D>
struct ResourcesOf<D, std::void_t<typename D::Resources>> {
  using type = typename D::Resources;
};

}  // namespace detail

template <class XAU, class D>
class ComponentAudioConvolution : public ComponentAudio<XAU, D, 2, ComponentAudioBase, 0> {
 public:
  static_assert(std::is_base_of_v<VL::DSP::ConvolutionBase, D>, "the model plays impulse responses");
  using Bound = ComponentAudio<XAU, D, 2, ComponentAudioBase, 0>;
  using Resources = typename detail::ResourcesOf<D>::type;
  static_assert(std::is_base_of_v<VL::DSP::ConvolutionResources, Resources>, "the model's shared part");

  ComponentAudioConvolution() {
    resources_.setWorkerLink(&link_);
    this->dsp_.attachResources(&resources_);
  }
  // The resources and the link are members of this class: the model is
  // released while they still exist (the base's release then finds it
  // released).
  ~ComponentAudioConvolution() override {
    leaveWorker();
    this->dsp_.release();
  }

  Resources& resources() { return resources_; }
  const Resources& resources() const { return resources_; }
  VL::ORA::AUDIO::ImpulseLoaderLink& loaderLink() { return link_; }

  void initializeDsp() override {
    Bound::initializeDsp();
    link_.setRack(convolutionClientsOf(this->owner()));
  }
  void releaseDsp() override {
    leaveWorker();
    Bound::releaseDsp();
  }
  void clearLiveDsp() override {
    leaveWorker();
    Bound::clearLiveDsp();
  }
  // Placed in the rack: the loader is enabled without a signal, the worker
  // takes the audio half among its clients and runs a rebuild that is
  // already pending. A component is configured when it is created, before
  // it meets its rack: the link learns the rack here (a link set by hand
  // for a component outside any rack stays).
  void enterProcessingList() override {
    Bound::enterProcessingList();
    if (ConvolutionClientRegistry* placed = convolutionClientsOf(this->owner())) link_.setRack(placed);
    resources_.loaderEnabled.store(true);
    if (ConvolutionClientRegistry* rack = link_.rack()) {
      rack->addConvolutionClient(*this);
      if (resources_.rebuildPending.load()) rack->wakeWorker();
    }
  }
  void detachFromRack() override {
    Bound::detachFromRack();
    leaveWorker();
  }

  bool backgroundStepBesideCallbacks() const override { return true; }
  bool runBackgroundStep() override { return this->dsp_.loadPendingImpulse(); }

 protected:
  // Aborts the model's loading for good and leaves the worker's clients
  // (waiting for a pass that runs this audio half's step).
  void leaveWorker() noexcept {
    this->dsp_.abortLoading(true);
    if (ConvolutionClientRegistry* rack = link_.rack()) {
      try {
        rack->removeConvolutionClient(*this);
      } catch (...) {
        // Only the worker's lock can fail (a system error); the pass then
        // still holds a client that is about to go: nothing better is left.
      }
    }
  }

  Resources resources_;
  VL::ORA::AUDIO::ImpulseLoaderLink link_;
};

template <class XAU, class D>
class ComponentAudioConvolutionCab : public ComponentAudioConvolution<XAU, D> {
 public:
  static_assert(std::is_base_of_v<VL::DSP::ConvolutionCabBase, D>, "a cabinet");
  using Convolution = ComponentAudioConvolution<XAU, D>;

  // The main pair in place, while the cabinet is fading or active.
  static void processBlock(D& dsp, int32_t frames, float* const* channels) noexcept {
    if (channels == nullptr || frames <= 0 || !dsp.isProcessing()) return;
    if (channels[0] == nullptr || channels[1] == nullptr) return;
    const float* inputs[2] = {channels[0], channels[1]};
    float* outputs[2] = {channels[0], channels[1]};
    dsp.processBlock(inputs, outputs, frames);
  }

  void detachFromRack() override {
    Convolution::detachFromRack();
    this->resources_.forEachListener([](VL::DSP::CabinetListener& listener) {
      listener.notifyCabinet(VL::DSP::ConvolutionCabBase::kSwitchedOffMessage, nullptr);
    });
    this->resources_.clearListeners();
  }
};

}  // namespace VL::ORA::COMP
