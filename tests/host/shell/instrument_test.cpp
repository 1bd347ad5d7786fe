#include "host/shell/instrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "host/shell/interface_base.h"

using VL::AB::ChannelInfo;
using VL::AB::IInstrument;
using VL::AB::InterfaceBase;
using VL::AB::ParameterInfo;

namespace {

class PlainInstrument : public IInstrument {
 public:
  using IInstrument::IInstrument;
  void process() override {}
};

// A parameter running from -12 to 12.
class RangedInstrument : public PlainInstrument {
 public:
  using PlainInstrument::PlainInstrument;
  void getParameterProperties(int32_t index, ParameterInfo& info) override {
    IInstrument::getParameterProperties(index, info);
    info.minimum = -12.0f;
    info.maximum = 12.0f;
  }
};

}  // namespace

TEST(IInstrument, NamesChannelGroupsByTheCharactersOffered) {
  InterfaceBase stereo(4, 2);
  PlainInstrument instrument(&stereo, 512);
  const struct {
    int32_t length;
    const char* in;
    const char* out;
  } cases[] = {{0, "", ""},         {1, "2", "2"},        {2, "I2", "O2"}, {3, "In2", "O2"},
               {4, "In 2", "Out2"}, {5, "In 2", "Out 2"}, {-1, "", ""}};
  for (const auto& c : cases) {
    ChannelInfo in, out;
    in.maxNameLength = out.maxNameLength = c.length;
    EXPECT_TRUE(instrument.getInputProperties(1, in));
    EXPECT_TRUE(instrument.getOutputProperties(1, out));
    EXPECT_EQ(in.name, c.in) << c.length;
    EXPECT_EQ(out.name, c.out) << c.length;
    EXPECT_EQ(in.arrangement, 2);
  }
  InterfaceBase mono(1, 1);
  PlainInstrument monoInstrument(&mono, 1);
  ChannelInfo info;
  monoInstrument.getOutputProperties(0, info);
  EXPECT_EQ(info.arrangement, 1);
}

TEST(IInstrument, ParameterDefaults) {
  InterfaceBase host(4, 2);
  RangedInstrument instrument(&host, 512);
  std::string name;
  instrument.getParameterName(0, name);
  EXPECT_EQ(name, "Param 1");
  ParameterInfo info;
  info.nameLength = 16;
  instrument.IInstrument::getParameterProperties(41, info);
  EXPECT_EQ(info.name, "Param 42");
  EXPECT_EQ(info.flags, 1);
  EXPECT_EQ(info.defaultValue, 0.5f);
  EXPECT_EQ(info.step, 0.0f);

  EXPECT_EQ(instrument.denormalise(0, 0.25f), -6.0f);
  EXPECT_EQ(instrument.normalise(0, 6.0f), 0.75f);
  EXPECT_EQ(instrument.normalise(0, -100.0f), 0.0f);
  EXPECT_EQ(instrument.normalise(0, 100.0f), 1.0f);

  std::string text;
  EXPECT_TRUE(instrument.getParameterDisplay(0, 0.75f, text));
  EXPECT_EQ(text, "6.000000");
  float value = -1.0f;
  EXPECT_TRUE(instrument.parseParameter(0, "-6", value));
  EXPECT_EQ(value, 0.25f);
  EXPECT_FALSE(instrument.parseParameter(0, "loud", value));
  EXPECT_FALSE(instrument.parseParameter(0, "", value));

  std::string program;
  instrument.getProgramName(-1, program);
  EXPECT_EQ(program, "<empty>");
  EXPECT_EQ(instrument.getProgram(), 0);
  EXPECT_FALSE(instrument.componentsAreSuspended());
}

TEST(IInstrument, CountsLiveInstruments) {
  InterfaceBase host(4, 2);
  const int32_t before = IInstrument::instanceCount();
  {
    PlainInstrument a(&host, 1);
    auto b = std::make_unique<PlainInstrument>(&host, 1);
    EXPECT_EQ(IInstrument::instanceCount(), before + 2);
  }
  EXPECT_EQ(VL::AB::instanceCount(), before);
}

// ---------------------------------------------------------------------------
// The product's instrument

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

#include "ampora_instrument_fixture.h"
#include "media/audio_format_registry.h"
#include "platform/stream.h"
#include "rack/component/midi_message.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "presets/manager/browser_manager.h"
#include "rack/database/components_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/tables/amp_name_lists.h"
#include "support/alloc_counter.h"
#include "tools/diguitar/plucked_string.h"

