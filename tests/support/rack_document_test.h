#pragma once

// A rack document as a playing host holds it, for the tests of components in
// the rack: the fixed components in place, prepared at 88.2 kHz in blocks of
// 128, with helpers to create components from the registry, list the user's
// chain, step the undo buffer and run a block of sine through the audio rack
// (counting its allocations, or on a second thread while this one edits).

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <initializer_list>
#include <vector>

#include "platform/xml.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"
#include "tests/support/alloc_counter.h"

namespace ampora_test {

class RackDocumentTest : public ::testing::Test {
 protected:
  static constexpr float kDocumentRate = 88200.0f;
  static constexpr int32_t kDocumentBlock = 128;

  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
    db->setSampleRate(kDocumentRate, kDocumentBlock);
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  VL::ORA::COMP::Component* create(uint32_t type) { return db->componentsDatabase()->createComponent(type).release(); }
  // Each type made by the registry (with its audio half) and appended to
  // the rack, in order; a type the registry cannot make fails the test.
  std::vector<VL::ORA::COMP::Component*> appendAll(std::initializer_list<uint32_t> types) {
    std::vector<VL::ORA::COMP::Component*> made;
    for (uint32_t type : types) {
      VL::ORA::COMP::Component* c = create(type);
      EXPECT_NE(c, nullptr) << type;
      if (c == nullptr) continue;
      EXPECT_NE(c->audio(), nullptr) << type;
      rack().appendComponent(c);
      made.push_back(c);
    }
    return made;
  }
  // The type ids of the user's components in chain order.
  std::vector<uint32_t> userTypes() {
    std::vector<uint32_t> types;
    for (VL::ORA::COMP::Component* c : rack().components())
      if (!c->isFix()) types.push_back(c->typeId());
    return types;
  }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undo();
  }
  bool stepForward() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().redo();
  }
  // One internal block of sine at the given level through the rack as the
  // audio thread runs it; the phase carries on from block to block.
  void runBlock(float level = 0.1f) {
    std::array<float, kDocumentBlock> in{}, out{};
    for (int i = 0; i < kDocumentBlock; ++i) in[size_t(i)] = level * std::sin(0.05f * float(phase++));
    processStereoBlock(rack().audioRack(), in.data(), in.data(), out.data(), out.data(), kDocumentBlock);
  }
  // Runs `blocks` blocks at `level`, calling `edit(b)` on this thread before
  // block b; the heap allocations the blocks made (the edits' are not
  // counted).
  template <class Edit>
  uint64_t allocationsWhilePlaying(int blocks, float level, Edit&& edit) {
    uint64_t allocations = 0;
    for (int b = 0; b < blocks; ++b) {
      edit(b);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(level);
      allocations += counter.allocations();
    }
    return allocations;
  }
  // Plays `blocks` blocks at `level` on a second thread (the audio thread)
  // while this thread, the editing side, calls `edit(i)` for as long as it
  // plays (and at least `blocks` times).
  template <class Edit>
  void editWhilePlaying(int blocks, float level, Edit&& edit) {
    std::atomic<bool> playing{true};
    std::thread audioThread([&] {
      for (int b = 0; b < blocks; ++b) runBlock(level);
      playing = false;
    });
    for (int i = 0; playing || i < blocks; ++i) edit(i);
    audioThread.join();
  }

  // Plays blocks on a second thread (the audio thread) while this thread
  // calls `edit(i)` for i in [0, edits), letting the audio thread have a
  // turn every 20 edits so that edits and blocks mix; `torn()` is asked
  // after every block and counts the blocks it answers true for. Ends
  // `settle` blocks after the last edit and answers the count.
  template <class Edit, class Torn>
  int tornBlocksWhileEditing(int edits, Edit&& edit, Torn&& torn, int settle = 2) {
    std::atomic<bool> stop{false};
    std::atomic<int> tornBlocks{0};
    std::atomic<int> blocks{0};
    std::thread audioThread([&] {
      while (!stop.load()) {
        runBlock();
        if (torn()) ++tornBlocks;
        ++blocks;
      }
    });
    while (blocks.load() == 0) std::this_thread::yield();
    for (int i = 0; i < edits; ++i) {
      if (i % 20 == 0) std::this_thread::yield();
      edit(i);
    }
    const int before = blocks.load();
    while (blocks.load() < before + settle) std::this_thread::yield();
    stop.store(true);
    audioThread.join();
    return tornBlocks.load();
  }
  // Edit i of a walk over parameters of `audio`: parameter ids[i % n], a
  // switch alternating on and off, a knob stepping (37 i mod 1000) / 1000.
  static void walkParameters(VL::ORA::COMP::ComponentAudioBase& audio, std::initializer_list<const char*> ids, int i) {
    const int n = int(ids.size());
    VL::ORA::COMP::ParameterBase* p = audio.findParameter(ids.begin()[i % n]);
    ASSERT_NE(p, nullptr) << ids.begin()[i % n];
    if (p->isBool())
      p->setValue((i / n) % 2 == 0);
    else
      p->setValue(float((i * 37) % 1000) / 1000.0f);
  }

  QuietRackOwner owner{true};
  std::unique_ptr<VL::ORA::DB::Database> db;
  int64_t phase = 0;
};

}  // namespace ampora_test
