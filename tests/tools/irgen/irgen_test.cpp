#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dsp/base/audio_block.h"
#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/impulse_response_file.h"
#include "platform/stream.h"
#include "rack/tables/amp_name_lists.h"
#include "support/temp_folder.h"
#include "tools/irgen/cabinet_model.h"
#include "tools/irgen/fft.h"
#include "tools/irgen/ir_set.h"
#include "tools/irgen/min_phase.h"

namespace {

namespace fs = std::filesystem;
using namespace IrGen;

const fs::path kFixtureFolder =
    fs::path(AMPORA_IR_FIXTURE_PREFIX) / "share" / "Ampora 6" / "Content" / "Rurudoz Azaruzu Rur";

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int runGenerator(const std::string& arguments) {
  const std::string command = std::string("\"") + AMPORA_IRGEN + "\" " + arguments + " 2>/dev/null";
  return std::system(command.c_str());
}

struct Response {
  int32_t rate = 0;
  std::vector<std::vector<float>> channels;
};

// Reads a generated file the way the cabinet component will.
Response readResponse(const fs::path& path) {
  VL::MEDIA::registerImpulseResponseCodecs();
  Response response;
  VL::GP::MemoryStream payload;
  auto reader = VL::MEDIA::openImpulseResponseFile(path, payload, VL::ORA::kCabinetComponentTypeId);
  if (!reader) return response;
  VL::AB::AudioBlock block;
  const uint32_t frames = VL::MEDIA::readWholeStream(*reader, block);
  response.rate = reader->format().sampleRate;
  for (uint32_t c = 0; c < block.channelCount; ++c)
    response.channels.emplace_back(block.channel(c), block.channel(c) + frames);
  return response;
}

double energy(const std::vector<float>& x, size_t from, size_t to) {
  double e = 0.0;
  for (size_t i = from; i < to && i < x.size(); ++i) e += double(x[i]) * x[i];
  return e;
}

// Share of a channel's energy in its first `seconds`.
double energyShare(const std::vector<float>& x, int32_t rate, double seconds) {
  return energy(x, 0, size_t(seconds * rate)) / energy(x, 0, x.size());
}

// |H| in dB of a response at one frequency.
double gainDb(const std::vector<double>& x, double rate, double hz) {
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < x.size(); ++i) sum += x[i] * std::polar(1.0, -2.0 * M_PI * hz * double(i) / rate);
  return 20.0 * std::log10(std::abs(sum));
}

TEST(MinimumPhase, AMaximumPhasePairBecomesItsMinimumPhaseTwin) {
  // [0.5, 1] has its zero outside the unit circle; the same magnitude with
  // the zero inside is [1, 0.5].
  const size_t n = 1024;
  std::vector<Complex> spectrum(n);
  spectrum[0] = 0.5;
  spectrum[1] = 1.0;
  fft(spectrum, false);
  std::vector<double> magnitudes(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) magnitudes[k] = std::abs(spectrum[k]);
  const std::vector<double> h = minimumPhaseResponse(magnitudes, n);
  EXPECT_NEAR(h[0], 1.0, 1e-9);
  EXPECT_NEAR(h[1], 0.5, 1e-9);
  for (size_t i = 2; i < n; ++i) ASSERT_NEAR(h[i], 0.0, 1e-9) << i;
}

TEST(CabinetModel, TheResponseCarriesTheModelsMagnitude) {
  // After the minimum-phase step, the cut to 0.5 s and the fade, the
  // response still has the model's magnitude through the audible band:
  // high-passed below the cone resonance, rolled off above the voice coil.
  const double rate = 44100.0;
  for (bool variationB : {false, true}) {
    SCOPED_TRACE(variationB ? "B" : "A");
    const MicPlacement mic = micPlacement(variationB, false);
    const std::vector<double> h = cabinetResponse(9, mic, rate, size_t(0.5 * rate));
    for (double hz : {50.0, 100.0, 500.0, 1000.0, 2700.0, 4000.0, 8000.0, 15000.0}) {
      SCOPED_TRACE(hz);
      const double model = 20.0 * std::log10(cabinetMagnitude(speakerModel(9), mic, breakupSeed(9), hz));
      EXPECT_NEAR(gainDb(h, rate, hz), model, 0.05);
    }
  }
  const SpeakerModel& jump = speakerModel(9);
  const MicPlacement a = micPlacement(false, false);
  EXPECT_LT(cabinetMagnitude(jump, a, breakupSeed(9), 30.0), 0.2 * cabinetMagnitude(jump, a, breakupSeed(9), 1000.0));
  EXPECT_LT(cabinetMagnitude(jump, a, breakupSeed(9), 12000.0),
            0.1 * cabinetMagnitude(jump, a, breakupSeed(9), 1000.0));
}

