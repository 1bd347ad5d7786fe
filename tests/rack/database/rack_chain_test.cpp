// The rack's chain: component commands and operations, their undo, the
// selection, and the chain edited under load.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/thread_helpers.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/component.h"
#include "rack/component/plain_component.h"
#include "rack/component/undo.h"
#include "rack/database/audio_rack.h"
#include "rack/database/components_database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "tests/rack/database/database_test_support.h"

using ampora_test::gFreedWhileListed;
using ampora_test::gRunDestroyed;
using ampora_test::gWatchedRack;
using ampora_test::kLoopMachineType;
using ampora_test::kRunType;
using ampora_test::RackDocumentTest;
using ampora_test::RunProbe;

TEST_F(RackDocumentTest, PendingSuppressionsCompileOnceWhenTheLastEnds) {
  const uint64_t before = swaps();
  rack().beginSuppressCompilation();
  rack().suppressCompilation(true);
  appendRun();
  rack().compile();
  EXPECT_EQ(swaps(), before) << "nothing compiles while two suppressions are pending";
  rack().suppressCompilation(false);
  EXPECT_EQ(swaps(), before);
  rack().endSuppressCompilation();
  EXPECT_EQ(swaps(), before + 1);
  EXPECT_EQ(rack().suppressCount(), 0);
}

TEST_F(RackDocumentTest, InsertUndoAndRedoRestorePlaceAndRunningState) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  ASSERT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume))
      << "a new component lands at the end of the user chain";
  struct Case {
    const char* what;
    RunProbe* reference;
    bool autoPosition;
    bool before;
    bool switchOff;
    std::vector<int> order;  // of a (0), b (1) and the new one (2)
  };
  const Case cases[] = {
      {"after the first", a, false, false, false, {0, 2, 1}},
      {"before the first", a, false, true, false, {2, 0, 1}},
      {"at the end of the chain", nullptr, true, true, false, {0, 1, 2}},
      {"switched off before the undo", b, false, false, true, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunProbe* n = createRun();
    rack().insertComponent(n, true, c.reference, c.autoPosition, true, c.before, true);
    const VL::ORA::COMP::Component* all[] = {a, b, n};
    std::vector<VL::ORA::COMP::Component*> expected;
    for (int i : c.order) expected.push_back(const_cast<VL::ORA::COMP::Component*>(all[i]));
    ASSERT_EQ(userChain(), expected);
    EXPECT_FALSE(n->isOff()) << "activated and processed";
    EXPECT_EQ(undo().undoName(), "insert Run 906000");
    if (c.switchOff) {
      n->audio()->findParameter("Pwr")->setValue(false);
      runBlock();
      ASSERT_TRUE(n->isOff());
    }
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
    EXPECT_TRUE(n->isOff()) << "out of the lists";
    ASSERT_TRUE(stepForward());
    EXPECT_EQ(userChain(), expected);
    EXPECT_EQ(n->isOff(), c.switchOff) << "it runs again only when it ran before";
    rack().removeComponent(n, true);
  }
  // A component already in the list is moved instead.
  rack().insertComponent(b, true, a, false, true, true, true);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b, a}));
  EXPECT_EQ(undo().undoName(), "move Run 906000");
}

TEST_F(RackDocumentTest, RemoveAndUndoRestoreNameBankParametersAndPlace) {
  for (const bool deleteIt : {false, true}) {
    SCOPED_TRACE(deleteIt);
    RunProbe* a = appendRun();
    RunProbe* b = appendRun();
    a->setTemplateNames("Crunch", "Factory", VL::ORA::COMP::kPackFactory);
    a->audio()->findParameter("Gn")->setValue(0.3f);
    rack().removeComponent(a, deleteIt);
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));
    EXPECT_EQ(undo().undoName(), "Remove Run 906000");
    // What happens to it meanwhile does not survive the undo.
    a->audio()->findParameter("Gn")->setValue(0.9f);
    a->setTemplateNames("Other", "User", VL::ORA::COMP::kPackUser);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
    EXPECT_EQ(a->templateName(), "Crunch");
    EXPECT_EQ(a->templateBank(), "Factory");
    EXPECT_EQ(a->packId(), VL::ORA::COMP::kPackFactory);
    EXPECT_FLOAT_EQ(a->gain(), 0.3f);
    EXPECT_FALSE(a->isOff());
    ASSERT_TRUE(stepForward());
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));
    ASSERT_TRUE(stepBack());
    rack().removeComponent(a, true);
    rack().removeComponent(b, true);
  }
}

