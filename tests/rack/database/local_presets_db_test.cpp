#include "rack/database/local_presets_db.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/containers/component_container.h"
#include "rack/database/component_repository.h"
#include "rack/database/xml_bank_file.h"
#include "tests/rack/database/document_fixture.h"

namespace {

namespace fs = std::filesystem;
using ampora_test::DocumentTest;
using ampora_test::DocumentWorld;
using ampora_test::GainProbe;
using ampora_test::kGainType;
using VL::ORA::COMP::fourCharCode;
using VL::ORA::COMP::kPackUndefined;
using VL::ORA::COMP::kPackUser;
using VL::ORA::DB::ComponentPresetRecord;
using VL::ORA::DB::LocalPresetsDB;
using VL::ORA::VLS::ComponentRepository;
using VL::ORA::VLS::PresetModule;

// The type folder of the test type ("Gain Probe") in a pack root.
fs::path typeFolderIn(const fs::path& root) { return root / "Gain Probe"; }

// The bytes of a component's chunk with the gain set.
std::vector<uint8_t> chunkWithGain(GainProbe& probe, float gain) {
  const float before = probe.gain();
  probe.setGain(gain);
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 256);
  probe.writeChunk(out);
  probe.setGain(before);
  return out.writtenBytes();
}

// A repository file of the type with one bank of presets (name, gain).
void writeRepository(GainProbe& probe, const fs::path& path, uint32_t pack, const std::string& bank,
                     const std::vector<std::pair<std::string, float>>& presets) {
  fs::create_directories(path.parent_path());
  ComponentRepository repository(kGainType, path, pack);
  for (const auto& p : presets) repository.addPreset(bank, PresetModule{p.first, 0, chunkWithGain(probe, p.second)});
  ASSERT_TRUE(repository.save());
}

// Appends a module with the payload as given (kind first), damaged ones
// included.
void addRawPreset(ComponentRepository& repository, const std::string& bank, const std::string& name,
                  const std::vector<uint8_t>& payload) {
  using namespace VL::SOUND;
  ASSERT_TRUE(repository.addBank(bank));
  const HModule module = repository.appendModule(HItem(repository.findModuleBank(bank).get()));
  ASSERT_TRUE(module.isValid());
  repository.setItemName(HItem(module.get()), name);
  const std::vector<uint8_t>* bytes = &payload;
  ASSERT_TRUE(repository.writeModuleChunk(
      module, [bytes](VL::GP::Stream& s) { return s.writeBytes(bytes->data(), bytes->size()) == bytes->size(); },
      false));
}

// A payload of the kind with an XML block holding the text (the block's
// length `extra` bytes past the text).
std::vector<uint8_t> xmlPayload(uint32_t kind, const std::string& text, uint32_t extra = 0) {
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 256);
  out.writeUInt32(kind);
  out.writeUInt32(VL::GP::kXmlBlockTag);
  out.writeUInt32(1);
  out.writeUInt32(uint32_t(text.size()) + extra);
  out.writeBytes(text.data(), text.size());
  return out.writtenBytes();
}

class LocalPresets : public DocumentTest {};

TEST_F(LocalPresets, LoadIsOneUndoStepThatRestoresValuesAndNameKeepsTheBankAndMarksTheOrigin) {
  GainProbe* probe = append();
  writeRepository(*probe, typeFolderIn(world.factoryPresets()) / "Gain Probe Factory.vaqc", fourCharCode("kel "),
                  "Factory", {{"INIT", 0.5f}, {"Loud", 0.9f}});
  probe->setGain(0.3f);
  probe->setTemplateNames("Mine", "My Bank", kPackUser);
  const size_t steps = undo().undoCount();

  EXPECT_FALSE(db->soundDatabase()->loadComponentPreset(*probe, "Missing", "Factory"));
  EXPECT_FALSE(db->soundDatabase()->loadComponentPreset(*probe, "Loud", "No Such Bank"));
  EXPECT_FLOAT_EQ(probe->gain(), 0.3f) << "a missing preset loads nothing";

  ASSERT_TRUE(db->soundDatabase()->loadComponentPreset(*probe, "Loud", "Factory"));
  EXPECT_FLOAT_EQ(probe->gain(), 0.9f);
  EXPECT_EQ(probe->templateName(), "Loud");
  EXPECT_EQ(probe->templateBank(), "Factory");
  EXPECT_EQ(probe->packId(), fourCharCode("kel ")) << "the origin is the factory file's pack";
  EXPECT_EQ(undo().undoName(), "Load Component Preset");
  EXPECT_EQ(undo().undoCount(), steps + 1) << "only the load that found its preset is a step";

  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(probe->gain(), 0.3f);
  EXPECT_EQ(probe->templateName(), "Mine");
  EXPECT_EQ(probe->templateBank(), "Factory") << "the bank of the loaded preset stays";
  EXPECT_EQ(probe->packId(), kPackUndefined);
  ASSERT_TRUE(stepForward());
  EXPECT_FLOAT_EQ(probe->gain(), 0.9f);
  EXPECT_EQ(probe->templateName(), "Loud");

  // Without an undo step: the named preset, else the type's first one.
  probe->setGain(0.1f);
  const size_t before = undo().undoCount();
  EXPECT_TRUE(db->soundDatabase()->applyComponentPreset(*probe, "INIT", "Factory"));
  EXPECT_FLOAT_EQ(probe->gain(), 0.5f);
  probe->setGain(0.1f);
  EXPECT_TRUE(db->soundDatabase()->applyDefaultComponentPreset(*probe));
  EXPECT_FLOAT_EQ(probe->gain(), 0.5f);
  EXPECT_EQ(undo().undoCount(), before);

  // A component inserted afterwards starts from the "INIT" preset.
  EXPECT_FLOAT_EQ(append()->gain(), 0.5f);
}

