// The rack document's root: its owner, the commands it runs, the tree that
// reports it, its parameters and its shutdown.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/cmajor_engine_cache.h"
#include "rack/component/component.h"
#include "rack/component/metronome.h"
#include "rack/component/parameter.h"
#include "rack/component/stompdeck_interface.h"
#include "rack/component/undo.h"
#include "rack/component/parameter_undo_record.h"
#include "rack/database/audio_rack.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/parameter_change_notifier.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "tests/rack/database/database_test_support.h"

using ampora_test::gProbe;
using ampora_test::kProbeType;
using ampora_test::Probe;
using ampora_test::RackDocumentTest;
using ampora_test::RecordingOwner;
namespace fs = std::filesystem;

TEST(RackOwner, TheRackReachesItsOwnerThroughTheOwnerInterfaceAlone) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  RecordingOwner owner;
  VL::ORA::DB::Database db;
  db.setInstrument(&owner);
  db.initialise();
  VL::ORA::DB::SoundDatabase& sound = *db.soundDatabase();
  sound.rack().addFixedComponents();
  sound.setRunning();

  // The sound's run state counts only while the owner processes audio.
  EXPECT_EQ(sound.state(), VL::ORA::DB::SoundDatabase::kNotRunning);
  owner.processing = true;
  EXPECT_EQ(sound.state(), VL::ORA::DB::SoundDatabase::kRunning);

  // The metronome's sync switch decides whether the host's transport
  // reaches the rack.
  VL::ORA::COMP::Metronom* metronome = sound.rack().metronome();
  ASSERT_NE(metronome, nullptr);
  metronome->metronomAudio()->findParameter("Sn")->setValue(false);
  EXPECT_FALSE(owner.timeInfo);
  metronome->metronomAudio()->findParameter("Sn")->setValue(true);
  EXPECT_TRUE(owner.timeInfo);

  // Every internal block ends with the owner's queued events.
  std::vector<float> in(256, 0.0f), out(256, 0.0f);
  const float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  VL::ORA::COMP::AudioSystemData slice;
  slice.mainInput = inputs;
  slice.mainInputChannels = 2;
  slice.output = outputs;
  slice.outputChannels = 2;
  slice.frames = 256;
  sound.rack().audioRack().process(slice);
  EXPECT_EQ(owner.dispatches, 2) << "two blocks of 128 frames";

  // The shutdown suspends the owner's host before the rack goes.
  db.shutdown();
  EXPECT_EQ(owner.suspensions, 1);
}

// ---------------------------------------------------------------------------
// Command execution

namespace {

// A command with a scripted perform.
class Step : public VL::PM::UndoCommand {
 public:
  explicit Step(std::string name, std::function<void()> work = {}) : work_(std::move(work)) {
    setName(std::move(name));
  }
  bool perform(bool, int mode) override {
    if (mode == 0 && work_) work_();
    return true;
  }

 private:
  std::function<void()> work_;
};

}  // namespace

