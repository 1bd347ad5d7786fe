// Loading the M1 rack's chunk (an amplifier and its cabinet) into the built
// module while a sine plays, as a host does it: the blocks come at the pace
// of real time while the state loads between two of them. A cabinet that
// has no response yet is never heard passing the amplifier alone: no sample
// of the half second after the load is louder than the steady output, and
// the sound that comes back has the cabinet's fall above 5 kHz from its
// first 50 ms on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "loaded_module_fixture.h"
#include "tools/vst-host/vst_host.h"

namespace {

using namespace vsthost;
using namespace VL::VST2;
using ampora_test::LoadedModuleTest;

// The M1 rack's chunk that tools/m1-rack-chunk writes at build time.
const std::string kM1Chunk = std::string(AMPORA_BINARY_DIR) + "/content/m1-rack.chunk";
constexpr double kPi = 3.14159265358979323846;

// The energy of a Hann-windowed stretch in the band [low, high) Hz, in
// decibels of the stretch's whole energy (a plain DFT: the stretches are
// short).
double bandShareDb(const std::vector<float>& x, size_t from, size_t frames, double rate, double low, double high) {
  std::vector<double> w(frames);
  for (size_t i = 0; i < frames; ++i)
    w[i] = double(x[from + i]) * (0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(frames)));
  double band = 0.0, all = 0.0;
  for (size_t k = 1; k < frames / 2; ++k) {
    double re = 0.0, im = 0.0;
    const double step = 2.0 * kPi * double(k) / double(frames);
    for (size_t i = 0; i < frames; ++i) {
      re += w[i] * std::cos(step * double(i));
      im -= w[i] * std::sin(step * double(i));
    }
    const double e = re * re + im * im;
    const double f = double(k) * rate / double(frames);
    all += e;
    if (f >= low && f < high) band += e;
  }
  return 10.0 * std::log10(std::max(band, 1e-30) / std::max(all, 1e-30));
}

double peakOf(const std::vector<std::vector<float>>& out, size_t from, size_t to) {
  float peak = 0.0f;
  for (const auto& channel : out)
    for (size_t i = from; i < to && i < channel.size(); ++i) peak = std::max(peak, std::fabs(channel[i]));
  return double(peak);
}

class VstRackLoadTest : public LoadedModuleTest {};

TEST_F(VstRackLoadTest, LoadingTheM1RackWhileASinePlaysNeverPassesTheAmplifierWithoutItsCabinet) {
  std::ifstream file(kM1Chunk, std::ios::binary);
  const std::vector<uint8_t> m1((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  const struct {
    double rate;
    int32_t block;
  } cases[] = {{48000.0, 256}, {44100.0, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, blocks of " + std::to_string(c.block));
    HostConfig config;
    config.sampleRate = c.rate;
    config.blockSize = c.block;
    std::string error;
    auto plugIn = Instance::create(module_, config, error);
    ASSERT_NE(plugIn, nullptr) << error;
    plugIn->open();
    // The rack before the load is silent (its master level, a host
    // parameter, at its lowest), so that nothing the old rack fades out with
    // is taken for the new one's sound; the chunk brings its own master
    // level.
    int32_t master = -1;
    for (int32_t index = 256; index < 512 && master < 0; ++index)
      if (plugIn->parameterName(index) == "Rac.Mas") master = index;
    ASSERT_GE(master, 0) << "the rack's master level is a host parameter";
    plugIn->setParameter(master, 0.0f);

    // A 220 Hz sine at a guitar's DI level, on both inputs: 0.5 s through
    // the default rack, the load, then 2.5 s; the blocks at the pace of
    // real time, so the plug-in's worker has the time a host gives it, and
    // an idle call after every eighth block, as our test host sends them.
    const size_t before = size_t(0.5 * c.rate) / size_t(c.block) * size_t(c.block);
    const size_t total = before + size_t(2.5 * c.rate);
    std::vector<std::vector<float>> out(2, std::vector<float>(total, 0.0f));
    std::vector<std::vector<float>> in(2, std::vector<float>(size_t(c.block)));
    const auto blockTime = std::chrono::duration<double>(double(c.block) / c.rate);
    auto next = std::chrono::steady_clock::now();
    for (size_t done = 0; done < total; done += size_t(c.block)) {
      if (done == before) {
        ASSERT_TRUE(plugIn->setChunk(m1));
      }
      const size_t n = std::min(size_t(c.block), total - done);
      for (auto& channel : in) channel.resize(n);
      for (size_t i = 0; i < n; ++i)
        in[0][i] = in[1][i] = float(0.3 * std::sin(2.0 * kPi * 220.0 * double(done + i) / c.rate));
      const auto result = plugIn->processPlanar(in);
      ASSERT_EQ(result.size(), 2u);
      for (size_t ch = 0; ch < 2; ++ch)
        std::copy(result[ch].begin(), result[ch].end(), out[ch].begin() + std::ptrdiff_t(done));
      if ((done / size_t(c.block)) % 8 == 7) plugIn->dispatch(effIdle);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
      std::this_thread::sleep_until(next);
    }
    plugIn->close();

    // The steady output: the last half second.
    const double steady = peakOf(out, total - size_t(0.5 * c.rate), total);
    ASSERT_GT(steady, 1e-3) << "the M1 rack plays";
    const double afterLoad = peakOf(out, before, before + size_t(0.5 * c.rate));
    EXPECT_LE(20.0 * std::log10(afterLoad / steady), 1.0)
        << "the half second after the load peaks at " << afterLoad << ", the steady output at " << steady;

    // Where the sound comes back: the first sample after the load above
    // -20 dB of the steady peak, once the output has been below -40 dB (the
    // old rack faded out, the new one not yet heard) for at least 1 ms.
    size_t quietRun = 0, returns = total;
    bool wasQuiet = false;
    for (size_t i = before; i < total && returns == total; ++i) {
      const double v = std::max(std::fabs(out[0][i]), std::fabs(out[1][i]));
      if (v < steady * 0.01) {
        if (++quietRun >= size_t(0.001 * c.rate)) wasQuiet = true;
      } else {
        quietRun = 0;
        if (wasQuiet && v > steady * 0.1) returns = i;
      }
    }
    if (!wasQuiet) returns = before;
    const size_t window = size_t(0.05 * c.rate);
    ASSERT_LE(returns + window, total) << "the sound came back";
    // The cabinet's fall: each band above 5 kHz holds at most a 6 dB larger
    // share of the first 50 ms than of the settled sound (the amplifier
    // alone has its harmonics there 20 dB and more above the cabinet's).
    const double bands[][2] = {{5000.0, 8000.0}, {8000.0, c.rate / 2.0}};
    for (const auto& band : bands) {
      const double first = bandShareDb(out[0], returns, window, c.rate, band[0], band[1]);
      const double settled = bandShareDb(out[0], total - window, window, c.rate, band[0], band[1]);
      EXPECT_LE(first, settled + 6.0) << band[0] << " to " << band[1] << " Hz in the first 50 ms after the sound "
                                      << "returned, " << double(returns - before) / c.rate
                                      << " s after the load: " << first << " dB of the whole; settled: " << settled
                                      << " dB";
    }
  }
}

}  // namespace