TEST_F(LocalPresets, AContainerPresetLoadIsOneStepAndUndoAndRedoBringBackTheSameChildren) {
  using VL::ORA::COMP::Component;
  using VL::ORA::COMP::ComponentContainer;
  using List = std::vector<Component*>;
  constexpr uint32_t kContainer = ComponentContainer::kContainerType;
  auto container = [&] {
    return static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainer)));
  };
  auto fill = [](ComponentContainer& box, const std::vector<float>& gains) {
    for (float gain : gains) {
      auto* probe = static_cast<GainProbe*>(box.createComponent(kGainType).release());
      box.insertComponent(probe, nullptr, true, true);
      probe->setGain(gain);
    }
  };
  auto children = [](const ComponentContainer& box) {
    List out;
    for (Component* c = box.first(); c != nullptr; c = c->next) out.push_back(c);
    return out;
  };
  auto gains = [&](const ComponentContainer& box) {
    std::vector<float> out;
    for (Component* c : children(box)) out.push_back(static_cast<GainProbe*>(c)->gain());
    return out;
  };
  // A preset of two probes, captured from another container.
  ComponentContainer* source = container();
  ASSERT_NE(source, nullptr);
  fill(*source, {0.7f, 0.2f});
  ComponentPresetRecord record;
  LocalPresetsDB::captureComponentState(*source, record);
  {
    const fs::path path = world.factoryPresets() / "Container" / "Container Factory.vaqc";
    fs::create_directories(path.parent_path());
    ComponentRepository repository(kContainer, path, fourCharCode("kel "));
    repository.addPreset("Factory", PresetModule{"Two", record.format, record.data});
    ASSERT_TRUE(repository.save());
  }
  ComponentContainer* box = container();
  fill(*box, {0.4f});
  const List before = children(*box);
  const size_t steps = undo().undoCount();

  ASSERT_TRUE(db->soundDatabase()->loadComponentPreset(*box, "Two", "Factory"));
  EXPECT_EQ(undo().undoName(), "Load Container Preset");
  EXPECT_EQ(undo().undoCount(), steps + 1);
  EXPECT_EQ(gains(*box), (std::vector<float>{0.7f, 0.2f}));
  EXPECT_EQ(box->templateName(), "Two");
  const List loaded = children(*box);
  // The preset came from a container still in the rack: the loaded
  // children have identifiers of their own.
  for (Component* c : loaded) EXPECT_EQ(rack().findById(c->uuid()), c);
  const auto firstId = loaded.front()->uuid();

  ASSERT_TRUE(stepBack());
  EXPECT_EQ(children(*box), before) << "the previous children come back as the same objects";
  EXPECT_EQ(gains(*box), (std::vector<float>{0.4f}));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(children(*box), loaded) << "redo reuses the loaded children";
  EXPECT_EQ(loaded.front()->uuid(), firstId) << "and they keep their identifiers";
  EXPECT_EQ(gains(*box), (std::vector<float>{0.7f, 0.2f}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(children(*box), before);
  EXPECT_TRUE(box->linksConsistent());
  // Dropped from the history: the command frees what it held (the
  // sanitizer build checks each is freed once).
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    undo().clear();
  }
  rack().compile();
}

TEST_F(LocalPresets, SavingReportsAMissingBankRefusesFactoryBanksAndMakesANewBankFile) {
  GainProbe* probe = append();
  const fs::path factoryFile = typeFolderIn(world.factoryPresets()) / "Gain Probe Factory.vaqc";
  writeRepository(*probe, factoryFile, fourCharCode("kel "), "Factory", {{"Loud", 0.9f}});
  const std::string factoryBytes = DocumentWorld::readFile(factoryFile);

  probe->setTemplateNames("Mine", "", kPackUser);
  EXPECT_FALSE(presets().savePreset(*probe, false));
  probe->setTemplateNames("Loud", "Factory", kPackUser);
  EXPECT_FALSE(presets().savePreset(*probe, false));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Error", "Please select a user bank."}, {"Error", "Saving in a factory bank is not possible!"}};
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(DocumentWorld::readFile(factoryFile), factoryBytes) << "nothing written";
  EXPECT_FALSE(fs::exists(world.userPresets())) << "nothing written";

  probe->setGain(0.25f);
  probe->setTemplateNames("Crunch", "Live Set", kPackUser);
  ASSERT_TRUE(presets().savePreset(*probe, false));
  EXPECT_TRUE(fs::is_regular_file(typeFolderIn(world.userPresets()) / "Gain Probe Live Set.vaqc"));
  // Saving again overwrites the user's preset in place.
  probe->setGain(0.35f);
  ASSERT_TRUE(presets().savePreset(*probe, false));
  // Save-as never overwrites a preset of the same name.
  probe->setGain(0.45f);
  EXPECT_FALSE(presets().savePresetAs(*probe, "Live Set", false));

  GainProbe* other = append();
  presets().closeRepositories();
  ASSERT_TRUE(presets().loadPresetDirect(*other, "Crunch", "Live Set")) << "found again after reopening";
  EXPECT_FLOAT_EQ(other->gain(), 0.35f);
  EXPECT_EQ(other->packId(), kPackUser);
  std::vector<std::string> names;
  EXPECT_TRUE(presets().listAllPresets(kGainType, names));
  EXPECT_EQ(names, (std::vector<std::string>{"Loud", "Crunch"}));
  EXPECT_EQ(presets().presetCount(kGainType), 2);
}

