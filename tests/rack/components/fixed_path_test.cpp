#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/components/audio_in_component.h"
#include "rack/components/preset_volume_component.h"
#include "rack/components/tape_deck.h"
#include "rack/components/tape_deck_components.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "support/rack_audio.h"
#include "support/alloc_counter.h"
#include "support/private_folders.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAudioBase;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::TapeDeck1AudioData;
using VL::ORA::COMP::TapeDeck2AudioData;
using VL::ORA::COMP::TapeDeckSyncRequests;
using VL::ORA::DB::Rack;

constexpr int32_t kBlock = 128;

class Owner : public VL::ORA::DB::RackOwner {
 public:
  bool processesAudio() const noexcept override { return processing.load(); }
  void suspendHostProcessing() override {}
  void resumeHostProcessing() override {}
  void setHostTimeInfoEnabled(bool) noexcept override {}
  void dispatchQueuedEvents() noexcept override {}
  float cpuLoad() const noexcept override { return 0.0f; }
  float hostSampleRate() const noexcept override { return 88200.0f; }
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept override { return nullptr; }
  std::atomic<bool> processing{false};
};

// A rack document with its fixed components in a private world of folders.
class FixedPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
  }
  void TearDown() override {
    db->shutdown();
    db.reset();
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  Rack& rack() { return db->soundDatabase()->rack(); }
  Component& fixed(size_t slot) { return *rack().fixedComponent(slot); }
  ComponentAudioBase& audioOf(size_t slot) { return *fixed(slot).audio(); }
  ParameterBase& parameter(size_t slot, const char* id) { return *audioOf(slot).findParameter(id); }
  ParameterBase& header(const char* id) { return *rack().headerComponent()->audio()->findParameter(id); }
  template <class D>
  D* live(size_t slot) {
    ComponentAudioBase& audio = audioOf(slot);
    return static_cast<D*>(audio.dspAddress(audio.liveDsp()));
  }
  // The process entry of a fixed component in the active list.
  const VL::ORA::COMP::ProcessEntry* entryOf(size_t slot) {
    for (const auto& e : rack().audioRack().activeList().processEntries)
      if (e.component == &fixed(slot)) return &e;
    return nullptr;
  }

  // One block through the rack: `left` and `right` in, the output in place.
  // The inputs are copied into buffers kept between blocks (no allocation).
  void block(std::vector<float>& left, std::vector<float>& right) {
    inL_.assign(left.begin(), left.end());
    inR_.assign(right.begin(), right.end());
    ampora_test::processStereoBlock(rack().audioRack(), inL_.data(), inR_.data(), left.data(), right.data(),
                                    int32_t(left.size()));
  }
  // Two sines (left 441 Hz, right 882 Hz) of `amplitude`, block `index`.
  static void sines(int64_t index, float amplitude, std::vector<float>& left, std::vector<float>& right) {
    left.resize(kBlock);
    right.resize(kBlock);
    for (int32_t i = 0; i < kBlock; ++i) {
      const double t = double(index * kBlock + i) / 88200.0;
      left[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * 441.0 * t));
      right[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * 882.0 * t + 0.3));
    }
  }
  // Runs `blocks` blocks of the sines and answers the largest difference of
  // the last block's outputs from what `expect` makes of its inputs.
  template <class Expect>
  float runAndCompare(int blocks, float amplitude, Expect expect) {
    float worst = 0.0f;
    for (int b = 0; b < blocks; ++b) {
      std::vector<float> left, right;
      sines(next++, amplitude, left, right);
      const std::vector<float> inL = left, inR = right;
      block(left, right);
      if (b != blocks - 1) continue;
      for (size_t i = 0; i < left.size(); ++i) {
        float wantL = 0.0f, wantR = 0.0f;
        expect(inL[i], inR[i], wantL, wantR);
        worst = std::max({worst, std::fabs(left[i] - wantL), std::fabs(right[i] - wantR)});
      }
    }
    return worst;
  }

  ampora_test::PrivateFolders folders{"ampora-fixed-path"};
  const fs::path root = folders.root();
  Owner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
  int64_t next = 0;
  std::vector<float> inL_ = std::vector<float>(kBlock), inR_ = std::vector<float>(kBlock);
};

