#pragma once

// What a convolution model shares between its images, and what it needs
// from the rack.
//
// A convolution model (ConvolutionBase and its subclasses) is copied as an
// image with its own copy operations: the rack keeps a private copy of
// every processed object and copies the edit copy in, and the old list still
// runs until a new one is swapped in. Its engines, the engine mutex, the
// hand-over flags, the worker's converter and blocks, the scratch arrays and
// the room's lines can be neither copied nor moved, so they live here, in
// one object owned by the model's audio object (the component binding) and
// outliving every image; each image holds a non-owning pointer to it. Only
// one image is processed at a time, so the images may share the audio
// thread's scratch arrays.
//
// Threads:
//   - the hand-over flags and the engine index are sequentially consistent
//     atomics, written by the "Audio Background Worker" (loading the spare
//     engine), the audio thread (running the engines, crossfading and
//     swapping) and the editing side (requests);
//   - the engine mutex is held by the worker while it loads the spare and
//     by prepare and release; the audio thread never takes it (reset only
//     tries it);
//   - the pass mutex keeps a second thread out of a load pass and guards the
//     converter and the impulse blocks, which only a pass uses;
//   - the listener slots are atomic pointers: bindings add and remove
//     listeners while the audio thread notifies them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dsp/base/aligned_buffer.h"
#include "dsp/base/audio_block.h"
#include "dsp/base/convolution/convolver.h"
#include "dsp/base/sample_rate_converter.h"
#include "dsp/models/convolution/air_aq.h"
#include "dsp/models/convolution/impulse_worker_link.h"

namespace VL::DSP {

// An object told which cabinet a cabinet model plays (the amplifiers that
// feed it, for example). Called on the audio thread: must not allocate,
// block or throw.
class CabinetListener {
 public:
  virtual void notifyCabinet(int32_t message, const void* data) noexcept = 0;

 protected:
  ~CabinetListener() = default;
};

// Why the last impulse load was refused.
enum class ImpulseLoadError : int32_t {
  kNone = 0,
  kNoFrames,          // fillImpulse returned no frames
  kBadChannels,       // no channel array, or a stereo impulse with one channel
  kBadRate,           // rate 0, negative, not finite, or beyond the converter's ratio
  kTooLong,           // longer than the engine accepts (before or after conversion)
  kNotFinite,         // a sample that is not a finite number
  kConversionFailed,  // the converter could not be set up
  kEngineFailed,      // the engine could not take the impulse (memory)
  kFillFailed,        // fillImpulse threw
};

class ConvolutionResources {
 public:
  // The hand-over of a loaded spare engine to the audio thread.
  enum Handover : int32_t {
    kIdle = 0,         // nothing handed over
    kSwapReady = 1,    // the spare holds a new impulse; the audio thread has not taken it
    kCrossfading = 2,  // the audio thread crossfades to the spare and then swaps
  };
  static constexpr int kMaxListeners = 16;

  ConvolutionResources() noexcept;
  virtual ~ConvolutionResources();
  ConvolutionResources(const ConvolutionResources&) = delete;
  ConvolutionResources& operator=(const ConvolutionResources&) = delete;

  // --- The rack side ------------------------------------------------------------

  // Set by the component binding before the model is registered with the
  // worker; null (the default) sends no wake-ups and never waits.
  void setWorkerLink(ImpulseWorkerLink* link) noexcept { link_.store(link); }
  ImpulseWorkerLink* workerLink() const noexcept { return link_.load(); }

  // --- Engines (created by the model's initialisation) ----------------------------

  // Replaces the pair with two new, uninitialised engines. Throws
  // std::bad_alloc. Editing thread, under the engine mutex.
  void createEngines();
  // Releases and deletes both engines. Editing thread, under the engine
  // mutex.
  void destroyEngines() noexcept;
  Convolver* engine(int32_t index) const noexcept { return engines_[index & 1].get(); }
  bool hasEngines() const noexcept { return engines_[0] != nullptr && engines_[1] != nullptr; }

  // --- Listeners ------------------------------------------------------------------

  // False when the listener is null, already there, or all slots are taken.
  bool addListener(CabinetListener* listener) noexcept;
  void removeListener(CabinetListener* listener) noexcept;
  void clearListeners() noexcept;
  template <class F>
  void forEachListener(F&& f) const noexcept {
    for (const auto& slot : listeners_)
      if (CabinetListener* l = slot.load()) f(*l);
  }
  int listenerCount() const noexcept;

  // --- Hand-over state (see ConvolutionBase for who writes what) ------------------

  std::mutex engineMutex;
  std::mutex passMutex;
  std::atomic<int32_t> activeIndex{0};                  // the engine the audio thread plays
  std::atomic<bool> stereoImpulse[2] = {false, false};  // per engine
  // Per engine: it still holds the silent placeholder of the initialisation
  // (no load has reached it since).
  std::atomic<bool> placeholder[2] = {true, true};
  std::atomic<int32_t> handover{kIdle};
  std::atomic<bool> rebuildPending{false};
  std::atomic<bool> restartRequest{false};
  std::atomic<bool> loaderEnabled{false};
  std::atomic<bool> spareLoading{false};   // the worker writes the spare
  std::atomic<bool> spareInUse{false};     // the audio thread is inside the engines
  std::atomic<uint64_t> requestSerial{0};  // counts rebuild requests
  // What the worker needs of the model (mirrors of the image's state, which
  // only the audio and editing side may read).
  std::atomic<bool> modelInitialised{false};
  std::atomic<bool> modelRunning{false};  // active or fading
  std::atomic<bool> stereoParameter{false};
  std::atomic<float> engineRate{1.0f};

  // --- Worker-only buffers (under the pass mutex) ---------------------------------

  VL::AB::SampleRateConverter converter;
  VL::AB::AudioBlock impulse;
  VL::AB::AudioBlock converted;

  // --- Audio-thread scratch (allocated by prepare) ---------------------------------

  AlignedBuffer scratch;     // the base's block arrays
  AlignedBuffer spareInput;  // the cabinet's spare-engine input pair
  AirRoomLines roomLines;    // the cabinet's room member

  // --- Load report (worker writes, anyone reads) ------------------------------------

  std::atomic<uint64_t> completedLoads{0};
  std::atomic<uint64_t> refusedLoads{0};
  std::atomic<int32_t> lastError{int32_t(ImpulseLoadError::kNone)};
  std::atomic<int64_t> loadedFrames{0};      // frames of the last impulse loaded
  std::atomic<int32_t> loadedChannels{0};    // its engine channel count
  std::atomic<bool> loadedConverted{false};  // whether it was converted
  std::atomic<double> loadedGain{1.0};       // the level factor of the conversion

 protected:
  // A new engine (tests give engines whose allocation fails).
  virtual std::unique_ptr<Convolver> makeEngine();

 private:
  std::unique_ptr<Convolver> engines_[2];
  std::atomic<CabinetListener*> listeners_[kMaxListeners];
  std::atomic<ImpulseWorkerLink*> link_{nullptr};
};

}  // namespace VL::DSP