// Root cannot be kept out of a folder by its permissions: a bank whose file
// name takes the whole 255 bytes leaves no room for the temporary file a
// save writes beside it, and a type folder that is a regular file cannot be
// made.
TEST_F(LocalPresets, ASaveThatCannotBeWrittenNamesTheFileAndKeepsTheOldBank) {
  GainProbe* probe = append();
  const fs::path folder = typeFolderIn(world.userPresets());
  const std::string full(255 - std::string("Gain Probe .vaqc").size(), 'F');
  const fs::path fullFile = folder / LocalPresetsDB::bankFileName("Gain Probe", full);
  ASSERT_EQ(fullFile.filename().string().size(), 255u);
  writeRepository(*probe, folder / "short.vaqc", kPackUser, full, {{"Crunch", 0.2f}});
  fs::rename(folder / "short.vaqc", fullFile);
  const fs::path damagedFile = folder / "Gain Probe Broken.vaqc";
  DocumentWorld::writeFile(damagedFile, "not a repository");
  // The other type's folder is a regular file.
  const fs::path blocked = world.userPresets() / "Other Probe";
  DocumentWorld::writeFile(blocked, "a file where the folder would be");
  const fs::path blockedFile = blocked / "Other Probe Live.vaqc";
  GainProbe* other = append(ampora_test::kOtherType);

  const std::string notWritten = " could not be written.";
  const std::string notRead = " could not be read and is kept as it is.";
  const struct {
    GainProbe* component;
    const char* preset;
    std::string bank;
    bool saveAs;
    fs::path file;
    std::string why;
  } cases[] = {
      {probe, "Crunch", full, false, fullFile, notWritten},
      {probe, "New", full, true, fullFile, notWritten},
      {probe, "Crunch", "Broken", false, damagedFile, notRead},
      {other, "Crunch", "Live", false, blockedFile, notWritten},
      {other, "New", "Live", true, blockedFile, notWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + (c.saveAs ? " as, " : ", ") + c.file.filename().string().substr(0, 30));
    const std::string bytes = DocumentWorld::readFile(c.file);
    c.component->setGain(0.6f);
    c.component->setTemplateNames(c.preset, c.bank, kPackUser);
    messages.clear();
    EXPECT_FALSE(c.saveAs ? presets().savePresetAs(*c.component, c.bank, false)
                          : presets().savePreset(*c.component, false));
    EXPECT_EQ(
        messages,
        (std::vector<std::pair<std::string, std::string>>{
            {"Error", std::string("The preset \"") + c.preset + "\" was not saved: " + c.file.string() + c.why}}));
    EXPECT_EQ(DocumentWorld::readFile(c.file), bytes) << "the file is as it was";
    // The bank as the presets database holds it is the old one too.
    std::vector<std::string> names;
    presets().listBankPresets(c.component->typeId(), c.bank, names);
    EXPECT_EQ(names, c.bank == full ? std::vector<std::string>{"Crunch"} : std::vector<std::string>{});
  }
  GainProbe* reader = append();
  ASSERT_TRUE(presets().loadPresetDirect(*reader, "Crunch", full));
  EXPECT_FLOAT_EQ(reader->gain(), 0.2f) << "the saved preset, not the refused one";
}

// Moving or deleting a preset rewrites its bank: a bank file that cannot
// be written is named to the user and stays as it was, and so does the bank
// the presets database holds.
TEST_F(LocalPresets, AMoveOrDeletionThatCannotBeWrittenNamesTheFileAndKeepsTheBank) {
  GainProbe* probe = append();
  const fs::path folder = typeFolderIn(world.userPresets());
  // A bank file name of 255 bytes leaves no room for the temporary file
  // beside it.
  const std::string full(255 - std::string("Gain Probe .vaqc").size(), 'F');
  const fs::path file = folder / LocalPresetsDB::bankFileName("Gain Probe", full);
  writeRepository(*probe, folder / "short.vaqc", kPackUser, full, {{"First", 0.1f}, {"Second", 0.2f}});
  fs::rename(folder / "short.vaqc", file);
  presets().loadRepositories(kGainType);
  const std::string bytes = DocumentWorld::readFile(file);
  const std::vector<std::string> order{"First", "Second"};
  const struct {
    const char* name;
    std::function<void()> change;
    std::string message;
  } cases[] = {
      {"move", [&] { presets().setPresetIndex(kGainType, "Second", full, 0); },
       "The preset \"Second\" was not moved: " + file.string() + " could not be written."},
      {"delete", [&] { presets().deletePreset("Gain Probe", "First", full); },
       "The preset \"First\" was not deleted: " + file.string() + " could not be written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    c.change();
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{{"Error", c.message}}));
    EXPECT_EQ(DocumentWorld::readFile(file), bytes);
    std::vector<std::string> names;
    presets().listBankPresets(kGainType, full, names);
    EXPECT_EQ(names, order);
  }
}

TEST_F(LocalPresets, BankAndTypeNamesNeverLeadOutOfTheTypeFolder) {
  struct Case {
    const char* bank;
    const char* file;
  };
  const Case cases[] = {
      {"../../../escape", "Gain Probe escape.vaqc"},
      {"a/b\\c", "Gain Probe abc.vaqc"},
      {"..", "Gain Probe Default.vaqc"},
      {"Live .. Set", "Gain Probe Live  Set.vaqc"},
  };
  GainProbe* probe = append();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    probe->setTemplateNames("P", c.bank, kPackUser);
    ASSERT_TRUE(presets().savePreset(*probe, false));
    EXPECT_TRUE(fs::is_regular_file(typeFolderIn(world.userPresets()) / c.file));
    // The bank keeps the name it was given inside its file.
    EXPECT_NE(presets().findRepository(kGainType, c.bank), nullptr);
  }
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(world.root))
    if (entry.is_regular_file() && entry.path().extension() == ".vaqc") {
      ++files;
      EXPECT_EQ(entry.path().parent_path(), typeFolderIn(world.userPresets()));
    }
  EXPECT_EQ(files, std::size(cases));

  struct Folder {
    const char* display;
    const char* folder;
  };
  for (const Folder& f : {Folder{"Gain Probe", "Gain Probe"}, Folder{"!!! ...", "Default"},
                          Folder{"-Amp/2 (x)", "Amp2 x"}, Folder{"../..", "Default"}})
    EXPECT_EQ(LocalPresetsDB::typeFolderName(f.display), f.folder) << f.display;
}

