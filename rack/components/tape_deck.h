#pragma once

// The two tape decks' DSP objects: the transport both decks share
// (TapeDeckBase) and the per-deck block processing (TapeDeck1AudioData,
// TapeDeck2AudioData).
//
// This build has no audio files yet: a deck's player and recorder are never
// open, so the decks run their resting path. Deck 1, per block: its gain
// ramp advances, its bus 69000 is silenced, the rack's signal is copied into
// the preset volume's bus 55000 (the dry signal) and multiplied by the
// preset volume's tape-deck gain (GainRampLink; none: gain 1). Deck 2: its
// ramp advances, deck 1's bus is added into the rack's signal, and the
// side-chain input's gain multiplies it (none: gain 1). The transport's
// flags, volumes, requests and texts behave as with files, so commands
// without a file change only their flags.
//
// Shared transport requests: TapeDeckSyncRequests lives in deck 1's audio
// object (outside every image); both decks' images point at it. Its bytes
// are atomics, written by the editing side and by both decks' block steps.
//
// Threads: setters on the editing side (or the audio thread for host
// automation), on the DSP object the edit access gives; process and
// endOfBlock on the audio thread, never allocating, locking or throwing;
// read-outs (peaks, lamp, flags) any thread (atomics).

#include <atomic>
#include <cstdint>
#include <string>

#include "dsp/base/effect_base.h"
#include "dsp/base/gain_ramp_link.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/models/ora_limiter.h"

namespace VL::ORA::COMP {

// The transport requests both decks share (ten bytes, all 0 at the start).
struct TapeDeckSyncRequests {
  enum Byte : int32_t {
    kSync = 0,
    kPlay = 1,
    kPlayTaken1 = 2,
    kPlayTaken2 = 3,
    kStop = 4,
    kStopTaken1 = 5,
    kStopTaken2 = 6,
    kFinish = 7,
    kFinishTaken1 = 8,
    kFinishTaken2 = 9,
    kCount = 10,
  };
  bool get(int32_t byte) const noexcept { return bytes[byte].load(std::memory_order_acquire) != 0; }
  void set(int32_t byte, bool on) noexcept { bytes[byte].store(on ? 1 : 0, std::memory_order_release); }

  std::atomic<uint8_t> bytes[kCount]{};
};

class alignas(64) TapeDeckBase : public VL::DSP::EffectBase {
 public:
  // Ramp lanes: 0 the playback gain, 1 the recording gain.
  static constexpr int kPlaybackLane = 0;
  static constexpr int kRecordLane = 1;
  static constexpr double kRampSeconds = 0.02;
  static constexpr float kLimiterLimit = 0.49999f;
  static constexpr float kLimiterRelease = 0.5f;
  static constexpr int32_t kMinimumLoopFrames = 256;

  explicit TapeDeckBase(bool master) noexcept : isMaster_(master) {}
  TapeDeckBase(const TapeDeckBase&) = default;
  TapeDeckBase& operator=(const TapeDeckBase&) = default;
  ~TapeDeckBase() override = default;

  // The volume law: (E(380.391 x + 819.609) - 0.012345679) x 1.0125 with E
  // the exponential table: below 1e-5 at 0, 1 at 1. x is kept within 0..1
  // (NaN: 0), so the gain is never negative or infinite.
  static float volumeToGain(float x) noexcept;
  // "%+5.1fdB" of the volume law in decibels, "-Inf dB" below 1e-5.
  static std::string volumeText(float x);
  // A position of `frames` frames at `rate` frames per second, computed in
  // single precision: "m:ss.hh" below one hour, "h:mm:ss" from one hour on;
  // "--:--.-" for a rate that is not positive.
  static std::string formatPosition(float rate, int64_t frames);

  // The shared request record (deck 1's audio object holds it); null: none.
  void setRequests(TapeDeckSyncRequests* requests) noexcept { requests_ = requests; }
  TapeDeckSyncRequests* requests() const noexcept { return requests_; }
  bool isMaster() const noexcept { return isMaster_; }
  bool isHidden() const noexcept { return hidden_.load(); }

  // --- Parameters --------------------------------------------------------------------

