#pragma once

// The rack data a version-3 library preset carries: the binary rack state
// of that version (a rack section of version 5 with one block per user
// component, its type id and the component's audio chunk), written from
// components made here.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage.h"
#include "platform/stream.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"

namespace ampora_test {

inline std::vector<uint8_t> legacyRackData(const std::vector<const VL::ORA::COMP::Component*>& components,
                                           const std::string& soundName = "Sound") {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  {
    VL::ORA::DB::ChunkBlockWrite section(stream, 5);
    // A rack is stored; the sound's name; the component count.
    section.writeInt32(0);
    section.writeString(soundName);
    section.writeUInt32(uint32_t(components.size()));
    for (const VL::ORA::COMP::Component* c : components) {
      VL::ORA::DB::ChunkBlockWrite block(stream, 1);
      block.writeInt32(int32_t(c->typeId()));
      if (c->audio() != nullptr) c->audio()->writeChunk(stream);
      block.finish();
    }
    section.finish();
  }
  return stream.writtenBytes();
}

}  // namespace ampora_test
