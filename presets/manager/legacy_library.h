#pragma once

// The preset banks of the version-3 library ("Velorine Preset Bank" files)
// and their preset records. The attribute database still lists their presets
// under "AQ3://RackPreset/" URLs; when a preset manager starts it reads every
// bank such a URL names and keeps the records in memory, by URL, so that
// loading such an item applies the record's rack data.
//
// Bank files come from the user's disk: every count and length is checked
// against the bytes that are there before anything is allocated, and a file
// that breaks off keeps the records read before the break.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VL::GP {
class Stream;
}

namespace VL::PM::MGR {

// One preset record of a version-3 bank.
class Preset {
 public:
  Preset();
  Preset(const Preset&) = delete;
  Preset& operator=(const Preset&) = delete;
  virtual ~Preset();

  // A deep copy of the whole record, rack data included; nothing for null.
  virtual void copyTo(Preset* target) const;
  // The six metadata texts and the flag; the target is marked modified.
  virtual void copyMetadataTo(Preset* target) const;

  int32_t version = 0;
  uint32_t extra = 0;
  // False when the extra field is 2147483648 or more.
  bool valid = true;
  std::string name;
  // The preset's rack state in the rack's chunk-block layout.
  std::vector<uint8_t> rackData;
  std::string firstText;
  std::string secondText;
  // Translated to the current texts when read.
  std::string instrumentKind;
  std::string fourthText;
  std::string fifthText;
  uint8_t flag = 0;
  // Seconds; the reading time until the record's own time is read.
  uint32_t time = 0;
  std::map<uint32_t, std::string> texts;
  // Old instrument-kind text -> current text.
  std::map<std::string, std::string> soundTypes;
  bool modified = false;
};

// Reads one record (the stream positioned at it); false when the stream
// broke off. A record whose extra field is out of range reads to its end
// but is marked not valid.
bool readLegacyPresetRecord(Preset& record, VL::GP::Stream& stream);

struct LegacyBank {
  bool loaded = false;
  int32_t version = 0;
  uint32_t subVersion = 255;
  std::string name;
  int32_t kind = 0;
  // One slot per stored entry; null for an empty slot.
  std::vector<std::shared_ptr<Preset>> records;
  uint8_t flag = 0;
  std::map<uint32_t, std::string> texts;
};

// Reads a bank; false (loaded unset) when its version, sub-version or magic
// is refused or the stream breaks off, with the records read so far kept.
bool readLegacyBank(LegacyBank& bank, VL::GP::Stream& stream);

// The record's name without its trailing run of bytes of signed value 32 or
// less, each byte 31 turned into a space.
std::string cleanLegacyPresetName(const std::string& name);
// The bank file path of a "AQ3://RackPreset/" URL: the text after the
// scheme up to the last tab (all of it without a tab).
std::string legacyBankPathOfUrl(const std::string& url);

// The version-3 library of one manager: bank path -> read bank, and URL ->
// record.
class LegacyLibrary {
 public:
  // Reads every bank that a "URL" value in use names, once.
  void registerLegacyBankPresets();
  // The bank of that path, read on first use and cached whether or not the
  // read succeeded; null when the file cannot be opened (nothing cached).
  LegacyBank* openLegacyBank(const std::string& bankPath);
  // Registers the bank's records with a non-empty cleaned name under their
  // URLs; an existing entry stays.
  void importLegacyBank(const std::string& bankPath);

  std::map<std::string, std::shared_ptr<Preset>> legacyPresets;
  std::map<std::string, std::unique_ptr<LegacyBank>> legacyBanks;
};

}  // namespace VL::PM::MGR