  // Synced: posted into the request record; otherwise startStop at once.
  void setPlay(bool on) noexcept;
  bool getPlay() const noexcept { return isActive(); }
  // On: a finish (posted when synced).
  void setStop(bool on) noexcept;
  // On: record mode (a new file comes with the files); off: a finish.
  void setRec(bool on) noexcept;
  bool getRec() const noexcept { return recording_.load(); }
  // While recording the record volume (lane 1), else the playback volume
  // (lane 0, while playing). Values are kept within 0..1; NaN is ignored.
  void setVolume(float x) noexcept;
  float getVolume() const noexcept { return recording_.load() ? recordVolume_.load() : volume_.load(); }
  void setRecordVolume(float x) noexcept;
  float getRecordVolume() const noexcept { return recordVolume_.load(); }
  // Loop points and position act on an open player; without one they
  // change nothing and the getters answer the resting values (no loop,
  // start 0, end 1, position 0).
  void setLoop(bool on) noexcept;
  bool getLoop() const noexcept;
  void setLoopStart(float x) noexcept;
  float getLoopStart() const noexcept;
  void setLoopEnd(float x) noexcept;
  float getLoopEnd() const noexcept;
  void setLoopStartHere(bool on) noexcept;
  void setLoopEndHere(bool on) noexcept;
  void setPlayPosition(float x) noexcept;
  float getPlayPosition() const noexcept { return reportedPosition(); }
  // 1 while recording with the limiter reducing, else 0.
  float displayLimitingLamp() const noexcept;

  // --- Transport -----------------------------------------------------------------------

  void startStop(bool on) noexcept;
  void finish() noexcept;
  bool isActive() const noexcept;
  float reportedPosition() const noexcept;
  int64_t lengthInFrames() const noexcept { return 0; }
  bool playerOpen() const noexcept { return false; }
  bool recorderOpen() const noexcept { return false; }
  // The record peaks while recording, else the play peaks; the pair
  // returned starts again from 0.
  void takePeakLevels(float& left, float& right) noexcept;
  std::string positionTextAt(float x) const;
  std::string lengthText() const;
  bool isPlaying() const noexcept { return playing_.load(); }

  // Hiding saves and clears the sync byte and fades the deck's playback
  // out; showing puts the saved sync value back.
  void setShown(bool shown) noexcept;

  // --- Audio thread --------------------------------------------------------------------

  // Once per block, after the block: the gain ramp, the end of a stop, the
  // posted requests, the limiter's fade step.
  void endOfBlock() noexcept;

  // --- Inspection ----------------------------------------------------------------------

  const VL::DSP::ParameterRamp<4>& gainRamp() const noexcept { return ramp_; }
  const VL::DSP::OraLimiter& limiter() const noexcept { return limiter_; }

 protected:
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

  // Process step 1: every lane's value moves by its increment x frames.
  void advanceRampBy(int32_t frames) noexcept;
  // Posts (synced) or runs a finish.
  void requestFinish() noexcept;
  // The sync value the deck restores when shown.
  virtual bool savedSync() const noexcept { return savedSync_.load(); }
  virtual void saveSync(bool on) noexcept { savedSync_.store(on); }

  TapeDeckSyncRequests* requests_ = nullptr;
  VL::DSP::RelaxedAtomic<float> volume_{1.0f};
  VL::DSP::RelaxedAtomic<float> recordVolume_{1.0f};
  VL::DSP::RelaxedAtomic<bool> recording_{false};
  VL::DSP::RelaxedAtomic<bool> playing_{false};
  VL::DSP::RelaxedAtomic<bool> stopAfterFade_{false};
  VL::DSP::RelaxedAtomic<bool> hidden_{true};
  VL::DSP::RelaxedAtomic<bool> savedSync_{false};
  bool isMaster_;
  VL::DSP::ParameterRamp<4> ramp_;
  VL::DSP::OraLimiter limiter_;
  VL::DSP::RelaxedAtomic<float> playPeaks_[2];
  VL::DSP::RelaxedAtomic<float> recordPeaks_[2];
};

class alignas(64) TapeDeck1AudioData : public TapeDeckBase {
 public:
  // Its pointers are its owner's request record and links.
  using CopiedAsImage = TapeDeck1AudioData;