TEST_F(LocalPresets, PresetNamesWithSlashesAreLookedUpWithUnderscoresAndReordered) {
  GainProbe* probe = append();
  const fs::path file = typeFolderIn(world.userPresets()) / "Gain Probe Mine.vaqc";
  writeRepository(*probe, file, kPackUser, "Mine", {{"A_B_C", 0.2f}, {"Second", 0.3f}, {"Third", 0.4f}});
  EXPECT_TRUE(presets().presetExists(*probe, "A/B\\C", "Mine"));
  EXPECT_FALSE(presets().presetExists(*probe, "A/B/D", "Mine"));

  presets().setPresetIndex(kGainType, "Third", "Mine", 0);
  presets().setPresetIndex(kGainType, "Second", "Mine", 3);  // past the end: no move
  presets().closeRepositories();
  std::vector<std::string> names;
  presets().ensureRepositories(kGainType);
  ASSERT_TRUE(presets().listBankPresets(kGainType, "Mine", names));
  EXPECT_EQ(names, (std::vector<std::string>{"Third", "A_B_C", "Second"})) << "the order was saved";
  EXPECT_EQ(presets().presetIndex(kGainType, "Second", "Mine"), std::make_pair(true, 2));

  presets().deletePreset("Gain Probe", "Third", "Mine");
  presets().closeRepositories();
  EXPECT_EQ(presets().presetIndex(kGainType, "Third", "Mine").first, false);
  EXPECT_EQ(presets().presetCount(kGainType), 2);
}

TEST_F(LocalPresets, AFileThatDoesNotOpenIsSkippedAndNeverOverwritten) {
  GainProbe* probe = append();
  const fs::path folder = typeFolderIn(world.userPresets());
  DocumentWorld::writeFile(folder / "Gain Probe Broken.vaqc", "not a repository");
  writeRepository(*probe, folder / "Gain Probe Good.vaqc", kPackUser, "Good", {{"Fine", 0.7f}});
  EXPECT_TRUE(presets().loadPresetDirect(*probe, "Fine", "Good")) << "the other files are still scanned";
  probe->setTemplateNames("X", "Broken", kPackUser);
  EXPECT_FALSE(presets().savePreset(*probe, false));
  EXPECT_EQ(DocumentWorld::readFile(folder / "Gain Probe Broken.vaqc"), "not a repository");
}

// The chunk with the header of its n-th block (0: the component's own,
// 1: its audio half's, 2: the audio half's first parameter) made unreadable:
// a negative value count.
std::vector<uint8_t> withBlockDamaged(std::vector<uint8_t> chunk, int n) {
  const uint8_t magic[4] = {0x62, 0x63, 0x51, 0xC1};
  for (size_t at = 0; at + 4 <= chunk.size(); ++at)
    if (std::equal(magic, magic + 4, chunk.begin() + std::ptrdiff_t(at)) && n-- == 0) {
      std::fill(chunk.begin() + std::ptrdiff_t(at), chunk.begin() + std::ptrdiff_t(at) + 4, uint8_t(0xFF));
      return chunk;
    }
  ADD_FAILURE() << "the chunk has too few blocks";
  return chunk;
}

// What can be compared of the undo history.
struct History {
  size_t undoCount;
  size_t redoCount;
  std::string undoName;
  std::string redoName;
  bool operator==(const History& o) const {
    return undoCount == o.undoCount && redoCount == o.redoCount && undoName == o.undoName && redoName == o.redoName;
  }
};

TEST_F(LocalPresets, ADamagedPresetIsRefusedWithAMessageAndChangesAndRecordsNothing) {
  GainProbe* probe = append();
  const std::vector<uint8_t> chunk = chunkWithGain(*probe, 0.9f);
  VL::GP::Document presetDocument;
  ASSERT_TRUE(presetDocument.create("component-preset"));
  VL::GP::XmlNode presetRoot = presetDocument.rootElement();
  probe->writePresetXml(presetRoot);
  const std::string whole = presetDocument.toString();
  const std::string text = whole.substr(0, whole.size() / 2);
  std::vector<uint8_t> kind2Past;
  for (uint32_t word : {2u, 1u, uint32_t(chunk.size()) + 9u})
    kind2Past.insert(kind2Past.end(), {uint8_t(word), 0, 0, 0});
  kind2Past.insert(kind2Past.end(), chunk.begin(), chunk.end());
  const struct Case {
    const char* name;
    int32_t format;
    std::vector<uint8_t> data;
    bool raw;  // the data is the payload as stored
  } cases[] = {
      {"Cut", 0, std::vector<uint8_t>(chunk.begin(), chunk.begin() + std::ptrdiff_t(chunk.size() / 2)), false},
      {"Component Block", 0, withBlockDamaged(chunk, 0), false},
      {"Audio Half", 0, withBlockDamaged(chunk, 1), false},
      {"Parameter", 0, withBlockDamaged(chunk, 2), false},
      {"Empty", 0, {}, false},
      {"Half A Document", 0, xmlPayload(4, text), true},
      {"Length Past The Chunk", 0, xmlPayload(4, whole, 7), true},
      {"Wrong Tag", 0,
       [&] {
         auto p = xmlPayload(4, whole);
         p[4] ^= 0x20;
         return p;
       }(),
       true},
      {"Another Root", 0, xmlPayload(4, "<other/>"), true},
      {"N Beyond The Block", 0, kind2Past, true},
      {"Kind 3", 0,
       [&] {
         auto p = xmlPayload(4, whole);
         p[0] = 3;
         return p;
       }(),
       true},
      {"Kind 1 Without Child", 0, xmlPayload(1, "<root/>"), true},
      {"No Kind", 0, {4, 0}, true},
  };
  {
    const fs::path path = typeFolderIn(world.userPresets()) / "Gain Probe Damaged.vaqc";
    fs::create_directories(path.parent_path());
    ComponentRepository repository(kGainType, path, kPackUser);
    repository.addPreset("Damaged", PresetModule{"Good", 0, chunk});
    for (const Case& c : cases) {
      if (c.raw)
        addRawPreset(repository, "Damaged", c.name, c.data);
      else
        ASSERT_TRUE(repository.addPreset("Damaged", PresetModule{c.name, c.format, c.data}));
    }
    ASSERT_TRUE(repository.save());
  }
  // A redo entry, which a recorded step would drop.
  ASSERT_TRUE(db->soundDatabase()->loadComponentPreset(*probe, "Good", "Damaged"));
  ASSERT_TRUE(stepBack());
  probe->setTemplateNames("Mine", "My Bank", kPackUser);
  auto history = [&] { return History{undo().undoCount(), undo().redoCount(), undo().undoName(), undo().redoName()}; };
  auto state = [](const VL::ORA::COMP::Component& component) {
    ComponentPresetRecord record;
    LocalPresetsDB::captureComponentState(component, record);
    return record.data;
  };
  const History before = history();
  ASSERT_EQ(before.redoCount, 1u);
  const std::vector<uint8_t> was = state(*probe);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    EXPECT_FALSE(db->soundDatabase()->loadComponentPreset(*probe, c.name, "Damaged"));
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{
                            {"Error", std::string("The preset \"") + c.name +
                                          "\" of the bank \"Damaged\" is damaged and was not loaded."}}));
    EXPECT_EQ(state(*probe), was) << "the component is as it was";
    EXPECT_EQ(probe->templateName(), "Mine");
    EXPECT_EQ(probe->templateBank(), "My Bank");
    EXPECT_TRUE(history() == before) << "no step, and the redo entry stays";
  }

  // A container is refused before its assignments are cleared.
  using VL::ORA::COMP::ComponentContainer;
  auto* box = static_cast<ComponentContainer*>(
      rack().appendComponent(components().createComponent(ComponentContainer::kContainerType)));
  ASSERT_NE(box, nullptr);
  VL::ORA::COMP::Component* child = box->createComponent(kGainType).release();
  box->insertComponent(child, nullptr, true, true);
  {
    const fs::path path = world.userPresets() / "Container" / "Container Damaged.vaqc";
    fs::create_directories(path.parent_path());
    ComponentRepository repository(ComponentContainer::kContainerType, path, kPackUser);
    addRawPreset(repository, "Damaged", "Half", xmlPayload(4, text));
    ASSERT_TRUE(repository.save());
  }
  const History withBox = history();
  const std::vector<uint8_t> boxWas = state(*box);
  messages.clear();
  EXPECT_FALSE(db->soundDatabase()->loadComponentPreset(*box, "Half", "Damaged"));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(state(*box), boxWas);
  EXPECT_EQ(box->first(), child);
  EXPECT_TRUE(history() == withBox);
}