TEST_F(RackDocumentTest, ACommandRunInsideAnotherPostsOneErrorAndEmptiesBothHistories) {
  const std::string kExpected =
      "The Command Inner has caused a serious error in the Undo-System. The application may be instable now.\n";
  for (const bool insideTransaction : {false, true}) {
    SCOPED_TRACE(insideTransaction ? "inside a transaction" : "at the top level");
    messages.clear();
    // Some history in both directions.
    db->execute(std::make_unique<Step>("First"), 6);
    db->execute(std::make_unique<Step>("Second"), 6);
    {
      std::lock_guard<VL::PM::UndoBuffer> lock(undo());
      undo().undo();
    }
    ASSERT_EQ(undo().undoCount(), 1u);
    ASSERT_EQ(undo().redoCount(), 1u);

    // The outer command runs a recording command from inside its perform.
    VL::ORA::DB::Database* root = db.get();
    auto outer = std::make_unique<Step>("Outer", [root] {
      uint32_t exclusive = root->soundDatabase()->rack().engineLock().exclusiveCount();
      EXPECT_EQ(exclusive, 1u) << "kind 1 holds the rack alone";
      root->execute(std::make_unique<Step>("Inner"), 6);
    });
    {
      std::unique_ptr<VL::PM::ScopedUndoTransaction> transaction;
      if (insideTransaction) transaction = std::make_unique<VL::PM::ScopedUndoTransaction>(db.get(), "Edit");
      EXPECT_NO_THROW(db->execute(std::move(outer), 1));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Error");
    EXPECT_EQ(messages[0].second.rfind(kExpected, 0), 0u) << messages[0].second;
    EXPECT_NE(messages[0].second.find("https://"), std::string::npos) << "the support address";
    EXPECT_EQ(undo().undoCount(), 0u);
    EXPECT_EQ(undo().redoCount(), 0u);
    EXPECT_EQ(rack().engineLock().exclusiveCount() + rack().engineLock().sharedCount(), 0u);
    // The buffer's worker takes the lock for its trimming passes: counted
    // once it is idle.
    ASSERT_TRUE(undo().flushWorker());
    EXPECT_EQ(undo().nestingCount(), 0);
  }

  // Other failures pass through with the locks released and no message.
  messages.clear();
  auto throwing = std::make_unique<Step>("Throws", [] { throw std::runtime_error("broken"); });
  EXPECT_THROW(db->execute(std::move(throwing), 6), std::runtime_error);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(rack().engineLock().sharedCount(), 0u);
  ASSERT_TRUE(undo().flushWorker());
  EXPECT_EQ(undo().nestingCount(), 0);
}

// ---------------------------------------------------------------------------
// The tree

TEST_F(RackDocumentTest, EveryObjectOfTheTreeReportsTheRoot) {
  VL::ORA::DB::Database* root = db.get();
  Probe* probe = appendProbe();
  const VL::ORA::DB::DatabaseOwner* owners[] = {db.get(),
                                                db->uiDatabase(),
                                                db->soundDatabase(),
                                                &rack(),
                                                &rack().audioRack(),
                                                &components(),
                                                &components().localPresets(),
                                                db->realTimeControlDatabase(),
                                                &db->realTimeControlDatabase()->hostAutomation(),
                                                probe,
                                                probe->audio(),
                                                probe->audio()->parameters().front().get(),
                                                rack().headerComponent()};
  for (const VL::ORA::DB::DatabaseOwner* o : owners) EXPECT_EQ(o->database(), root);
  EXPECT_EQ(db->subscriberDatabase(), root);
  EXPECT_EQ(components().localPresets().undoBuffer(), &undo());
  EXPECT_TRUE(undo().strict());
  EXPECT_EQ(undo().countLimit(), 20);
  EXPECT_EQ(undo().memoryLimit(), 0x200000);
  EXPECT_TRUE(undo().isRecording());
  EXPECT_EQ(db->stompdeck2Interface()->instrument(), &owner);
  EXPECT_EQ(db->stompdeck3Interface()->instrument(), &owner);
  EXPECT_EQ(db->stompdeck1Setting(), 2);
  EXPECT_FLOAT_EQ(db->cpuLoad(), 12.5f);
  EXPECT_FLOAT_EQ(db->hostSampleRate(), 48000.0f);
  EXPECT_EQ(db->applicationMember(), nullptr);
  VL::ORA::COMP::CmajorEngineCache cache;
  owner.cache = &cache;
  EXPECT_EQ(db->applicationMember(), &cache) << "the application's cache, through the instrument";
  owner.cache = nullptr;
}

TEST_F(RackDocumentTest, ARateChangeReachesTheFootControllersAndTheRackOnceAndARepeatNobody) {
  appendProbe();
  VL::ORA::COMP::Stompdeck2Interface* deck2 = db->stompdeck2Interface();
  VL::ORA::COMP::Stompdeck3Interface* deck3 = db->stompdeck3Interface();
  // Initialise applied 88,200 Hz: the interfaces have its values.
  EXPECT_FLOAT_EQ(deck2->blockRate(), 689.0625f);
  EXPECT_NEAR(deck2->speedDecay(), std::pow(0.5, 5.0 / 689.0625), 1e-7);
  const int before = gProbe.prepares.load();

  struct Case {
    float rate;
    int32_t block;
    bool reaches;
  };
  const Case cases[] = {{88200.0f, 128, false}, {44100.0f, 128, true}, {44100.0f, 128, false}, {44100.0f, 64, true}};
  int expectedPrepares = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " / " + std::to_string(c.block));
    // A marker the change would overwrite.
    deck2->setSampleRate(1.0f);
    deck3->setSampleRate(1.0f);
    db->setSampleRate(c.rate, c.block);
    if (c.reaches) ++expectedPrepares;
    EXPECT_EQ(gProbe.prepares.load(), expectedPrepares);
    const float expected = c.reaches ? c.rate / 128.0f : 1.0f / 128.0f;
    EXPECT_FLOAT_EQ(deck2->blockRate(), expected);
    EXPECT_FLOAT_EQ(deck3->blockRate(), expected);
  }
  // Rates that are not positive numbers never reach the smoother.
  deck2->setSampleRate(std::nanf(""));
  deck2->setSampleRate(-1.0f);
  EXPECT_FLOAT_EQ(deck2->blockRate(), 44100.0f / 128.0f);
}

