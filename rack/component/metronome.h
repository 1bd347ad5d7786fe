#pragma once

// The rack's metronome component ("Metronome", type 12000): its settings
// beside its parameters (time signature, click masks, the two click files),
// their XML and chunk state readers and writers, and the metronome's own
// clock, which it distributes as time information while it does not follow
// the host. Click playback belongs to the media layer and is not part of
// this component yet.
//
// Threads: the readers and writers run on the editing side and reach the
// DSP state an edit must change (the live copy while processed, under the
// component's guard); the audio thread runs the per-block step, the time
// hooks and the own clock's distribution.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "dsp/base/effect_base.h"
#include "dsp/base/relaxed_atomic.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/rack_lock.h"
#include "rack/component/time_info.h"
#include "rack/component/value_converter.h"
#include "rack/tables/time_signature_table.h"

namespace VL::ORA::COMP {

// The metronome's DSP state (an effect, so the rack copies it into its
// process lists like any other): the signature, the masks, the tempo and
// the own clock. It listens to the whole transport record and follows its
// tempo while "Sync" is on; while it is off, its per-block step advances
// the own clock, which the rack distributes before its chain. Copied as an
// image: plain fields and a pointer to a row of the process-wide
// time-signature table.
class alignas(64) MetronomAudioData : public VL::DSP::EffectBase {
 public:
  // Its signature points into the process-wide table.
  using CopiedAsImage = MetronomAudioData;

  MetronomAudioData();

  // Recomputes the derived state (beat length) after fields changed.
  void recompute();
  // Audio thread: the metronome's own clock as time information (only
  // while it does not follow the host).
  void sendTimeInfo(TimeInfoHub& hub) const noexcept;
  // Audio thread, once per internal block: the own clock moves on by the
  // block while it runs and does not follow the host.
  void advanceBlock() noexcept;
  int32_t timeInfoNeeds() const override { return kNeedsTimeInfo; }

  // The parameters' setters. Tempo (BPM) is taken only while the metronome
  // does not follow the host; volume 0..1 (limited) sets the click gain
  // (0 gives 0, 1 gives 2); mute silences the clicks.
  void setBPM(float value) noexcept;
  float getBPM() const noexcept { return bpm; }
  void setVolume(float value) noexcept;
  void setMuted(bool on) noexcept { muted = on; }
  // The click gain of a volume value.
  static float volumeGain(float value) noexcept;
  void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override;

  // Time signature: numerator ("upper"), denominator ("under").
  int32_t upper = 4;
  int32_t under = 4;
  uint32_t clickMask = 1;
  float multiple = 1.0f;
  uint32_t silenceMask = 0xFFFFFFFFu;
  // The current time-signature record: a row of the table (never null).
  const VL::ORA::TimeSignature* current = nullptr;

  VL::DSP::RelaxedAtomic<bool> sync{true};
  float rate = 88200.0f;
  float bpm = 120.0f;
  int32_t samplesPerBeat = 44100;
  int32_t barCount = 0;
  int32_t beatIndex = 0;
  int32_t beatPhase = 0;
  bool running = true;
  // The clicks: gain from "Vl", silenced by "Mu" (on at the start).
  float gain = 1.0f;
  bool muted = true;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override {}
  void onActivate(bool fade) noexcept override { (void)fade; }
  void onDeactivate(bool fade) noexcept override { (void)fade; }
};

class MetronomAU : public ComponentAudio<MetronomAU, MetronomAudioData> {
 public:
  MetronomAU();
  // "Pwr" (the base), then "Sn", "Tp", "Tmp", "Mu", "Vl".
  void initialize() override;
  // Tempo 120 and "Sync" on.
  void configureParameters() override;
  // The "Vl" value at which the click gain is 1.
  static float unityVolume();
  // "Sn" decides whether the owner passes the host's transport on (any
  // thread; the owner's switch is an atomic).
  void parameterValueChanged(ParameterBase& parameter) override;

  // The DSP state reads see (the live copy while processed).
  MetronomAudioData& data() { return *dspForRead(); }
  // Runs the edit on the DSP state an edit reaches (see audioDataForEdit);
  // nothing when the audio thread cannot reach it now.
  template <class Edit>
  void editData(Edit&& edit) {
    VL::ORA::DB::RackAccessLock lock;
    if (VL::DSP::EffectBase* effect = audioDataForEdit(lock)) edit(*static_cast<MetronomAudioData*>(effect));
  }

  // Accept the path only when it names an existing, readable regular file;
  // an empty path is not accepted. False leaves the click file as it was.
  bool setFirstClickFile(const std::u16string& path);
  bool setSecondClickFile(const std::u16string& path);
  std::u16string firstClickFile() const;
  std::u16string secondClickFile() const;

  // XML: the "metronomau" element (or a component element holding one):
  // its attributes first, then the parameters.
  void readXml(const VL::GP::XmlNode& element) override;
  void writeXml(VL::GP::XmlNode& componentElement) const override;
  // Chunk: the parameters' block first, then the metronome's block.
  bool readChunk(VL::GP::Stream& stream) override;
  void writeChunk(VL::GP::Stream& stream) const override;

  // Audio thread (the rack, before its chain): the own clock, while the
  // metronome does not follow the host, from the state the audio thread
  // runs (skipped while another thread holds the component).
  void distributeOwnClock(TimeInfoHub& hub) noexcept;

 private:
  // The "Sn" parameter's adaptor: the DSP state follows it.
  class SyncAdaptor : public ValueAdaptor<bool> {
   public:
    void valueChanged(void* dsp, const bool& value, bool apply) override;
    bool cachedValue(void* dsp, bool modulated) const override;

   private:
    std::atomic<bool> remembered_{false};
  };

  static bool acceptableClickFile(const std::u16string& path);
  const MetronomAudioData& readData() const;

  using TempoAdaptor =
      EffectValueChangeAdaptor<float, MetronomAudioData, &MetronomAudioData::setBPM, LinearValueConverter<float>>;
  SyncAdaptor syncAdaptor_;
  CachedValueAdaptor<bool> tapAdaptor_;
  TempoAdaptor tempoAdaptor_;
  EffectValueChangeAdaptor<bool, MetronomAudioData, &MetronomAudioData::setMuted> muteAdaptor_;
  EffectValueChangeAdaptor<float, MetronomAudioData, &MetronomAudioData::setVolume> volumeAdaptor_;
  mutable std::mutex filesMutex_;
  std::u16string firstClickFile_;
  std::u16string secondClickFile_;
};

class Metronom : public Component {
 public:
  static constexpr uint32_t kTypeId = 12000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Metronome"; }
  bool isFix() const override { return true; }
  bool placementFlagA() const override { return false; }
  int32_t placementFlagC() const override { return 1; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  MetronomAU* metronomAudio() const { return static_cast<MetronomAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