// ---------------------------------------------------------------------------
// The component preset document and older preset files

TEST_F(LocalPresets, TheCapturedDocumentNamesTypePresetAndBankAndLoadsBack) {
  GainProbe* probe = append();
  probe->setGain(0.8f);
  ComponentPresetRecord record;
  record.bankName = "Bank";
  LocalPresetsDB::captureComponentState(*probe, record);
  EXPECT_EQ(record.format, 1);
  VL::GP::MemoryStream in;
  ASSERT_TRUE(in.attach(VL::GP::StorageMode::Read, record.data.data(), record.data.size()));
  VL::GP::Document document;
  ASSERT_TRUE(document.readFromStream(in)) << "an XML block with its header";
  const VL::GP::XmlNode root = document.rootElement();
  EXPECT_TRUE(root.hasName("component-preset"));
  EXPECT_EQ(root.getAttributeText("component-id").toUInt(), kGainType);
  std::string name = "unset";
  EXPECT_TRUE(root.getAttribute("preset-name", name));
  EXPECT_EQ(name, "") << "an empty preset name is written as an empty value";
  EXPECT_EQ(root.getAttributeText("bank-name").str(), "Bank");

  probe->setGain(0.1f);
  ASSERT_TRUE(probe->loadState({"Back", record.data, 1}));
  EXPECT_FLOAT_EQ(probe->gain(), 0.8f);

  // A stored container preset: the number 2, then the document in a chunk.
  for (int32_t marker : {2, 3}) {
    VL::GP::MemoryStream stored(VL::GP::StorageMode::ReadWrite, 0, 256);
    stored.writeInt32(marker);
    stored.writeString(std::string(record.data.begin(), record.data.end()));
    stored.seek(0);
    VL::GP::Document parsed;
    EXPECT_EQ(LocalPresetsDB::parsePresetXml(stored, parsed), marker == 2) << marker;
  }
}

// Older preset files written from their layout: every integer in the byte
// order given, strings as a u32 byte count and the bytes, chunk blocks with
// their five-word header.
class LegacyFile {
 public:
  explicit LegacyFile(bool swapped = false) : swapped_(swapped) {}
  LegacyFile& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(char(swapped_ ? (v >> (24 - 8 * i)) : (v >> (8 * i))));
    return *this;
  }
  LegacyFile& text(const std::string& s) {
    u32(uint32_t(s.size()));
    bytes += s;
    return *this;
  }
  LegacyFile& wide(const std::string& ascii) {
    u32(uint32_t(ascii.size()));
    for (char c : ascii) {
      bytes.push_back(swapped_ ? 0 : c);
      bytes.push_back(swapped_ ? c : 0);
    }
    return *this;
  }
  LegacyFile& data(const std::vector<uint8_t>& d) { return text(std::string(d.begin(), d.end())); }
  // A chunk block of the tag: the type id and the name as its two counted
  // values, the data chunk inside it.
  LegacyFile& block(uint32_t tag, uint32_t type, const std::string& name, bool wideName,
                    const std::vector<uint8_t>& d) {
    const size_t start = bytes.size();
    u32(0xC1516362u).u32(2).u32(tag).u32(2).u32(0);
    u32(type);
    wideName ? wide(name) : text(name);
    data(d);
    LegacyFile end(swapped_);
    end.u32(uint32_t(bytes.size()));
    bytes.replace(start + 16, 4, end.bytes);
    return *this;
  }
  std::string bytes;

 private:
  bool swapped_;
};

