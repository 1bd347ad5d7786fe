// Rack presets loading into the product's plug-in made in this process and
// driven through our VST 2 test host: a preset of the version-3 library
// (its rack data read into the playing rack), and a rack preset file the
// host opens through the plug-in's entry point, whose controller
// assignments reach the host and the rack's macros.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/pxs_aware_interface.h"
#include "host/shell/vst/vst2_abi.h"
#include "presets/container/item_format.h"
#include "presets/container/items.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_attribute_keys.h"
#include "presets/manager/rack_repository.h"
#include "rack/components/macros.h"
#include "rack/components/spring_reverb.h"
#include "rack/components/ve_dor.h"
#include "support/legacy_bank.h"
#include "support/legacy_rack_data.h"
#include "support/linked_plugin.h"

namespace {

using VL::ORA::COMP::Component;
using VL::PM::MGR::PresetLoadResult;

constexpr double kRate = 48000.0;

// What the host interface told its listener.
struct Notification {
  int32_t code = 0;
  std::vector<uint8_t> data;
};

class RackPresetsModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  vsthost::Instance& open() { return LinkedPlugInTest::open(kRate, 256); }

  // Every notification the plug-in's host interface gives from now on.
  void listen(vsthost::Instance& p) {
    ampora_test::instrumentOf(p).host()->setNotificationListener(
        [this](int32_t code, const void* data, int64_t length) {
          const auto* bytes = static_cast<const uint8_t*>(data);
          notifications.push_back(
              {code, bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>()});
        });
  }

  // An entry of the preset library with this URL and name.
  static int32_t libraryEntry(const std::string& url, const std::string& name) {
    const int32_t item =
        VL::DB::itemForIdentifier(VL::DB::stringValueId(VL::DB::propertyKeyId(VL::PM::MGR::urlAttribute), url, true));
    VL::DB::setItemProperty(item, VL::DB::propertyKeyId(VL::PM::MGR::urlAttribute), url);
    VL::DB::setItemProperty(item, VL::DB::propertyKeyId(VL::PM::MGR::nameAttribute), name);
    return item;
  }

  static std::vector<uint32_t> userTypes(vsthost::Instance& p) {
    std::vector<uint32_t> types;
    for (Component* c : ampora_test::rackOf(p).components())
      if (!c->isFix()) types.push_back(c->typeId());
    return types;
  }

  std::vector<Notification> notifications;
};

}  // namespace

TEST_F(RackPresetsModuleTest, AVersion3LibraryPresetReplacesThePlayingRackOrNothing) {
  vsthost::Instance& plugIn = open();
  auto& instrument = ampora_test::instrumentOf(plugIn);
  auto& manager = instrument.presetManager();
  const auto in = ampora_test::pluckedNote(kRate, 0.5, 0.2);
  const double dry = ampora_test::tailLevel(plugIn.processPlanar(in)[0]);
  ASSERT_GT(dry, 1e-3);

  // The preset: a VE Dor with its volume up and a spring reverb, made here
  // and stored as that version's rack data, in a bank on disk that the
  // library's URLs name; beside it a record whose rack data is damaged.
  auto* components = instrument.database()->componentsDatabase();
  std::unique_ptr<Component> amp = components->createComponent(VL::ORA::COMP::AC30::kTypeId);
  std::unique_ptr<Component> reverb = components->createComponent(VL::ORA::COMP::SpringReverb::kTypeId);
  ASSERT_TRUE(amp && reverb);
  amp->audio()->findParameter("Vol")->setValue(0.9f);
  const std::vector<uint8_t> rackData = ampora_test::legacyRackData({amp.get(), reverb.get()}, "Crunch");
  std::vector<uint8_t> damaged = rackData;
  damaged.resize(damaged.size() / 2);
  const std::filesystem::path bank = environment_.root() / "Old Presets.bnk";
  ampora_test::writeLegacyBank(bank, ampora_test::legacyBankBytes(5, {{"Crunch", rackData}, {"Cut", damaged}}));
  const int32_t crunch = libraryEntry(VL::PM::MGR::legacyPresetUrl(bank.string(), "Crunch", 0), "Crunch");
  const int32_t cut = libraryEntry(VL::PM::MGR::legacyPresetUrl(bank.string(), "Cut", 1), "Cut");
  manager.legacyLibrary.registerLegacyBankPresets();
  std::vector<std::string> loaded;
  manager.presetLoadedCallbacks.subscribe([&loaded](const std::string& name) { loaded.push_back(name); }, this);
  listen(plugIn);

  // Damaged rack data: an error, the rack as it was, nobody told.
  const std::vector<uint32_t> before = userTypes(plugIn);
  const PresetLoadResult refused = manager.loadPresetItem(cut);
  EXPECT_TRUE(refused.failed);
  EXPECT_EQ(refused.kind, VL::PM::MGR::FileCorrupted);
  EXPECT_EQ(userTypes(plugIn), before);
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(notifications.empty());

  // The whole preset: its components play, the rack counts as unmodified,
  // the name is heard once, and the host hears that no controller
  // assignments came with it.
  ASSERT_FALSE(manager.loadPresetItem(crunch).failed);
  const std::vector<uint32_t> types = userTypes(plugIn);
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types.front(), VL::ORA::COMP::AC30::kTypeId);
  EXPECT_EQ(types.back(), VL::ORA::COMP::SpringReverb::kTypeId);
  auto* loadedAmp = ampora_test::findComponent(plugIn, VL::ORA::COMP::AC30::kTypeId);
  EXPECT_FLOAT_EQ(loadedAmp->audio()->findParameter("Vol")->asFloat(), 0.9f);
  EXPECT_FALSE(instrument.database()->soundDatabase()->modified());
  EXPECT_EQ(loaded, std::vector<std::string>{"Crunch"});
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].code, 17);
  EXPECT_TRUE(notifications[0].data.empty());

  plugIn.processPlanar(ampora_test::pluckedNote(kRate, 0.3, 0.0));
  const auto played = plugIn.processPlanar(in);
  for (float y : played[0]) ASSERT_TRUE(std::isfinite(y));
  const double wet = ampora_test::tailLevel(played[0]);
  EXPECT_GT(wet, 1e-4);
  EXPECT_GT(std::fabs(std::log10(wet / dry)), 0.05) << "the amplifier colours what the host hears";
  manager.presetLoadedCallbacks.unsubscribe(this);
}

