#pragma once

// "Audio In" (type 2000): the rack's hidden input stage. Its DSP object is
// the input stage model (input gain, channel selection through the ramped
// matrix, the input noise gate with its learnable threshold, the input
// meter's peaks), processed in place on the rack's signal pair at the head
// of the rack. It has no parameters of its own: the rack header
// (InOutProcessor) owns the input parameters and forwards them to this DSP
// object through the audio object's edit access.
//
// Channel selection: without a loop recorder in the rack the stage's own
// "left on" / "right on" flags (the header's "LC" and "RC") answer; the
// loop recorder's routing flags, once it exists, reach the stage as an
// InputRouting value.
//
// Threads: the model and the audio object on the user-interface thread;
// processBlock and the ramp step (the stage's advanceBlock) on the audio
// thread, never allocating or blocking.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/audio_input_stage.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"

namespace VL::ORA::COMP {

// The DSP object: the input stage as the rack copies it (an image).
class alignas(64) AudioInAudioData : public VL::DSP::AudioInputStage {
 public:
  using CopiedAsImage = AudioInAudioData;
};

static_assert(VL::DSP::isImageCopyable<AudioInAudioData>, "the process lists copy the input stage as an image");

class AudioInComponentAU : public ComponentAudio<AudioInComponentAU, AudioInAudioData, 2> {
 public:
  // The rack's signal pair in place (slots 0 and 1); nothing without both.
  static void processBlock(AudioInAudioData& stage, int32_t frames, float* const* slots) noexcept {
    if (slots == nullptr || slots[0] == nullptr || slots[1] == nullptr || frames <= 0) return;
    stage.process(slots[0], slots[1], frames);
  }
  // The stage takes the rack header's input values whenever it is made
  // (initialised) or copied into a new process list, so a forward that a
  // rebuild or a load overtook is not lost.
  void initializeDsp() override;
  void registerLiveDsp(TimeInfoHub* hub, TimeInfoRelay& relay) override;

  // The input meter of the editor's title bar: the peaks since the last
  // read, reset when asked (any thread: the peaks are atomics).
  float takeLeftPeak(bool reset);
  float takeRightPeak(bool reset);
};

class AudioInComponent : public Component {
 public:
  static constexpr uint32_t kTypeId = 2000;
  AudioInComponent();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Audio In"; }
  bool isFix() const override { return true; }
  bool isVisible() const override { return false; }
  bool hasOnOffSwitch() const override { return false; }
  bool placementFlagA() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  AudioInComponentAU* audioIn() const { return static_cast<AudioInComponentAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