TEST_F(RackDocumentTest, ARecordedDeleteIsQueuedOnceWhenDroppedAndNeverWhenUndoneFirst) {
  gRunDestroyed = 0;
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  // Standing when the history drops it: queued once, freed after the next
  // list swap.
  rack().removeComponent(a, true);
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_EQ(gRunDestroyed.load(), 0);
  rack().compile();
  EXPECT_EQ(gRunDestroyed.load(), 1);

  // Undone first, then dropped: nothing is queued, the component is back.
  rack().removeComponent(b, true);
  ASSERT_TRUE(stepBack());
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));

  // A creation undone whose redo step another command drops: the
  // remembered component is queued.
  RunProbe* c = appendRun();
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  rack().moveComponent(b, nullptr, true);
  // Dropped redo steps are discarded by the buffer's worker.
  undo().flushWorker();
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));
  (void)c;
  rack().compile();
  EXPECT_EQ(gRunDestroyed.load(), 2);
}

TEST_F(RackDocumentTest, ABatchCompilesOnceForEachOfDoUndoAndRedo) {
  RunProbe* a = appendRun();
  // A begin/end pair around two inserts and a move.
  const uint64_t before = swaps();
  RunProbe* x = createRun();
  RunProbe* y = createRun();
  {
    VL::PM::ScopedUndoTransaction transaction(&rack(), "Batch");
    VL::ORA::DB::SurpressCompilationScope batch(rack());
    rack().appendComponent(x);
    rack().appendComponent(y);
    rack().moveComponent(y, a, true);
  }
  EXPECT_EQ(swaps(), before + 1);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(swaps(), before + 2);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a}));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(swaps(), before + 3);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));

  // A group: the companions follow their leader, one compile, one undo
  // step takes the whole group out, removal goes last companion first.
  RunProbe* leader = createRun();
  RunProbe* first = createRun();
  RunProbe* second = createRun();
  leader->companions = {first, second};
  first->leader = second->leader = leader;
  const uint64_t group = swaps();
  rack().insertComponent(leader, true, a, false, true, false, true);
  EXPECT_EQ(swaps(), group + 1);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, leader, first, second, x}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));
  ASSERT_TRUE(stepForward());
  const uint64_t removal = swaps();
  rack().removeComponent(leader, true);
  EXPECT_EQ(swaps(), removal + 1);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, leader, first, second, x}));
}

TEST_F(RackDocumentTest, AMoveAndItsUndoReturnTheComponentBeforeItsFormerNext) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  RunProbe* c = appendRun();
  rack().moveComponent(a, c, false);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b, c, a}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b, c}));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b, c, a}));
  // Without a reference: to the end of the user chain.
  rack().moveComponent(b, nullptr, false);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{c, a, b}));
  EXPECT_EQ(b->next, rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  // The container move: where 0 before the first makes a new first, 1
  // after the last a new last.
  VL::ORA::DB::ComponentContainer list;
  RunProbe* p = createRun();
  RunProbe* q = createRun();
  list.append(p, false);
  list.append(q, false);
  list.move(q, p, 0, false);
  EXPECT_EQ(list.first(), q);
  list.move(q, p, 1, false);
  EXPECT_EQ(list.last(), q);
  list.clear();
  EXPECT_EQ(list.componentCount(), 0);
  delete p;
  delete q;
}

namespace {

// A container component: its children lie in a list of its own.
class Box : public VL::ORA::COMP::Component {
 public:
  explicit Box(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }
  bool isContainer() const override { return true; }
  Component* firstChild() const override { return inside.first(); }
  VL::ORA::DB::ComponentContainer inside;

 private:
  uint32_t type_;
};

}  // namespace

