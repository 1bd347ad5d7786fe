// The conversion between the sound-information record and its stored form.

#include "presets/container/sound_info_data.h"

#include <gtest/gtest.h>

#include <cstring>

#include "presets/container/sound_info_categories.h"

namespace {

using VL::SOUND::fromStoredSoundInfo;
using VL::SOUND::SoundInfo;
using VL::SOUND::SoundInfoData;
using VL::SOUND::toStoredSoundInfo;

std::string hexBitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[16];
  std::snprintf(text, sizeof text, "%X", bits);
  return text;
}

std::string firstMode(int set) {
  VL::PM::PRS::buildCategoryVocabularies();
  return *VL::PM::PRS::categoryModes(set)->begin();
}

TEST(SoundInfoConversion, StoredFormTable) {
  const std::string mode = firstMode(1);
  struct Case {
    const char* name;
    uint32_t deviceFlags;
    std::function<void(SoundInfoData&)> fill;
    std::set<std::string> tags;  // expected stored tags
  };
  const std::vector<Case> cases = {
      {"vocabulary type and subtype stay bare",
       1,
       [](SoundInfoData& d) { d.ensureSoundInfoSubgroup("Multitrack", "Rock"); },
       {"Multitrack", "Rock"}},
      {"a category outside the vocabulary is marked, backslash doubled",
       1,
       [](SoundInfoData& d) { d.ensureSoundInfoGroup("A\\B"); },
       {"\\:A\\\\B"}},
      {"a subtype under an unknown category is a full path",
       1,
       [](SoundInfoData& d) { d.ensureSoundInfoSubgroup("Mine", "Rock"); },
       {"\\:Mine", "\\:Mine\\:Rock"}},
      {"device type 0 marks every category and mode",
       0,
       [&](SoundInfoData& d) {
         d.ensureSoundInfoSubgroup("Multitrack", "Rock");
         d.addSoundInfoMode(mode);
       },
       {"\\:Multitrack", "\\:Multitrack\\:Rock", "\\." + mode}},
      {"third level always a full path; sampler kind named",
       1,
       [](SoundInfoData& d) {
         d.addSoundInfoGroupEntry("Multitrack", "Rock", "Loud");
         d.soundType = 6;
       },
       {"Multitrack", "Rock", "\\:Multitrack\\:Rock\\:Loud", "SamplaroBank"}},
  };
  for (const Case& c : cases) {
    SoundInfoData data;
    VL::SOUND::setDeviceTypeFlags(data, c.deviceFlags);
    c.fill(data);
    SoundInfo stored;
    toStoredSoundInfo(stored, data);
    EXPECT_EQ(stored.tags, c.tags) << c.name;
    const SoundInfoData back = fromStoredSoundInfo(stored);
    EXPECT_EQ(back.categories, data.categories) << c.name;
    EXPECT_EQ(back.modes, data.modes) << c.name;
    EXPECT_EQ(back.soundType, data.soundType) << c.name;
    EXPECT_TRUE(back.attributes.empty()) << c.name;
  }
}