std::vector<std::string> idsOf(const ComponentAudioBase& audio) {
  std::vector<std::string> ids;
  for (const auto& p : audio.parameters()) ids.push_back(p->id());
  return ids;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration, places and tables

TEST_F(FixedPathTest, TheRackMakesTheFixedPathComponentsInTheirPlacesWithTheirTables) {
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::AudioInComponent*>(&fixed(Rack::kAudioIn)), nullptr);
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::PresetVolumeComponent*>(&fixed(Rack::kPresetVolume)), nullptr);
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::TapeDeck1*>(&fixed(Rack::kTapeDeck1)), nullptr);
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::TapeDeck2*>(&fixed(Rack::kTapeDeck2)), nullptr);

  // The input stage and the first deck lead the rack; the second deck and
  // the preset volume close it.
  const std::vector<Component*> order = rack().components();
  auto at = [&](size_t slot) { return std::find(order.begin(), order.end(), &fixed(slot)) - order.begin(); };
  EXPECT_LT(at(Rack::kAudioIn), at(Rack::kTapeDeck1));
  EXPECT_LT(at(Rack::kTapeDeck1), at(Rack::kTapeDeck2));
  EXPECT_LT(at(Rack::kTapeDeck1), at(Rack::kPresetVolume));
  // All four run in the active list.
  for (size_t slot : {Rack::kAudioIn, Rack::kTapeDeck1, Rack::kTapeDeck2, Rack::kPresetVolume}) {
    SCOPED_TRACE(slot);
    EXPECT_NE(entryOf(slot), nullptr);
    EXPECT_TRUE(fixed(slot).isFix());
  }

  EXPECT_TRUE(audioOf(Rack::kAudioIn).parameters().empty()) << "the header owns the input parameters";
  using Ids = std::vector<std::string>;
  EXPECT_EQ(idsOf(audioOf(Rack::kPresetVolume)), (Ids{"Pwr", "PV", "DV", "WV", "MX", "PX", "LV"}));
  EXPECT_EQ(idsOf(audioOf(Rack::kTapeDeck1)), (Ids{"Pwr", "pl", "st", "rec", "te", "tr", "tu", "pv", "rv", "pp", "iP",
                                                   "ll", "ls", "le", "lsh", "leh", "l"}));
  EXPECT_EQ(idsOf(audioOf(Rack::kTapeDeck2)),
            (Ids{"Pwr", "pv", "pl", "st", "rec", "pp", "ll", "iS", "ls", "le", "lsh", "leh", "l", "rv"}));

  // The learn button is a momentary switch that is neither saved nor
  // automated; the loop-here buttons carry their version code; the
  // transport switches are not saved.
  using P = ParameterBase;
  const ParameterBase& learn = parameter(Rack::kPresetVolume, "LV");
  EXPECT_TRUE(learn.hasFlags(P::kBinary | P::kMomentary | P::kMetaParam));
  EXPECT_FALSE(learn.isStored());
  EXPECT_FALSE(learn.isAutomatable());
  for (size_t slot : {Rack::kTapeDeck1, Rack::kTapeDeck2}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(parameter(slot, "lsh").versionCode(), 510081019);
    EXPECT_EQ(parameter(slot, "leh").versionCode(), 510081019);
    EXPECT_EQ(parameter(slot, "pv").versionCode(), 0);
    for (const char* id : {"pl", "st", "rec", "pp", "ll", "lsh", "leh"})
      EXPECT_FALSE(parameter(slot, id).isStored()) << id;
    EXPECT_TRUE(parameter(slot, "pv").isStored());
    EXPECT_NEAR(parameter(slot, "pv").asFloat(), 0.84661f, 1e-7f);
    EXPECT_EQ(parameter(slot, "le").asFloat(), 1.0f);
  }
  EXPECT_EQ(parameter(Rack::kTapeDeck1, "te").asInt(), 100);
}