  // Slots of process: the rack's signal pair, the deck's bus 69000, the
  // preset volume's bus 55000 (bus slots may be null: nothing is written).
  enum Slot : int32_t { kMainLeft = 0, kMainRight = 1, kOwnLeft = 2, kOwnRight = 3, kDryLeft = 4, kDryRight = 5 };

  TapeDeck1AudioData() noexcept : TapeDeckBase(true) {}

  // Speed 50..150 %, transpose -12..12 semitones, tune -50..50 cents,
  // panning 0..1, defeat 0..2 (values kept in range).
  void setSpeed(int32_t percent) noexcept;
  int32_t getSpeed() const noexcept { return speed_.load(); }
  void setPitch(int32_t semitones) noexcept;
  int32_t getPitch() const noexcept { return transpose_.load(); }
  void setTune(int32_t cents) noexcept;
  int32_t getTune() const noexcept { return tune_.load(); }
  void setPanning(float x) noexcept;
  float getPanning() const noexcept { return panning_.load(); }
  void setDefeat(int32_t mode) noexcept;
  int32_t getDefeat() const noexcept { return defeat_.load(); }
  void setInsertAtInput(bool on) noexcept { notInsertedAtInput_.store(!on); }
  bool getInsertAtInput() const noexcept { return !notInsertedAtInput_.load(); }
  void resetTransposition() noexcept;

  // The preset volume's tape-deck gain (its owner's link; null: gain 1).
  void setPresetVolumeLink(const VL::DSP::GainRampLink* link) noexcept { presetVolumeLink_ = link; }
  const VL::DSP::GainRampLink* presetVolumeLink() const noexcept { return presetVolumeLink_; }

  // One block (audio thread); nothing unless Active or FadingOut.
  void process(float* const* slots, int32_t frames) noexcept;

 private:
  VL::DSP::RelaxedAtomic<int32_t> defeat_{0};
  const VL::DSP::GainRampLink* presetVolumeLink_ = nullptr;
  VL::DSP::RelaxedAtomic<int32_t> transpose_{0};
  VL::DSP::RelaxedAtomic<int32_t> tune_{0};
  VL::DSP::RelaxedAtomic<int32_t> speed_{100};
  VL::DSP::RelaxedAtomic<bool> notInsertedAtInput_{true};
  VL::DSP::RelaxedAtomic<float> panning_{0.5f};
};

class alignas(64) TapeDeck2AudioData : public TapeDeckBase {
 public:
  // Its pointers are its owner's request record and links.
  using CopiedAsImage = TapeDeck2AudioData;

  // Slots of process: the rack's signal pair, deck 1's bus 69000.
  enum Slot : int32_t { kMainLeft = 0, kMainRight = 1, kDeck1Left = 2, kDeck1Right = 3 };

  TapeDeck2AudioData() noexcept : TapeDeckBase(false) {}

  // Stored; written into the request record's sync byte while shown.
  void setSyncToMaster(bool on) noexcept;
  bool getSyncToMaster() const noexcept { return syncToMaster_.load(); }

  // The side-chain input's gain (its owner's link; null: gain 1).
  void setSidechainLink(const VL::DSP::GainRampLink* link) noexcept { sidechainLink_ = link; }
  const VL::DSP::GainRampLink* sidechainLink() const noexcept { return sidechainLink_; }

  void process(float* const* slots, int32_t frames) noexcept;

 protected:
  // Deck 2 keeps the sync value in "Sync To Master".
  bool savedSync() const noexcept override { return syncToMaster_.load(); }
  void saveSync(bool on) noexcept override { syncToMaster_.store(on); }

 private:
  VL::DSP::RelaxedAtomic<bool> syncToMaster_{false};
  const VL::DSP::GainRampLink* sidechainLink_ = nullptr;
};

static_assert(VL::DSP::isImageCopyable<TapeDeck1AudioData>, "the process lists copy deck 1 as an image");
static_assert(VL::DSP::isImageCopyable<TapeDeck2AudioData>, "the process lists copy deck 2 as an image");

}  // namespace VL::ORA::COMP
