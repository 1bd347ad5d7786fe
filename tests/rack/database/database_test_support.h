#pragma once

// The rack document of this folder's tests, in a world of its own: every
// folder it reads or writes lies in a temporary folder (RackWorld), and the
// probe component types are registered:
//   kProbeType       "Probe": a "Gn" gain; gProbe counts its prepares and
//                    destructions; kFixedProbeType is its fixed twin;
//   kRunType, kStereoRunType, kLoopMachineType, kMonoAmpType: a RunProbe,
//                    whose DSP object runs in the process lists.
// RackDocumentTest is an initialised document with its fixed components and
// a RecordingOwner as its instrument; the messages posted to its UI database
// are collected in `messages`.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/cmajor_engine_cache.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/undo.h"
#include "rack/component/value_converter.h"
#include "rack/database/audio_rack.h"
#include "rack/database/component_types.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "support/quiet_effect.h"
#include "support/rack_audio.h"
#include "support/private_folders.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace ampora_test {

namespace fs = std::filesystem;

// An undo subscriber on a buffer of the test's choosing.
struct Subscriber : VL::PM::UndoSubscriber {
  VL::PM::UndoBuffer* buffer = nullptr;
  VL::PM::UndoBuffer* undoBuffer() override { return buffer; }
};

// An owner that records what the rack asks of it.
class RecordingOwner : public VL::ORA::DB::RackOwner {
 public:
  bool processesAudio() const noexcept override { return processing; }
  void suspendHostProcessing() override { ++suspensions; }
  void resumeHostProcessing() override { ++resumptions; }
  void setHostTimeInfoEnabled(bool enabled) noexcept override { timeInfo = enabled; }
  void dispatchQueuedEvents() noexcept override { ++dispatches; }
  float cpuLoad() const noexcept override { return 12.5f; }
  float hostSampleRate() const noexcept override { return 48000.0f; }
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept override { return cache; }

  VL::ORA::COMP::CmajorEngineCache* cache = nullptr;
  bool processing = false;
  int suspensions = 0;
  int resumptions = 0;
  bool timeInfo = true;
  int dispatches = 0;
};

// A components database that registers no types of its own.
class EmptyRegistry : public VL::ORA::DB::ComponentsDatabase {
 public:
  void registerComponentTypes() override {}
};

constexpr uint32_t kProbeType = 903000;
constexpr uint32_t kFixedProbeType = 904000;

struct ProbeCounters {
  std::atomic<int> prepares{0};
  std::atomic<int> destroyed{0};
};
inline ProbeCounters gProbe;

class ProbeAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  void initialize() override {
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
  }
  void prepare(float, int32_t) override { ++gProbe.prepares; }
};

class Probe : public VL::ORA::COMP::Component {
 public:
  ~Probe() override { ++gProbe.destroyed; }
  uint32_t typeId() const override { return kProbeType; }
  std::string typeName() const override { return "Probe"; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<ProbeAudio>();
  }
};

class FixedProbe : public Probe {
 public:
  uint32_t typeId() const override { return kFixedProbeType; }
  bool isFix() const override { return true; }
};

// A component whose DSP object runs in the process lists: it scales the
// signal by its "Gn" and, with every block, touches heap memory of its
// audio half, so a component freed while a list still runs it is a use
// after free. Its destructor records a component destroyed while the
// watched audio rack's active list still holds it. The tests give it
// companions, a leader, a split role or stereo switching as they need.
constexpr uint32_t kRunType = 906000;
constexpr uint32_t kStereoRunType = 907000;
// One of the amplifiers kept in mono while their setting is on.
constexpr uint32_t kMonoAmpType = 150000;
constexpr uint32_t kLoopMachineType = 53000;

inline std::atomic<int> gRunDestroyed{0};
inline std::atomic<const VL::ORA::AUDIO::Rack*> gWatchedRack{nullptr};
inline std::atomic<int> gFreedWhileListed{0};

class RunDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = RunDsp;

  void setGain(float g) { gain = g; }
  void process(float* const* in, float* const* out, int32_t frames) noexcept {
    canary[0] += 1.0f;
    for (int32_t i = 0; i < frames; ++i) {
      out[0][i] = in[0][i] * gain;
      out[1][i] = in[1][i] * gain;
    }
  }
  // A fade-out ends at the block's end.
  void advanceBypassFade() noexcept { finishFadeOut(); }
  float gain = 1.0f;
  float* canary = nullptr;
};

class RunAudio : public VL::ORA::COMP::ComponentAudio<RunAudio, RunDsp> {
 public:
  RunAudio() : canary_(new float[16]()) { dsp_.canary = canary_.get(); }
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, &gain_, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
    VL::ORA::COMP::createBoolParameter(*this, nullptr, "Stereo", "CASSt", nullptr, true, false);
  }

 private:
  std::unique_ptr<float[]> canary_;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, RunDsp, &RunDsp::setGain> gain_;
};