TEST_F(LocalPresets, OlderPresetFilesOfEveryVersionAreImportedAndTheUsersRenamed) {
  GainProbe* probe = append();
  const std::vector<uint8_t> chunk = chunkWithGain(*probe, 0.75f);
  ComponentPresetRecord xml;
  xml.presetName = "Four";
  xml.bankName = "Old Bank";
  probe->setGain(0.65f);
  LocalPresetsDB::captureComponentState(*probe, xml);
  probe->setGain(0.5f);

  struct Case {
    const char* file;
    std::string bytes;
    const char* preset;
    const char* bank;
    float gain;
  };
  const std::vector<Case> cases = {
      {"One.lpd", LegacyFile().u32(1).text("One").data(chunk).bytes, "One", "Factory", 0.75f},
      {"Two.lpd", LegacyFile().u32(2).block(1, kGainType, "Two", false, chunk).bytes, "Two", "Factory", 0.75f},
      {"Swapped.lpd", LegacyFile(true).u32(2).block(1, kGainType, "Swapped", false, chunk).bytes, "Swapped", "Factory",
       0.75f},
      {"Three.lpd",
       LegacyFile().u32(3).text("VL Ampora Component Template").block(1, kGainType, "Three", false, chunk).bytes,
       "Three", "Factory", 0.75f},
      {"Wide.lpd",
       LegacyFile().u32(3).text("VL Ampora Component Template").block(2, kGainType, "Wide", true, chunk).bytes, "Wide",
       "Factory", 0.75f},
      {"Four.lpd", LegacyFile().u32(4).data(xml.data).bytes, "Four", "Old Bank", 0.65f},
  };
  const fs::path folder = typeFolderIn(world.userPresets());
  for (const Case& c : cases) DocumentWorld::writeFile(folder / c.file, c.bytes);
  const fs::path factory = typeFolderIn(world.factoryPresets()) / "Factory One.lpd";
  DocumentWorld::writeFile(factory, cases[0].bytes);

  presets().loadRepositories(kGainType);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    probe->setGain(0.5f);
    EXPECT_TRUE(presets().loadPresetDirect(*probe, c.preset, c.bank));
    EXPECT_FLOAT_EQ(probe->gain(), c.gain);
    EXPECT_FALSE(fs::exists(folder / c.file));
    EXPECT_TRUE(fs::exists(fs::path(folder / c.file).replace_extension(".old_lpd")));
  }
  EXPECT_TRUE(fs::exists(factory)) << "a factory file keeps its name";
  EXPECT_TRUE(fs::is_regular_file(folder / "Gain Probe Old Bank.vaqc"));
  EXPECT_TRUE(fs::is_regular_file(folder / "Gain Probe Factory.vaqc"));
  // The imports were saved: they are there after reopening, once each.
  presets().closeRepositories();
  std::vector<std::string> names;
  presets().ensureRepositories(kGainType);
  ASSERT_TRUE(presets().listBankPresets(kGainType, "Factory", names));
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Swapped", "Three", "Two", "Wide"}));
}

TEST_F(LocalPresets, AFactoryOlderFileGoesToItsOwnPackAndIsWrittenOnlyOnce) {
  GainProbe* probe = append();
  const fs::path user = typeFolderIn(world.userPresets()) / "Gain Probe Factory.vaqc";
  writeRepository(*probe, user, kPackUser, "Factory", {{"Mine", 0.2f}});
  const fs::path factoryFolder = typeFolderIn(world.factoryPresets());
  DocumentWorld::writeFile(factoryFolder / "Factory One.lpd",
                           LegacyFile().u32(1).text("One").data(chunkWithGain(*probe, 0.75f)).bytes);

  presets().loadRepositories(kGainType);
  auto presetsIn = [](const fs::path& path) {
    ComponentRepository repository(kGainType, path, 0);
    std::vector<std::string> names;
    if (repository.load())
      for (const std::string& bank : repository.bankNames())
        for (const std::string& module : repository.presetNames(bank)) names.push_back(bank + "/" + module);
    return names;
  };
  const fs::path factory = factoryFolder / "Gain Probe Factory.vaqc";
  EXPECT_EQ(presetsIn(user), std::vector<std::string>{"Factory/Mine"}) << "the user's bank of that name is not touched";
  EXPECT_EQ(presetsIn(factory), std::vector<std::string>{"Factory/One"});

  // Reopening (before every save and on a lookup miss) imports the factory
  // file again: what is there already writes no file.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const fs::path& path : {user, factory}) fs::last_write_time(path, old);
  presets().loadRepositories(kGainType);
  EXPECT_FALSE(presets().findPresetModule(kGainType, "Missing", "Factory"));
  for (const fs::path& path : {user, factory}) EXPECT_EQ(fs::last_write_time(path), old) << path;
  EXPECT_EQ(presetsIn(factory), std::vector<std::string>{"Factory/One"});
}

TEST_F(LocalPresets, AnOlderFileThatCannotBeReadAddsNothingAndKeepsItsName) {
  GainProbe* probe = append();
  const std::vector<uint8_t> chunk = chunkWithGain(*probe, 0.75f);
  const std::string good = LegacyFile().u32(2).block(1, kGainType, "Two", false, chunk).bytes;
  struct Case {
    const char* file;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"MarkerOff.lpd",
       LegacyFile().u32(3).text("VL Ampora Component Templatf").block(1, kGainType, "X", false, chunk).bytes},
      {"OtherType.lpd", LegacyFile().u32(2).block(1, kGainType + 1, "X", false, chunk).bytes},
      {"Version7.lpd", LegacyFile().u32(7).text("X").data(chunk).bytes},
      {"Truncated.lpd", good.substr(0, good.size() - 9)},
      {"HugeLength.lpd", LegacyFile().u32(1).u32(0xFFFFFFF0u).bytes},
      {"BadXml.lpd", LegacyFile().u32(4).text("XML but not a block").bytes},
      {"Empty.lpd", ""},
  };
  const fs::path folder = typeFolderIn(world.userPresets());
  for (const Case& c : cases) DocumentWorld::writeFile(folder / c.file, c.bytes);
  presets().loadRepositories(kGainType);
  EXPECT_EQ(presets().presetCount(kGainType), 0);
  EXPECT_TRUE(presets().repositories().at(kGainType).empty()) << "no bank was made for them";
  for (const Case& c : cases) EXPECT_TRUE(fs::exists(folder / c.file)) << c.file;
  size_t vaqc = 0;
  for (const auto& entry : fs::directory_iterator(folder)) vaqc += entry.path().extension() == ".vaqc";
  EXPECT_EQ(vaqc, 0u);
}

}  // namespace

