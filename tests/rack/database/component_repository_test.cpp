#include "rack/database/component_repository.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "tests/rack/database/document_fixture.h"

namespace {

namespace fs = std::filesystem;
using ampora_test::DocumentTest;
using ampora_test::DocumentWorld;
using ampora_test::GainProbe;
using ampora_test::kGainType;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::fourCharCode;
using VL::ORA::COMP::kPackFactory;
using VL::ORA::COMP::kPackUser;
using VL::ORA::VLS::ComponentRepository;
using VL::ORA::VLS::PresetModule;

class ComponentRepositoryTest : public DocumentTest {
 protected:
  fs::path file(const std::string& name) {
    const fs::path folder = world.root / "banks";
    fs::create_directories(folder);
    return folder / name;
  }
  // A user bank "Bank" with presets "A" (gain 0.2) and "B" (gain 0.7).
  fs::path userBank(GainProbe& probe) {
    const fs::path path = file("Gain Probe Bank.vaqc");
    ComponentRepository repository(kGainType, path, kPackUser);
    probe.setGain(0.2f);
    EXPECT_TRUE(repository.addComponentPreset(probe, "A", "Bank", false));
    probe.setGain(0.7f);
    EXPECT_TRUE(repository.addComponentPreset(probe, "B", "Bank", false));
    return path;
  }
  std::vector<std::string> namesIn(const fs::path& path) {
    ComponentRepository repository(kGainType, path, kPackUser);
    EXPECT_TRUE(repository.load());
    return repository.presetNames("Bank");
  }
};

TEST_F(ComponentRepositoryTest, OperationsAnswerAndSaveAsTheirCaseSays) {
  GainProbe* probe = append();
  const std::vector<std::string> ab{"A", "B"};
  const struct Case {
    const char* name;
    // Runs the operation on the loaded user bank; answers its result.
    std::function<bool(ComponentRepository&)> run;
    bool answer;
    bool fileChanges;
    std::vector<std::string> namesAfter;
  } cases[] = {
      {"a duplicate name", [&](ComponentRepository& r) { return r.addComponentPreset(*probe, "A", "Bank", true); },
       false, false, ab},
      {"a new name",
       [&](ComponentRepository& r) { return r.addComponentPreset(*probe, "C", "Bank", false); },
       true,
       true,
       {"A", "B", "C"}},
      {"a move to the count", [&](ComponentRepository& r) { return r.moveComponentPreset("A", "Bank", 2); }, true, true,
       ab},
      {"a move to the end",
       [&](ComponentRepository& r) { return r.moveComponentPreset("A", "Bank", 1); },
       true,
       true,
       {"B", "A"}},
      {"a move of a missing preset", [&](ComponentRepository& r) { return r.moveComponentPreset("Z", "Bank", 0); },
       false, false, ab},
      {"a removal", [&](ComponentRepository& r) { return r.removeComponentPreset("A", "Bank"); }, true, true, {"B"}},
      {"a removal from a missing bank", [&](ComponentRepository& r) { return r.removeComponentPreset("A", "Nope"); },
       false, false, ab},
      {"a replacement", [&](ComponentRepository& r) { return r.replaceComponentPreset(*probe, "B", "Bank"); }, true,
       true, ab},
      {"a replacement of a missing preset",
       [&](ComponentRepository& r) { return r.replaceComponentPreset(*probe, "Z", "Bank"); }, false, false, ab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = userBank(*probe);
    const std::string before = DocumentWorld::readFile(path);
    // Saves write a new file in place of the old one.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto stamp = fs::last_write_time(path);
    ComponentRepository repository(kGainType, path, kPackUser);
    ASSERT_TRUE(repository.load());
    EXPECT_EQ(c.run(repository), c.answer);
    EXPECT_EQ(fs::last_write_time(path) != stamp, c.fileChanges);
    if (!c.fileChanges) EXPECT_EQ(DocumentWorld::readFile(path), before);
    EXPECT_EQ(namesIn(path), c.namesAfter);
  }
}

TEST_F(ComponentRepositoryTest, FactoryAdditionsAnotherTypeAndUnreadablePayloads) {
  GainProbe* probe = append();
  {
    SCOPED_TRACE("a factory bank without force writes nothing");
    const fs::path path = file("Factory.vaqc");
    ComponentRepository repository(kGainType, path, kPackFactory);
    EXPECT_TRUE(repository.addComponentPreset(*probe, "F", "Factory", false));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(repository.hasPreset("Factory", "F"));
    EXPECT_TRUE(repository.addComponentPreset(*probe, "G", "Factory", true)) << "forced";
    EXPECT_TRUE(fs::exists(path));
  }
  {
    SCOPED_TRACE("another type's file loads with 5 and does not open");
    const fs::path path = userBank(*probe);
    ComponentRepository other(ampora_test::kOtherType, path, kPackUser);
    uint32_t result = 0;
    other.load(result, path.u16string());
    EXPECT_EQ(result, ComponentRepository::kOtherType);
    EXPECT_EQ(other.typeId(), kGainType) << "the file's type";
    ComponentRepository again(ampora_test::kOtherType, path, kPackUser);
    EXPECT_FALSE(again.load());
    EXPECT_TRUE(again.bankNames().empty());
  }
  {
    SCOPED_TRACE("a type chunk under four bytes");
    const fs::path path = file("Short Type.vaqc");
    ComponentRepository repository(kGainType, path, kPackUser);
    ASSERT_TRUE(repository.addBank("Bank"));
    repository.writeBinaryChunk(
        VL::SOUND::HBinaryChunkItem(repository.root().childAt(0)),
        [](VL::GP::Stream& s) { return s.writeBytes("ab", 2) == 2; }, false);
    ASSERT_TRUE(repository.save());
    ComponentRepository reader(kGainType, path, kPackUser);
    EXPECT_FALSE(reader.load());
  }
  {
    SCOPED_TRACE("kind 3 changes nothing, the names included");
    const fs::path path = userBank(*probe);
    ComponentRepository repository(kGainType, path, kPackUser);
    ASSERT_TRUE(repository.load());
    std::vector<uint8_t> payload;
    ASSERT_TRUE(repository.presetPayload("Bank", "A", payload));
    payload[0] = 3;
    const VL::SOUND::HModule module = repository.findModuleByNames("A", "Bank");
    const std::vector<uint8_t>* bytes = &payload;
    ASSERT_TRUE(repository.writeModuleChunk(
        module, [bytes](VL::GP::Stream& s) { return s.writeBytes(bytes->data(), bytes->size()) == bytes->size(); },
        false));
    probe->setGain(0.5f);
    probe->setTemplateNames("Mine", "My Bank", kPackUser);
    EXPECT_FALSE(repository.applyComponentPreset(*probe, "A", "Bank"));
    EXPECT_FLOAT_EQ(probe->gain(), 0.5f);
    EXPECT_EQ(probe->templateName(), "Mine");
    EXPECT_EQ(probe->templateBank(), "My Bank");
    EXPECT_TRUE(repository.applyComponentPreset(*probe, "B", "Bank"));
    EXPECT_FLOAT_EQ(probe->gain(), 0.7f);
    EXPECT_EQ(probe->templateName(), "B");
    EXPECT_EQ(probe->templateBank(), "Bank");
    EXPECT_EQ(probe->packId(), kPackUser);
  }
}

// Kind 1 (older files): the preset is the first child element of the
// document's root; it is read, and stored again as it came.
TEST_F(ComponentRepositoryTest, AKind1PresetIsReadFromTheRootsFirstChild) {
  GainProbe* probe = append();
  VL::GP::Document document;
  ASSERT_TRUE(document.create("older"));
  VL::GP::XmlNode preset = document.rootElement().appendChildElement("preset");
  probe->setGain(0.45f);
  probe->writePresetXml(preset);
  const std::string text = document.toString();
  const fs::path path = file("Older.vaqc");
  {
    ComponentRepository repository(kGainType, path, kPackUser);
    ASSERT_TRUE(repository.addPreset("Bank", PresetModule{"Older", 2, std::vector<uint8_t>(text.begin(), text.end())}));
    ASSERT_TRUE(repository.save());
  }
  ComponentRepository repository(kGainType, path, kPackUser);
  ASSERT_TRUE(repository.load());
  std::vector<uint8_t> payload;
  ASSERT_TRUE(repository.presetPayload("Bank", "Older", payload));
  EXPECT_EQ(payload.at(0), 1u);
  probe->setGain(0.1f);
  ASSERT_TRUE(repository.applyComponentPreset(*probe, "Older", "Bank"));
  EXPECT_FLOAT_EQ(probe->gain(), 0.45f);
  EXPECT_EQ(probe->templateName(), "Older");
  EXPECT_EQ(probe->templateBank(), "Bank");
}

TEST_F(ComponentRepositoryTest, AKind4PresetOfARealComponentReadsBackWithEveryParameter) {
  std::unique_ptr<Component> amp = components().createComponent(VL::ORA::COMP::AC30::kTypeId);
  ASSERT_NE(amp, nullptr);
  ASSERT_NE(amp->audio(), nullptr);
  const auto& parameters = amp->audio()->parameters();
  ASSERT_FALSE(parameters.empty());
  // Every parameter away from its default; the first is the on switch,
  // which a preset's read turns on.
  parameters[0]->setNormalizedValue(1.0f, true);
  for (size_t i = 1; i < parameters.size(); ++i)
    parameters[i]->setNormalizedValue(float((i * 37) % 100) / 100.0f * 0.8f + 0.1f, true);
  const fs::path path = file("VE Dor Mine.vaqc");
  {
    ComponentRepository repository(amp->typeId(), path, kPackUser);
    ASSERT_TRUE(repository.addComponentPreset(*amp, "Mine", "Bank", false));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(repository.presetPayload("Bank", "Mine", payload));
    EXPECT_EQ(payload.at(0), 4u) << "kind 4";
  }
  std::unique_ptr<Component> fresh = components().createComponent(VL::ORA::COMP::AC30::kTypeId);
  ComponentRepository repository(fresh->typeId(), path, kPackUser);
  ASSERT_TRUE(repository.load());
  size_t differing = 0;
  for (size_t i = 0; i < parameters.size(); ++i)
    differing += fresh->audio()->parameters()[i]->normalizedValue() != parameters[i]->normalizedValue() ? 1 : 0;
  EXPECT_GT(differing, parameters.size() / 2) << "the fresh component starts elsewhere";
  ASSERT_TRUE(repository.applyComponentPreset(*fresh, "Mine", "Bank"));
  const auto& read = fresh->audio()->parameters();
  ASSERT_EQ(read.size(), parameters.size());
  for (size_t i = 0; i < parameters.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(read[i]->normalizedValue(), parameters[i]->normalizedValue());
  }
  EXPECT_EQ(fresh->templateName(), "Mine");
}

// AMPORA_WRITE_FUZZ_SEEDS=<folder>: writes a bank file with payloads of
// kinds 1, 2 and 4 as a seed of the sound container's fuzz target.
TEST_F(ComponentRepositoryTest, WritesFuzzSeedsOnRequest) {
  const char* folder = std::getenv("AMPORA_WRITE_FUZZ_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "set AMPORA_WRITE_FUZZ_SEEDS to write the seeds";
  GainProbe* probe = append();
  ComponentRepository repository(kGainType, fs::path(folder) / "component-bank.vaqc", kPackUser);
  probe->setGain(0.3f);
  ASSERT_TRUE(repository.addComponentPreset(*probe, "Document", "One", false));
  VL::GP::MemoryStream chunk(VL::GP::StorageMode::ReadWrite, 0, 256);
  probe->writeChunk(chunk);
  ASSERT_TRUE(repository.addComponentPresetChunk(PresetModule{"Chunk", 0, chunk.writtenBytes()}, "Two"));
  const std::string older = "<older><preset gain=\"0.5\"/></older>";
  ASSERT_TRUE(repository.addPreset("Two", PresetModule{"Older", 2, std::vector<uint8_t>(older.begin(), older.end())}));
  ASSERT_TRUE(repository.save());
}

}  // namespace
