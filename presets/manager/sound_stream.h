#pragma once

// The legacy single-sound stream: the format of the plug-in state that the
// host stores and of older rack presets. A compressed document (type tag
// "#VL#TonalCrate#Sound#", document version up to 325) whose chunks are, in
// order: 'ssnd' (opening frame), 'info' (the sound-info document as XML
// text), 'prst' (the preset document as an "XML " block), 'ctpg' (opaque
// bytes, only when present), 'guis' (the editor state bytes) and 'SSND'
// (closing frame).
//
// Reading never trusts the data: chunk sizes are limited and checked
// against what the chunk holds before anything is allocated, and a failed
// read reports its code without touching anything outside this object.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "presets/manager/sound_info.h"

namespace VL::GP {
class IStorage;
}

namespace VL::PM {

class LegacySoundStream {
 public:
  static constexpr uint32_t kCurrentVersion = 325;
  static constexpr const char* kTypeTag = "#VL#TonalCrate#Sound#";
  // The largest logical chunk a reader accepts (a state document is far
  // smaller; anything larger is corrupt or hostile).
  static constexpr uint64_t kMaxChunkSize = 64ull << 20;

  enum ReadResult : int {
    kReadOk = 0,
    kReadCannotOpen = 1,
    kReadNewerVersion = 2,
    kReadHeaderMismatch = 3,
    kReadChunkRefused = 4,
  };
  enum WriteResult : int { kWriteOk = 0, kWriteCannotOpen = 1, kWriteFailed = 5 };

  // Reads one sound from the storage (positioned at its start).
  int read(VL::GP::IStorage& storage);
  // Writes the sound; version 0 means the current version; a version above
  // it fails with 5 before anything is written.
  int write(VL::GP::IStorage& storage, uint32_t version = 0);

  // Sets "framework-id", "component-pack-id" and "preset-pack-id" on the
  // preset document's root.
  void setPackIds(uint32_t framework, uint32_t componentPack, uint32_t presetPack);

  VL::GP::Document presetDocument;
  SoundInfo soundInfo;
  std::vector<uint8_t> guiState;
  std::vector<uint8_t> ctpgChunk;
  bool hasPreset = false;
  bool hasSoundInfo = false;
  bool hasGuiState = false;
  uint32_t documentVersion = 0;

 private:
  // Reads one chunk of the document; words in it are in `byteOrder`, the
  // document's own.
  int readChunk(uint32_t id, VL::GP::IStorage& storage, uint64_t length, int32_t byteOrder);
};

}  // namespace VL::PM