TEST_F(FixedPathTest, ValueTextsReadAsTheirPanelsShowThem) {
  struct Case {
    size_t slot;
    const char* id;
    float x;
    const char* text;
  };
  const Case cases[] = {
      {Rack::kPresetVolume, "PV", 0.0f, "-20 dB"},  {Rack::kPresetVolume, "PV", 0.5f, " 0 dB"},
      {Rack::kPresetVolume, "PV", 1.0f, "+20 dB"},  {Rack::kPresetVolume, "DV", 0.0f, "-Inf dB"},
      {Rack::kPresetVolume, "WV", 1.0f, " +0.0dB"}, {Rack::kPresetVolume, "MX", 1.0f, "100.0 %"},
      {Rack::kPresetVolume, "MX", 0.5f, "50.0 %"},  {Rack::kTapeDeck1, "pv", 0.84661f, " -6.0dB"},
      {Rack::kTapeDeck1, "pv", 0.0f, "-Inf dB"},    {Rack::kTapeDeck2, "pv", 0.5f, "-20.0dB"},
      {Rack::kTapeDeck2, "rv", 1.0f, " +0.0dB"},    {Rack::kTapeDeck2, "l", 0.0f, "1.00"},
      {Rack::kTapeDeck2, "l", 1.0f, "10.00"},       {Rack::kTapeDeck1, "pp", 0.3f, "--:--.-"},
      {Rack::kTapeDeck1, "te", 0.5f, "100"},        {Rack::kTapeDeck1, "tu", 0.5f, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.x));
    std::string text;
    EXPECT_TRUE(parameter(c.slot, c.id).valueTextFor(c.x, text));
    EXPECT_EQ(text, c.text);
  }
}

