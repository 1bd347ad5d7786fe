#pragma once

// The amplifiers a cabinet feeds, and the hand-over of its loudspeaker load
// to them. Every cabinet type uses it: "Cabinets & Mics" (its first
// sub-cabinet's cabinet), "Matched Cabinet" (its entry's load) and the
// amplifiers' matched cabinet (type 156000), which hands over only that no
// cabinet follows once it leaves the rack.
//
// The walk: from the component in front of the cabinet back to the front of
// its list, every component whose audio half is an amplifier is taken
// (nearest first); a cabinet-like type (kCabinetLikeTypes) ends the walk,
// as it feeds those in front of it itself.
//
// The list is an immutable array published with each processing list: the
// editing side builds a new one whenever the cabinet enters a list and
// publishes it with one atomic store; the array it replaces is retired and
// freed at the next rebuild, by when the list swap that stopped its use has
// happened. send may run on the audio thread (a load that changed in a
// block goes out after it): it reads the published array and never
// allocates, locks or waits. The feed is also the cabinet model's listener
// (CabinetListener), so the convolution cabinets' own notifications reach
// the amplifiers through it.
//
// Threads: rebuild and clear on the editing side; send on any thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "dsp/coefficients/speaker_load_coefficients.h"
#include "dsp/models/convolution/convolution_resources.h"

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;

class SpeakerLoadFeed : public VL::DSP::CabinetListener {
 public:
  static constexpr int32_t kMaxAmplifiers = 32;

  SpeakerLoadFeed();
  ~SpeakerLoadFeed();
  SpeakerLoadFeed(const SpeakerLoadFeed&) = delete;
  SpeakerLoadFeed& operator=(const SpeakerLoadFeed&) = delete;

  // Walks back from `cabinet` (see above) and publishes the amplifiers it
  // found. Editing side.
  void rebuild(const Component& cabinet);
  // Publishes an empty list. Editing side.
  void clear();
  // The load to every listed amplifier: an index outside 0..26 or no record
  // is no load. Any thread.
  void send(int32_t speakerIndex, const VL::DSP::SpeakerLoadRecord* record) const noexcept;
  // No load to every listed amplifier.
  void sendNoLoad() const noexcept { send(VL::DSP::kNoSpeakerLoad, nullptr); }
  // The cabinet models' notification: the message is the speaker index,
  // the data its record.
  void notifyCabinet(int32_t message, const void* data) noexcept override {
    send(message, static_cast<const VL::DSP::SpeakerLoadRecord*>(data));
  }

  int32_t count() const noexcept;
  ComponentAudioBase* amplifier(int32_t index) const noexcept;

 private:
  struct Amplifiers {
    int32_t count = 0;
    ComponentAudioBase* items[kMaxAmplifiers] = {};
  };
  void publish(std::unique_ptr<Amplifiers> next);

  std::atomic<const Amplifiers*> published_{nullptr};
  std::unique_ptr<Amplifiers> current_;
  std::unique_ptr<Amplifiers> retired_;
};

}  // namespace VL::ORA::COMP
