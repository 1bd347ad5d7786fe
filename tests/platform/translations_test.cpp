#include "platform/translations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/assertions.h"
#include "platform/platform_library.h"
#include "platform/resource_registry.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::GP;
using ampora_test::TempFolder;

const fs::path kPoFile = fs::path(AMPORA_TEST_DATA_DIR) / "translations" / "application_DEU.po";

// What msgfmt puts into the catalogue of the .po file: fuzzy and untranslated
// entries are left out, a plural entry keeps its singular.
const std::map<std::string, std::string> kExpected = {
    {"Save", "Speichern"},
    {"Open",
     "\xC3\x96"
     "ffnen"},
    {"Preset \"%1%\" could not be loaded from %2%.",
     "Das Preset \xE2\x80\x9E%1%\xE2\x80\x9C konnte nicht aus %2% geladen werden."},
    {"%1% of %2%", "%1% von %2%"},
    {"%d file", "%d Datei"},
};

bool haveMsgfmt() { return std::system("msgfmt --version > /dev/null 2>&1") == 0; }

// The catalogue of the .po file as msgfmt writes it in the given byte order.
std::vector<std::uint8_t> compiledCatalogue(const char* endianness) {
  TempFolder temp{"translations"};
  const fs::path mo = temp.path() / "out.mo";
  const std::string command =
      std::string("msgfmt --endianness=") + endianness + " -o '" + mo.string() + "' '" + kPoFile.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(mo, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Builds a small catalogue by hand: magic, revision, count, table offsets,
// the two tables and the strings, in the given stream byte order.
std::vector<std::uint8_t> handMadeCatalogue(int order, const std::vector<std::pair<std::string, std::string>>& pairs,
                                            std::uint32_t revision = 0, std::uint32_t lengthOverride = 0) {
  const auto n = static_cast<std::uint32_t>(pairs.size());
  const std::uint32_t sources = 28, translations = sources + 8 * n;
  std::uint32_t at = translations + 8 * n;
  MemoryStream s(StorageMode::ReadWrite, 0, 256);
  s.setByteOrder(order);
  s.writeUInt32(kMessageCatalogueMagic);
  s.writeUInt32(revision);
  s.writeUInt32(n);
  s.writeUInt32(sources);
  s.writeUInt32(translations);
  s.writeUInt32(0);
  s.writeUInt32(0);
  std::string strings;
  std::vector<std::uint32_t> offsets;
  for (const auto& p : pairs)
    for (const std::string* str : {&p.first, &p.second}) {
      offsets.push_back(at + static_cast<std::uint32_t>(strings.size()));
      strings += *str;
      strings += '\0';
    }
  for (int table = 0; table < 2; ++table)
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::string& str = table == 0 ? pairs[i].first : pairs[i].second;
      const bool broken = lengthOverride != 0 && table == 0 && i + 1 == n;
      s.writeUInt32(broken ? lengthOverride : static_cast<std::uint32_t>(str.size()));
      s.writeUInt32(offsets[2 * i + table]);
    }
  s.writeBytes(strings.data(), strings.size());
  return s.writtenBytes();
}

std::map<std::string, std::string> readCatalogueBytes(const std::vector<std::uint8_t>& bytes,
                                                      bool* complete = nullptr) {
  TranslationCatalogue catalogue;
  MemoryStream s;
  s.attach(StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  const bool ok = readTranslationCatalogue(catalogue, s);
  if (complete) *complete = ok;
  return catalogue.entries();
}

TEST(TranslationCatalogue, ReadsCataloguesMadeByMsgfmtInEitherByteOrder) {
  if (!haveMsgfmt()) GTEST_SKIP() << "msgfmt is not installed";
  const auto little = compiledCatalogue("little");
  const auto big = compiledCatalogue("big");
  ASSERT_GE(little.size(), 28u);
  ASSERT_GE(big.size(), 28u);
  EXPECT_EQ(std::vector<std::uint8_t>(big.begin(), big.begin() + 4),
            (std::vector<std::uint8_t>{0x95, 0x04, 0x12, 0xDE}));
  EXPECT_EQ(std::vector<std::uint8_t>(little.begin(), little.begin() + 4),
            (std::vector<std::uint8_t>{0xDE, 0x12, 0x04, 0x95}));

  for (const auto* bytes : {&little, &big}) {
    bool complete = false;
    EXPECT_EQ(readCatalogueBytes(*bytes, &complete), kExpected);
    EXPECT_TRUE(complete);
  }
}

TEST(TranslationCatalogue, LoadsModuleResourcesAndFallsBackToTheTexts) {
  if (!haveMsgfmt()) GTEST_SKIP() << "msgfmt is not installed";
  const auto big = compiledCatalogue("big");
  registerEmbeddedFileCopy("LOCA/test_DEU", big.data(), big.size());
  TranslationCatalogue typed;
  EXPECT_TRUE(loadTranslationCatalogue(typed, "test", "DEU"));
  EXPECT_EQ(typed.translate("Save"), "Speichern");
  EXPECT_EQ(typed.translate("Delete"), "Delete");  // fuzzy: not in the catalogue
  EXPECT_EQ(typed.translate(""), "");              // the header is never an entry

  // A catalogue registered under its plain name is found as well.
  const auto little = compiledCatalogue("little");
  registerEmbeddedFileCopy("test_FRA", little.data(), little.size());
  TranslationCatalogue plain;
  EXPECT_TRUE(loadTranslationCatalogue(plain, "test", "FRA"));
  EXPECT_EQ(plain.entryCount(), kExpected.size());

  // No catalogue for the language: every text stands for itself.
  TranslationCatalogue missing;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loadTranslationCatalogue(missing, "test", "JPN"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot resolve resource: test_JPN\n");
  EXPECT_EQ(missing.translate("Save"), "Save");
  EXPECT_EQ(missing.entryCount(), 0u);
  unregisterEmbeddedFile("LOCA/test_DEU");
  unregisterEmbeddedFile("test_FRA");
}

TEST(TranslationCatalogue, DamagedCataloguesStopCleanly) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"A", "Ah"}, {"B", "Be"}, {"C", "Ce"}};
  for (int order : {1, 2}) {
    EXPECT_EQ(readCatalogueBytes(handMadeCatalogue(order, pairs)),
              (std::map<std::string, std::string>{{"A", "Ah"}, {"B", "Be"}, {"C", "Ce"}}));
    // Revision 1: nothing is read.
    EXPECT_TRUE(readCatalogueBytes(handMadeCatalogue(order, pairs, 1)).empty());
    // A string length far beyond the catalogue stops reading at that entry.
    bool complete = true;
    EXPECT_EQ(readCatalogueBytes(handMadeCatalogue(order, pairs, 0, 0xFFFFFFF0u), &complete),
              (std::map<std::string, std::string>{{"A", "Ah"}, {"B", "Be"}}));
    EXPECT_FALSE(complete);
  }
  // Cut short: the entries that fit are kept.
  auto bytes = handMadeCatalogue(1, pairs);
  bytes.resize(bytes.size() - 4);
  EXPECT_EQ(readCatalogueBytes(bytes), (std::map<std::string, std::string>{{"A", "Ah"}, {"B", "Be"}}));
  // A count far beyond the tables.
  bytes = handMadeCatalogue(1, pairs);
  bytes[8] = 0xFF, bytes[9] = 0xFF, bytes[10] = 0xFF, bytes[11] = 0x7F;
  EXPECT_EQ(readCatalogueBytes(bytes).size(), 3u);
  // Not a catalogue, and too short for a header.
  EXPECT_TRUE(readCatalogueBytes({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o'}).empty());
  EXPECT_TRUE(readCatalogueBytes({0xDE, 0x12}).empty());
}

TEST(TranslationCatalogue, EntriesPointingIntoTheSameBytesCannotMultiplyThem) {
  // 10000 entries whose sources and translations all start in the same
  // 100000 bytes, each a byte further in: a 260 KB catalogue that used to
  // make the reader copy and keep about 2 GB of strings (5 GB of memory).
  constexpr std::uint32_t kEntries = 10000, kText = 100000;
  const std::uint32_t strings = 28 + 16 * kEntries;
  for (int order : {1, 2}) {
    MemoryStream s(StorageMode::ReadWrite, 0, 4096);
    s.setByteOrder(order);
    for (const std::uint32_t word : {kMessageCatalogueMagic, 0u, kEntries, 28u, 28 + 8 * kEntries, 0u, 0u})
      s.writeUInt32(word);
    for (int table = 0; table < 2; ++table)
      for (std::uint32_t i = 0; i < kEntries; ++i) {
        s.writeUInt32(kText - i);
        s.writeUInt32(strings + i);
      }
    std::string text(kText, ' ');
    for (std::uint32_t i = 0; i < kText; ++i) text[i] = static_cast<char>('a' + i % 26);
    s.writeBytes(text.data(), text.size());
    bool complete = true;
    const auto entries = readCatalogueBytes(s.writtenBytes(), &complete);
    EXPECT_FALSE(complete);
    std::uint64_t stored = 0;
    for (const auto& [source, translation] : entries) stored += source.size() + translation.size();
    EXPECT_LE(stored, s.writtenBytes().size());
    EXPECT_EQ(entries.size(), 1u);  // the first pair fits; the second would exceed the catalogue
  }
}

TEST(TranslationCatalogue, CacheFollowsTheTextNotJustItsAddress) {
  TranslationCatalogue catalogue;
  catalogue.setEntry("Save", "Speichern");
  catalogue.setEntry("Open", "Oeffnen");
  char text[8] = "Save";
  EXPECT_EQ(catalogue.translate(text), "Speichern");
  std::strcpy(text, "Open");
  EXPECT_EQ(catalogue.translate(text), "Oeffnen");
  std::strcpy(text, "Other");
  EXPECT_EQ(catalogue.translate(text), "Other");
}

// The process-wide catalogues load once, for the language of the moment, so
// everything about them is checked in this one test.
TEST(TranslationCatalogue, ApplicationCatalogueAndFormatting) {
  if (!haveMsgfmt()) GTEST_SKIP() << "msgfmt is not installed";
  const auto bytes = compiledCatalogue("little");
  registerEmbeddedFileCopy("LOCA/application_DEU", bytes.data(), bytes.size());
  registerEmbeddedFileCopy("LOCA/lib_DEU", bytes.data(), bytes.size());
  setLanguage("DEU");

  EXPECT_EQ(translateMessage("Save"), "Speichern");
  EXPECT_EQ(translateMessage("Not in the catalogue"), "Not in the catalogue");
  EXPECT_EQ(formatTranslated("%1% of %2%", 3, 7), "3 von 7");
  std::string out;
  formatTranslated(out, "Preset \"%1%\" could not be loaded from %2%.", "Clean", "USB");
  EXPECT_EQ(out,
            "Das Preset \xE2\x80\x9E"
            "Clean\xE2\x80\x9C konnte nicht aus USB geladen werden.");
  EXPECT_EQ(formatTranslated("%1%-%2%", "a", 2.5), "a-2.5");

  std::vector<std::string> shown;
  setMessageFunction([&](CharSequence<char> text, Message::eType, Message::eButton, Message::eIcon, const char*) {
    shown.push_back(text.str());
    return Message::kButtonOk;
  });
  // Too few arguments: reported once, the text comes back unformatted
  // (translated with the library's catalogue).
  EXPECT_EQ(formatTranslated("%1% of %2%", 3), "%1% von %2%");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Internationalization exception:\n", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("\n( '%1% of %2%' )"), std::string::npos) << shown[0];
  // Too many arguments and a bad directive: no second report.
  EXPECT_EQ(formatTranslated("plain %1%", 1, 2), "plain %1%");
  EXPECT_EQ(formatTranslated("broken %", 1), "broken %");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(reportFormatError("x", nullptr), "");
  EXPECT_EQ(shown.size(), 1u);
  clearMessageFunction();
  unregisterEmbeddedFile("LOCA/application_DEU");
  unregisterEmbeddedFile("LOCA/lib_DEU");
}

}  // namespace