// Last: the cabinet's resources have a member named `slots`, which Qt's
// keyword macro would hide.
#include "support/running_application.h"
#include "support/file_bytes.h"

using ampora_test::HostBuffers;
using ampora_test::InstrumentFixture;
using VL::AB::HostMidiMessage;
using VL::ORA::AUDIO::AmporaInstrument;
using VL::ORA::AUDIO::InstrumentEvent;

namespace {

using AmporaInstrumentTest = InstrumentFixture;

static_assert(alignof(AmporaInstrument) == 64, "the instrument is allocated 64-byte aligned");

}  // namespace

TEST_F(AmporaInstrumentTest, SampleRatePolicyRunsTheRackAt88200To176399HzOrResamplesByPowersOfTwo) {
  struct Case {
    uint32_t host;
    uint32_t down, up;
    uint32_t internal;
  };
  const Case cases[] = {
      {44100, 1, 2, 88200},  {48000, 1, 2, 96000},  {22050, 1, 4, 88200},  {88200, 1, 1, 88200}, {176399, 1, 1, 176399},
      {176400, 2, 1, 88200}, {192000, 2, 1, 96000}, {352800, 4, 1, 88200}, {96000, 1, 1, 96000},
  };
  for (const Case& c : cases) {
    host.reset();
    start(c.host);
    EXPECT_EQ(host->internalRate(), c.internal) << c.host;
    EXPECT_EQ(host->usedDen(), c.down) << c.host;
    EXPECT_EQ(host->usedNum(), c.up) << c.host;
    EXPECT_EQ(host->isResampling(), c.down != c.up) << c.host;
    EXPECT_EQ(database()->sampleRate(), float(c.internal)) << c.host;
    EXPECT_EQ(database()->blockSize(), 128) << c.host;
    EXPECT_EQ(instrument->audioRack()->blockSize(), 128);
  }
  // A later host rate change follows the same rule.
  ASSERT_TRUE(host->setSampleRate(44100));
  EXPECT_EQ(host->internalRate(), 88200u);
  EXPECT_EQ(database()->sampleRate(), 88200.0f);
}

TEST_F(AmporaInstrumentTest, AnEmptyRackPassesTheMainInputThrough) {
  passInputThrough();
  HostBuffers b(4, 2, 256);
  b.fillInput(0, 0.1f, 0.001f);
  b.fillInput(1, -0.2f, 0.0005f);
  b.fillInput(2, 0.9f, 0.0f);                        // side-chain: never reaches the output
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(run(b));  // past the first fade-in and the input ramps
  EXPECT_EQ(b.out[0], b.in[0]);
  EXPECT_EQ(b.out[1], b.in[1]);
  EXPECT_EQ(instrument->mainInputChannels(), 2);
  EXPECT_EQ(instrument->sideChainChannels(), 2);
  EXPECT_EQ(instrument->outputChannels(), 2);
  EXPECT_EQ(instrument->lastBlockFrames(), 256);
}

TEST_F(AmporaInstrumentTest, ThePresetManagerFollowsTheRackDatabase) {
  VL::PM::MGR::AQ4BrowserManager& manager = instrument->presetManager();
  EXPECT_EQ(manager.instrument(), instrument);
  ASSERT_NE(database(), nullptr);
  EXPECT_EQ(manager.database(), database());
  // Favourites go into the rack database's set, and listeners hear of it.
  int notified = 0;
  manager.databaseListeners.subscribe([&] { ++notified; }, this);
  manager.addComponentFavorite("1234");
  EXPECT_TRUE(database()->componentsDatabase()->isFavorite("1234"));
  manager.removeComponentFavorite("1234");
  EXPECT_FALSE(database()->componentsDatabase()->isFavorite("1234"));
  EXPECT_EQ(notified, 2);
  manager.databaseListeners.unsubscribe(this);
  // The bank files of a type that a component preset's order is written to:
  // the user's, of that type.
  const std::filesystem::path folder =
      database()->componentsDatabase()->localPresets().typeFolder(VL::PM::MGR::kUserPackId, ampora_test::kProbeType);
  std::filesystem::create_directories(folder);
  for (const char* name : {"B.vaqc", "A.vaqc", "notes.txt"}) std::ofstream(folder / name) << "x";
  std::filesystem::create_directories(folder / "sub.vaqc");
  EXPECT_EQ(manager.componentPresetFiles()(ampora_test::kProbeType),
            (std::vector<std::filesystem::path>{folder / "A.vaqc", folder / "B.vaqc"}));
  std::filesystem::remove_all(folder);
  instrument->deactivate();
  EXPECT_TRUE(manager.componentPresetFiles()(ampora_test::kProbeType).empty()) << "no rack database";
  EXPECT_EQ(manager.database(), nullptr);
}