TEST_F(RackPresetsModuleTest, AFileTheHostOpensHandsItsControllerAssignmentsToTheHostAndTheMacros) {
  vsthost::Instance& plugIn = open();
  auto& instrument = ampora_test::instrumentOf(plugIn);
  const std::filesystem::path file = environment_.root() / "Mine.vaqr";
  const VL::SOUND::ControllerAssignmentList groups = {{"Pedal", {{"Wah", 0.25f, 0.75f, 3, 7}}},
                                                      {"Knobs", {{"Drive", 0.0f, 1.0f, 0, 1}}}};
  {
    VL::ORA::VLS::RackRepository repository;
    ASSERT_TRUE(repository.storeInstrumentAsNewPreset(&instrument, "Mine"));
    auto* assignments = dynamic_cast<VL::SOUND::ControllerAssignments*>(repository.firstPreset()->childByKey(2));
    ASSERT_NE(assignments, nullptr);
    assignments->groups = groups;
    uint32_t status = 0;
    ASSERT_EQ(repository.saveToFile(status, file.u16string()), 0u);
  }
  listen(plugIn);
  instrument.database()->soundDatabase()->setModified();

  // The host hands the file's path over (property 8 of its vendor calls).
  auto openFile = [&plugIn](const std::string& path) {
    VL::AB::PXS::OpenFileRecord record{path.data(), path.size(), 0};
    const int32_t index = int32_t((uint32_t('v') << 24) | (uint32_t('l') << 16) | uint32_t(VL::AB::PXS::kOpenFile));
    EXPECT_EQ(plugIn.dispatch(VL::VST2::effVendorSpecific, index, intptr_t(sizeof record), &record), 1);
    return record.answer;
  };
  EXPECT_EQ(openFile(file.u8string()), 1);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].code, 17);
  VL::SOUND::ControllerAssignmentList heard;
  {
    VL::GP::MemoryStream stream;
    ASSERT_TRUE(stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(notifications[0].data.data()),
                              notifications[0].data.size()));
    EXPECT_EQ(VL::SOUND::readControllerAssignmentList(stream, heard, int64_t(notifications[0].data.size())), 0u);
  }
  EXPECT_EQ(heard, groups);
  EXPECT_EQ(instrument.presetControllerAssignments(), groups);
  auto* macros =
      dynamic_cast<VL::ORA::COMP::Macros*>(ampora_test::rackOf(plugIn).fixedComponent(VL::ORA::DB::Rack::kMacros));
  ASSERT_NE(macros, nullptr);
  EXPECT_EQ(macros->presetAssignments(), groups);
  EXPECT_FALSE(instrument.database()->soundDatabase()->modified());

  // A text file is no preset: answered 2, the host hears nothing, the
  // macros keep what they have.
  const std::filesystem::path text = environment_.root() / "notes.txt";
  { std::ofstream(text) << "just text"; }
  EXPECT_EQ(openFile(text.u8string()), 2);
  EXPECT_EQ(notifications.size(), 1u);
  EXPECT_EQ(macros->presetAssignments(), groups);
}
