#pragma once

// A gain ramp that one rack component owns and another applies to its own
// signal: the preset volume's tape-deck gain, which the first tape deck
// multiplies into the rack's signal near the rack's start, and the side-chain
// input's gain that the second deck applies.
//
// Only the owner steps its ramp. After every block (or section of a block)
// it has processed, and after its per-block ramp step, it publishes the
// ramp's current value and per-frame increment here; the reader applies
// them to the frames of its next section without stepping anything. Both
// sides move the value by the same repeated addition (advanced), so the
// reader's gains are the owner's to the bit. The link lives outside the
// owner's DSP image (in the owner's audio object), so it survives every copy
// of the image into a new process list, and a reader never holds a pointer
// into an image.
//
// The value and the increment travel as one 64-bit atomic, so a reader never
// sees the value of one publication with the increment of another. A reader
// with no link (no owner in the rack, or an owner not built yet) applies
// gain 1. Never allocates, locks or throws.

#include <atomic>
#include <cstdint>
#include <cstring>

namespace VL::DSP {

struct GainRampView {
  float current = 1.0f;    // the value before the next frame
  float increment = 0.0f;  // added before every frame
};

class GainRampLink {
 public:
  GainRampLink() noexcept { publish(GainRampView{}); }
  GainRampLink(const GainRampLink&) = delete;
  GainRampLink& operator=(const GainRampLink&) = delete;

  // Owner (audio thread).
  void publish(GainRampView view) noexcept { packed_.store(pack(view), std::memory_order_relaxed); }
  // Reader (audio thread); any thread may look.
  GainRampView read() const noexcept { return unpack(packed_.load(std::memory_order_relaxed)); }

  // The value after `frames` frames: `increment` added once per frame, as
  // apply multiplies it in.
  static float advanced(GainRampView view, int32_t frames) noexcept {
    float g = view.current;
    if (view.increment == 0.0f) return g;
    for (int32_t i = 0; i < frames; ++i) g += view.increment;
    return g;
  }

  // Reader: both channels times the gain of each frame (the increment added
  // before every frame). No link: nothing changes (gain 1). `right` may be
  // null.
  static void apply(const GainRampLink* link, float* left, float* right, int32_t frames) noexcept {
    if (link == nullptr || frames <= 0) return;
    const GainRampView view = link->read();
    float g = view.current;
    for (int32_t i = 0; i < frames; ++i) {
      g += view.increment;
      left[i] *= g;
      if (right != nullptr) right[i] *= g;
    }
  }

 private:
  static uint64_t pack(GainRampView view) noexcept {
    uint32_t c = 0;
    uint32_t i = 0;
    std::memcpy(&c, &view.current, sizeof c);
    std::memcpy(&i, &view.increment, sizeof i);
    return (uint64_t(i) << 32) | c;
  }
  static GainRampView unpack(uint64_t bits) noexcept {
    const uint32_t c = uint32_t(bits);
    const uint32_t i = uint32_t(bits >> 32);
    GainRampView view;
    std::memcpy(&view.current, &c, sizeof c);
    std::memcpy(&view.increment, &i, sizeof i);
    return view;
  }

  std::atomic<uint64_t> packed_{0};
};

}  // namespace VL::DSP