namespace {

TEST_F(LocalPresets, BrowserLoadsChangeTheSelectedComponentInPlaceOrReplaceItInOneStep) {
  using Chain = std::vector<VL::ORA::COMP::Component*>;
  GainProbe* first = append();
  GainProbe* selected = append();
  GainProbe* last = append();
  writeRepository(*first, typeFolderIn(world.userPresets()) / "Gain Probe Mine.vaqc", kPackUser, "Mine",
                  {{"INIT", 0.5f}, {"Loud", 0.9f}});
  fs::create_directories(world.userPresets() / "Other Probe");
  ComponentRepository other(ampora_test::kOtherType, world.userPresets() / "Other Probe" / "Other Probe Mine.vaqc",
                            kPackUser);
  other.addPreset("Mine", PresetModule{"Loud", 0, chunkWithGain(*first, 0.8f)});
  ASSERT_TRUE(other.save());

  // The selected component's own type: loaded in place.
  rack().select(selected, false, false);
  EXPECT_EQ(rack().loadComponentPresetFromBrowser(kGainType, "Loud", "Mine"), selected);
  EXPECT_FLOAT_EQ(selected->gain(), 0.9f);
  EXPECT_EQ(userChain(), (Chain{first, selected, last}));
  EXPECT_EQ(undo().undoName(), "Insert Component");
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(selected->gain(), 0.5f);

  // Another type: a new component in its place, the preset loaded, one step.
  VL::ORA::COMP::Component* made = rack().loadComponentPresetFromBrowser(ampora_test::kOtherType, "Loud", "Mine");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(userChain(), (Chain{first, made, last}));
  EXPECT_FLOAT_EQ(static_cast<GainProbe*>(made)->gain(), 0.8f);
  EXPECT_EQ(rack().selection(), Chain{made});
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (Chain{first, selected, last}));

  // Nothing selected: a new component at the end of the user chain.
  rack().clearSelection();
  made = rack().loadComponentPresetFromBrowser(kGainType, "Loud", "Mine");
  EXPECT_EQ(userChain(), (Chain{first, selected, last, made}));
  EXPECT_FLOAT_EQ(static_cast<GainProbe*>(made)->gain(), 0.9f);

  // A preset the bank lacks: the new component starts from the type's
  // initial preset (its only preset, "Loud").
  made = rack().loadComponentPresetFromBrowser(ampora_test::kOtherType, "Missing", "Mine");
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(static_cast<GainProbe*>(made)->gain(), 0.8f);
  ASSERT_TRUE(stepBack());