TEST(ComponentTreeIterator, WalksContainersDepthFirstByMode) {
  using VL::ORA::COMP::PlainComponent;
  PlainComponent x(1000, "x", false), y(2000, "y", false), z(3000, "z", false), w(4000, "w", false),
      v(5000, "v", false);
  Box box(90000), global(99000), empty(90000);
  VL::ORA::DB::ComponentContainer top;
  for (VL::ORA::COMP::Component* c : std::vector<VL::ORA::COMP::Component*>{&x, &box, &global, &v, &empty})
    top.append(c, false);
  box.inside.append(&y, false);
  box.inside.append(&z, false);
  global.inside.append(&w, false);
  auto walk = [&](int32_t mode) {
    std::vector<VL::ORA::COMP::Component*> seen;
    for (VL::ORA::DB::ComponentTreeIterator it(top.first(), mode); it.current() != nullptr; it.next())
      seen.push_back(it.current());
    return seen;
  };
  EXPECT_EQ(walk(0), (std::vector<VL::ORA::COMP::Component*>{&x, &box, &y, &z, &global, &w, &v, &empty}));
  EXPECT_EQ(walk(1), (std::vector<VL::ORA::COMP::Component*>{&x, &y, &z, &w, &v}));
  EXPECT_EQ(walk(2), (std::vector<VL::ORA::COMP::Component*>{&x, &box, &y, &z, &v, &empty}));
  top.clear();
  box.inside.clear();
  global.inside.clear();
}

TEST_F(RackDocumentTest, CompileNumbersTheSplittersAndPlacesTheAnalyserBeforeTheUserChain) {
  // Two splitters one inside the other, a third after both.
  const int32_t roles[] = {1, 1, 2, 2, 1, 2};
  std::vector<RunProbe*> parts;
  {
    VL::PM::ScopedUndoTransaction transaction(&rack(), "Splitters");
    VL::ORA::DB::SurpressCompilationScope batch(rack());
    for (int32_t role : roles) {
      parts.push_back(createRun());
      parts.back()->role = role;
      rack().appendComponent(parts.back());
    }
  }
  EXPECT_EQ(std::make_pair(parts[0]->depth, parts[0]->ordinal), std::make_pair(1, 1));
  EXPECT_EQ(std::make_pair(parts[1]->depth, parts[1]->ordinal), std::make_pair(2, 2));
  EXPECT_EQ(std::make_pair(parts[4]->depth, parts[4]->ordinal), std::make_pair(1, 3));
  // The analyser stands right before the first user component.
  EXPECT_EQ(rack().fixedComponent(VL::ORA::DB::Rack::kAmpAnalyser)->next, parts[0]);
  EXPECT_EQ(rack().componentAt(0, true), parts[0]);
  EXPECT_EQ(rack().indexOf(parts[2], true), 2);
  EXPECT_EQ(rack().findNthOfType(kRunType, 5), parts[4]);
  EXPECT_EQ(rack().findById(parts[3]->uuid()), parts[3]);
  EXPECT_EQ(rack().componentIds().size(), size_t(rack().componentCount()));
  EXPECT_EQ(rack().followingComponent(parts[5], false), rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  parts[1]->switchAudioOff();
  EXPECT_EQ(rack().followingComponent(parts[0], true), parts[2]) << "only components whose DSP runs";
  EXPECT_EQ(rack().precedingComponent(parts[2], true), parts[0]);
}

TEST_F(RackDocumentTest, ClicksSelectGroupsAndTheSelectionIsDeletedInOneStep) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  RunProbe* c = appendRun();
  RunProbe* mate = createRun();
  c->companions = {mate};
  mate->leader = c;
  rack().insertComponent(mate, true, c, false, false, false, true);
  using Chain = std::vector<VL::ORA::COMP::Component*>;
  rack().select(a, false, false);
  EXPECT_EQ(rack().selection(), (Chain{a}));
  rack().select(a, false, false);
  EXPECT_EQ(rack().selection(), Chain{}) << "a plain click on the only selected group deselects it";
  rack().select(a, true, false);
  rack().select(mate, true, false);
  EXPECT_EQ(rack().selection(), (Chain{a, c, mate})) << "a companion's click acts on its whole group";
  rack().select(b, false, false);
  EXPECT_EQ(rack().selection(), (Chain{b}));
  rack().select(rack().fixedComponent(VL::ORA::DB::Rack::kMetronome), false, false);
  EXPECT_EQ(rack().selection(), (Chain{b})) << "a fixed component is never selected";
  EXPECT_EQ(rack().selectionAnchor(), b);
  rack().select(mate, false, true);
  EXPECT_EQ(rack().selection(), (Chain{b, c, mate})) << "shift extends from the first entry";

  rack().deleteSelectedComponents();
  EXPECT_EQ(userChain(), (Chain{a}));
  EXPECT_EQ(rack().selection(), Chain{}) << "entries out of the tree are no longer answered";
  EXPECT_EQ(undo().undoName(), "Delete Selected Components");
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (Chain{a, b, c, mate}));
  // The entries kept their identifiers: the objects back in the tree are
  // found again.
  rack().revalidateSelection();
  EXPECT_EQ(rack().selection(), (Chain{b, c, mate}));
}

