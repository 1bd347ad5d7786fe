#pragma once

// The signal model of "Cabinets & Mics": up to eight miked loudspeaker
// cabinets played in parallel from the mono input sum, mixed to a stereo
// pair behind a master volume with level learning.
//
// A slot does not convolve: its cabinet, microphone and microphone position
// select one of 530 built-in responses, each 23 analog second-order sections
// (zeros and poles in hertz) and a gain, designed into digital sections by
// the bilinear transform with k = size x rate / pi whenever the selection or
// the size changes. Each slot then has a bass and treble shelf (one more
// section), a distance delay (up to 15 ms, the closest microphone plays
// without delay), level, pan, polarity and a send into the shared room
// ("Air", the room member of the impulse cabinets). A selection change on a
// slot that sounds while the model runs fades the slot out over one 50 ms
// ramp, loads the new response and fades it back in.
//
// Slots and voices: a slot that is on renders through one of the voices
// 0 .. activeSlotCount - 1; switching a slot off moves the last voice into
// the freed one (its state and ramps go with it, so it plays on without a
// reset).
//
// Selector values are clamped at both ends (cabinet 0..27, microphone and
// position 0..4): a value below 0 never reads before the tables.
//
// Lifecycle as every effect. Threads: the setters run on the editing side
// (or the audio thread for modulated values) without allocating; process
// and advanceBlock on the audio thread; prepare and release allocate and
// free the delay lines, which live outside the model (OraCabinetLines) so
// the model copies as an image.

#include <cstdint>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/effect_base.h"
#include "dsp/models/convolution/air_aq.h"

namespace VL::DSP {

// The lines of one model and its image copies: the distance line and the
// room's two lines.
struct OraCabinetLines {
  AlignedBuffer distance;
  AirRoomLines room;
};

class alignas(64) OraCabinet : public EffectBase {
 public:
  using CopiedAsImage = OraCabinet;

  static constexpr int32_t kSlots = 8;
  static constexpr int32_t kSections = 23;
  static constexpr int32_t kResponseCount = 530;
  static constexpr int32_t kResponseValues = kSections * 8 + 1;
  static constexpr int32_t kCabinets = 28;
  static constexpr int32_t kMicrophones = 5;
  static constexpr int32_t kPositions = 5;
  static constexpr int32_t kNeutralResponse = 433;
  static constexpr int32_t kDirectBox = 27;
  static constexpr float kMinVolumeDb = -21.0f;
  static constexpr float kMaxVolumeDb = 9.0f;

  // One digital section: y = x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
  struct SectionCoefficients {
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
  };

  struct Voice {
    float delaySamples = 0.0f;
    float relativeDelay = 0.0f;
    float delayStep = 0.0f;
    // Left direct, left room send, right direct, right room send.
    float gainTarget[4] = {};
    float gainCurrent[4] = {};
    float gainStep[4] = {};
    SectionCoefficients eqTarget;
    SectionCoefficients eqCurrent;
    SectionCoefficients eqStep;
    SectionCoefficients sections[kSections];
    // Two states per section and two for the shelf.
    float state[2 * (kSections + 1)] = {};
  };

  OraCabinet() noexcept;
  OraCabinet(const OraCabinet&) = default;
  OraCabinet& operator=(const OraCabinet&) = default;

  void setLines(OraCabinetLines* lines) noexcept;

  // The response a selection plays (selector values clamped).
  static int32_t responseIndex(int32_t cabinet, int32_t microphone, int32_t position) noexcept;
  // One analog section (8 floats: z1, z2, p1, p2 as re, im) designed at
  // the bilinear constant k; multiplies `gain` by the section's factor.
  static SectionCoefficients designSection(const float* record, double k, double& gain) noexcept;
  // The damping floor and mirroring of one pole (exposed for the tests).
  static void placePole(double& re, double im, double k) noexcept;

  // --- Slot setters ----------------------------------------------------------------
  void setSlotOn(int32_t slot, bool on) noexcept;
  void setSlotCabinet(int32_t slot, int32_t cabinet) noexcept;
  void setSlotMicrophone(int32_t slot, int32_t microphone) noexcept;
  void setSlotPosition(int32_t slot, int32_t position) noexcept;
  void setSlotSize(int32_t slot, float value) noexcept;
  void setSlotVolume(int32_t slot, float value) noexcept;
  void setSlotPan(int32_t slot, float value) noexcept;
  void setSlotPhase(int32_t slot, bool inverted) noexcept;
  void setSlotRoom(int32_t slot, float value) noexcept;
  void setSlotDistance(int32_t slot, float value) noexcept;
  void setSlotBass(int32_t slot, float value) noexcept;
  void setSlotTreble(int32_t slot, float value) noexcept;

  // --- Master -----------------------------------------------------------------------
  // 0..1: -21 dB .. +9 dB; ignored while learning.
  void setVolume(float value) noexcept;
  float getVolume() const noexcept { return volumeValue_; }
  // While learning any call ends the learn; otherwise on starts one (5 s of
  // audio) and off clears the countdown.
  virtual void learnVolume(bool on) noexcept;
  virtual void finishVolumeLearning() noexcept;
  bool isLearningVolume() const noexcept { return learning_; }