  // A damaged preset: nothing is replaced, inserted or recorded.
  other.addPreset("Mine", PresetModule{"Damaged", 0, {1, 2, 3}});
  ASSERT_TRUE(other.save());
  rack().select(selected, false, false);
  const size_t stepsBefore = undo().undoCount();
  const Chain chainBefore = userChain();
  messages.clear();
  EXPECT_EQ(rack().loadComponentPresetFromBrowser(ampora_test::kOtherType, "Damaged", "Mine"), nullptr);
  EXPECT_EQ(userChain(), chainBefore);
  EXPECT_EQ(undo().undoCount(), stepsBefore);
  EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{
                          {"Error", "The preset \"Damaged\" of the bank \"Mine\" is damaged and was not loaded."}}));
  rack().clearSelection();

  // A selection inside a container: the container replaces one child or
  // several with the new component, the preset loaded, in one step.
  auto* box = static_cast<VL::ORA::COMP::ComponentContainer*>(
      rack().appendComponent(components().createComponent(VL::ORA::COMP::ComponentContainer::kContainerType)));
  ASSERT_NE(box, nullptr);
  Chain inner;
  for (int i = 0; i < 3; ++i) {
    inner.push_back(box->createComponent(kGainType).release());
    box->insertComponent(inner.back(), nullptr, true, true);
  }
  auto boxChain = [&] {
    Chain out;
    for (VL::ORA::COMP::Component* c = box->first(); c != nullptr; c = c->next) out.push_back(c);
    return out;
  };
  const struct {
    Chain selection;
    size_t at;
  } cases[] = {{{inner[1]}, 1}, {{inner[2], inner[0]}, 0}};
  for (const auto& c : cases) {
    rack().clearSelection();
    for (VL::ORA::COMP::Component* s : c.selection) rack().select(s, true, false);
    const size_t steps = undo().undoCount();
    made = rack().loadComponentPresetFromBrowser(ampora_test::kOtherType, "Loud", "Mine");
    ASSERT_NE(made, nullptr) << c.at;
    EXPECT_EQ(made->containerComponent(), box);
    EXPECT_EQ(boxChain().size(), inner.size() + 1 - c.selection.size());
    EXPECT_EQ(boxChain()[c.at], made);
    EXPECT_FLOAT_EQ(static_cast<GainProbe*>(made)->gain(), 0.8f);
    EXPECT_EQ(rack().selection(), Chain{made});
    EXPECT_EQ(undo().undoCount(), steps + 1);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(boxChain(), inner);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Bank files of the earlier XML format

namespace {

// A bank file as the earlier versions wrote it: banks of (name, format,
// data) presets.
struct XmlPreset {
  std::string name;
  int32_t format;
  std::vector<uint8_t> data;
};
std::string xmlBankFile(uint32_t typeId, const std::vector<std::pair<std::string, std::vector<XmlPreset>>>& banks) {
  VL::GP::Document document;
  EXPECT_TRUE(document.create("component-repository"));
  VL::GP::XmlNode root = document.rootElement();
  root.setAttribute("version", VL::GP::XmlValue::fromInt(1));
  root.setAttribute("component-id", VL::GP::XmlValue::fromUInt(typeId));
  root.setAttribute("pack", "user");
  for (const auto& [bankName, presets] : banks) {
    VL::GP::XmlNode bank = root.appendChildElement("bank");
    bank.setAttribute("name", VL::GP::XmlValue(bankName));
    for (const XmlPreset& p : presets) {
      VL::GP::XmlNode node =
          bank.appendChildElement("preset", VL::GP::XmlValue::fromBinary(p.data.data(), p.data.size()).str());
      node.setAttribute("name", VL::GP::XmlValue(p.name));
      node.setAttribute("format", VL::GP::XmlValue::fromInt(p.format));
    }
  }
  return document.toString();
}

}  // namespace

TEST_F(LocalPresets, XmlBankFilesAreConvertedOnceOrKeptAndReadWhenTheyCannotBe) {
  GainProbe* probe = append();
  const fs::path folder = typeFolderIn(world.userPresets());
  const fs::path mine = folder / "Gain Probe Mine.vaqc";
  const fs::path doc = folder / "Gain Probe Doc.vaqc";
  const fs::path factory = typeFolderIn(world.factoryPresets()) / "Gain Probe Shipped.vaqc";
  ComponentPresetRecord captured;
  captured.presetName = "D";
  captured.bankName = "Doc";
  probe->setGain(0.4f);
  LocalPresetsDB::captureComponentState(*probe, captured);
  const std::string mineText =
      xmlBankFile(kGainType, {{"Mine", {{"A", 0, chunkWithGain(*probe, 0.1f)}, {"B", 0, chunkWithGain(*probe, 0.2f)}}},
                              {"Other", {{"C", 0, chunkWithGain(*probe, 0.3f)}}}});
  const std::string docText = xmlBankFile(kGainType, {{"Doc", {{"D", 1, captured.data}}}});
  const std::string factoryText = xmlBankFile(kGainType, {{"Shipped", {{"S", 0, chunkWithGain(*probe, 0.6f)}}}});
  const struct {
    const char* preset;
    const char* bank;
    float gain;
  } expected[] = {
      {"A", "Mine", 0.1f}, {"B", "Mine", 0.2f}, {"C", "Other", 0.3f}, {"D", "Doc", 0.4f}, {"S", "Shipped", 0.6f}};
  auto everyPresetLoads = [&] {
    for (const auto& e : expected) {
      SCOPED_TRACE(e.preset);
      probe->setGain(0.9f);
      ASSERT_TRUE(db->soundDatabase()->loadComponentPreset(*probe, e.preset, e.bank));
      EXPECT_FLOAT_EQ(probe->gain(), e.gain);
      EXPECT_EQ(probe->templateName(), e.preset);
      ASSERT_TRUE(stepBack());
      EXPECT_FLOAT_EQ(probe->gain(), 0.9f);
    }
  };
  auto writeXmlFiles = [&] {
    fs::remove_all(folder);
    DocumentWorld::writeFile(mine, mineText);
    DocumentWorld::writeFile(doc, docText);
    DocumentWorld::writeFile(factory, factoryText);
  };

  {
    SCOPED_TRACE("converted");
    writeXmlFiles();
    presets().loadRepositories(kGainType);
    for (const fs::path& file : {mine, doc}) {
      EXPECT_TRUE(VL::ORA::VLS::isXmlBankFile(file.string() + ".xmlbank")) << "the backup";
      EXPECT_FALSE(VL::ORA::VLS::isXmlBankFile(file)) << "the converted file took its place";
      EXPECT_FALSE(fs::exists(file.string() + ".converting"));
    }
    EXPECT_EQ(DocumentWorld::readFile(mine.string() + ".xmlbank"), mineText);
    EXPECT_EQ(DocumentWorld::readFile(factory), factoryText) << "factory folders are never written";
    EXPECT_FALSE(fs::exists(factory.string() + ".xmlbank"));
    everyPresetLoads();

    // A second start converts nothing: the files stay, no second backup.
    const std::string converted = DocumentWorld::readFile(mine);
    TearDown();
    SetUp();
    probe = append();
    presets().loadRepositories(kGainType);
    EXPECT_EQ(DocumentWorld::readFile(mine), converted);
    EXPECT_FALSE(fs::exists(mine.string() + ".2.xmlbank"));
    everyPresetLoads();
    // The converted bank takes saves.
    probe->setTemplateNames("A", "Mine", kPackUser);
    probe->setGain(0.15f);
    messages.clear();
    EXPECT_TRUE(presets().savePreset(*probe, false));
    EXPECT_TRUE(messages.empty());
  }
  {
    SCOPED_TRACE("not converted");
    writeXmlFiles();
    // A folder where the new file would be written makes the conversion
    // fail after the folder was listed (root ignores read-only folders).
    for (const fs::path& file : {mine, doc}) DocumentWorld::writeFile(file.string() + ".converting/x", "x");
    TearDown();
    SetUp();
    probe = append();
    presets().loadRepositories(kGainType);
    EXPECT_EQ(DocumentWorld::readFile(mine), mineText);
    EXPECT_EQ(DocumentWorld::readFile(doc), docText);
    EXPECT_FALSE(fs::exists(mine.string() + ".xmlbank"));
    everyPresetLoads();
    probe->setTemplateNames("A", "Mine", kPackUser);
    messages.clear();
    EXPECT_FALSE(presets().savePreset(*probe, false));
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{
                            {"Error", fmt::format(LocalPresetsDB::kNotConverted, "A", mine.string())}}));
    EXPECT_EQ(DocumentWorld::readFile(mine), mineText) << "byte for byte";

    // The next start tries again.
    for (const fs::path& file : {mine, doc}) fs::remove_all(file.string() + ".converting");
    TearDown();
    SetUp();
    probe = append();
    presets().loadRepositories(kGainType);
    EXPECT_FALSE(VL::ORA::VLS::isXmlBankFile(mine));
    EXPECT_EQ(DocumentWorld::readFile(mine.string() + ".xmlbank"), mineText);
    everyPresetLoads();
  }
}