class RunProbe : public VL::ORA::COMP::Component {
 public:
  explicit RunProbe(uint32_t type) : type_(type) {}
  ~RunProbe() override {
    ++gRunDestroyed;
    if (const VL::ORA::AUDIO::Rack* watched = gWatchedRack.load()) {
      const std::vector<VL::ORA::COMP::Component*>& listed = watched->activeList().components;
      if (std::find(listed.begin(), listed.end(), this) != listed.end()) ++gFreedWhileListed;
    }
  }
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return "Run"; }
  bool isFix() const override { return false; }
  int32_t companionCount() const override { return int32_t(companions.size()); }
  Component* companionAt(int32_t i) const override {
    return i >= 0 && size_t(i) < companions.size() ? companions[size_t(i)] : nullptr;
  }
  Component* owner() override { return leader != nullptr ? leader : this; }
  int32_t splitRole() const override { return role; }
  void setSplitNumbers(int32_t d, int32_t o) override {
    depth = d;
    ordinal = o;
  }
  bool isStereoSwitchable() const override { return type_ == kStereoRunType || type_ == kMonoAmpType; }
  // A state element marked "fail" cannot be read.
  void readXml(const VL::GP::XmlNode& element) override {
    if (!element.getAttributeText("fail").empty()) throw std::runtime_error("unreadable state");
    Component::readXml(element);
  }
  int32_t loopPlacement() const override { return placement; }
  void setLoopPlacement(int32_t mode) override { placement = mode; }
  float gain() const { return audio()->findParameter("Gn")->asFloat(); }

  std::vector<Component*> companions;
  Component* leader = nullptr;
  int32_t role = 0;
  int32_t depth = 0;
  int32_t ordinal = 0;
  int32_t placement = 0;

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<RunAudio>();
  }

 private:
  uint32_t type_;
};

// Every folder the rack document reads or writes lies in a temporary
// folder: settings hives, local data (L), documents (D) and the install
// prefix whose "share" is the common program-files folder (C).
class RackWorld {
 public:
  RackWorld() {
    VL::ORA::DB::registerComponentType({kProbeType, "Test", "Probe", [] { return std::make_unique<Probe>(); }});
    VL::ORA::DB::registerComponentType(
        {kFixedProbeType, "Hidden", "Fixed Probe", [] { return std::make_unique<FixedProbe>(); }});
    for (uint32_t type : {kRunType, kStereoRunType, kLoopMachineType, kMonoAmpType})
      VL::ORA::DB::registerComponentType(
          {type, "Test", "Run " + std::to_string(type), [type] { return std::make_unique<RunProbe>(type); }});
  }
  ~RackWorld() {
    VL::ORA::DB::unregisterComponentType(kProbeType);
    VL::ORA::DB::unregisterComponentType(kFixedProbeType);
    for (uint32_t type : {kRunType, kStereoRunType, kLoopMachineType, kMonoAmpType})
      VL::ORA::DB::unregisterComponentType(type);
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  fs::path local() const { return root / "data" / "Ampora 6"; }
  fs::path common() const { return root / "install" / "share" / "Ampora 6"; }
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ampora_test::PrivateFolders folders{"ampora-rack-document"};
  const fs::path root = folders.root();
};

// An initialised rack document with its fixed components.
class RackDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gProbe.prepares = 0;
    gProbe.destroyed = 0;
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
    db->connectFootControllers();
    db->uiDatabase()->addMessageListener(
        1, [this](const std::string& text, const std::string& title) { messages.emplace_back(title, text); });
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  VL::ORA::DB::ComponentsDatabase& components() { return *db->componentsDatabase(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  Probe* appendProbe() {
    auto* probe = static_cast<Probe*>(rack().appendComponent(components().createComponent(kProbeType)));
    rack().compile();
    return probe;
  }
  // A new run probe, not yet in the rack (the caller hands it over).
  RunProbe* createRun(uint32_t type = kRunType) {
    return static_cast<RunProbe*>(components().createComponent(type).release());
  }
  RunProbe* appendRun(uint32_t type = kRunType) {
    RunProbe* probe = createRun(type);
    rack().appendComponent(probe);
    return probe;
  }
  std::vector<VL::ORA::COMP::Component*> userChain() {
    std::vector<VL::ORA::COMP::Component*> chain;
    for (VL::ORA::COMP::Component* c : rack().components())
      if (!c->isFix()) chain.push_back(c);
    return chain;
  }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undo();
  }
  bool stepForward() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().redo();
  }
  uint64_t swaps() { return rack().audioRack().swapCount(); }
  // One internal block of silence through the rack (handed-off writes and
  // power steps reach the live copies).
  void runBlock() { ampora_test::processSilentBlock(rack().audioRack()); }

  RackWorld world;
  RecordingOwner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
  std::vector<std::pair<std::string, std::string>> messages;
};

}  // namespace ampora_test
