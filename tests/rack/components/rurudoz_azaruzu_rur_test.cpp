#include "rack/components/rurudoz_azaruzu_rur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dsp/base/audio_block.h"
#include "dsp/base/sample_rate_converter.h"
#include "host/core/audio_worker.h"
#include "host/core/thread_helpers.h"
#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/impulse_response_file.h"
#include "platform/debug_log.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/component_descriptor.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/parameter.h"
#include "rack/database/audio_rack.h"
#include "rack/database/component_types.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "rack/tables/amp_name_lists.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "tests/media/wav_images.h"

#include "support/running_application.h"

namespace {

namespace fs = std::filesystem;
using VL::AB::AudioBlock;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::RurudozAzaruzuRur;
using VL::ORA::COMP::RurudozAzaruzuRurAU;

constexpr float kCabinetLevel = 0.12589254f;  // -18 dB
constexpr float kRoomLevel = 0.04466836f;     // -27 dB
// The levels come from the interpolated exponential table: within 2e-5 of
// the exact gains.
float tolerance(float expected) { return 2e-5f * std::fabs(expected) + 1e-8f; }

fs::path fixtureFolder(const fs::path& prefix) {
  return prefix / "share" / "Ampora 6" / "Content" / VL::ORA::kCabinetImpulseFolderName;
}

// A response file as the product's reader gives it.
struct Response {
  AudioBlock block;
  float rate = 0.0f;
};
void readFixture(const std::string& name, Response& r) {
  VL::GP::MemoryStream payload;
  auto reader = VL::MEDIA::openImpulseResponseFile(fixtureFolder(AMPORA_IR_FIXTURE_PREFIX) / name, payload,
                                                   VL::ORA::kCabinetComponentTypeId);
  if (reader) {
    r.rate = float(reader->format().sampleRate);
    VL::MEDIA::readWholeStream(*reader, r.block);
  }
}

// Sample `i` of a response's channel as the component copies it (one
// channel serves both).
float sampleOf(const AudioBlock& block, uint32_t channel, uint32_t i) {
  return block.channel(std::min(channel, block.channelCount - 1))[i];
}

// A cabinet component on its own (no rack), reading the 44.1 kHz fixtures;
// the debug lines it writes are kept.
class CabinetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::MEDIA::registerImpulseResponseCodecs();
    environment_.set("VL_INSTALL_PREFIX", AMPORA_IR_FIXTURE_PREFIX);
    VL::GP::setDebugOutputFunction([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(logMutex_);
      log_ += text;
    });
  }
  void TearDown() override { VL::GP::setDebugOutputFunction(nullptr); }

  std::unique_ptr<RurudozAzaruzuRur> makeCabinet() {
    auto cabinet = std::make_unique<RurudozAzaruzuRur>();
    cabinet->configure();
    return cabinet;
  }
  static RurudozAzaruzuRurAU& audioOf(RurudozAzaruzuRur& c) { return *c.cabinetAudio(); }
  static VL::DSP::RurudozAzaruzuRurResources& resourcesOf(RurudozAzaruzuRur& c) { return audioOf(c).resources(); }
  // The input slot written last.
  static const VL::DSP::RurudozAzaruzuRurResources::Slot& latestSlot(RurudozAzaruzuRur& c) {
    return resourcesOf(c).inputSlots[resourcesOf(c).latestSlot.load()];
  }
  // Whether the slot holds exactly the two files' samples.
  static ::testing::AssertionResult slotHolds(const VL::DSP::RurudozAzaruzuRurResources::Slot& slot,
                                              const std::string& cabinetFile, const std::string& roomFile) {
    Response cabinet;
    readFixture(cabinetFile, cabinet);
    Response room;
    readFixture(roomFile, room);
    if (slot.cabinet.frames != cabinet.block.frames || slot.room.frames != room.block.frames)
      return ::testing::AssertionFailure() << "frame counts " << slot.cabinet.frames << "/" << slot.room.frames;
    if (slot.cabinetRate != cabinet.rate || slot.roomRate != room.rate)
      return ::testing::AssertionFailure() << "rates " << slot.cabinetRate << "/" << slot.roomRate;
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < cabinet.block.frames; i += 7)
        if (slot.cabinet.channel(c)[i] != sampleOf(cabinet.block, c, i))
          return ::testing::AssertionFailure() << "cabinet sample " << i << " of channel " << c;
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < room.block.frames; i += 7)
        if (slot.room.channel(c)[i] != sampleOf(room.block, c, i))
          return ::testing::AssertionFailure() << "room sample " << i << " of channel " << c;
    return ::testing::AssertionSuccess();
  }
  std::string log() {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
  }
  // Runs blocks until the worker has loaded an impulse and its hand-over is
  // done (at most about a second of waiting).
  template <class Process>
  static bool runUntilLoaded(const VL::DSP::RurudozAzaruzuRurResources& resources, Process process) {
    for (int block = 0; block < 3000; ++block) {
      process();
      if (resources.completedLoads.load() >= 1 && !resources.rebuildPending.load() &&
          resources.handover.load() == VL::DSP::ConvolutionResources::kIdle)
        return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  // The played response of both channels equals the cabinet response at
  // -18 dB plus a fifth of the room response at -27 dB (X-Fade 0.2), both
  // converted to 88.2 kHz as the component converts them, to -60 dB of the
  // peak.
  static void expectTheMixAtRackRate(const std::vector<float> (&played)[2], int32_t frames) {
    Response cab, room;
    readFixture("ACBox_A.aqir", cab);
    readFixture("ACBox_room_A.aqir", room);
    auto convert = [](const Response& r, uint32_t channel) {
      VL::AB::SampleRateConverter converter;
      converter.configure(r.rate, 88200.0f, 2, 2);
      const int32_t n = converter.outputFrameCount(r.block.frames);
      std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
      const float* in[2] = {r.block.channel(0), r.block.channel(std::min(1u, r.block.channelCount - 1))};
      float* out[2] = {a.data(), b.data()};
      converter.process(in, int(r.block.frames), out, n, 2);
      std::vector<float>& picked = channel == 0 ? a : b;
      for (float& x : picked) x *= r.rate / 88200.0f;
      return picked;
    };
    for (uint32_t ch = 0; ch < 2; ++ch) {
      SCOPED_TRACE(ch);
      ASSERT_GE(played[ch].size(), size_t(frames));
      const std::vector<float> c = convert(cab, ch);
      const std::vector<float> r = convert(room, ch);
      float peak = 0.0f, error = 0.0f;
      for (int32_t i = 0; i < frames; ++i) {
        const float expected = (size_t(i) < c.size() ? kCabinetLevel * c[size_t(i)] : 0.0f) +
                               (size_t(i) < r.size() ? 0.2f * kRoomLevel * r[size_t(i)] : 0.0f);
        peak = std::max(peak, std::fabs(expected));
        error = std::max(error, std::fabs(played[ch][size_t(i)] - expected));
      }
      ASSERT_GT(peak, 0.01f);
      EXPECT_LT(error, 1e-3f * peak) << "within -60 dB of the peak";
    }
  }

  // A writable copy of the fixture content below `prefix`, which the
  // cabinets read from then on; its cabinet folder is returned.
  fs::path useCopyOfTheContent(const ampora_test::TempFolder& prefix) {
    const fs::path folder = fixtureFolder(prefix.path());
    fs::create_directories(folder.parent_path());
    fs::copy(fixtureFolder(AMPORA_IR_FIXTURE_PREFIX), folder);
    environment_.set("VL_INSTALL_PREFIX", prefix.path().string());
    return folder;
  }

  ampora_test::ScopedEnvironment environment_;
  std::mutex logMutex_;
  std::string log_;
};

TEST_F(CabinetTest, ANewCabinetReadsItsFirstPairAndReadsAgainOnlyForAChange) {
  // The registry makes the component of type 156000.
  const VL::ORA::DB::ComponentType* type = VL::ORA::DB::findComponentType(RurudozAzaruzuRur::kTypeId);
  ASSERT_NE(type, nullptr);
  std::unique_ptr<VL::ORA::COMP::Component> made = VL::ORA::DB::describeComponentType(*type)->create();
  EXPECT_NE(dynamic_cast<RurudozAzaruzuRur*>(made.get()), nullptr);

  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  const std::vector<std::pair<const char*, float>> starts = {{"LL", 0.0f},  {"MV", 0.7f}, {"c", 0.2f},
                                                             {"Cab", 0.0f}, {"V", 0.0f},  {"st", 1.0f}};
  for (const auto& [id, value] : starts) {
    SCOPED_TRACE(id);
    ASSERT_NE(audio.findParameter(id), nullptr);
    EXPECT_FLOAT_EQ(audio.findParameter(id)->asFloat(), value);
  }
  EXPECT_EQ(audio.getParamCabinet(), 0);
  EXPECT_EQ(audio.loadedPairs(), 1u) << "creating the parameters reads cabinet 0";
  EXPECT_TRUE(slotHolds(latestSlot(*cabinet), "ACBox_A.aqir", "ACBox_room_A.aqir"));

  // "Cab A/B" on: the B pair.
  audio.findParameter("V")->setValue(true);
  EXPECT_EQ(audio.loadedPairs(), 2u);
  EXPECT_TRUE(slotHolds(latestSlot(*cabinet), "ACBox_B.aqir", "ACBox_room_B.aqir"));

  // Unchanged values read nothing, through the parameter or the setter.
  audio.findParameter("V")->setValue(true);
  audio.findParameter("Cab")->setValue(0);
  EXPECT_TRUE(audio.setParamCabinet(0));
  EXPECT_TRUE(audio.setParamCabinetVariation(true));
  EXPECT_EQ(audio.loadedPairs(), 2u);

  // The index the lists disagree on names its files "Torchvex".
  audio.findParameter("Cab")->setValue(12);
  EXPECT_EQ(audio.loadedPairs(), 3u);
  EXPECT_TRUE(slotHolds(latestSlot(*cabinet), "Torchvex_B.aqir", "Torchvex_room_B.aqir"));

  // The rack's stereo switching acts on "st".
  EXPECT_EQ(cabinet->stereoParameterId(), "st");
  EXPECT_TRUE(cabinet->isStereo());
  cabinet->setStereo(false);
  EXPECT_FALSE(audio.findParameter("st")->asBool());
  EXPECT_FALSE(audio.ownDsp().stereoInput());
}

TEST_F(CabinetTest, ACabinetOutsideTheTableChangesNothingAndTellsTheUser) {
  VL::ORA::DB::Database database;
  database.initialise();
  std::vector<std::string> messages;
  database.uiDatabase()->addMessageListener(
      1, [&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
  auto cabinet = std::make_unique<RurudozAzaruzuRur>();
  cabinet->setDatabase(&database);
  cabinet->configure();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  audio.findParameter("Cab")->setValue(3);
  ASSERT_EQ(audio.loadedPairs(), 2u);

  enum class Route { kParameter, kSetter, kAudioThread };
  const struct {
    int32_t number;
    Route route;
  } cases[] = {{23, Route::kParameter}, {-1, Route::kParameter}, {1000, Route::kParameter},
               {23, Route::kSetter},    {-1, Route::kSetter},    {1000, Route::kAudioThread}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " route " << int(c.route));
    messages.clear();
    switch (c.route) {
      case Route::kParameter:
        EXPECT_NO_THROW(audio.findParameter("Cab")->setValue(c.number));
        break;
      case Route::kSetter:
        EXPECT_FALSE(audio.setParamCabinet(c.number));
        break;
      case Route::kAudioThread: {
        // A controller on the audio thread: nothing is read there; the
        // timer's next tick applies the change on its own thread.
        {
          VL::AB::AudioContextScope audioThread;
          EXPECT_NO_THROW(audio.findParameter("Cab")->setValue(c.number));
        }
        EXPECT_TRUE(messages.empty()) << "nothing happens on the audio thread";
        audio.handleEvent(RurudozAzaruzuRurAU::kTimerEvent, nullptr, 0);
        break;
      }
    }
    EXPECT_EQ(messages, std::vector<std::string>{"Error: Unknown cabinet " + std::to_string(c.number)});
    EXPECT_EQ(audio.getParamCabinet(), 3);
    EXPECT_EQ(audio.findParameter("Cab")->asInt(), 3) << "the parameter shows the cabinet kept";
    EXPECT_EQ(audio.loadedPairs(), 2u);
    EXPECT_TRUE(slotHolds(latestSlot(*cabinet), "CoolPlex_A.aqir", "CoolPlex_room_A.aqir"));
  }
  // A valid number set on the audio thread loads at the next tick.
  {
    VL::AB::AudioContextScope audioThread;
    audio.findParameter("Cab")->setValue(5);
  }
  EXPECT_EQ(audio.loadedPairs(), 2u);
  audio.handleEvent(RurudozAzaruzuRurAU::kTimerEvent, nullptr, 0);
  EXPECT_EQ(audio.getParamCabinet(), 5);
  EXPECT_EQ(audio.loadedPairs(), 3u);
  cabinet.reset();
  database.shutdown();
}

TEST_F(CabinetTest, FilesThatCannotBeUsedKeepThePreviousResponsesAndTheLogNamesThem) {
  ampora_test::TempFolder prefix("cabinet-content");
  const fs::path folder = useCopyOfTheContent(prefix);

  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  ASSERT_EQ(audio.loadedPairs(), 1u);

  std::vector<char> valid(fs::file_size(folder / "Jump_A.aqir"));
  std::ifstream(folder / "Jump_A.aqir", std::ios::binary).read(valid.data(), std::streamsize(valid.size()));
  auto write = [](const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  };
  std::vector<char> otherId = valid;  // another cabinet component's id (88000) at offset 8
  otherId[8] = char(0xC0);
  otherId[9] = char(0x57);
  otherId[10] = char(0x01);
  otherId[11] = 0;
  std::vector<char> cut(valid.begin(), valid.begin() + std::ptrdiff_t(valid.size() / 2));

  const struct {
    int32_t number;
    const char* file;
    std::vector<char> bytes;  // empty with `remove`
    bool remove;
  } cases[] = {
      {1, "BassVuz_A.aqir", {}, true},                      // missing
      {2, "Zedazi_room_A.aqir", {}, false},                 // empty
      {3, "CoolPlex_A.aqir", {'n', 'o', 'i', 'r'}, false},  // not a response file
      {4, "Devavivaz_room_A.aqir", otherId, false},         // refused id
      {5, "HighWhite_A.aqir", cut, false},                  // cut inside the payload
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.remove)
      fs::remove(folder / c.file);
    else
      write(folder / c.file, c.bytes);
    const std::string before = log();
    EXPECT_FALSE(audio.setParamCabinet(c.number));
    EXPECT_EQ(audio.loadedPairs(), 1u);
    EXPECT_TRUE(slotHolds(latestSlot(*cabinet), "ACBox_A.aqir", "ACBox_room_A.aqir"));
    EXPECT_NE(log().find(c.file, before.size()), std::string::npos) << log().substr(before.size());
  }
  // The offset of the id above is the header's: the unchanged file loads.
  write(folder / "Devavivaz_room_A.aqir", valid);
  EXPECT_TRUE(audio.setParamCabinet(6));
}

// A cabinet response file of `frames` frames of a decaying mono response at
// the rate.
void writeResponseFile(const fs::path& path, uint32_t rate, uint32_t frames) {
  std::vector<float> samples(frames);
  for (uint32_t i = 0; i < frames; ++i) samples[i] = std::pow(0.999f, float(i % 4096)) * (i % 2 == 0 ? 0.5f : -0.25f);
  const ampora_media_test::Bytes wav =
      ampora_media_test::simpleWav(3, 1, rate, 32, ampora_media_test::floatSamples(samples));
  const std::vector<uint8_t> file =
      VL::MEDIA::encodeImpulseResponseFile(wav, VL::MEDIA::kCabinetImpulseVersion, VL::ORA::kCabinetComponentTypeId);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// What the worker would play now: the impulse's rate and samples; no
// samples while the model has nothing to play.
struct Played {
  double rate = 0.0;
  std::vector<float> samples[2];
  bool operator==(const Played& o) const {
    return rate == o.rate && samples[0] == o.samples[0] && samples[1] == o.samples[1];
  }
};
Played played(VL::DSP::RurudozAzaruzuRur& model) {
  AudioBlock impulse;
  impulse.allocate(2, 1);
  Played out;
  bool stereo = false;
  if (!model.buildImpulse(impulse, out.rate, stereo)) return out;
  for (uint32_t c = 0; c < 2; ++c) out.samples[c].assign(impulse.channel(c), impulse.channel(c) + impulse.frames);
  return out;
}

// In an 88.2 kHz rack the converter takes rates from 1,378.125 Hz to
// 5,644,800 Hz; a response it refuses, or a pair that cannot be read, is
// refused before it reaches the model.
TEST_F(CabinetTest, ARefusedRateOrAFailedLoadKeepsThePlayingPairAndItsNumberAndAChoiceRetries) {
  ampora_test::TempFolder prefix("cabinet-refusals");
  const fs::path folder = useCopyOfTheContent(prefix);

  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  VL::DSP::RurudozAzaruzuRur& model = audio.ownDsp();
  auto& resources = audio.resources();
  model.prepare(88200.0f, 128, 1);
  audio.findParameter("Cab")->setValue(3);
  ASSERT_EQ(audio.getParamCabinet(), 3);
  const Played before = played(model);
  ASSERT_FALSE(before.samples[0].empty());

  enum class Fault { kMissing, kRate };
  const struct {
    const char* what;
    int32_t number;
    bool variation;  // the variation switch is chosen in place of the number
    bool room;       // the room's file in place of the cabinet's
    Fault fault;
    uint32_t rate;
    uint32_t frames;
  } cases[] = {
      {"a missing file", 1, false, false, Fault::kMissing, 0, 0},
      {"a missing room file", 2, false, true, Fault::kMissing, 0, 0},
      {"a rate too low", 4, false, false, Fault::kRate, 1000, 4096},
      {"a room rate too low", 5, false, true, Fault::kRate, 1300, 4096},
      {"a rate too high", 6, false, false, Fault::kRate, 6000000, 4096},
      {"converted longer than the engine takes", 7, false, false, Fault::kRate, 1400, 1100000},
      {"a variation that cannot be read", 3, true, false, Fault::kMissing, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool variationB = c.variation;
    const fs::path file = folder / fs::u8path(c.room ? VL::ORA::roomImpulseFileName(c.number, variationB)
                                                     : VL::ORA::cabinetImpulseFileName(c.number, variationB));
    const fs::path kept = file.string() + ".kept";
    fs::rename(file, kept);
    if (c.fault == Fault::kRate) writeResponseFile(file, c.rate, c.frames);
    const uint64_t pairs = audio.loadedPairs();
    const uint64_t conversions = resources.conversions.load();

    if (c.variation)
      audio.findParameter("V")->setValue(true);
    else
      audio.findParameter("Cab")->setValue(c.number);
    EXPECT_EQ(audio.loadedPairs(), pairs);
    EXPECT_EQ(resources.conversions.load(), conversions);
    EXPECT_TRUE(played(model) == before) << "the previous pair plays on";
    EXPECT_EQ(audio.getParamCabinet(), 3);
    EXPECT_EQ(audio.findParameter("Cab")->asInt(), 3) << "shown and saved: the number that plays";
    EXPECT_FALSE(audio.getParamCabinetVariation());
    EXPECT_FALSE(audio.findParameter("V")->asBool());

    // The file mended, the same choice loads it.
    fs::remove(file);
    fs::rename(kept, file);
    if (c.variation)
      audio.findParameter("V")->setValue(true);
    else
      audio.findParameter("Cab")->setValue(c.number);
    EXPECT_EQ(audio.loadedPairs(), pairs + 1);
    EXPECT_EQ(audio.getParamCabinet(), c.number);
    EXPECT_EQ(audio.getParamCabinetVariation(), variationB);
    EXPECT_FALSE(played(model) == before);

    // Back to the pair before.
    audio.findParameter("V")->setValue(false);
    audio.findParameter("Cab")->setValue(3);
    ASSERT_TRUE(played(model) == before);
  }
}

// A pair taken before the model knows its rate is converted at the
// prepare; when that fails, the pair before it is converted in its place,
// and a pair already playing keeps playing at the rate it was converted to.
TEST_F(CabinetTest, APairThatCannotBeConvertedLeavesThePairBeforeIt) {
  auto reference = makeCabinet();
  VL::DSP::RurudozAzaruzuRur& referenceModel = audioOf(*reference).ownDsp();
  referenceModel.prepare(88200.0f, 128, 1);
  const Played first = played(referenceModel);
  ASSERT_FALSE(first.samples[0].empty());

  auto cabinet = makeCabinet();
  VL::DSP::RurudozAzaruzuRur& model = audioOf(*cabinet).ownDsp();
  auto& resources = audioOf(*cabinet).resources();
  AudioBlock slow;
  slow.allocate(1, 4096);
  for (uint32_t i = 0; i < slow.frames; ++i) slow.channel(0)[i] = i == 0 ? 1.0f : 0.0f;
  // Not prepared: the rate cannot be checked yet.
  ASSERT_TRUE(model.setImpulseResponses(slow, 1000.0f, slow, 1000.0f));
  model.prepare(88200.0f, 128, 1);
  EXPECT_TRUE(played(model) == first) << "the cabinet's own first pair";
  EXPECT_EQ(resources.conversions.load(), 1u);

  // Playing a 2 kHz pair converted to 88.2 kHz; at 192 kHz it cannot be
  // converted again: it plays as converted (the engine converts it on).
  ASSERT_TRUE(model.setImpulseResponses(slow, 2000.0f, slow, 2000.0f));
  const Played twoKilohertz = played(model);
  ASSERT_EQ(twoKilohertz.rate, 88200.0);
  model.prepare(192000.0f, 128, 1);
  EXPECT_TRUE(played(model) == twoKilohertz);
  // Prepared, the refused rate is refused at once.
  EXPECT_FALSE(model.setImpulseResponses(slow, 1000.0f, slow, 1000.0f));
  model.prepare(88200.0f, 128, 1);
  EXPECT_TRUE(played(model) == twoKilohertz) << "back at its rate, the pair converts from its slot";
}

// Prepared at the files' own rate, the converted responses are the files'
// samples: the impulse is the mix the X-Fade asks for, per channel.
TEST_F(CabinetTest, TheCrossfaderMixesCabinetAndRoomAtTheirFixedLevels) {
  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  VL::DSP::RurudozAzaruzuRur& model = audio.ownDsp();
  model.prepare(44100.0f, 128, 1);
  Response cab;
  readFixture("ACBox_A.aqir", cab);
  Response room;
  readFixture("ACBox_room_A.aqir", room);
  const struct {
    float crossfader;
    float cabinetGain;
    float roomGain;
  } cases[] = {{0.0f, kCabinetLevel, 0.0f},
               {0.5f, kCabinetLevel, 0.5f * kRoomLevel},
               {1.0f, 0.0f, kRoomLevel},
               {0.2f, kCabinetLevel, 0.2f * kRoomLevel},
               {0.75f, 0.5f * kCabinetLevel, 0.75f * kRoomLevel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crossfader);
    audio.findParameter("c")->setValue(c.crossfader);
    AudioBlock impulse;
    impulse.allocate(2, 1);
    double rate = 0.0;
    bool stereo = false;
    model.buildImpulse(impulse, rate, stereo);
    EXPECT_EQ(rate, 44100.0);
    EXPECT_TRUE(stereo);
    ASSERT_EQ(impulse.frames, std::max(cab.block.frames, room.block.frames));
    for (uint32_t ch = 0; ch < 2; ++ch)
      for (uint32_t i = 0; i < impulse.frames; i += 3) {
        const float cabinetPart = i < cab.block.frames ? c.cabinetGain * sampleOf(cab.block, ch, i) : 0.0f;
        const float roomPart = i < room.block.frames ? c.roomGain * sampleOf(room.block, ch, i) : 0.0f;
        ASSERT_NEAR(impulse.channel(ch)[i], cabinetPart + roomPart,
                    tolerance(std::fabs(cabinetPart) + std::fabs(roomPart)))
            << "channel " << ch << " frame " << i;
      }
  }
}

TEST_F(CabinetTest, ValueTexts) {
  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  const struct {
    const char* id;
    float normalized;
    const char* text;
  } cases[] = {{"MV", 0.7f, " +0.0dB"},
               {"MV", 0.0f, "-21.0dB"},
               {"MV", 1.0f, " +9.0dB"},
               {"c", 0.2f, "80% Cab, 20% Rm"},
               {"c", 0.555f, "44% Cab, 56% Rm"},
               {"c", 1.0f, "0% Cab, 100% Rm"},
               {"c", 0.0f, "100% Cab, 0% Rm"},
               {"Cab", 0.0f, "1.00"},
               {"Cab", 22.0f / 1000.0f, "1.20"},
               {"V", 1.0f, "on"},
               {"st", 0.0f, "off"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string text;
    ASSERT_TRUE(audio.findParameter(c.id)->valueTextFor(c.normalized, text));
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(CabinetTest, ResponsesAreConvertedOncePerPairAndRateWithoutReadingTheFilesAgain) {
  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  VL::DSP::RurudozAzaruzuRur& model = audio.ownDsp();
  auto& resources = audio.resources();
  audio.findParameter("c")->setValue(0.0f);
  EXPECT_EQ(resources.conversions.load(), 0u) << "nothing converts before a prepare";

  // 44.1 kHz files in an 88.2 kHz rack: converted by the converter and
  // halved in level.
  model.prepare(88200.0f, 128, 1);
  EXPECT_EQ(resources.conversions.load(), 1u);
  Response cab;
  readFixture("ACBox_A.aqir", cab);
  VL::AB::SampleRateConverter converter;
  ASSERT_TRUE(converter.configure(44100.0f, 88200.0f, 2, 2));
  const int32_t n = converter.outputFrameCount(cab.block.frames);
  std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
  const float* in[2] = {cab.block.channel(0), cab.block.channel(0)};
  float* out[2] = {left.data(), right.data()};
  converter.process(in, int(cab.block.frames), out, n, 2);
  AudioBlock impulse;
  impulse.allocate(2, 1);
  double rate = 0.0;
  bool stereo = false;
  model.buildImpulse(impulse, rate, stereo);
  EXPECT_EQ(rate, 88200.0);
  ASSERT_GE(impulse.frames, uint32_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const float expected = 0.5f * kCabinetLevel * left[size_t(i)];
    ASSERT_NEAR(impulse.channel(0)[i], expected, tolerance(expected));
  }

  // The same rate again converts nothing; a new rate converts from the
  // stored slot, reading no file.
  model.prepare(88200.0f, 128, 1);
  model.prepare(88200.0f, 256, 1);
  EXPECT_EQ(resources.conversions.load(), 1u);
  model.prepare(48000.0f, 128, 1);
  EXPECT_EQ(resources.conversions.load(), 2u);
  EXPECT_EQ(audio.loadedPairs(), 1u);
  model.buildImpulse(impulse, rate, stereo);
  EXPECT_EQ(rate, 48000.0);

  // A new pair while prepared converts at once.
  audio.findParameter("Cab")->setValue(7);
  EXPECT_EQ(resources.conversions.load(), 3u);
  EXPECT_EQ(audio.loadedPairs(), 2u);
}

// A slot is busy while another thread copies into it or converts it:
// responses that find both busy wait for one instead of being dropped.
TEST_F(CabinetTest, ResponsesArrivingWhileBothSlotsAreBusyAreKept) {
  using namespace std::chrono_literals;
  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  auto& resources = audio.resources();
  resources.inputSlots[0].busy.store(true);
  resources.inputSlots[1].busy.store(true);
  std::thread converter([&] {
    std::this_thread::sleep_for(30ms);
    resources.inputSlots[1].busy.store(false);
  });
  EXPECT_TRUE(audio.setParamCabinet(4));
  converter.join();
  EXPECT_EQ(audio.loadedPairs(), 2u);
  EXPECT_EQ(resources.latestSlot.load(), 1);
  EXPECT_TRUE(slotHolds(latestSlot(*cabinet), "Devavivaz_A.aqir", "Devavivaz_room_A.aqir"));
  EXPECT_TRUE(resources.inputSlots[0].busy.load()) << "the other slot was left to its owner";
  resources.inputSlots[0].busy.store(false);
}

// Prepares at changing rates while the worker's side builds impulses: a
// build never sees responses being resized (each impulse has the length of
// the rate it reports).
TEST_F(CabinetTest, APrepareNeverResizesTheResponsesWhileAnImpulseIsBuilt) {
  auto cabinet = makeCabinet();
  VL::DSP::RurudozAzaruzuRur& model = audioOf(*cabinet).ownDsp();
  Response cab;
  readFixture("ACBox_A.aqir", cab);
  Response room;
  readFixture("ACBox_room_A.aqir", room);
  const uint32_t longest = std::max(cab.block.frames, room.block.frames);
  model.prepare(44100.0f, 128, 1);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread worker([&] {
    AudioBlock impulse;
    impulse.allocate(2, 1);
    while (!stop.load()) {
      double rate = 0.0;
      bool stereo = false;
      model.buildImpulse(impulse, rate, stereo);
      const double expected = double(longest) * rate / 44100.0;
      if (std::fabs(double(impulse.frames) - expected) > 64.0) bad.fetch_add(1);
    }
  });
  for (int i = 0; i < 60; ++i) model.prepare(i % 2 == 0 ? 88200.0f : 44100.0f, 128, 1);
  stop.store(true);
  worker.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(CabinetTest, ABurstOfCrossfaderMovesGivesOneMoreRebuildTwoTicksAfterTheLast) {
  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  auto& resources = audio.resources();
  auto tick = [&] { EXPECT_TRUE(audio.handleEvent(RurudozAzaruzuRurAU::kTimerEvent, nullptr, 0)); };
  for (int i = 0; i < 4; ++i) tick();
  uint64_t requests = resources.requestSerial.load();

  // Every move asks for a rebuild at once.
  for (float x : {0.3f, 0.4f, 0.5f, 0.6f}) {
    audio.findParameter("c")->setValue(x);
    tick();
  }
  audio.findParameter("c")->setValue(0.7f);
  EXPECT_EQ(resources.requestSerial.load(), requests + 5);
  requests += 5;
  tick();  // sees the last move
  tick();
  EXPECT_EQ(resources.requestSerial.load(), requests);
  tick();
  EXPECT_EQ(resources.requestSerial.load(), requests + 1) << "two ticks after the last move";
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(resources.requestSerial.load(), requests + 1);
  EXPECT_FALSE(audio.handleEvent(1, nullptr, 0)) << "only the timer is handled";
}

TEST_F(CabinetTest, TheEngineCrossfadeLasts150Milliseconds) {
  auto cabinet = makeCabinet();
  VL::DSP::RurudozAzaruzuRur& model = audioOf(*cabinet).ownDsp();
  const struct {
    float rate;
    int32_t block;
    int32_t blocks;
  } cases[] = {{88200.0f, 128, 103}, {44100.0f, 64, 103}, {48000.0f, 512, 14}, {96000.0f, 4096, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    model.prepare(c.rate, c.block, 1);
    EXPECT_EQ(model.crossfadeBlocks(), c.blocks);
  }
}

// The whole path on an audio rack: the list places the cabinet, the rack's
// worker builds and loads its impulse beside the audio thread, and a unit
// impulse through it comes out as the cabinet response at -18 dB plus a
// fifth of the room response at -27 dB, both converted to the rack's rate
// by the same converter.
TEST_F(CabinetTest, AUnitImpulseThroughTheCabinetInARackIsItsMix) {
  using namespace std::chrono_literals;
  VL::ORA::AUDIO::Rack rack(nullptr, [] { return true; });
  constexpr int32_t kBlock = 128;
  rack.setBlockSize(88200.0f, kBlock);
  auto cabinet = makeCabinet();
  RurudozAzaruzuRurAU& audio = audioOf(*cabinet);
  auto& resources = audio.resources();
  // Outside a rack document the link learns the audio rack from the test.
  audio.loaderLink().setRack(&rack);
  audio.prepare(88200.0f, kBlock);
  cabinet->switchAudioOn();
  rack.rebuildProcessLists({cabinet.get()}, 0ms);

  std::vector<float> inL(kBlock, 0.0f), inR(kBlock, 0.0f), outL(kBlock), outR(kBlock);
  auto process = [&] {
    const float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    VL::ORA::COMP::AudioSystemData slice;
    slice.mainInput = inputs;
    slice.mainInputChannels = 2;
    slice.output = outputs;
    slice.outputChannels = 2;
    slice.frames = kBlock;
    rack.process(slice);
  };
  ASSERT_TRUE(runUntilLoaded(resources, process)) << "the rack's worker loaded the impulse";
  for (int block = 0; block < 100; ++block) process();  // ramps settle

  const int32_t frames = 40 * kBlock;
  std::vector<float> played[2];
  inL[0] = inR[0] = 1.0f;
  for (int32_t block = 0; block * kBlock < frames; ++block) {
    process();
    inL[0] = inR[0] = 0.0f;
    played[0].insert(played[0].end(), outL.begin(), outL.end());
    played[1].insert(played[1].end(), outR.begin(), outR.end());
  }
  expectTheMixAtRackRate(played, frames);
  EXPECT_EQ(audio.guard.skippedCallbacks.load(), 0u) << "the loads kept the audio thread out";

  cabinet->detachFromRack();
  rack.rebuildProcessLists(std::vector<VL::ORA::COMP::Component*>{}, 0ms);
}

namespace {

class PlayingOwner : public ampora_test::QuietRackOwner {
 public:
  PlayingOwner() : QuietRackOwner(true) {}
};

}  // namespace

// In a rack document: VE Dor appended to the empty chain brings its cabinet;
// with the amplifier switched off and the fixed components passing the
// signal unchanged (input gate off, both input channels), a unit impulse
// comes out as the cabinet's mix alone.
TEST_F(CabinetTest, AUnitImpulseThroughASwitchedOffVeDorAndItsCabinetIsTheCabinetsMix) {
  constexpr int32_t kBlock = 128;
  ampora_test::RunningApplication application;
  ASSERT_TRUE(VL::ORA::AUDIO::AudioBackgroundThread::applicationAllowsWork());
  PlayingOwner owner;
  auto db = std::make_unique<VL::ORA::DB::Database>();
  db->setInstrument(&owner);
  db->initialise();
  VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
  rack.addFixedComponents();
  db->setSampleRate(88200.0f, kBlock);
  ParameterBase* gate = rack.headerComponent()->audio()->findParameter("G");
  ParameterBase* rightChannel = rack.headerComponent()->audio()->findParameter("RC");
  ASSERT_TRUE(gate != nullptr && rightChannel != nullptr);
  gate->setValue(false);
  rightChannel->setValue(true);

  VL::ORA::COMP::Component* amp = db->componentsDatabase()->createComponent(38000).release();
  ASSERT_NE(amp, nullptr);
  rack.appendComponent(amp);
  auto* cabinet = dynamic_cast<RurudozAzaruzuRur*>(amp->next);
  ASSERT_NE(cabinet, nullptr) << "the matched cabinet follows the amplifier";
  amp->audio()->findParameter("Pwr")->setValue(false);
  auto& resources = audioOf(*cabinet).resources();

  std::vector<float> inL(kBlock, 0.0f), inR(kBlock, 0.0f), outL(kBlock), outR(kBlock);
  auto process = [&] {
    ampora_test::processStereoBlock(rack.audioRack(), inL.data(), inR.data(), outL.data(), outR.data(), kBlock);
  };
  ASSERT_TRUE(runUntilLoaded(resources, process)) << "the rack's worker loaded the impulse";
  for (int block = 0; block < 100; ++block) process();  // the amplifier's fade and the ramps settle
  EXPECT_TRUE(amp->isOff());

  const int32_t frames = 40 * kBlock;
  std::vector<float> played[2];
  inL[0] = inR[0] = 1.0f;
  for (int32_t block = 0; block * kBlock < frames; ++block) {
    process();
    inL[0] = inR[0] = 0.0f;
    played[0].insert(played[0].end(), outL.begin(), outL.end());
    played[1].insert(played[1].end(), outR.begin(), outR.end());
  }
  expectTheMixAtRackRate(played, frames);
  db.reset();
}

TEST(RurudozAzaruzuRurPreset, TheCabinetNumberOfAStoredPreset) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  const struct {
    const char* xml;
    int32_t number;
  } cases[] = {
      {"<c><parameter name='Volume' value='0.7'/></c>", 9},
      {"<c><parameter name='Cabinet' value=''/></c>", 0},
      {"<c><parameter name='Cabinet' value='abc'/></c>", 0},
      {"<c><parameter name='Cabinet'/></c>", 9},
      {"<c><p><parameter name='Cabinet' value='17'/></p><parameter name='Cabinet' value='3'/></c>", 17},
      {"<r><c/><d><parameter name='Cabinet' value='-4'/></d></r>", -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    VL::GP::Document document;
    ASSERT_TRUE(document.readFromString(c.xml));
    VL::GP::XmlNode element = document.rootElement();
    EXPECT_EQ(VL::ORA::COMP::readRurudozAzaruzuRurIdFromPreset(element), c.number);
  }
  // From a "component-data" element on: a following sibling's cabinet.
  VL::GP::Document document;
  ASSERT_TRUE(document.readFromString(
      "<r><component-data/><component-data><parameter name='Cabinet' value='21'/></component-data></r>"));
  VL::GP::XmlNode first = document.rootElement();
  ASSERT_TRUE(first.firstChildElement());
  EXPECT_EQ(VL::ORA::COMP::readRurudozAzaruzuRurIdFromPreset(first), 21);
  EXPECT_EQ(VL::ORA::COMP::availableCabinets().size(), 23u);
  EXPECT_EQ(VL::ORA::COMP::availableCabinets().front(), 0);
  EXPECT_EQ(VL::ORA::COMP::availableCabinets().back(), 22);
}

}  // namespace
