#pragma once

// A rack document for the tests of component presets, the selection and the
// clipboard: every folder it reads or writes lies in a temporary folder, its
// fixed components are in place, and two component types of the tests are
// registered:
//   kGainType  "Gain Probe": an effect with a "Gn" gain (default 0.5) and a
//              stereo switch; its companions and leader are set by a test;
//   kOtherType "Other Probe": the same with another type id.
// A test may make a probe fixed, or a container of an inner list it owns.
// Messages posted to the UI database are collected in `messages`.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "support/quiet_effect.h"
#include "support/quiet_rack_owner.h"
#include "support/private_folders.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace ampora_test {

constexpr uint32_t kGainType = 908000;
constexpr uint32_t kOtherType = 909000;

using GainDsp = GainEffect;

class GainAudio : public VL::ORA::COMP::ComponentAudio<GainAudio, GainDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, &gain_, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
    VL::ORA::COMP::createBoolParameter(*this, nullptr, "Stereo", "CASSt", nullptr, true, false);
  }

 private:
  VL::ORA::COMP::EffectValueChangeAdaptor<float, GainDsp, &GainDsp::setGain> gain_;
};

class GainProbe : public VL::ORA::COMP::Component {
 public:
  explicit GainProbe(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return type_ == kGainType ? "Gain Probe" : "Other Probe"; }
  bool isFix() const override { return fixed; }
  bool isContainer() const override { return inner != nullptr; }
  Component* firstChild() const override { return inner != nullptr ? inner->first() : nullptr; }
  int32_t companionCount() const override { return int32_t(companions.size()); }
  Component* companionAt(int32_t i) const override {
    return i >= 0 && size_t(i) < companions.size() ? companions[size_t(i)] : nullptr;
  }
  Component* owner() override { return leader != nullptr ? leader : this; }
  float gain() const { return audio()->findParameter("Gn")->asFloat(); }
  void setGain(float value) { audio()->findParameter("Gn")->setValue(value); }

  std::vector<Component*> companions;
  Component* leader = nullptr;
  bool fixed = false;
  // A container's inner list (not owned).
  VL::ORA::DB::ComponentContainer* inner = nullptr;

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<GainAudio>();
  }

 private:
  uint32_t type_;
};

using QuietOwner = ampora_test::QuietRackOwner;

// The environment of one document: folders, settings hives, registrations.
class DocumentWorld {
 public:
  DocumentWorld() {
    VL::ORA::DB::registerComponentType(
        {kGainType, "Test", "Gain Probe", [] { return std::make_unique<GainProbe>(kGainType); }});
    VL::ORA::DB::registerComponentType(
        {kOtherType, "Test", "Other Probe", [] { return std::make_unique<GainProbe>(kOtherType); }});
  }
  ~DocumentWorld() {
    VL::ORA::DB::unregisterComponentType(kGainType);
    VL::ORA::DB::unregisterComponentType(kOtherType);
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  // The user's and the factory's "Component Presets" folders.
  std::filesystem::path userPresets() const {
    return root / "documents" / "Velorine" / "User Content" / "Ampora 6" / "Component Presets";
  }
  std::filesystem::path factoryPresets() const { return root / "install" / "share" / "Ampora 6" / "Component Presets"; }
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  PrivateFolders folders{"ampora-presets-document"};
  const std::filesystem::path root = folders.root();
};

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
    db->uiDatabase()->addMessageListener(
        1, [this](const std::string& text, const std::string& title) { messages.emplace_back(title, text); });
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  VL::ORA::DB::ComponentsDatabase& components() { return *db->componentsDatabase(); }
  VL::ORA::DB::LocalPresetsDB& presets() { return components().localPresets(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  GainProbe* create(uint32_t type = kGainType) {
    return static_cast<GainProbe*>(components().createComponent(type).release());
  }
  GainProbe* append(uint32_t type = kGainType) {
    GainProbe* probe = create(type);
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

  DocumentWorld world;
  QuietOwner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
  std::vector<std::pair<std::string, std::string>> messages;
};

}  // namespace ampora_test
