#include "host/shell/instrument_state.h"

#include "host/shell/ampora_instrument.h"
#include "host/shell/app/usage_events.h"
#include "rack/database/audio_rack.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"
#include "platform/timing.h"
#include "platform/xml.h"
#include "presets/manager/legacy_library.h"
#include "presets/manager/sound_stream.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/component/rack_lock.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"

namespace VL::ORA::AUDIO {

using VL::GP::Document;
using VL::GP::XmlNode;
using VL::GP::XmlValue;

std::string AmporaInstrument::timeStamp() const { return timeStamp_ ? timeStamp_() : VL::PM::PRS::asctimeNow(); }

void AmporaInstrument::writeStateXml(Document& document) {
  if (!document.create(kStateRootName)) return;
  XmlNode root = document.rootElement();
  VL::PM::PRS::stampInstrumentChunkVersion(root, 6, 3, 0, 0, timeStamp());
  if (database_ != nullptr) {
    // A shared hold of the rack's engine lock: no edit changes the rack
    // while it is written (the hold is never upgraded inside).
    VL::ORA::DB::RackAccessLock access;
    if (VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase()) sound->rack().lock(access, 0);
    database_->writeXml(root);
    if (database_->uiDatabase() != nullptr) database_->uiDatabase()->writeXml(root);
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  VL::PM::PRS::refreshFromStateXml(soundInfo_, document);
}

bool AmporaInstrument::readInstrumentStateXml(const Document& document, bool readUserInterface, bool fullLoad) {
  XmlNode root;
  if (!document.getRootElement(root)) return false;
  if (root.getName() == kStateRootName && database_ != nullptr) {
    loading_.store(true);
    try {
      // The undo buffer's lock and an exclusive hold of the rack's engine
      // lock: the rack is read alone (other threads' edits and reads wait).
      VL::ORA::DB::RackAccessLock access;
      if (VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase()) sound->rack().lock(access, 1);
      database_->readXml(root, fullLoad);
      if (readUserInterface && database_->uiDatabase() != nullptr) database_->uiDatabase()->readXml(root);
    } catch (...) {
      loading_.store(false);
      throw;
    }
    loading_.store(false);
  }
  if (VL::ORA::DB::SoundDatabase* sound = soundDatabase()) sound->clearModified();
  if (!loading_.load() && (database_ == nullptr || !database_->chunkLoading())) updateHostDisplay();
  return true;
}

bool AmporaInstrument::applyLegacyPreset(const VL::PM::MGR::Preset& preset) {
  if (database_ == nullptr || preset.rackData.empty()) return false;
  VL::GP::MemoryStream stream;
  if (!stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(preset.rackData.data()),
                     preset.rackData.size()))
    return false;
  VL::ORA::DB::MacroControlsFollowStateOff lowered(database_->realTimeControlDatabase());
  bool applied = false;
  loading_.store(true);
  try {
    // The rack checks the whole section before the chain changes: data that
    // does not read leaves the rack as it was.
    applied = database_->readChunk(stream, false);
  } catch (...) {
    loading_.store(false);
    throw;
  }
  loading_.store(false);
  if (!applied) return false;
  if (VL::ORA::DB::SoundDatabase* sound = soundDatabase()) sound->clearModified();
  if (!database_->chunkLoading()) updateHostDisplay();
  return true;
}

bool AmporaInstrument::writeInstrumentState(Document& document) {
  VL::ORA::DB::MacroControlsFollowStateOff lowered(database_ != nullptr ? database_->realTimeControlDatabase()
                                                                        : nullptr);
  writeStateXml(document);
  return !document.rootElement().isNull();
}

bool AmporaInstrument::readInstrumentState(const Document& document) {
  VL::ORA::DB::MacroControlsFollowStateOff lowered(database_ != nullptr ? database_->realTimeControlDatabase()
                                                                        : nullptr);
  return readInstrumentStateXml(document, false, false);
}

bool AmporaInstrument::getChunk(VL::GP::Stream& stream, bool preset) {
  (void)preset;
  if (stream.storage() == nullptr) return false;
  try {
    Document state;
    writeStateXml(state);
    if (state.isEmpty()) return false;

    VL::PM::PRS::PresetFormatPMSD sound;
    // The preset part is a copy of the state document, read back from its
    // serialised block.
    if (!sound.loadPresetDocumentCopy(state)) return false;
    sound.setPackIds(0, kUserPackId, kUserPackId);

    sound.soundInfo = soundInfo();
    VL::PM::PRS::refreshFromStateXml(sound.soundInfo, state);
    VL::PM::PRS::addSoundInfoProperty(sound.soundInfo, "Effect");
    if (browser_) sound.guiState = browser_->writeState();

    if (sound.write(*stream.storage(), 0) != VL::PM::PRS::LegacySoundOk) return false;
  } catch (...) {
    return false;
  }
  VL::ORA::APP::trackChunkSave(database_);
  return true;
}

bool AmporaInstrument::setChunk(VL::GP::Stream& stream, bool preset, uint64_t size) {
  (void)preset;
  if (stream.storage() == nullptr || size > kMaxChunkBytes) return false;
  if (database_ != nullptr) database_->setChunkLoading(true);
  struct ClearChunkLoading {
    VL::ORA::DB::Database* db;
    ~ClearChunkLoading() {
      if (db != nullptr) db->setChunkLoading(false);
    }
  } clearLoading{database_};

  // Everything is parsed before anything is applied: a chunk that cannot be
  // read leaves the rack and the program state as they were.
  VL::PM::PRS::PresetFormatPMSD sound;
  try {
    if (sound.read(*stream.storage()) != VL::PM::PRS::LegacySoundOk) return false;
  } catch (...) {
    return false;
  }
  if (!sound.hasPreset && !sound.hasSoundInfo && !sound.hasGuiState) return false;
  if (sound.hasPreset && !sound.presetDocument.isEmpty()) {
    XmlNode root;
    if (!sound.presetDocument.getRootElement(root)) return false;
  }

  holdCount_.store(1);
  try {
    if (sound.hasPreset && !sound.presetDocument.isEmpty()) {
      std::string& name = sound.soundInfo.name;
      if (!name.empty() && name.front() != '[' && name.back() != ']') name = "[" + name + "]";
      if (readInstrumentStateXml(sound.presetDocument, true, true)) {
        VL::PM::PRS::AQSoundInfo info = sound.soundInfo;
        VL::PM::PRS::refreshFromStateXml(info, sound.presetDocument);
        setSoundInfo(info);
      }
    } else if (sound.hasSoundInfo) {
      VL::PM::PRS::AQSoundInfo info = sound.soundInfo;
      {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const std::string& a : soundInfo_.attributes)
          if (soundInfo_.userSet.count(a) == 0) info.attributes.insert(a);
        soundInfo_ = info;
      }
      notifySoundInfoChanged();
    }
    if (sound.hasGuiState && browser_) browser_->readState(sound.guiState);
  } catch (...) {
    // A component that throws while it reads: the database ran its load
    // back, so the rack is as it was; the host is told the chunk was not
    // taken.
    return false;
  }
  if (database_ != nullptr) database_->setChunkLoading(false);
  if (!loading_.load()) requestHostDisplayUpdate();
  chunkLoadTime_ = VL::GP::currentTicks();
  chunkLoadTimeValid_ = true;
  VL::ORA::APP::trackChunkLoad(database_);
  return true;
}

}  // namespace VL::ORA::AUDIO
