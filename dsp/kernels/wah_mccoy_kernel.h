#pragma once

// The "Vere Zov" circuit wah's sections, one frame, each in transposed
// direct form II with the feedback terms added: the fixed bass shelf, the
// pedal-swept band-pass and the pedal's treble shelf, chained a frame
// apart (the output lags the input by two frames). Inline.

namespace VL::DSP {

struct WahMcCoySections {
  struct Section {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float u = 0.0f, s1 = 0.0f, s2 = 0.0f;
    float run() noexcept {
      const float y = b0 * u + s1;
      s1 = b1 * u + a1 * y + s2;
      s2 = b2 * u + a2 * y;
      return y;
    }
    void clear() noexcept { u = s1 = s2 = 0.0f; }
  };
  Section shelf, band, treble;

  void reset() noexcept {
    shelf.clear();
    band.clear();
    treble.clear();
  }
  float run(float x) noexcept {
    shelf.u = x;
    const float y1 = shelf.run();
    const float y2 = band.run();
    const float y3 = treble.run();
    band.u = y1;
    treble.u = y2;
    return y3;
  }
};

}  // namespace VL::DSP