TEST(SoundInfoConversion, ReadingTable) {
  struct Case {
    const char* name;
    std::function<void(SoundInfo&)> fill;
    std::function<void(const SoundInfoData&)> check;
  };
  const std::vector<Case> cases = {
      {"tempo property agreeing with the tenths is taken",
       [](SoundInfo& s) {
         s.tempo = 1205;
         s.properties["\\@tempo"] = hexBitsOf(120.5f);
       },
       [](const SoundInfoData& d) {
         EXPECT_FLOAT_EQ(d.tempo, 120.5f);
         EXPECT_EQ(d.tempoTenths, 1205u);
       }},
      {"tempo property disagreeing yields to the tenths",
       [](SoundInfo& s) {
         s.tempo = 1205;
         s.properties["\\@tempo"] = hexBitsOf(100.0f);
       },
       [](const SoundInfoData& d) { EXPECT_FLOAT_EQ(d.tempo, 120.5f); }},
      {"Multi is tested before Bank", [](SoundInfo& s) { s.tags = {"SamplaroXBankYMulti"}; },
       [](const SoundInfoData& d) { EXPECT_EQ(d.soundType, 5); }},
      {"device flags of another category are ignored",
       [](SoundInfo& s) {
         s.deviceType = 1;
         s.properties["\\@devicetypeflags"] = "2";
       },
       [](const SoundInfoData& d) { EXPECT_EQ(d.deviceTypeFlags, 1u); }},
      {"device flags of the same category are kept",
       [](SoundInfo& s) {
         s.deviceType = 1;
         s.properties["\\@devicetypeflags"] = "3";
       },
       [](const SoundInfoData& d) {
         EXPECT_EQ(d.deviceTypeFlags, 3u);
         EXPECT_EQ(d.deviceTypeCategory, 1u);
       }},
      {"unknown reserved names and stray backslashes go to the free pairs",
       [](SoundInfo& s) {
         s.properties = {{"\\@other", "1"}, {"\\x", "2"}, {"\\", "3"}, {"a\\\\b", "4"}, {"\\@visib", "junk"}};
       },
       [](const SoundInfoData& d) {
         const std::map<std::string, std::string> free = {{"\\@other", "1"}, {"\\x", "2"}, {"\\", "3"}};
         EXPECT_EQ(d.freePairs, free);
         EXPECT_EQ(d.properties.at("a\\b"), "4");
         EXPECT_EQ(d.visibility, 0u);
       }},
      {"malformed tags are kept, plain unknown words dropped",
       [](SoundInfo& s) {
         s.deviceType = 1;
         s.tags = {"\\?odd", "\\:A\\x", "NoSuchWord", "Rock"};
       },
       [](const SoundInfoData& d) {
         EXPECT_EQ(d.attributes, (std::set<std::string>{"\\?odd", "\\:A\\x"}));
         EXPECT_EQ(d.categories.at("Multitrack").count("Rock"), 1u);
       }},
      {"device type 0 drops plain vocabulary words unless SamplaroMulti is there",
       [](SoundInfo& s) { s.tags = {"Multitrack"}; },
       [](const SoundInfoData& d) { EXPECT_TRUE(d.categories.empty()); }},
      {"SamplaroMulti selects the instrument vocabulary",
       [](SoundInfo& s) {
         s.tags = {"Multitrack", "SamplaroMulti"};
       },
       [](const SoundInfoData& d) {
         EXPECT_EQ(d.categories.count("Multitrack"), 1u);
         EXPECT_EQ(d.soundType, 5);
       }},
      {"huge numbers in reserved properties",
       [](SoundInfo& s) {
         s.properties = {{"\\@soundtype", "99999999999"}, {"\\@tempo", "FFFFFFFFFF"}};
       },
       [](const SoundInfoData& d) {
         EXPECT_EQ(d.soundType, 0);
         EXPECT_FLOAT_EQ(d.tempo, 0.0f);
       }},
  };
  for (const Case& c : cases) {
    SoundInfo stored;
    c.fill(stored);
    SCOPED_TRACE(c.name);
    c.check(fromStoredSoundInfo(stored));
  }
}

TEST(SoundInfoConversion, FieldsRoundTripAndBankPathList) {
  SoundInfoData data;
  data.soundName = "Glass";
  data.author = "Ana";
  data.icon = "i";
  data.properties = {{"k\\ey", "v"}};
  // Free pairs are the keys the reader could not place; they go back as read.
  data.freePairs = {{"\\@free", "x"}};
  data.attributes = {"\\?kept"};
  data.colour = -3;
  data.visibility = 0xFFFFFFFFFFull;
  data.firstVersion = {1, 2, 3, 0, false};
  data.tempo = 98.5f;
  data.tempoTenths = 985;
  VL::SOUND::setDeviceTypeFlags(data, 0x6);
  SoundInfo stored;
  toStoredSoundInfo(stored, data);
  EXPECT_EQ(stored.deviceType, 2);
  EXPECT_EQ(stored.properties.at("\\@devicetypeflags"), "6");
  EXPECT_EQ(stored.properties.at("\\@verl"), "1.2.3");
  const SoundInfoData back = fromStoredSoundInfo(stored);
  EXPECT_EQ(back.soundName, "Glass");
  EXPECT_EQ(back.icon, "i");
  EXPECT_EQ(back.properties, data.properties);
  EXPECT_EQ(back.freePairs, data.freePairs);
  EXPECT_EQ(back.attributes, data.attributes);
  EXPECT_EQ(back.colour, -3);
  EXPECT_EQ(back.visibility, data.visibility);
  EXPECT_EQ(back.firstVersion.minor, 2u);
  EXPECT_EQ(back.deviceTypeFlags, 6u);
  EXPECT_FLOAT_EQ(back.tempo, 98.5f);

  const struct {
    std::vector<std::string> list;
    std::vector<std::string> kept;
  } paths[] = {{{"a", "b", "c", "d", "e"}, {"a", "b", "c"}}, {{"a", "", "c"}, {"a"}}, {{}, {}}};
  for (const auto& p : paths) {
    SoundInfoData d;
    d.bankPath = {"old"};
    VL::SOUND::setBankPathFromList(d, p.list);
    EXPECT_EQ(d.bankPath, p.kept);
  }
}

}  // namespace