TEST_F(AmporaInstrumentTest, MidiAndAutomationBecomeRackEventsAtTheirFrames) {
  ampora_test::Probe* probe = addProbe();
  HostBuffers b(4, 2, 256);
  const HostMidiMessage midi[] = {{0, 0x90, 60, 100}, {100, 0xB0, 7, 64}, {200, 0x80, 60, 0}, {255, 0x91, 61, 10}};
  host->queueParameterChange(17, 0.25f);
  ASSERT_TRUE(run(b, midi, 4));
  const auto& seen = probe->data().midi;
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(VL::ORA::COMP::packMidiWord(0x90, 60, 100), int64_t(0)));
  EXPECT_EQ(seen[1], std::make_pair(VL::ORA::COMP::packMidiWord(0xB0, 7, 64), int64_t(100)));
  EXPECT_EQ(seen[2], std::make_pair(VL::ORA::COMP::packMidiWord(0x80, 60, 0), int64_t(200)));
  EXPECT_EQ(seen[3].second, 255);
  EXPECT_EQ(probe->data().frames, 256);
  EXPECT_FLOAT_EQ(instrument->getParameter(17), 0.25f);
  EXPECT_EQ(instrument->usedParameterCount(), 1u);
  EXPECT_EQ(instrument->usedNoteCount(), 2u);
  EXPECT_EQ(instrument->usedControllerCount(), 1u);
}

TEST_F(AmporaInstrumentTest, TheSoundsMidiChannelFiltersHostMidi) {
  ampora_test::Probe* probe = addProbe();
  HostBuffers b(4, 2, 64);
  const HostMidiMessage onFive[] = {{3, 0x95, 60, 100}};
  const HostMidiMessage onThree[] = {{3, 0x93, 60, 100}};
  sound()->setMidiChannel(3);
  run(b, onFive, 1);
  EXPECT_TRUE(probe->data().midi.empty());
  run(b, onThree, 1);
  EXPECT_EQ(probe->data().midi.size(), 1u);
  sound()->setMidiChannel(16);
  run(b, onFive, 1);
  EXPECT_EQ(probe->data().midi.size(), 2u);
}

