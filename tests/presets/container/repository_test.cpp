// Saving and loading repository files, and the queries on banks, modules and
// the first preset.

#include "presets/container/repository.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/stream.h"
#include "platform/xml.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "tests/presets/container/container_fixtures.h"

namespace {

using namespace VL::SOUND;
namespace fs = std::filesystem;

// A bank file: a plain item at position 0 (the type's place), the bank holder
// at position 1 with banks "A" (modules x, y) and "B" (module z).
void fillBankFile(Repository& repository) {
  repository.root().createChild(ItemType::Item);
  repository.root().createChild(ItemType::Item);
  const HModuleBank a = repository.createModuleBank("A");
  const HModuleBank b = repository.createModuleBank("B");
  for (const auto& [bank, name] : {std::pair{a, "x"}, std::pair{a, "y"}, std::pair{b, "z"}}) {
    const HModule module = repository.appendModule(HItem(bank.get()));
    repository.setItemName(HItem(module.get()), name);
    const char* moduleName = name;
    repository.writeModuleChunk(
        module,
        [moduleName](VL::GP::Stream& s) {
          const std::string payload = std::string("payload of ") + moduleName;
          return s.writeBytes(payload.data(), payload.size()) == payload.size();
        },
        false);
  }
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Repository, SavesAndLoadsABankFile) {
  container_test::startLibrary();
  ampora_test::TempFolder temp("repository");
  const fs::path path = temp.path() / "Amp Bank.vaqc";
  uint32_t result = 99;
  {
    Repository repository;
    fillBankFile(repository);
    EXPECT_EQ(repository.saveToFile(result, path.u16string()), 0u);
  }
  EXPECT_EQ(filesIn(temp.path()), std::vector<std::string>{"Amp Bank.vaqc"});
  Repository loaded;
  EXPECT_EQ(loaded.load(result, path.u16string()), 0u);
  EXPECT_TRUE(loaded.lastLoadReadWhole());
  EXPECT_EQ(loaded.moduleBankCount(), 2u);
  EXPECT_EQ(loaded.moduleCount(), 3u);
  EXPECT_EQ(loaded.moduleBankNameAt(1), "B");
  EXPECT_EQ(loaded.moduleBankNameAt(2), "");
  uint32_t index = 0;
  EXPECT_TRUE(loaded.findModuleIndex("y", "A", index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(loaded.findModuleIndex("z", "A", index));
  EXPECT_FALSE(loaded.isModuleNameFree("z", "B"));
  EXPECT_TRUE(loaded.isModuleNameFree("z", "Missing"));
  std::string payload;
  EXPECT_TRUE(loaded.readModuleChunk(loaded.findModuleByNames("z", "B"),
                                     [&](VL::GP::Stream& s) { return s.readExactly(12, payload); }));
  EXPECT_EQ(payload, "payload of z");
  EXPECT_FALSE(loaded.firstPreset().isValid());
  EXPECT_FALSE(loaded.setFirstPresetSoundInfo(SoundInfoData()));

  // Two banks of one name: the first is found, a second is added silently.
  EXPECT_TRUE(loaded.createModuleBank("A").isValid());
  EXPECT_EQ(loaded.findModuleBank("A").get(), loaded.moduleBankAt(0).get());
}

TEST(Repository, FirstPresetOfARackFile) {
  container_test::startLibrary();
  Repository repository;
  Item* group = repository.root().createChild(ItemType::Item);
  const HPreset preset = repository.appendPreset(HItem(group));
  SoundInfoData data;
  data.soundName = "Crunch";
  EXPECT_TRUE(repository.setFirstPresetSoundInfo(data));
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 1024, 1024);
  uint32_t result = 99;
  ASSERT_EQ(repository.save(result, stream), 0u);
  stream.seek(0, SEEK_SET);
  Repository loaded;
  ASSERT_EQ(loaded.load(result, stream), 0u);
  ASSERT_TRUE(loaded.firstPresetSoundInfo().has_value());
  EXPECT_EQ(loaded.firstPresetSoundInfo()->soundName, "Crunch");
  EXPECT_NE(loaded.firstPresetControllerAssignments(), nullptr);
  EXPECT_NE(preset.get(), nullptr);
}

TEST(Repository, FileFailures) {
  container_test::startLibrary();
  ampora_test::TempFolder temp("repository");
  uint32_t result = 0;

  // A missing file: 9, the tree as it was.
  Repository repository;
  fillBankFile(repository);
  EXPECT_EQ(repository.load(result, (temp.path() / "none.vaqc").u16string()), 9u);
  EXPECT_EQ(repository.moduleCount(), 3u);

  // A missing folder: 9, nothing created.
  EXPECT_EQ(repository.saveToFile(result, (temp.path() / "no" / "x.vaqc").u16string()), 9u);
  EXPECT_FALSE(fs::exists(temp.path() / "no"));

  // A chunk writer that fails: the old file stays byte for byte, no
  // temporary file is left.
  const fs::path path = temp.path() / "Bank.vaqc";
  ASSERT_EQ(repository.saveToFile(result, path.u16string()), 0u);
  const std::vector<uint8_t> before = ampora_test::readFileBytes(path.string());
  repository.writeModuleChunk(
      repository.findModuleByNames("x", "A"), [](VL::GP::Stream&) { return false; }, true);
  EXPECT_EQ(repository.saveToFile(result, path.u16string()), 8u);
  EXPECT_EQ(ampora_test::readFileBytes(path.string()), before);
  EXPECT_EQ(filesIn(temp.path()), std::vector<std::string>{"Bank.vaqc"});

  // An empty file is read (0 bytes) and the reader reports on it.
  const fs::path empty = temp.path() / "empty.vaqc";
  std::ofstream(empty).close();
  Repository fromEmpty;
  EXPECT_NE(fromEmpty.load(result, empty.u16string()), 9u);
  EXPECT_GE(result, 2u);
  EXPECT_TRUE(fromEmpty.lastLoadReadWhole());
}

TEST(Repository, LargeFilesAreParsedFromTheFile) {
  container_test::startLibrary();
  ampora_test::TempFolder temp("repository");
  const struct {
    int64_t size;
    bool whole;
  } cases[] = {{Repository::kWholeReadLimit, true}, {Repository::kWholeReadLimit + 1, false}};
  for (const auto& c : cases) {
    const fs::path path = temp.path() / "sparse.vaqr";
    { std::ofstream(path).close(); }
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
    Repository repository;
    uint32_t result = 0;
    repository.load(result, path.u16string());
    EXPECT_EQ(repository.lastLoadReadWhole(), c.whole) << c.size;
    EXPECT_GE(result, 2u);
    EXPECT_NE(result, 9u);
  }
}

TEST(Repository, ReadsXmlModulePayloadsOnly) {
  container_test::startLibrary();
  ASSERT_TRUE(VL::GP::initXml());
  Repository repository;
  fillBankFile(repository);
  const HModuleBank bank = repository.findModuleBank("A");
  const struct {
    uint32_t kind;
    const char* module;
    bool document;
  } cases[] = {{4, "preset", true}, {1, "older", true}, {2, "state", false}, {3, "unknown", false}};
  for (const auto& c : cases) {
    const HModule module = repository.appendModule(HItem(bank.get()));
    repository.setItemName(HItem(module.get()), c.module);
    const uint32_t kind = c.kind;
    repository.writeModuleChunk(
        module,
        [kind](VL::GP::Stream& s) {
          s.writeUInt32(kind);
          if (kind == 2) {
            s.writeUInt32(1);
            s.writeUInt32(0);
            return true;
          }
          VL::GP::Document document;
          return document.create("component-preset") && document.write(s, true);
        },
        false);
    VL::GP::Document read;
    EXPECT_TRUE(repository.readModuleDocument(c.module, "A", read)) << c.kind;
    EXPECT_EQ(!read.isEmpty(), c.document) << c.kind;
  }
  VL::GP::Document none;
  EXPECT_FALSE(repository.readModuleDocument("preset", "B", none));
  VL::GP::deinitXml();
}

}  // namespace
