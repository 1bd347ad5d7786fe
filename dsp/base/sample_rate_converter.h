#pragma once

// Multi-channel sample-rate converter.
//
// Modes chosen from the two rates: a plain copy for equal rates, polyphase
// integer-ratio up- and down-conversion with a 16-zero-crossing Kaiser
// windowed sinc (beta 8), and an arbitrary-ratio mode with a piecewise
// polynomial kernel of selectable quality. Every channel keeps its own
// history, so a stream may be converted in blocks of any size: when each
// call asks for exactly outputFrameCount(inFrames) output frames, the
// concatenated outputs equal the output of one call over the whole input,
// bit for bit.
//
// configure() and freeBuffers() allocate and free; process(), processBlock(),
// processList(), skip() and reset() never allocate and never throw.

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/base/audio_block.h"

namespace VL::AB {

class SampleRateConverter {
 public:
  enum Mode : uint32_t {
    kUnconfigured = 0,
    kArbitrary = 1,
    kCopy = 2,
    kIntegerUp = 3,    // whole-number factor other than 2
    kIntegerDown = 4,  // whole-number divisor other than 2
    kUpBy2 = 5,
    kDownBy2 = 6,
  };

  // Largest whole-number or fractional ratio accepted (either direction).
  static constexpr double kMaxRatio = 64.0;
  // Largest channel count accepted.
  static constexpr int kMaxChannels = 512;

  SampleRateConverter();
  ~SampleRateConverter();
  SampleRateConverter(const SampleRateConverter&) = delete;
  SampleRateConverter& operator=(const SampleRateConverter&) = delete;

  // Whether configure takes the two rates: both finite and positive, and
  // their ratio within kMaxRatio either way.
  static bool acceptsRates(float inRate, float outRate);

  // Sets the rates and the channel count and builds tables and histories.
  // Nothing happens (the stream position is kept) when both rates and the
  // channel count equal the configured ones. Quality 0, 1 or 2 chooses the
  // kernel of the arbitrary-ratio mode (other values count as 2). Rates
  // that are not finite and positive, a ratio beyond kMaxRatio or a channel
  // count outside 0..kMaxChannels leave the converter unconfigured and
  // return false. Allocation failure throws std::bad_alloc.
  bool configure(float inRate, float outRate, int channels, int quality);

  // Zeroes every channel's history and starts the phase afresh.
  void reset();
  // Frees the histories and tables; the converter becomes unconfigured.
  void freeBuffers();

  // Output frames that n further input frames allow (0 when unconfigured).
  int32_t outputFrameCount(int64_t n) const;
  // Input frames needed for m output frames.
  int32_t inputFrameCount(int32_t m) const;

  // Converts inFrames frames of every configured channel into outFrames
  // frames. A null input channel reads as silence; a null output channel is
  // converted and discarded. Output frames beyond what the input allows are
  // written as zeros. In copy mode inFrames frames of channelCount channels
  // are copied.
  void process(const float* const* inputs, int inFrames, float* const* outputs, int outFrames, int channelCount);
  // Converts one block into another; inFrames -1 means the source's frame
  // count, the output count is the destination's frame count. Silent
  // channels are not computed: their history is cleared and the destination
  // channel is marked silent. In copy mode the destination borrows the
  // source's buffers. The destination's events are replaced by the source's
  // (values scaled by the ratio).
  void processBlock(const ConstAudioBlock& source, AudioBlock& destination, int inFrames = -1);
  // The same over two lists of channel groups; group k feeds group k and
  // histories are numbered across the groups in order.
  void processList(const ChannelGroupList& source, ChannelGroupList& destination, int inFrames = -1);
  // Advances the phase as if inFrames had been converted into outFrames.
  void skip(int inFrames, int outFrames);

  Mode mode() const { return m_mode; }
  uint32_t channels() const { return m_channels; }
  float inRate() const { return m_inRate; }
  float outRate() const { return m_outRate; }
  float ratio() const { return m_ratio; }
  // Whole input frames per output frame (0 when converting up).
  uint32_t intStep() const { return m_intStep; }
  // Fractional step numerator over stepDen().
  float fracStep() const { return m_fracStep; }
  float stepDen() const { return m_stepDen; }
  // Input frames still to be taken before the next output (1 when fresh).
  int32_t pending() const { return m_pending; }
  // Position between input frames in units of 1 / stepDen() (0 when fresh).
  float phase() const { return m_phase; }
  // Delay in input frames.
  int32_t latencySamples() const { return m_latency; }
  uint32_t factor() const { return m_factor; }
  uint32_t taps() const { return m_taps; }
  uint32_t order() const { return m_order; }
  float gain() const { return m_gain; }
  // Outputs produced beyond what callers asked for and had to be dropped.
  uint64_t droppedOutputs() const { return m_dropped; }

  // The windowed sinc of the integer modes, K(a) for |a| < 8 (0 outside).
  static double kaiserSinc(double a);
  // Modified Bessel function of order 0 (polynomial approximation).
  static double besselI0(double x);
  // The arbitrary-ratio kernel of a quality at t.
  static double polynomialKernel(int quality, double t);

 private:
  struct ActiveChannel {
    const float* in;
    float* out;
    uint32_t index;
  };

  void buildInteger(uint32_t factor, bool up);
  void buildArbitrary(int quality);
  void allocateChannelState(uint32_t historyLen, uint32_t owedCapacity);
  void clearChannel(uint32_t c);
  void clearAllChannels();
  // Runs the stream state over one call with the active channels packed
  // into m_active[0 .. count).
  void run(uint32_t count, int inFrames, int outFrames);
  template <int M>
  void runMode(uint32_t count, int inFrames, int outFrames);
  void computeWeights(float f);
  void convertEvents(const ConstAudioBlock& source, AudioBlock& destination, int inFrames) const;

  Mode m_mode = kUnconfigured;
  uint32_t m_channels = 0;
  float m_inRate = 0.0f;
  float m_outRate = 0.0f;
  float m_ratio = 0.0f;
  uint32_t m_intStep = 0;
  float m_fracStep = 0.0f;
  float m_stepDen = 0.0f;
  int32_t m_latency = 0;
  int32_t m_pending = 1;
  float m_phase = 0.0f;
  uint32_t m_taps = 0;
  uint32_t m_order = 0;
  float m_gain = 1.0f;
  uint32_t m_factor = 1;
  int m_quality = 2;

  // History ring of each channel: 2 x m_historyLen floats (mirrored so the
  // last m_historyLen frames are always contiguous, oldest first), then the
  // owed-output queue. All channels live in one aligned allocation.
  uint32_t m_historyLen = 0;
  uint32_t m_stride = 0;
  uint32_t m_owedCapacity = 0;
  float* m_state = nullptr;
  std::vector<uint32_t> m_write;  // ring write position per channel
  uint32_t m_owedCount = 0;       // outputs produced but not yet delivered
  uint32_t m_owedRead = 0;
  uint64_t m_dropped = 0;

  // Integer modes: (factor - 1) x 16 taps for up-conversion (phase p at
  // row p - 1, oldest-first), or one row of 16 x factor taps for
  // down-conversion. Arbitrary mode: per-tap weight polynomials.
  float* m_table = nullptr;
  float* m_weights = nullptr;        // arbitrary mode scratch
  std::vector<float> m_breakpoints;  // arbitrary mode, per tap
  std::vector<ActiveChannel> m_active;
};

}  // namespace VL::AB