TEST_F(AmporaInstrumentTest, RackStatesPassThroughSilenceSuspendAndResume) {
  passInputThrough();
  ampora_test::Probe* probe = addProbe();
  probe->audio()->findParameter("Gn")->setValue(0.5f);
  HostBuffers b(4, 2, 64);
  b.fillInput(0, 0.5f, 0.0f);
  b.fillInput(1, -0.25f, 0.0f);
  struct Case {
    int32_t state;
    int32_t mode;
    float left, right;
  };
  const Case cases[] = {
      {0, 3, 0.5f, -0.25f}, {0, 1, 0.5f, 0.5f}, {0, 2, -0.25f, -0.25f}, {0, 0, 0.0f, 0.0f}, {2, 3, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    sound()->setRunState(c.state);
    instrument->setPassThroughMode(c.mode);
    const int32_t skipBefore = instrument->pendingSkip();
    ASSERT_TRUE(run(b));
    EXPECT_FLOAT_EQ(b.out[0][10], c.left) << c.state << "/" << c.mode;
    EXPECT_FLOAT_EQ(b.out[1][10], c.right) << c.state << "/" << c.mode;
    EXPECT_TRUE(instrument->componentsAreSuspended());
    EXPECT_TRUE(probe->isSuspended());
    EXPECT_EQ(instrument->pendingSkip(), skipBefore + 64);
  }
  EXPECT_EQ(probe->data().frames, 0) << "the rack did not run";
  sound()->setRunState(1);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(run(b));
  EXPECT_FALSE(instrument->componentsAreSuspended());
  EXPECT_FALSE(probe->isSuspended());
  EXPECT_EQ(instrument->pendingSkip(), 0);
  EXPECT_FLOAT_EQ(b.out[0][10], 0.25f) << "the rack runs again (probe gain 0.5)";
}

TEST_F(AmporaInstrumentTest, ControlChange120SuspendsAndResumesEveryComponent) {
  ampora_test::Probe* probe = addProbe();
  HostBuffers b(4, 2, 64);
  const HostMidiMessage allSoundOff[] = {{5, 0xBA, 0x78, 0}};
  run(b, allSoundOff, 1);
  EXPECT_FALSE(instrument->componentsAreSuspended());
  EXPECT_FALSE(probe->isSuspended());
  EXPECT_TRUE(probe->data().midi.empty()) << "the message itself is not passed on";
}

TEST_F(AmporaInstrumentTest, AHostSuspensionGivesSilenceAndAReactivatedPlugInProcessesAgain) {
  passInputThrough();
  HostBuffers b(4, 2, 128);
  b.fillInput(0, 0.5f, 0.0f);
  host->suspendProcessing(true);
  b.out[0].assign(128, 9.0f);
  EXPECT_FALSE(run(b));
  EXPECT_EQ(b.out[0][0], 0.0f);
  host->suspendProcessing(false);

  host->deinitialise();
  EXPECT_FALSE(instrument->isActivated());
  EXPECT_EQ(host->suspendCount(), 0) << "deactivation leaves no suspension behind";
  ASSERT_TRUE(host->initialise());
  passInputThrough();
  // Past the fade-in and the input stage's ramps.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(run(b));
  EXPECT_FLOAT_EQ(b.out[0][50], 0.5f);
}

// The audio-running flag the convolution models' loader reads through the
// rack: set by every block, cleared by the idle tick (editor or not) after
// more than four ticks without one, and by the deactivation.
TEST_F(AmporaInstrumentTest, AudioCountsAsRunningUntilMoreThanFourIdleTicksPassWithoutABlock) {
  HostBuffers b(4, 2, 128);
  EXPECT_FALSE(instrument->audioBlocksArriving());
  ASSERT_TRUE(run(b));
  EXPECT_TRUE(instrument->audioBlocksArriving());
  EXPECT_TRUE(instrument->audioRack()->audioBlocksArriving());
  // The first tick finds the block; four more without one leave the flag.
  for (int tick = 0; tick < 5; ++tick) {
    instrument->idle();
    EXPECT_TRUE(instrument->audioBlocksArriving()) << tick;
  }
  instrument->idle();
  EXPECT_FALSE(instrument->audioBlocksArriving());
  EXPECT_FALSE(instrument->audioRack()->audioBlocksArriving());
  // A block between ticks keeps it.
  for (int tick = 0; tick < 20; ++tick) {
    ASSERT_TRUE(run(b));
    instrument->idle();
    EXPECT_TRUE(instrument->audioBlocksArriving()) << tick;
  }
  host->deinitialise();
  EXPECT_FALSE(instrument->audioBlocksArriving());
}

TEST_F(AmporaInstrumentTest, TheEventQueueHolds256RecordsAndDropsTheNext) {
  InstrumentEvent event;
  event.kind = InstrumentEvent::kAutomation;
  event.parameter = 3;
  for (int i = 0; i < 256; ++i) {
    event.value = float(i) / 256.0f;
    ASSERT_TRUE(instrument->postEvent(event)) << i;
  }
  EXPECT_FALSE(instrument->postEvent(event));
  EXPECT_EQ(instrument->droppedEvents(), 1u);
  EXPECT_FALSE(instrument->eventQueueEmpty());
  // Drained by the next processed block (in order: the last value wins).
  HostBuffers b(4, 2, 64);
  run(b);
  EXPECT_TRUE(instrument->eventQueueEmpty());
  EXPECT_FLOAT_EQ(instrument->getParameter(3), 255.0f / 256.0f);
  EXPECT_TRUE(instrument->postEvent(event)) << "nodes go back to the free list";
}

TEST_F(AmporaInstrumentTest, EventsFromManyThreadsArriveOnceEach) {
  ampora_test::Probe* probe = addProbe();
  std::atomic<int> posted{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        InstrumentEvent e;
        e.kind = InstrumentEvent::kMidi;
        e.midiWord = VL::ORA::COMP::packMidiWord(uint8_t(0x90 | t), uint8_t(i), 100);
        while (!instrument->postEvent(e)) std::this_thread::yield();
        posted.fetch_add(1);
      }
    });
  }
  HostBuffers b(4, 2, 64);
  while (posted.load() < 200) run(b);
  for (auto& p : producers) p.join();
  run(b);
  EXPECT_EQ(probe->data().midi.size(), 200u);
}

