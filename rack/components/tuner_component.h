#pragma once

// The rack's tuner ("Tuner", type 4000), a fixed header component that the
// rack header shows and hides. While shown it runs: it can add a reference
// tone (the "Fork") to the rack's mix pair and can silence the signal while
// the player tunes ("Silent Mode"); hidden it is off and passes the signal
// unchanged. The pitch detector is not part of it yet: "Freq" reads 0 and
// the strobe turns as it does while no pitch is detected.
//
// Threads: parameters, state and showing run on the editing side and reach
// the DSP state through the component's edit access; process and the block
// step run on the audio thread and never allocate, lock or throw.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/base/effect_base.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// The note name of a MIDI note number: the pitch class ("C" .. "B", taken
// into 0..11 also for negative numbers) and the octave n / 12 - 1 (division
// truncating towards zero): 60 "C4", 69 "A4", 1 "C#-1", 127 "G9".
std::string midiNoteName(int32_t note);

class alignas(64) TunerAudioData : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = TunerAudioData;

  TunerAudioData();

  // Setters with the DSP values of the parameters.
  void setPitch(int32_t note) noexcept;
  void setReference(int32_t hz) noexcept;
  void setDropTune(int32_t semitones) noexcept { dropTune = -semitones; }
  void setStrobeOn(bool on) noexcept { strobeOn = on; }
  void setSilent(bool on) noexcept { silent = on; }
  void setGenTone(bool on) noexcept { forkOn = on; }

  // The detected frequency scaled to the reference; 0 while nothing is
  // detected (always, until the detector exists).
  float getFrequency() const noexcept { return 0.0f; }
  float getStrobeSignal() const noexcept { return strobePhase; }

  // Audio thread: the fork's next sample (parabolic arcs of alternating
  // sign; silent until the phase first wraps).
  float nextToneSample() noexcept;
  // Audio thread, once per block: the strobe, while it is on.
  void updateStrobe() noexcept;

  float toneIncrement = 0.0f;
  float tonePhase = 0.0f;
  float toneSign = 0.0f;
  bool forkOn = false;
  float referenceOffset = 0.0f;
  float referenceScale = 1.0f;
  float incrementScale = 1.0f / 11025.0f;
  int32_t dropTune = 0;
  int32_t toneNote = 69;
  bool silent = false;
  bool strobeOn = false;
  float strobeRate = 0.0f;
  float strobePhase = -1.0f;
  bool shown = false;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override {}
  void onActivate(bool fade) noexcept override { (void)fade; }
  void onDeactivate(bool fade) noexcept override { (void)fade; }

 private:
  void updateToneIncrement() noexcept;
};

class TunerComponentAU : public ComponentAudio<TunerComponentAU, TunerAudioData, 2> {
 public:
  // "F", "L", "Fo", "TP", "strcnt", "dp", "rf", "sM".
  void initialize() override;
  // Runs only while the component is shown.
  void applyPower(bool fade) override;

  // Four slots: the chain's pair, then the rack's mix pair (where the fork
  // is added; null slots when the rack has none).
  int32_t requestExtraBuffers(BufferBindingMap& map) override;
  BufferBinding* buffers(BufferBindingMap& map) override;
  static void processBlock(TunerAudioData& data, int32_t frames, float* const* channels) noexcept;
  static void rampBlock(TunerAudioData& data) noexcept { data.updateStrobe(); }

  // The shown flag into the DSP state an edit reaches.
  void setShown(bool shown);

 private:
  using IntAdaptor = LinearValueConverter<int32_t>;
  EffectGetValueAdaptor<float, TunerAudioData, &TunerAudioData::getFrequency, LinearValueConverter<float>> frequency_;
  EffectGetValueAdaptor<float, TunerAudioData, &TunerAudioData::getStrobeSignal, LinearValueConverter<float>> strobe_;
  EffectValueChangeAdaptor<int32_t, TunerAudioData, &TunerAudioData::setPitch, IntAdaptor> pitch_;
  EffectValueChangeAdaptor<int32_t, TunerAudioData, &TunerAudioData::setReference, IntAdaptor> reference_;
  EffectValueChangeAdaptor<int32_t, TunerAudioData, &TunerAudioData::setDropTune, IntAdaptor> dropTune_;
  EffectValueChangeAdaptor<bool, TunerAudioData, &TunerAudioData::setStrobeOn> strobeOn_;
  EffectValueChangeAdaptor<bool, TunerAudioData, &TunerAudioData::setSilent> silent_;
  EffectValueChangeAdaptor<bool, TunerAudioData, &TunerAudioData::setGenTone> fork_;
};

class TunerComponent : public Component {
 public:
  static constexpr uint32_t kTypeId = 4000;

  TunerComponent();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Tuner"; }
  bool isFix() const override { return true; }
  bool hasOnOffSwitch() const override { return false; }
  bool placementFlagA() const override { return false; }
  int32_t placementFlagC() const override { return 1; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;

  // Shown: the state is stored, the DSP state's flag follows, and the
  // tuner's audio runs; hidden: it stops and passes the signal.
  void setVisible(bool visible) override;

  // The panel's tuning mode; stored and restored, not interpreted here.
  uint32_t tuningMode() const { return tuningMode_; }
  void setTuningMode(uint32_t mode) { tuningMode_ = mode; }

  // The base state, then "tuner" with "mode" (XML); the base chunk and the
  // mode inside one block (chunk).
  VL::GP::XmlNode writeXml(VL::GP::XmlNode& parent) const override;
  void readXml(const VL::GP::XmlNode& element) override;
  bool writeChunk(VL::GP::Stream& stream) const override;
  bool readChunk(VL::GP::Stream& stream) override;
  bool checkChunk(VL::GP::Stream& stream) override;

 private:
  TunerComponentAU* tunerAudio() const { return static_cast<TunerComponentAU*>(audio()); }
  void shownHook();

  uint32_t tuningMode_ = 0;
};

}  // namespace VL::ORA::COMP
