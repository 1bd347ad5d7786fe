#pragma once

// The rack's metronome component ("Metronome", type 12000): its settings
// beside its parameters (time signature, click masks, the two click files),
// their XML and chunk state readers and writers, and the metronome's own
// clock, which it distributes as time information while it does not follow
// the host. Click playback belongs to the media layer and is not part of
// this component yet.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/time_info.h"
#include "rack/tables/time_signature_table.h"

namespace VL::ORA::COMP {

// The metronome's DSP state. It listens to the whole transport record and
// follows its tempo while "Sync" is on.
class MetronomAudioData : public VL::DSP::TimeInfoListener {
 public:
  MetronomAudioData();

  // Recomputes the derived state (beat length) after fields changed.
  void recompute();
  // Audio thread: the metronome's own clock as time information (only
  // while it does not follow the host).
  void sendTimeInfo(TimeInfoHub& hub) const noexcept;
  int32_t timeInfoNeeds() const override { return kNeedsTimeInfo; }
  void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override;

  // Time signature: numerator ("upper"), denominator ("under").
  int32_t upper = 4;
  int32_t under = 4;
  uint32_t clickMask = 1;
  float multiple = 1.0f;
  uint32_t silenceMask = 0xFFFFFFFFu;
  // The current time-signature record (a copy of one table row).
  VL::ORA::TimeSignature current;

  std::atomic<bool> sync{true};
  float sampleRate = 88200.0f;
  float bpm = 120.0f;
  int32_t samplesPerBeat = 44100;
  int32_t barCount = 0;
  int32_t beatIndex = 0;
  int32_t beatPhase = 0;
  bool running = true;
};

class MetronomAU : public ComponentAudioBase {
 public:
  MetronomAU();
  void initialize() override;
  void* dspData() override { return &data_; }
  VL::DSP::TimeInfoListener* timeInfoListener() override { return &data_; }
  void prepare(float sampleRate, int32_t blockSize) override;

  MetronomAudioData& data() { return data_; }
  const MetronomAudioData& data() const { return data_; }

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

  // Audio thread (the rack, before its chain): the own clock, through the
  // callback guard, while the metronome does not follow the host.
  void distributeOwnClock(TimeInfoHub& hub) noexcept;

 private:
  // The "Sn" parameter's adaptor: the metronome's DSP data follows it under
  // the callback guard, and the owner passes the host's transport on only
  // while the metronome follows the host.
  class SyncAdaptor : public ValueAdaptor<bool> {
   public:
    explicit SyncAdaptor(MetronomAU& audio) : audio_(audio) {}
    void valueChanged(void* dsp, const bool& value, bool apply) override;
    bool cachedValue(void* dsp, bool modulated) const override;

   private:
    MetronomAU& audio_;
    std::atomic<bool> remembered_{false};
  };

  static bool acceptableClickFile(const std::u16string& path);
  void setSync(MetronomAudioData* data, bool on);

  MetronomAudioData data_;
  SyncAdaptor syncAdaptor_{*this};
  mutable std::mutex filesMutex_;
  std::u16string firstClickFile_;
  std::u16string secondClickFile_;
};

class Metronom : public Component {
 public:
  static constexpr uint32_t kTypeId = 12000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Metronome"; }
  bool isFixedComponent() const override { return true; }
  MetronomAU* metronomAudio() const { return static_cast<MetronomAU*>(audio()); }

 protected:
  std::unique_ptr<ComponentAudioBase> createAudio() override;
};

}  // namespace VL::ORA::COMP