  // --- Audio thread -------------------------------------------------------------
  // Stereo in place.
  void process(float* left, float* right, int32_t frames) noexcept;
  // Once per block, after process.
  void advanceBlock() noexcept;

  // --- Read-outs ----------------------------------------------------------------------
  int32_t slotCabinet(int32_t slot) const noexcept { return slots_[clampSlot(slot)].cabinet; }
  int32_t slotMicrophone(int32_t slot) const noexcept { return slots_[clampSlot(slot)].microphone; }
  int32_t slotPosition(int32_t slot) const noexcept { return slots_[clampSlot(slot)].position; }
  int32_t slotResponse(int32_t slot) const noexcept { return slots_[clampSlot(slot)].response; }
  float slotResponseGain(int32_t slot) const noexcept { return slots_[clampSlot(slot)].responseGain; }
  float slotSize(int32_t slot) const noexcept { return slots_[clampSlot(slot)].size; }
  bool slotOn(int32_t slot) const noexcept { return slots_[clampSlot(slot)].on; }
  bool slotReloadPending(int32_t slot) const noexcept { return slots_[clampSlot(slot)].reloadPending; }
  // True once after the slot's response was (re)loaded; cleared by
  // takeSlotChanged.
  bool slotChanged(int32_t slot) const noexcept { return slots_[clampSlot(slot)].changed; }
  bool takeSlotChanged(int32_t slot) noexcept;
  int32_t slotVoice(int32_t slot) const noexcept { return slots_[clampSlot(slot)].voice; }
  const Voice& voice(int32_t index) const noexcept { return voices_[index & 7]; }
  int32_t activeSlotCount() const noexcept { return activeSlotCount_; }
  float masterGainTarget() const noexcept { return masterTarget_; }
  float masterGain() const noexcept { return masterCurrent_; }
  float learnedGain() const noexcept { return learnedGain_; }
  bool roomActive() const noexcept { return roomActive_; }
  int32_t rampBlocks() const noexcept { return rampBlocks_; }
  bool rampRunning() const noexcept { return rampCountdown_ > 0; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  struct Slot {
    bool on = false;
    int32_t voice = -1;
    int32_t response = -1;
    bool reloadPending = false;
    bool changed = false;
    int32_t cabinet = 0;
    int32_t microphone = 0;
    int32_t position = 0;
    float volumeGain = 0.0f;
    float pan = 0.5f;
    float phase = 1.0f;
    float room = 0.0f;
    float size = 1.0f;
    float distance = 0.0f;
    float bassGain = 1.0f;
    float trebleGain = 1.0f;
    float responseGain = 1.0f;
    float eqGain = 1.0f;
  };

  static int32_t clampSlot(int32_t slot) noexcept { return slot < 0 ? 0 : (slot > 7 ? 7 : slot); }
  static bool validSlot(int32_t slot) noexcept { return slot >= 0 && slot < kSlots; }
  bool running() const noexcept { return isProcessing(); }

  void updateCabinetSelection(int32_t slot) noexcept;
  void loadSlotResponse(int32_t slot) noexcept;
  void updateSlotEq(int32_t slot) noexcept;
  void updateSlotGains() noexcept;
  void updateMinDelay() noexcept;
  void startRamps() noexcept;
  void snapSlots() noexcept;
  void updateRoomSwitch() noexcept;
  void processChunk(float* left, float* right, int32_t frames) noexcept;

  // Master and learning.
  float volumeValue_ = 0.0f;
  float masterTarget_ = 0.0f;
  float masterCurrent_ = 0.0f;
  float masterStep_ = 0.0f;
  float learnedGain_ = 0.0f;
  bool learning_ = false;
  int32_t learnLength_ = 0;
  int32_t learnCountdown_ = 0;
  // Bypass: 1 plays the cabinets, 0 the mono input sum.
  float bypassTarget_ = 0.0f;
  float bypassCurrent_ = 0.0f;
  float bypassStep_ = 0.0f;

  // Ramps.
  bool updatePending_ = false;
  int32_t rampBlocks_ = 1;
  int32_t rampCountdown_ = 0;
  float rampFactor_ = 1.0f;

  // Room.
  bool roomActive_ = false;
  bool roomRequested_ = false;
  int32_t roomHold_ = 0;
  Air_AQ room_;

  // Distance line.
  int32_t lineMask_ = 0;
  int32_t linePosition_ = 0;
  float minSlotDelay_ = 0.0f;

  int32_t activeSlotCount_ = 0;
  Slot slots_[kSlots];
  Voice voices_[kSlots];
  OraCabinetLines* lines_ = nullptr;
};

// The built-in responses (generated from the cabinet model into the build
// tree).
extern const float oraCabinetResponses[OraCabinet::kResponseCount][OraCabinet::kResponseValues];

}  // namespace VL::DSP
