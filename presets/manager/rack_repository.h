#pragma once

// A rack preset file (".vaqr"): a sound container whose one preset carries
// the instrument's state document ("aq-instrument-chunk") in its chunk, and
// whose database-information chunk carries what the browser keeps of the
// preset (its sound info, its order numbers in tag paths and three
// identifiers) as the document "ampora6-database-info".
//
// The repository reaches the instrument through InstrumentStateAccess, which
// the instrument implements (as the rack reaches its owner through its owner
// interface).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "presets/container/repository.h"
#include "presets/manager/sound_info.h"

namespace VL::ORA::VLS {

// What a rack preset asks of the instrument. Both calls run with the
// real-time control database's macro switch lowered (the instrument's side
// takes care of that).
class InstrumentStateAccess {
 public:
  virtual ~InstrumentStateAccess();
  // Fills the document (root "aq-instrument-chunk") with the state.
  virtual bool writeInstrumentState(VL::GP::Document& document) = 0;
  // Applies a state document to the instrument.
  virtual bool readInstrumentState(const VL::GP::Document& document) = 0;
};

struct PresetMetadata {
  VL::PM::PRS::AQSoundInfo soundInfo;
  // Tag path -> order number, by byte-wise order of the paths.
  std::map<std::string, uint32_t> presetOrdering;
  uint32_t frameworkId = 0;
  uint32_t componentPackId = 0;
  uint32_t presetPackId = 0;
};

// The document that carries the metadata; false when it cannot be made.
bool writeDatabaseInfo(const PresetMetadata& metadata, VL::GP::Document& document);
// Reads the metadata from such a document; false (metadata unchanged) when
// it has no root element.
bool readDatabaseInfo(const VL::GP::Document& document, PresetMetadata& metadata);

class RackRepository : public VL::SOUND::Repository {
 public:
  RackRepository();
  ~RackRepository() override;

  using VL::SOUND::Repository::load;
  // After a successful load the metadata is read from the file's first
  // binary chunk. When that chunk cannot be read, its bytes are kept and
  // written back as read until the caller sets the metadata, so a save
  // never replaces the file's tags and orders with empty ones.
  uint32_t& load(uint32_t& result, const std::u16string& path) override;

  const PresetMetadata& metadata() const { return metadata_; }
  void setMetadata(const PresetMetadata& metadata);
  // Whether the last load found a database-information chunk it could read.
  bool databaseInfoRead() const { return databaseInfoRead_; }

  // Adds the one preset with that name and, given an instrument, its state;
  // false when the file already holds a preset.
  bool storeInstrumentAsNewPreset(InstrumentStateAccess* instrument, const std::string& presetName);
  // Replaces the first preset's state; false when there is no preset or
  // the state could not be written.
  bool storeInstrumentState(InstrumentStateAccess& instrument);
  // Applies the first preset's state; false when there is no preset or its
  // chunk does not read into a document with a root element (then nothing
  // is applied).
  bool applyToInstrument(InstrumentStateAccess& instrument);

 private:
  void bindDatabaseInfoWriter(VL::SOUND::Item* chunk);
  bool writeState(InstrumentStateAccess& instrument, VL::SOUND::HPreset preset);

  PresetMetadata metadata_;
  VL::GP::Document stateDocument_;
  VL::SOUND::Item* databaseChunk_ = nullptr;
  bool databaseInfoRead_ = false;
};

}  // namespace VL::ORA::VLS