TEST_F(RackDocumentTest, TheLoopMachineMovesToTheStationItsPlacementNames) {
  RunProbe* a = appendRun();
  RunProbe* machine = createRun(kLoopMachineType);
  rack().insertComponent(machine, true, a, false, true, true, true);
  rack().setLoopMachine(machine);
  EXPECT_EQ(rack().loopMachineCount(), 1);
  // Placement 0 becomes 2: right before the preset volume.
  rack().placeLoopMachine();
  EXPECT_EQ(machine->placement, 2);
  EXPECT_EQ(machine->next, rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  machine->placement = 1;
  rack().placeLoopMachine();
  EXPECT_EQ(machine->previous, rack().fixedComponent(VL::ORA::DB::Rack::kMetronome));
  // Removing it clears the rack's reference.
  rack().removeComponent(machine, true);
  EXPECT_EQ(rack().fixedComponent(VL::ORA::DB::Rack::kLoopMachine), nullptr);
}

// ---------------------------------------------------------------------------
// Under load

// Twenty components run every 1.45 ms (128 frames at 88.2 kHz) on a
// simulated audio thread while the user interface makes a thousand edits:
// inserts, removals with deletion, moves, undo, redo and parameter
// changes, with the history trimmed to its twenty steps on the buffer's
// worker. No component is destroyed while the active list still holds it
// (the address sanitizer would also catch a list touching a freed
// component's memory); the thread sanitizer runs the same test.
TEST_F(RackDocumentTest, UnderLoadNoComponentIsFreedBeforeTheListsSwappedAwayFromIt) {
  gRunDestroyed = 0;
  gFreedWhileListed = 0;
  for (int i = 0; i < 20; ++i) appendRun();
  gWatchedRack = &rack().audioRack();
  owner.processing = true;
  db->soundDatabase()->setRunning();

  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};
  std::thread audio([&] {
    VL::AB::AudioContextScope scope;
    std::vector<float> in(128, 0.1f), left(128), right(128);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {left.data(), right.data()};
    auto next = std::chrono::steady_clock::now();
    while (!stop.load()) {
      VL::ORA::COMP::AudioSystemData slice;
      slice.mainInput = inputs;
      slice.mainInputChannels = 2;
      slice.output = outputs;
      slice.outputChannels = 2;
      slice.frames = 128;
      rack().audioRack().process(slice);
      blocks.fetch_add(1);
      next += std::chrono::microseconds(1450);
      std::this_thread::sleep_until(next);
    }
  });

  std::mt19937 rng(16);
  auto pick = [&rng](const std::vector<VL::ORA::COMP::Component*>& chain) {
    return chain[std::uniform_int_distribution<size_t>(0, chain.size() - 1)(rng)];
  };
  int structural = 0;
  for (int edit = 0; edit < 1000; ++edit) {
    const std::vector<VL::ORA::COMP::Component*> chain = userChain();
    switch (rng() % 6) {
      case 0:
        if (chain.size() < 30) {
          rack().insertComponent(createRun(), true, chain.empty() ? nullptr : pick(chain), true, true, rng() % 2 == 0,
                                 true);
          ++structural;
        }
        break;
      case 1:
        if (chain.size() > 10) {
          rack().removeComponent(pick(chain), true);
          ++structural;
        }
        break;
      case 2:
        if (chain.size() > 1) {
          rack().moveComponent(pick(chain), pick(chain), rng() % 2 == 0);
          ++structural;
        }
        break;
      case 3:
        stepBack();
        break;
      case 4:
        stepForward();
        break;
      default:
        if (!chain.empty()) pick(chain)->audio()->findParameter("Gn")->setValue(float(rng() % 100) / 100.0f);
        break;
    }
  }
  stop.store(true);
  audio.join();
  gWatchedRack = nullptr;
  owner.processing = false;

  EXPECT_GT(structural, 300);
  EXPECT_GT(blocks.load(), 1000u) << "the audio thread ran throughout";
  EXPECT_GT(gRunDestroyed.load(), 0) << "steps dropped from the history freed their components";
  EXPECT_EQ(gFreedWhileListed.load(), 0);
  EXPECT_EQ(rack().audioRack().busySlices(), 0u) << "the audio thread never found the rack locked";
}