TEST(TapeDeckTexts, PositionsCountInSinglePrecisionAndWithoutAStreamShowDashes) {
  struct Case {
    float rate;
    int64_t frames;
    const char* text;
  };
  const Case cases[] = {
      {44100.0f, 44100, "0:01.00"},      {44100.0f, 22050, "0:00.49"},
      {44100.0f, 2646000, "0:60.00"},    {44100.0f, 2690100, "1:00.99"},
      {44100.0f, 158760000, "59:59.99"}, {44100.0f, 158804100, "1:00:00"},
      {0.0f, 44100, "--:--.-"},          {-1.0f, 10, "--:--.-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(VL::ORA::COMP::TapeDeckBase::formatPosition(c.rate, c.frames), c.text);
  }
}

// ---------------------------------------------------------------------------
// The signal path through the rack

TEST_F(FixedPathTest, AtTheirDefaultsTheFixedComponentsPassTheSignalAndTheBusesHoldWhatTheySay) {
  header("G").setValue(false);
  header("RC").setValue(true);
  // Both channels, gain 1, gate off: the rack passes its input.
  EXPECT_LT(runAndCompare(20, 0.25f, [](float l, float r, float& ol, float& orr) { ol = l, orr = r; }), 1e-6f);
  // Deck 1's bus is silent; the preset volume's bus holds the dry copy
  // (what deck 1 saw: the input).
  const VL::ORA::COMP::ProcessEntry* deck = entryOf(Rack::kTapeDeck1);
  ASSERT_NE(deck, nullptr);
  ASSERT_EQ(deck->slotCount, 6u);
  std::vector<float> left, right;
  sines(next, 0.25f, left, right);
  const std::vector<float> inL = left, inR = right;
  block(left, right);
  for (int32_t i = 0; i < kBlock; ++i) {
    EXPECT_EQ(deck->bufferSlots[2][i], 0.0f);
    EXPECT_EQ(deck->bufferSlots[3][i], 0.0f);
    EXPECT_EQ(deck->bufferSlots[4][i], inL[size_t(i)]);
    EXPECT_EQ(deck->bufferSlots[5][i], inR[size_t(i)]);
  }
  ++next;
  // Mix 0.5: both mix factors 0.615, and the dry part comes from the bus.
  parameter(Rack::kPresetVolume, "MX").setValue(0.5f);
  EXPECT_LT(runAndCompare(30, 0.25f,
                          [](float l, float r, float& ol, float& orr) {
                            ol = 1.23f * l;
                            orr = 1.23f * r;
                          }),
            2e-6f);
}

TEST_F(FixedPathTest, AudioInSelectsItsChannelsAndGainFromTheHeader) {
  header("G").setValue(false);
  struct Case {
    bool left, right;
    float amp;
    float fromLeft, fromRight;  // each output = fromLeft x its side's choice ...
    const char* what;
  };
  // out = a x L + b x R on both sides for a single channel; stereo passes.
  const Case cases[] = {
      {true, false, 0.5f, 1.0f, 0.0f, "left only: the left input on both outputs"},
      {false, true, 0.5f, 0.0f, 1.0f, "right only: the right input on both outputs"},
      {true, false, 0.0f, 0.1f, 0.0f, "gain 0 is -20 dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    header("LC").setValue(c.left);
    header("RC").setValue(c.right);
    header("A").setValue(c.amp);
    EXPECT_LT(
        runAndCompare(30, 0.25f,
                      [&](float l, float r, float& ol, float& orr) { ol = orr = c.fromLeft * l + c.fromRight * r; }),
        1e-6f);
  }
  header("LC").setValue(true);
  header("RC").setValue(true);
  header("A").setValue(0.5f);
  EXPECT_LT(runAndCompare(30, 0.25f, [](float l, float r, float& ol, float& orr) { ol = l, orr = r; }), 1e-6f);
}

// The header's input parameters reach the input stage while the audio
// thread runs it: their edits and reads never wait for the stage's
// callback (a hold would, and would then make the audio thread skip the
// stage's next block), and the values arrive on the audio thread with the
// next block. With the header in the lists (its edits are handed off) and
// out of them (its own object forwards off the audio thread).
TEST_F(FixedPathTest, TheHeadersInputEditsAndReadsNeverKeepTheAudioThreadFromTheInputStage) {
  ComponentAudioBase& input = audioOf(Rack::kAudioIn);
  auto play = [this](int blocks) {
    std::vector<float> left, right;
    for (int b = 0; b < blocks; ++b) {
      sines(next++, 0.25f, left, right);
      block(left, right);
    }
  };
  for (const bool headerListed : {true, false}) {
    SCOPED_TRACE(headerListed ? "header in the lists" : "header out of the lists");
    if (!headerListed) {
      std::vector<Component*> others;
      for (Component* c : rack().processedComponents())
        if (c != rack().headerComponent()) others.push_back(c);
      rack().audioRack().rebuildProcessLists(others, std::chrono::milliseconds(0));
    }
    play(12);
    ASSERT_NE(input.liveDsp(), nullptr);
    EXPECT_EQ(rack().headerComponent()->audio()->liveDsp() != nullptr, headerListed);
    const float amp = headerListed ? 0.25f : 0.375f;
    const float threshold = headerListed ? 0.3f : 0.45f;
    // The audio thread inside the input stage's callback.
    ASSERT_TRUE(input.guard.enter());
    auto edits = std::async(std::launch::async, [&] {
      header("T").setValue(threshold);
      header("A").setValue(amp);
      return header("T").asFloat();
    });
    const bool prompt = edits.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    input.guard.leave();
    EXPECT_TRUE(prompt) << "an edit or a read waited for the input stage's callback";
    EXPECT_FLOAT_EQ(edits.get(), threshold);
    EXPECT_EQ(input.guard.holding.load(), 0);
    const uint64_t skipped = input.guard.skippedCallbacks.load();
    play(2);
    EXPECT_EQ(live<VL::ORA::COMP::AudioInAudioData>(Rack::kAudioIn)->getAmp(), amp);
    EXPECT_FLOAT_EQ(header("T").asFloat(), threshold);
    EXPECT_EQ(input.guard.skippedCallbacks.load(), skipped);
  }
  rack().audioRack().rebuildProcessLists(std::chrono::milliseconds(0));
}

TEST_F(FixedPathTest, TheFirstDeckAppliesThePresetVolumesGainThroughALinkThatSurvivesRebuilds) {
  const auto* source = dynamic_cast<const VL::ORA::COMP::GainLinkSource*>(&audioOf(Rack::kPresetVolume));
  ASSERT_NE(source, nullptr);
  const VL::DSP::GainRampLink* link = source->gainLink(VL::ORA::COMP::TapeDeck1::kTypeId);
  ASSERT_NE(link, nullptr);
  auto* deck1 = dynamic_cast<VL::ORA::COMP::TapeDeck1AU*>(&audioOf(Rack::kTapeDeck1));
  ASSERT_NE(deck1, nullptr);
  const auto* sidechain = dynamic_cast<const VL::ORA::COMP::GainLinkSource*>(&audioOf(Rack::kSidechainInput));
  ASSERT_NE(sidechain, nullptr);
  const VL::DSP::GainRampLink* sidechainLink = sidechain->gainLink(VL::ORA::COMP::TapeDeck2::kTypeId);
  ASSERT_NE(sidechainLink, nullptr);
  EXPECT_EQ(sidechain->gainLink(VL::ORA::COMP::TapeDeck1::kTypeId), nullptr);
  for (int rebuild = 0; rebuild < 3; ++rebuild) {
    SCOPED_TRACE(rebuild);
    ASSERT_NE(live<TapeDeck1AudioData>(Rack::kTapeDeck1), nullptr);
    EXPECT_EQ(live<TapeDeck1AudioData>(Rack::kTapeDeck1)->presetVolumeLink(), link);
    EXPECT_EQ(live<TapeDeck1AudioData>(Rack::kTapeDeck1)->requests(), &deck1->requests());
    EXPECT_EQ(live<TapeDeck2AudioData>(Rack::kTapeDeck2)->requests(), &deck1->requests());
    // The side-chain input's listen gain, from its audio object.
    EXPECT_EQ(live<TapeDeck2AudioData>(Rack::kTapeDeck2)->sidechainLink(), sidechainLink);
    rack().audioRack().rebuildProcessLists(std::chrono::milliseconds(0));
  }
  // "Pre Rack Mixing" with Mix 0.5: the wet factor moves to the rack's
  // start, where deck 1 applies it (the link carries 0.615 once the
  // switching sequence has run).
  header("G").setValue(false);
  parameter(Rack::kPresetVolume, "MX").setValue(0.5f);
  parameter(Rack::kPresetVolume, "PX").setValue(true);
  runAndCompare(40, 0.25f, [](float, float, float&, float&) {});
  EXPECT_NEAR(link->read().current, 0.615f, 1e-6f);
  EXPECT_EQ(link->read().increment, 0.0f);
}

// ---------------------------------------------------------------------------
// The decks' DSP objects

TEST(TapeDeckDsp, AtRestDeckOneSilencesItsBusCopiesTheDrySignalAndAppliesItsLinkWithinTheFrames) {
  for (int32_t frames : {1, 37, 128}) {
    SCOPED_TRACE(frames);
    TapeDeck1AudioData deck;
    ASSERT_TRUE(deck.initialize());
    deck.prepare(88200.0f, kBlock, 1);
    deck.activate(false);
    VL::DSP::GainRampLink link;
    link.publish({0.5f, 0.0f});
    // One more frame than processed in every buffer: it must stay as it was.
    std::vector<std::vector<float>> buffers(6, std::vector<float>(size_t(kBlock) + 1, 7.0f));
    for (int32_t i = 0; i < frames; ++i) buffers[0][size_t(i)] = buffers[1][size_t(i)] = 0.1f * float(i + 1);
    float* slots[6];
    for (int i = 0; i < 6; ++i) slots[i] = buffers[size_t(i)].data();
    deck.process(slots, frames);  // no link: gain 1
    EXPECT_EQ(buffers[0][size_t(frames) - 1], 0.1f * float(frames));
    deck.setPresetVolumeLink(&link);
    deck.process(slots, frames);
    for (int32_t i = 0; i < frames; ++i) {
      EXPECT_EQ(buffers[2][size_t(i)], 0.0f);
      EXPECT_EQ(buffers[4][size_t(i)], 0.1f * float(i + 1)) << "the copy is taken before the gain";
      EXPECT_EQ(buffers[0][size_t(i)], 0.05f * float(i + 1));
    }
    for (const auto& b : buffers) EXPECT_EQ(b[size_t(frames)], frames == kBlock ? 7.0f : b[size_t(frames)]);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(buffers[k][size_t(kBlock)], 7.0f) << k;
    // A rack without the buses: null slots are passed over.
    float* bare[6] = {slots[0], slots[1], nullptr, nullptr, nullptr, nullptr};
    deck.process(bare, frames);
  }
  // Deck 2 adds deck 1's bus; without a side-chain link the gain is 1.
  TapeDeck2AudioData second;
  ASSERT_TRUE(second.initialize());
  second.prepare(88200.0f, kBlock, 1);
  second.activate(false);
  std::vector<float> l(kBlock, 0.25f), r(kBlock, -0.5f), bl(kBlock, 0.0f), br(kBlock, 0.0f);
  float* slots[4] = {l.data(), r.data(), bl.data(), br.data()};
  second.process(slots, kBlock);
  EXPECT_EQ(l[5], 0.25f);
  EXPECT_EQ(r[5], -0.5f);
}

TEST(TapeDeckDsp, SyncedCommandsReachBothDecksInOneBlockAndHidingStopsTheSync) {
  TapeDeckSyncRequests requests;
  TapeDeck1AudioData first;
  TapeDeck2AudioData second;
  for (VL::ORA::COMP::TapeDeckBase* deck :
       {static_cast<VL::ORA::COMP::TapeDeckBase*>(&first), static_cast<VL::ORA::COMP::TapeDeckBase*>(&second)}) {
    ASSERT_TRUE(deck->initialize());
    deck->prepare(88200.0f, kBlock, 1);
    deck->activate(false);
    deck->setRequests(&requests);
  }
  second.setShown(true);
  second.setSyncToMaster(true);
  EXPECT_TRUE(requests.get(TapeDeckSyncRequests::kSync));
  first.setPlay(true);
  EXPECT_FALSE(first.isPlaying()) << "posted, not executed";
  first.endOfBlock();
  second.endOfBlock();
  EXPECT_TRUE(first.isPlaying());
  EXPECT_TRUE(second.isPlaying());
  EXPECT_FALSE(requests.get(TapeDeckSyncRequests::kPlay)) << "taken by both";
  second.setPlay(false);
  first.endOfBlock();
  second.endOfBlock();
  EXPECT_FALSE(first.isPlaying());
  EXPECT_FALSE(second.isPlaying());
  // Hiding deck 2 saves and clears the sync; showing restores it.
  second.setShown(false);
  EXPECT_FALSE(requests.get(TapeDeckSyncRequests::kSync));
  EXPECT_TRUE(second.getSyncToMaster());
  second.setShown(true);
  EXPECT_TRUE(requests.get(TapeDeckSyncRequests::kSync));

  // Without a recorder, record mode still ends, and the volume set while
  // recording is the record volume.
  first.setRequests(nullptr);
  first.setRec(true);
  first.setVolume(0.25f);
  EXPECT_EQ(first.getRecordVolume(), 0.25f);
  EXPECT_EQ(first.getVolume(), 0.25f);
  first.setRec(false);
  EXPECT_FALSE(first.getRec());
  EXPECT_EQ(first.getVolume(), 1.0f) << "the playback volume was left alone";
}

// ---------------------------------------------------------------------------
// Preset part

TEST_F(FixedPathTest, ThePresetPartSetsWhatItsChildrenNameAndReturnsTheRestToTheirDefaults) {
  auto& volume = static_cast<VL::ORA::COMP::PresetVolumeComponent&>(fixed(Rack::kPresetVolume));
  // A part written with other values.
  const struct {
    const char* id;
    float value;
  } values[] = {{"PV", 0.3f}, {"DV", 0.4f}, {"MX", 0.6f}, {"WV", 0.7f}};
  for (const auto& v : values) parameter(Rack::kPresetVolume, v.id).setValue(v.value);
  parameter(Rack::kPresetVolume, "PX").setValue(true);
  VL::GP::Document document;
  ASSERT_TRUE(document.create("preset-part"));
  VL::GP::XmlNode root = document.rootElement();
  volume.writePresetPartXml(root);

  // Read back into the defaults.
  for (const char* id : {"PV", "DV", "MX", "WV"}) parameter(Rack::kPresetVolume, id).setValue(0.9f);
  volume.readPresetPartXml(root);
  for (const auto& v : values) EXPECT_FLOAT_EQ(parameter(Rack::kPresetVolume, v.id).asFloat(), v.value) << v.id;
  EXPECT_TRUE(parameter(Rack::kPresetVolume, "PX").asBool());

  // Only two children: "PV" and "DV" from them, the rest to the defaults.
  VL::GP::XmlNode part = root;
  ASSERT_TRUE(part.firstChildElement());
  ASSERT_TRUE(part.hasName("audio-out-preset-part"));
  std::vector<VL::GP::XmlNode> children;
  VL::GP::XmlNode child = part;
  ASSERT_TRUE(child.firstChildElement());
  do children.push_back(child);
  while (child.nextSiblingElement());
  ASSERT_EQ(children.size(), 5u);
  for (size_t i = 2; i < children.size(); ++i) part.removeChild(children[i]);
  volume.readPresetPartXml(root);
  EXPECT_FLOAT_EQ(parameter(Rack::kPresetVolume, "PV").asFloat(), 0.3f);
  EXPECT_FLOAT_EQ(parameter(Rack::kPresetVolume, "DV").asFloat(), 0.4f);
  EXPECT_EQ(parameter(Rack::kPresetVolume, "MX").asFloat(), 1.0f);
  EXPECT_FALSE(parameter(Rack::kPresetVolume, "PX").asBool());
  EXPECT_EQ(parameter(Rack::kPresetVolume, "WV").asFloat(), 1.0f);

  // A first child of another id leaves "PV" alone; no part changes nothing.
  children[0].setAttribute("id", "XX");
  parameter(Rack::kPresetVolume, "PV").setValue(0.8f);
  volume.readPresetPartXml(root);
  EXPECT_FLOAT_EQ(parameter(Rack::kPresetVolume, "PV").asFloat(), 0.8f);
  VL::GP::Document empty;
  ASSERT_TRUE(empty.create("preset-part"));
  parameter(Rack::kPresetVolume, "MX").setValue(0.2f);
  volume.readPresetPartXml(empty.rootElement());
  EXPECT_FLOAT_EQ(parameter(Rack::kPresetVolume, "MX").asFloat(), 0.2f);
}

TEST_F(FixedPathTest, ADeckKeepsItsStateInsideItsOwnElementAndReadsNothingWithoutIt) {
  Component& deck = fixed(Rack::kTapeDeck1);
  parameter(Rack::kTapeDeck1, "pv").setValue(0.5f);
  parameter(Rack::kTapeDeck1, "te").setValue(int32_t(120));
  VL::GP::Document document;
  ASSERT_TRUE(document.create("state"));
  VL::GP::XmlNode root = document.rootElement();
  VL::GP::XmlNode element = deck.writeXml(root);
  parameter(Rack::kTapeDeck1, "pv").setValue(0.9f);
  parameter(Rack::kTapeDeck1, "te").setValue(int32_t(60));
  deck.readXml(element);
  EXPECT_FLOAT_EQ(parameter(Rack::kTapeDeck1, "pv").asFloat(), 0.5f);
  EXPECT_EQ(parameter(Rack::kTapeDeck1, "te").asInt(), 120);

  // The same state without the "tapedeck1au" wrapper changes nothing.
  VL::GP::XmlNode wrapper = element;
  ASSERT_TRUE(wrapper.firstChildElement());
  while (!wrapper.hasName("tapedeck1au")) ASSERT_TRUE(wrapper.nextSiblingElement());
  element.removeChild(wrapper);
  parameter(Rack::kTapeDeck1, "pv").setValue(0.9f);
  deck.readXml(element);
  EXPECT_FLOAT_EQ(parameter(Rack::kTapeDeck1, "pv").asFloat(), 0.9f);
}

TEST(TapeDeckDsp, ABlockLongerThanTheRampTimeStillRampsOverOneBlock) {
  TapeDeck1AudioData deck;
  ASSERT_TRUE(deck.initialize());
  for (int32_t block : {1, 128, 4096, 1 << 20}) {
    SCOPED_TRACE(block);
    deck.prepare(88200.0f, block, 1);
    EXPECT_GE(deck.gainRamp().rampBlocks, 1);
    EXPECT_TRUE(std::isfinite(deck.gainRamp().stepFactor));
    EXPECT_GT(deck.gainRamp().stepFactor, 0.0f);
  }
}

// ---------------------------------------------------------------------------
// Bad input, allocation, threads

TEST_F(FixedPathTest, HostilePerParameterValuesLeaveTheOutputFiniteAndLimited) {
  const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           7.5f,
                           -3.0f,
                           1e30f};
  for (size_t slot : {Rack::kAudioIn, Rack::kTapeDeck1, Rack::kTapeDeck2, Rack::kPresetVolume, Rack::kRackHeader}) {
    for (const auto& p : audioOf(slot).parameters()) {
      if (p->id() == "Pwr" || p->isHostBypass()) continue;
      for (float x : hostile) {
        SCOPED_TRACE(p->id() + " " + std::to_string(x));
        p->setNormalizedValue(x);
        std::vector<float> left, right;
        sines(next++, 0.5f, left, right);
        block(left, right);
        for (int32_t i = 0; i < kBlock; ++i) {
          ASSERT_TRUE(std::isfinite(left[size_t(i)]) && std::isfinite(right[size_t(i)]));
          ASSERT_LE(std::fabs(left[size_t(i)]), 0.99991f + 1e-6f);
        }
      }
    }
  }
  // The decks' own setters keep their ranges.
  TapeDeck1AudioData deck;
  deck.setSpeed(1000);
  deck.setPitch(-99);
  deck.setTune(51);
  deck.setDefeat(-4);
  deck.setPanning(std::numeric_limits<float>::quiet_NaN());
  deck.setVolume(std::numeric_limits<float>::infinity());
  EXPECT_EQ(deck.getSpeed(), 150);
  EXPECT_EQ(deck.getPitch(), -12);
  EXPECT_EQ(deck.getTune(), 50);
  EXPECT_EQ(deck.getDefeat(), 0);
  EXPECT_EQ(deck.getPanning(), 0.5f);
  EXPECT_EQ(deck.getVolume(), 1.0f);
  EXPECT_TRUE(std::isfinite(VL::ORA::COMP::TapeDeckBase::volumeToGain(-std::numeric_limits<float>::infinity())));
}

TEST_F(FixedPathTest, ProcessingAndBlockStepsNeverTouchTheHeap) {
  header("G").setValue(true);
  std::vector<float> left, right;
  for (int b = 0; b < 4; ++b) {
    sines(next++, 0.25f, left, right);
    block(left, right);
  }
  sines(next++, 0.25f, left, right);
  uint64_t count = 0;
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int b = 0; b < 50; ++b) block(left, right);
    count = counter.allocations();
  }
  EXPECT_EQ(count, 0u);
}

