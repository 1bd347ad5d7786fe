#pragma once

// "Air": the small stereo room mixed behind every impulse-response cabinet
// (the room member of ConvolutionCabBase). Two delay lines of a power of two
// above 45 ms, four taps each (15 ms x 1.17^k, k = 0..7, alternating between
// the lines), feedback 0.16 through a high-pass one-pole at middle C and a
// low-pass one-pole at the C# two octaves above; the air level ramps per
// channel (lanes 0 and 2 of a four-lane ramp, 0.7 x Air).
//
// Lifecycle as every effect (EffectBase). Threads: setAir on the editing
// side or the audio thread; advanceBlock and processBlock on the audio
// thread, never allocating; prepare and release allocate and free the lines.
//
// The lines live outside the model (AirRoomLines, owned by whoever owns the
// model's memory): the model is copied as an image with its own copy
// operations, and a copy shares its lines with the original (only one copy
// is ever processed). Without line storage, or before a prepare with a rate
// the room can use, the room passes its input unchanged.

#include <cstdint>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/air_room_kernel.h"

namespace VL::DSP {

// The two delay lines of a room.
struct AirRoomLines {
  AlignedBuffer left;
  AlignedBuffer right;
};

class alignas(64) Air_AQ : public EffectBase {
 public:
  // Its line storage is its owner's resources'.
  using CopiedAsImage = Air_AQ;

  // The longest line the room allocates (rates up to about 11.6 MHz).
  static constexpr int32_t kMaxLineLength = int32_t(1) << 20;
  // Fraction of Air that becomes the air level.
  static constexpr float kLevelPerAir = 0.7f;

  // What a sample rate gives: the line length (a power of two), the tap
  // lengths (left line 0..3, right line 4..7) and the filter coefficients.
  struct Settings {
    int32_t length = 0;
    int32_t taps[8] = {};
    float highPass = 0.0f;
    float lowPass = 0.0f;
  };
  // False (and nothing usable) for a rate that is not finite, too low for a
  // line of at least two samples, or too high for kMaxLineLength.
  static bool settingsFor(float sampleRate, Settings& settings) noexcept;

  Air_AQ() noexcept = default;

  // The lines' storage; must outlive the model and its copies. Null: the
  // room passes its input through.
  void setLineStorage(AirRoomLines* lines) noexcept { lines_ = lines; }

  // Air 0..1: the air value, and 0.7 x Air as the level target of both
  // channels, taken at once while the room is not processing.
  void setAir(float value) noexcept;
  float air() const noexcept { return air_; }

  // Audio thread, once per block: the level ramp's step; a fade-out whose
  // ramp has landed turns the room off.
  void advanceBlock() noexcept { advanceBypassFade(level_); }
  // Audio thread: adds the room to the pair in place. With Air at 0 or below
  // and the level ramp at rest nothing is touched: the input passes bit for
  // bit and the lines, write position and filter states stay as they are.
  void processBlock(float* left, float* right, int32_t frames) noexcept;

  const ParameterRamp<4>& levelRamp() const noexcept { return level_; }
  const AirRoomState& roomState() const noexcept { return state_; }
  int32_t lineLength() const noexcept { return state_.mask + 1; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool hasLines() const noexcept;
  void setLevelTargets(float level, bool snap) noexcept;

  float air_ = 0.0f;
  ParameterRamp<4> level_;
  AirRoomState state_;
  AirRoomLines* lines_ = nullptr;
};

}  // namespace VL::DSP