TEST_F(RackDocumentTest, ShutdownRunsOnceAndTheHoldItRaisedEndsWithTheRoot) {
  Probe* probe = appendProbe();
  (void)probe;
  components().addFavorite("Probe");
  db->soundDatabase()->setRunning();
  owner.processing = true;
  EXPECT_EQ(db->soundDatabase()->state(), VL::ORA::DB::SoundDatabase::kRunning);
  db->shutdown();
  EXPECT_EQ(owner.suspensions, 1);
  EXPECT_EQ(owner.resumptions, 0) << "held while the root exists";
  EXPECT_FALSE(db->isInitialised());
  EXPECT_EQ(db->soundDatabase()->state(), VL::ORA::DB::SoundDatabase::kStopped)
      << "stopped while the instrument still processes";
  EXPECT_EQ(rack().first(), nullptr) << "the components were deleted";
  EXPECT_EQ(db->stompdeck2Interface(), nullptr);
  EXPECT_EQ(db->stompdeck3Interface(), nullptr);
  EXPECT_FALSE(undo().enabled());
  EXPECT_FALSE(components().started());
  EXPECT_EQ(components().createComponent(kProbeType), nullptr) << "the registry is empty after the reset";
  EXPECT_TRUE(fs::exists(world.local() / "Component Favorites.xml"));

  db->shutdown();
  EXPECT_EQ(owner.suspensions, 1) << "the second shutdown does nothing";
  db.reset();
  EXPECT_EQ(owner.resumptions, 1) << "every hold raised is lowered";

  // A root that was never initialised holds nothing and lowers nothing.
  RecordingOwner other;
  const int32_t live = VL::ORA::DB::Database::liveCount();
  {
    VL::ORA::DB::Database idle;
    idle.setInstrument(&other);
    EXPECT_EQ(VL::ORA::DB::Database::liveCount(), live + 1);
  }
  EXPECT_EQ(VL::ORA::DB::Database::liveCount(), live);
  EXPECT_EQ(other.suspensions + other.resumptions, 0);
}

// ---------------------------------------------------------------------------
// Parameters in the rack document