TEST_F(AmporaInstrumentTest, ProgramNamesShowTheEditBufferWithoutItsBrackets) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {{"[Clean]", "Clean"}, {"[A]", "A"},       {"[]", "[]"},
                        {"Ab", "Ab"},         {"Lead]", "Lead]"}, {"", "no sound"}};
  const int32_t current = instrument->getProgram();
  EXPECT_EQ(current, 127) << "no browser: no current program";
  for (const Case& c : cases) {
    VL::PM::PRS::AQSoundInfo info;
    info.name = c.stored;
    instrument->setSoundInfo(info);
    std::string name;
    instrument->getProgramName(current, name);
    EXPECT_EQ(name, c.shown) << c.stored;
  }
  std::string other;
  instrument->getProgramName(-1, other);
  EXPECT_EQ(other, "no sound");
  instrument->getProgramName(5, other);
  EXPECT_EQ(other, "no sound");
}

TEST_F(AmporaInstrumentTest, BusesAreNamedByTheCharactersOffered) {
  struct Case {
    int32_t capacity;
    int32_t group;
    bool input;
    const char* name;
  };
  const Case cases[] = {{24, 0, true, "Ampora 6 In"}, {24, 1, true, "Ampora 6 SideChain"},
                        {9, 1, true, "SideChain"},    {4, 0, false, "Out"},
                        {3, 0, false, "unchanged"},   {10, 0, false, "Ampora 6 Out"}};
  for (const Case& c : cases) {
    VL::AB::ChannelInfo info;
    info.maxNameLength = c.capacity;
    info.name = "unchanged";
    EXPECT_TRUE(c.input ? instrument->getInputProperties(c.group, info)
                        : instrument->getOutputProperties(c.group, info));
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.arrangement, 2);
  }
  std::string name;
  instrument->getParameterName(41, name);
  EXPECT_EQ(name, "P042");
  std::string text;
  EXPECT_TRUE(instrument->getParameterDisplay(41, 0.5f, text));
  EXPECT_EQ(text, "unused");
}

TEST_F(AmporaInstrumentTest, ASideChainFullOfGarbageIsSilencedForTheConfusedHost) {
  instrument->setHostRecord(99, "WaveLab");
  EXPECT_TRUE(instrument->sideChainSanitise());
  HostBuffers b(4, 2, 64);
  b.fillInput(2, 1e9f, 0.0f);
  b.fillInput(3, std::nanf(""), 0.0f);
  EXPECT_TRUE(run(b));
  instrument->setHostRecord(99, "Other");
  EXPECT_FALSE(instrument->sideChainSanitise());
  instrument->setHostRecord(3, "");
  EXPECT_TRUE(instrument->hostIsKind3());
}

TEST_F(AmporaInstrumentTest, ThousandBlocksWithEventsDoNotTouchTheHeap) {
  ampora_test::Probe* probe = addProbe();
  HostBuffers b(4, 2, 300);
  b.fillInput(0, 0.1f, 0.0001f);
  const HostMidiMessage midi[] = {{0, 0x90, 60, 100}, {150, 0xB0, 1, 20}, {299, 0x80, 60, 0}};
  InstrumentEvent event;
  event.kind = InstrumentEvent::kAutomation;
  event.parameter = 1;
  run(b, midi, 3);  // first use of every path
  probe->data().midi.clear();
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 1000; ++i) {
      if (i % 10 == 0) instrument->postEvent(event);
      if (i % 7 == 0) host->queueParameterChange(2, 0.5f);
      ASSERT_TRUE(run(b, midi, 3));
      probe->data().midi.clear();
    }
    EXPECT_EQ(counter.allocations(), 0u);
  }
}