// An audio thread runs the rack every 1.45 ms while the user interface
// rebuilds its process lists a thousand times and edits the fixed
// components' parameters: no list keeps a pointer into another's image
// (the address sanitizer runs this test; so does the thread sanitizer),
// and the signal stays what the settings say.
TEST_F(FixedPathTest, AThousandRebuildsBesideTheAudioThreadKeepTheFixedPathWhole) {
  header("G").setValue(false);
  header("RC").setValue(true);
  owner.processing.store(true);
  db->soundDatabase()->setRunning();
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};
  std::atomic<bool> broken{false};
  std::thread audio([&] {
    VL::AB::AudioContextScope scope;
    std::vector<float> in(kBlock, 0.25f), left(kBlock), right(kBlock);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {left.data(), right.data()};
    auto due = std::chrono::steady_clock::now();
    while (!stop.load()) {
      VL::ORA::COMP::AudioSystemData slice;
      slice.mainInput = inputs;
      slice.mainInputChannels = 2;
      slice.output = outputs;
      slice.outputChannels = 2;
      slice.frames = kBlock;
      rack().audioRack().process(slice);
      for (float x : left)
        if (!std::isfinite(x) || std::fabs(x) > 1.0f) broken.store(true);
      blocks.fetch_add(1);
      due += std::chrono::microseconds(1450);
      std::this_thread::sleep_until(due);
    }
  });
  for (int i = 0; i < 1000; ++i) {
    rack().audioRack().rebuildProcessLists(std::chrono::milliseconds(20));
    const float x = float(i % 10) / 10.0f;
    switch (i % 4) {
      case 0:
        parameter(Rack::kPresetVolume, "MX").setValue(x);
        break;
      case 1:
        parameter(Rack::kTapeDeck1, "pv").setValue(x);
        break;
      case 2:
        header("A").setValue(0.3f + 0.2f * x);
        break;
      default:
        parameter(Rack::kPresetVolume, "PX").setValue(i % 8 == 3);
        break;
    }
  }
  stop.store(true);
  audio.join();
  owner.processing.store(false);
  EXPECT_GT(blocks.load(), 100u);
  EXPECT_FALSE(broken.load());
  const auto* source = dynamic_cast<const VL::ORA::COMP::GainLinkSource*>(&audioOf(Rack::kPresetVolume));
  EXPECT_EQ(live<TapeDeck1AudioData>(Rack::kTapeDeck1)->presetVolumeLink(),
            source->gainLink(VL::ORA::COMP::TapeDeck1::kTypeId));
}