namespace {

// Records what the parameters report.
class RecordingNotifier : public VL::ORA::DB::ParameterChangeNotifier {
 public:
  void parameterChanged(VL::ORA::COMP::ParameterBase& p) override { calls.push_back("changed " + p.id()); }
  bool beginGesture(VL::ORA::COMP::ParameterBase& p) override {
    calls.push_back("begin " + p.id());
    return true;
  }
  void endGesture(VL::ORA::COMP::ParameterBase& p) override { calls.push_back("end " + p.id()); }
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(RackDocumentTest, ComponentsComeAttachedAndTheRackHoldsItsFixedComponentsInTheirPlaces) {
  std::unique_ptr<VL::ORA::COMP::Component> amp = components().createComponent(38000);
  ASSERT_NE(amp, nullptr);
  EXPECT_EQ(amp->typeId(), 38000u);
  EXPECT_EQ(amp->database(), db.get()) << "the database link is the document's root";
  std::vector<uint32_t> fixed;
  for (VL::ORA::COMP::Component* c : rack().components()) fixed.push_back(c->typeId());
  // Created in the order macros, XK, the three foot-controller panels,
  // audio in, header, tape deck 1, side-chain input, tuner, metronome,
  // analyser, global effects, tape deck 2, preset volume; each closing one
  // goes in front of the closing ones before it, and the analyser stands
  // before the second tape deck while there is no user chain.
  EXPECT_EQ(fixed, (std::vector<uint32_t>{153000, 89000, 6000, 63000, 83000, 2000, 100, 69000, 141000, 4000, 12000,
                                          55000, 66000, 70000, 99000}));
  EXPECT_EQ(rack().userComponentCount(), 0);
  EXPECT_FALSE(undo().canUndo()) << "the fixed components can never be undone";
  for (size_t slot = 0; slot < VL::ORA::DB::Rack::kFixedSlotCount; ++slot)
    if (slot != VL::ORA::DB::Rack::kLoopMachine) {
      EXPECT_NE(rack().fixedComponent(slot), nullptr) << slot;
    }
}

TEST_F(RackDocumentTest, ParametersReportChangesUnlessQuietAndGesturesBecomeNamedUndoSteps) {
  RecordingNotifier notifier;
  db->realTimeControlDatabase()->setParameterChangeNotifier(&notifier);
  Probe* probe = appendProbe();
  ASSERT_NE(probe, nullptr);
  auto& gain = static_cast<VL::ORA::COMP::Parameter<float>&>(*probe->audio()->findParameter("Gn"));
  EXPECT_EQ(gain.changeNotifier(), &notifier);

  gain.setValue(0.25f);
  gain.setValue(0.3f, true);
  gain.addFlags(VL::ORA::COMP::ParameterBase::kNoNotify);
  gain.setValue(0.35f);
  gain.clearFlags(VL::ORA::COMP::ParameterBase::kNoNotify);
  gain.setEngineSyncGuard(true);
  gain.setValue(0.4f);
  gain.setEngineSyncGuard(false);
  gain.setNormalizedValue(0.45f);
  EXPECT_EQ(notifier.calls, (std::vector<std::string>{"changed Gn", "changed Gn"}))
      << "quiet writes, kNoNotify and the poll's guard report nothing";

  // A gesture reports its begin and end and becomes one step.
  undo().clear();
  notifier.calls.clear();
  gain.beginEdit();
  gain.setValue(0.5f);
  gain.setValue(0.6f);
  gain.endEdit();
  EXPECT_EQ(notifier.calls, (std::vector<std::string>{"begin Gn", "changed Gn", "changed Gn", "end Gn"}));
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify Gain");
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    ASSERT_TRUE(undo().undo());
  }
  EXPECT_FLOAT_EQ(gain.asFloat(), 0.45f) << "undo restores the start";
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    ASSERT_TRUE(undo().redo());
  }
  EXPECT_FLOAT_EQ(gain.asFloat(), 0.6f) << "redo restores the end";