TEST(GeneratedResponses, EveryFixtureIsFiniteDecayingAndFrontLoaded) {
  for (int32_t index = 0; index < VL::ORA::kAmpCount; ++index) {
    for (bool variationB : {false, true}) {
      const std::string cabinetName = VL::ORA::cabinetImpulseFileName(index, variationB);
      const std::string roomName = VL::ORA::roomImpulseFileName(index, variationB);
      SCOPED_TRACE(cabinetName);
      const Response cabinet = readResponse(kFixtureFolder / cabinetName);
      const Response room = readResponse(kFixtureFolder / roomName);
      ASSERT_EQ(cabinet.rate, 44100);
      ASSERT_EQ(room.rate, 44100);
      ASSERT_EQ(cabinet.channels.size(), 1u);
      ASSERT_EQ(room.channels.size(), 2u);
      EXPECT_EQ(cabinet.channels[0].size(), 22050u);
      EXPECT_EQ(room.channels[0].size(), 13230u);
      for (const Response* r : {&cabinet, &room})
        for (const auto& channel : r->channels)
          for (float v : channel) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 0.99f);

      // Minimum phase: the cabinet's energy sits at its start.
      const std::vector<float>& c = cabinet.channels[0];
      EXPECT_GT(energyShare(c, 44100, 0.002), 0.9);
      EXPECT_GT(energyShare(c, 44100, 0.02), 0.999);
      EXPECT_LT(energy(c, c.size() / 2, c.size()), 1e-9 * energy(c, 0, c.size()));
      // The room decays by its length: the last tenth lies 40 dB and more
      // below the second, and every channel differs from the other.
      for (const auto& channel : room.channels) {
        const size_t tenth = channel.size() / 10;
        EXPECT_LT(energy(channel, 9 * tenth, channel.size()), 1e-4 * energy(channel, tenth, 2 * tenth));
        EXPECT_GT(energyShare(channel, 44100, 0.002), 0.0);
      }
      EXPECT_NE(room.channels[0], room.channels[1]);
      // Both carry comparable energy, so the component's fixed levels set
      // their balance.
      const double ratio = energy(room.channels[0], 0, room.channels[0].size()) / energy(c, 0, c.size());
      EXPECT_GT(ratio, 0.5);
      EXPECT_LT(ratio, 2.0);
    }
  }
}

TEST(GeneratedResponses, VariationsAndAmplifiersDiffer) {
  const Response a = readResponse(kFixtureFolder / "Jump_A.aqir");
  const Response b = readResponse(kFixtureFolder / "Jump_B.aqir");
  const Response bass = readResponse(kFixtureFolder / "BassVuz_A.aqir");
  ASSERT_FALSE(a.channels.empty() || b.channels.empty() || bass.channels.empty());
  auto db = [](const Response& r, double hz) {
    return gainDb(std::vector<double>(r.channels[0].begin(), r.channels[0].end()), r.rate, hz);
  };
  // B's microphone is off the cone's axis: darker at the top.
  EXPECT_LT(db(b, 6000.0) - db(b, 1000.0), db(a, 6000.0) - db(a, 1000.0) - 3.0);
  // The bass cabinet reaches lower.
  EXPECT_GT(db(bass, 50.0) - db(bass, 1000.0), db(a, 50.0) - db(a, 1000.0) + 6.0);
}

TEST(Generator, TwoRunsWriteTheSameBytesAsTheBuild) {
  ampora_test::TempFolder first("irgen-first"), second("irgen-second");
  ASSERT_EQ(runGenerator("--out \"" + first.path().string() + "\" --rate 44100 --only 0,7,12"), 0);
  ASSERT_EQ(runGenerator("--out \"" + second.path().string() + "\" --rate 44100 --only 0,7,12"), 0);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(first.path())) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = fileBytes(entry.path());
    EXPECT_EQ(bytes, fileBytes(second.path() / name));
    EXPECT_EQ(bytes, fileBytes(kFixtureFolder / name));
    ++files;
  }
  EXPECT_EQ(files, 12u);
  EXPECT_TRUE(fs::exists(first.path() / "HotSolo_room_B.aqir"));
  EXPECT_TRUE(fs::exists(first.path() / "Torchvex_A.aqir"));
}

TEST(Generator, WrapsAWavFileAndRefusesAnythingElse) {
  ampora_test::TempFolder folder("irgen-wrap");
  const Response source = readResponse(kFixtureFolder / "Plex_room_A.aqir");
  ASSERT_EQ(source.channels.size(), 2u);
  const std::vector<uint8_t> wav = floatWavImage(source.channels, 48000);
  std::string error;
  ASSERT_TRUE(writeFileAtomically(folder.path() / "in.wav", wav, error)) << error;

  const fs::path out = folder.path() / "out.aqir";
  ASSERT_EQ(runGenerator("--wrap \"" + (folder.path() / "in.wav").string() + "\" \"" + out.string() + "\""), 0);
  const Response wrapped = readResponse(out);
  EXPECT_EQ(wrapped.rate, 48000);
  EXPECT_EQ(wrapped.channels, source.channels);
  // The WAV image travels unchanged behind the header.
  VL::GP::MemoryStream payload;
  ASSERT_TRUE(VL::MEDIA::openImpulseResponseFile(out, payload, VL::ORA::kCabinetComponentTypeId));
  EXPECT_EQ(std::vector<uint8_t>(payload.data(), payload.data() + wav.size()), wav);

  // Another component's id, given on the command line, goes into the header.
  const fs::path other = folder.path() / "other.aqir";
  ASSERT_EQ(
      runGenerator("--wrap \"" + (folder.path() / "in.wav").string() + "\" \"" + other.string() + "\" --id 88000"), 0);
  EXPECT_EQ(readResponse(other).rate, 0);

  ASSERT_TRUE(writeFileAtomically(folder.path() / "text.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'}, error));
  EXPECT_NE(runGenerator("--wrap \"" + (folder.path() / "text.wav").string() + "\" \"" +
                         (folder.path() / "text.aqir").string() + "\""),
            0);
  EXPECT_FALSE(fs::exists(folder.path() / "text.aqir"));
  EXPECT_NE(runGenerator("--out \"" + folder.path().string() + "\" --rate 44100 --only 23"), 0);
}

}  // namespace