TEST_F(AmporaInstrumentTest, APopulatedChainSwapsSuspendsAndFollowsTheTransportWithoutTouchingTheHeap) {
  // The host interface's transport (a stopped host at tempo 120) reaches the
  // follower every block.
  host->setClock(std::make_shared<VL::AB::SyncedClock>(host.get()));
  const ampora_test::FakeChain chain = ampora_test::addFakeChain(*instrument);
  const uint64_t swapsBefore = rack().audioRack().swapCount();
  HostBuffers b(4, 2, 128);
  b.fillInput(0, 0.1f, 0.0f);
  // Notes for both probes, and every 16th block an all-sound-off: the
  // components are suspended and resumed on the audio thread.
  const HostMidiMessage notes[] = {{0, 0x90, 60, 100}, {64, 0x80, 60, 0}};
  const HostMidiMessage allSoundOff[] = {{10, 0xB0, 0x78, 0}, {20, 0x90, 62, 90}};
  const uint64_t allocations = ampora_test::allocationsWhileSwapping(
      [&](int block) {
        if (block % 16 == 5)
          run(b, allSoundOff, 2);
        else
          run(b, notes, 2);
        // The probes' records are kept from growing (their capacity is
        // reserved).
        if (chain.first->data().midi.size() > 4000) chain.first->data().midi.clear();
        if (chain.second->data().midi.size() > 4000) chain.second->data().midi.clear();
      },
      rack(), 3);
  EXPECT_EQ(allocations, 0u);
  EXPECT_GE(rack().audioRack().swapCount(), swapsBefore + 3);
  // The transport reaches the follower in every block its list runs (a
  // rebuild holds the output silent and runs no list while it builds, for
  // as long as the machine takes, so the blocks after the swaps count).
  const int64_t callsBefore = chain.follower->data().calls.load();
  for (int block = 0; block < 100; ++block) run(b, notes, 2);
  EXPECT_GE(chain.follower->data().calls.load() - callsBefore, 100);
  EXPECT_FLOAT_EQ(chain.follower->data().tempo.load(), 120.0f);
  EXPECT_GT(chain.first->data().frames, 0);
  EXPECT_GT(chain.second->data().frames, 0);
  EXPECT_FALSE(chain.first->isSuspended());
  EXPECT_EQ(instrument->busyBlocks(), 0u);
}

TEST_F(AmporaInstrumentTest, HostParameterChangesReachTheRackOnTheAudioThreadWhileAudioRuns) {
  HostBuffers b(4, 2, 64);
  run(b);
  // Audio runs: the change waits for the next block (index 3 is the fourth
  // macro knob, at 0.5 in a new rack).
  const float before = instrument->getParameter(3);
  ASSERT_NE(before, 0.25f);
  std::thread hostThread([&] { instrument->setParameter(3, 0.25f); });
  hostThread.join();
  EXPECT_FLOAT_EQ(instrument->getParameter(3), before);
  run(b);
  EXPECT_FLOAT_EQ(instrument->getParameter(3), 0.25f);
  // Audio is stopped: the change is taken at once.
  host->suspendProcessing(true);
  instrument->setParameter(3, 0.75f);
  EXPECT_FLOAT_EQ(instrument->getParameter(3), 0.75f);
  host->suspendProcessing(false);
  EXPECT_EQ(instrument->usedParameterCount(), 1u);
}