  // A gesture that did not move, or not far enough, leaves no step; a
  // parameter that is not undoable neither.
  undo().clear();
  gain.beginEdit();
  gain.setValue(0.6f + 1e-7f);
  gain.endEdit();
  gain.addFlags(VL::ORA::COMP::ParameterBase::kBinary);
  gain.clearFlags(VL::ORA::COMP::ParameterBase::kUndoable);
  gain.beginEdit();
  gain.setValue(0.9f);
  gain.endEdit();
  EXPECT_EQ(undo().undoCount(), 0u);
  db->realTimeControlDatabase()->setParameterChangeNotifier(nullptr);
}

// Parameter records of one merge kind continue each other only for the same
// name and the same parameter object: equally named parameters of two
// components of one type stay apart, and so does a command of another kind.
TEST_F(RackDocumentTest, ParameterRecordsMergeOnlyForTheSameParameterObject) {
  VL::ORA::COMP::Parameter<float> first("Treble", "Tb", nullptr, nullptr);
  VL::ORA::COMP::Parameter<float> second("Treble", "Tb", nullptr, nullptr);
  db->attachChild(first);
  db->attachChild(second);
  using Record = VL::ORA::GUI::ParameterUndoRecord<float>;
  Record a(first, 0.1f), b(first, 0.2f), c(second, 0.3f);
  VL::PM::GenericUndoCommand other(a.name(), [](bool, int) {});
  EXPECT_EQ(a.mergeKind(), 17268);
  EXPECT_TRUE(a.isMergeable());
  EXPECT_TRUE(a.canMergeWith(b));
  EXPECT_FALSE(a.canMergeWith(c)) << "same name, another parameter object";
  EXPECT_FALSE(a.canMergeWith(other)) << "same name, another kind";

  // Four records of one parameter in one transaction keep the first and the
  // latest (the two in between are dropped and charged off); undo restores
  // the value before the first.
  undo().clear();
  const int32_t before = undo().memoryTotal();
  {
    VL::PM::ScopedUndoTransaction transaction(db.get(), "Edit");
    for (float v : {0.2f, 0.4f, 0.6f, 0.8f}) db->execute(std::make_unique<Record>(first, v), 6);
  }
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_FLOAT_EQ(first.asFloat(), 0.8f);
  EXPECT_EQ(undo().memoryTotal() - before, 4 * VL::PM::UndoCommand::kDefaultMemorySize)
      << "the transaction, its merge group and two records";
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    ASSERT_TRUE(undo().undo());
  }
  EXPECT_FLOAT_EQ(first.asFloat(), 0.0f);
}

TEST_F(RackDocumentTest, StepNamesKeepEighteenCharactersAndElideLongerNames) {
  struct Case {
    const char* name;
    const char* step;
  };
  const Case cases[] = {
      {"Gain", "Modify Gain"},
      {"Eighteen Character", "Modify Eighteen Character"},
      {"Twenty-five characters ok", "Modify Twenty-five cha..."},
      {"Überhöhung Äußere", "Modify Überhöhung Äußere"},
      {"Überhöhung Äußerer Stufen", "Modify Überhöhung Äuße..."},
      {"A long name that is \xFF not text", nullptr},
  };
  for (const Case& c : cases) {
    undo().clear();
    VL::ORA::COMP::Parameter<bool> p(c.name, "B", nullptr, nullptr);
    db->attachChild(p);
    p.beginEdit();
    p.setValue(true);
    p.endEdit();
    if (c.step == nullptr) {
      EXPECT_EQ(undo().undoCount(), 0u) << "a name that is not UTF-8 records no step";
      continue;
    }
    EXPECT_EQ(undo().undoCount(), 1u) << c.name;
    EXPECT_EQ(undo().undoName(), c.step);
    {
      std::lock_guard<VL::PM::UndoBuffer> lock(undo());
      ASSERT_TRUE(undo().undo());
    }
    EXPECT_FALSE(p.asBool()) << c.name;
    undo().clear();
  }
}