// Another thread holds the rack's processing mutex as a block in progress
// does; user-interface work on the processed components waits for it.
TEST_F(AmporaInstrumentTest, UserInterfaceWorkOnTheRackRunsUnderItsProcessingMutex) {
  ampora_test::Probe* probe = addProbe();
  std::promise<void> locked, release;
  std::shared_future<void> released = release.get_future().share();
  std::thread block([&] {
    std::lock_guard<std::recursive_mutex> lock(rack().audioRack().processMutex());
    locked.set_value();
    released.wait();
  });
  locked.get_future().wait();

  // Suspension from the user-interface thread waits for the block.
  auto suspension = std::async(std::launch::async, [&] { instrument->suspendComponents(); });
  EXPECT_EQ(suspension.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_FALSE(probe->isSuspended());

  // Queued events are not dispatched on this thread while the block runs.
  InstrumentEvent note;
  note.kind = InstrumentEvent::kMidi;
  note.midiWord = VL::ORA::COMP::packMidiWord(0x90, 64, 100);
  ASSERT_TRUE(instrument->postEvent(note));
  instrument->idle();
  EXPECT_FALSE(instrument->eventQueueEmpty());
  EXPECT_TRUE(probe->data().midi.empty());

  release.set_value();
  block.join();
  suspension.get();
  EXPECT_TRUE(probe->isSuspended());
  instrument->resumeComponents();
  EXPECT_FALSE(probe->isSuspended());
  instrument->idle();
  EXPECT_TRUE(instrument->eventQueueEmpty());
  EXPECT_EQ(probe->data().midi.size(), 1u);
}

namespace {

class SelectingBrowser : public VL::ORA::AUDIO::ProgramBrowser {
 public:
  int32_t currentProgram() const override { return 0; }
  std::string currentPresetName() const override { return std::string(); }
  bool programName(int32_t, std::string&) const override { return false; }
  void selectProgram(int32_t program, bool load) override {
    programs.push_back(program);
    loads.push_back(load);
    threads.push_back(std::this_thread::get_id());
  }
  void selectListEntry(int32_t index) override { entries.push_back(index); }
  std::vector<uint8_t> writeState() const override { return {}; }
  void readState(const std::vector<uint8_t>&) override {}
  std::vector<int32_t> programs, entries;
  std::vector<bool> loads;
  std::vector<std::thread::id> threads;
};

}  // namespace

TEST_F(AmporaInstrumentTest, MidiProgramChangesAndListSelectionsLoadOnTheNextUserInterfaceTick) {
  auto owned = std::make_unique<SelectingBrowser>();
  SelectingBrowser* browser = owned.get();
  instrument->setProgramBrowser(std::move(owned));
  HostBuffers b(4, 2, 64);
  const HostMidiMessage midi[] = {{1, 0xC0, 12, 0}, {2, 0xB0, 32, 5}};
  std::thread audio([&] { run(b, midi, 2); });
  audio.join();
  EXPECT_TRUE(browser->programs.empty()) << "nothing is loaded on the audio thread";
  instrument->idle();
  EXPECT_EQ(browser->programs, std::vector<int32_t>{12});
  EXPECT_EQ(browser->loads, std::vector<bool>{true});
  EXPECT_EQ(browser->threads[0], std::this_thread::get_id());
  EXPECT_EQ(browser->entries, std::vector<int32_t>{5});
  instrument->idle();
  EXPECT_EQ(browser->programs.size(), 1u);

  // A host's program change is taken (no chunk was restored).
  instrument->setProgram(7);
  EXPECT_EQ(browser->programs.back(), 7);

  VL::GP::MemoryStream unused;
  // A file that is no rack preset is not loaded (the preset manager
  // decides; a real preset file loads in the instrument state tests).
  const std::string path = "no-such-rack.vaqr";
  EXPECT_EQ(instrument->openFile(unused, path.data(), path.size()), 2);
  EXPECT_EQ(instrument->openFile(unused, "x.wav", 5), 2);
  EXPECT_EQ(instrument->openFile(unused, nullptr, 0), 6);
}

// Ten minutes of the DI take through the M1 rack (the chunk the build
// writes) at 88.2 kHz with the cabinet playing its real responses: the audio
// thread never touches the heap, while the editing side moves fixed
// components' parameters, the cabinet's X-Fade and its cabinet (each a new
// impulse built and handed over beside the audio thread), and the host
// automates a macro knob from its own thread. The output stays finite and
// within full scale.
TEST_F(AmporaInstrumentTest, TenMinutesThroughTheM1RackUseNoHeapBesideEdits) {
  // What the plug-in's start-up provides: the impulse-response codecs the
  // cabinet reads its response files with, and a running application, whose
  // rack worker builds and hands over the cabinet's impulses.
  VL::MEDIA::registerImpulseResponseCodecs();
  ampora_test::RunningApplication application;
  const std::vector<uint8_t> m1 = ampora_test::readM1Chunk();
  ASSERT_FALSE(m1.empty()) << "the build writes the M1 rack's chunk";
  {
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(m1.data()), m1.size());
    ASSERT_TRUE(instrument->setChunk(stream, false, m1.size()));
  }
  VL::TOOLS::DiGuitarSettings settings;
  settings.sampleRate = 88200.0;
  settings.seconds = 8.0;
  const std::vector<float> take = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);

  // The cabinet behind the amplifier has read its files and the rack's
  // worker hands its first response over within the first blocks.
  VL::ORA::DB::Rack& r = rack();
  auto* cabinet = dynamic_cast<VL::ORA::COMP::RurudozAzaruzuRur*>(r.findNthOfType(VL::ORA::kCabinetComponentTypeId, 1));
  ASSERT_NE(cabinet, nullptr) << "the M1 rack has its cabinet";
  VL::ORA::COMP::RurudozAzaruzuRurAU& cabinetAudio = *cabinet->cabinetAudio();
  const auto& responses = cabinetAudio.resources();
  EXPECT_GE(cabinetAudio.loadedPairs(), 1u) << "the cabinet read its response files";
  {
    HostBuffers b(4, 2, 128);
    for (int block = 0; block < 4000 && responses.completedLoads.load() == 0; ++block) {
      run(b);
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
  }
  ASSERT_GE(responses.completedLoads.load(), 1u) << "the worker loaded the cabinet's response";
  EXPECT_GT(responses.loadedFrames.load(), int64_t(0.4 * 88200.0)) << "a real response, not a placeholder";
  EXPECT_EQ(responses.refusedLoads.load(), 0u);
  const uint64_t loadsBefore = responses.completedLoads.load();

  constexpr int32_t kFrames = 128;
  const int64_t blocks = int64_t(600.0 * 88200.0) / kFrames;
  std::atomic<bool> done{false};
  std::atomic<uint64_t> allocations{0};
  std::atomic<bool> finite{true};
  std::atomic<float> peak{0.0f};
  std::thread audio([&] {
    HostBuffers b(4, 2, kFrames);
    size_t position = 0;
    float loudest = 0.0f;
    for (int64_t block = 0; block < blocks; ++block) {
      if (block == 64) ampora::test::AllocationCounter::arm();
      for (int32_t i = 0; i < kFrames; ++i) {
        b.in[0][size_t(i)] = b.in[1][size_t(i)] = take[position];
        position = (position + 1) % take.size();
      }
      run(b);
      for (const auto& channel : b.out)
        for (float v : channel) {
          if (!std::isfinite(v)) finite.store(false);
          loudest = std::max(loudest, std::fabs(v));
        }
    }
    ampora::test::AllocationCounter::disarm();
    allocations.store(ampora::test::AllocationCounter::allocations());
    peak.store(loudest);
    done.store(true);
  });
  // The editing side and the host's automation thread meanwhile.
  std::thread host([&] {
    for (int i = 0; !done.load(); ++i) {
      instrument->setParameter(0, float(i % 100) / 100.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const std::pair<VL::ORA::DB::Rack::FixedSlot, const char*> edits[] = {{VL::ORA::DB::Rack::kTuner, "rf"},
                                                                        {VL::ORA::DB::Rack::kSidechainInput, "V0"},
                                                                        {VL::ORA::DB::Rack::kMetronome, "Vl"},
                                                                        {VL::ORA::DB::Rack::kMacros, "MCR2"}};
  VL::ORA::COMP::ParameterBase* crossfader = cabinetAudio.findParameter("c");
  VL::ORA::COMP::ParameterBase* cabinetNumber = cabinetAudio.findParameter("Cab");
  ASSERT_TRUE(crossfader != nullptr && cabinetNumber != nullptr);
  int cabinetEdits = 0;
  for (int i = 0; !done.load(); ++i) {
    const auto& [slot, id] = edits[size_t(i) % std::size(edits)];
    if (VL::ORA::COMP::Component* c = r.fixedComponent(slot))
      if (c->audio() != nullptr)
        if (VL::ORA::COMP::ParameterBase* p = c->audio()->findParameter(id))
          p->setNormalizedValue(float(i % 17) / 16.0f);
    // The cabinet's X-Fade and its cabinet in turn, a few times a second.
    if (i % 300 == 150) {
      if (++cabinetEdits % 2 == 0)
        cabinetNumber->setValue(cabinetEdits % 4 == 0 ? 9 : 10);
      else
        crossfader->setNormalizedValue(cabinetEdits % 4 == 1 ? 0.7f : 0.2f);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  audio.join();
  host.join();
  EXPECT_EQ(allocations.load(), 0u);
  EXPECT_TRUE(finite.load());
  EXPECT_LE(peak.load(), 1.0f);
  EXPECT_GT(peak.load(), 0.0f) << "the rack plays";
  EXPECT_GE(cabinetEdits, 4);
  EXPECT_GE(responses.completedLoads.load(), loadsBefore + 2) << "the edits' impulses were handed over";
  EXPECT_EQ(responses.refusedLoads.load(), 0u);
}
