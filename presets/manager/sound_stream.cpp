#include "presets/manager/sound_stream.h"

#include <cstring>

#include "platform/compressed_storage.h"
#include "platform/stream.h"

namespace VL::PM {

using VL::GP::CompressedStorage;
using VL::GP::fourCharCode;
using VL::GP::Stream;
using VL::GP::ChunkCode::None;

namespace {

constexpr uint32_t kOpenFrame = fourCharCode("ssnd");
constexpr uint32_t kCloseFrame = fourCharCode("SSND");
constexpr uint32_t kInfo = fourCharCode("info");
constexpr uint32_t kPreset = fourCharCode("prst");
constexpr uint32_t kCtpg = fourCharCode("ctpg");
constexpr uint32_t kGuis = fourCharCode("guis");
constexpr uint32_t kCreator = fourCharCode("-VL-");
constexpr uint32_t kProduct = fourCharCode("Vl$A");

// Reads `length` bytes of the current chunk, refusing lengths the chunk
// cannot hold.
bool readBytes(VL::GP::IStorage& storage, uint64_t length, std::vector<uint8_t>& out) {
  out.clear();
  if (length > LegacySoundStream::kMaxChunkSize) return false;
  constexpr uint64_t kStep = 1 << 16;
  while (out.size() < length) {
    const size_t at = out.size();
    const size_t take = size_t(std::min<uint64_t>(length - at, kStep));
    out.resize(at + take);
    if (storage.read(out.data() + at, take) != take) {
      out.clear();
      return false;
    }
  }
  return true;
}

// Moves to the next chunk. Reading a chunk to its very end already moves
// past it (the next chunk type is read on demand), so the rest is skipped
// only when something of the chunk is left.
void finishChunk(CompressedStorage& document, int64_t start, uint64_t length) {
  if (length == 0 || document.tell() < start + int64_t(length)) document.skipChunk();
}

}  // namespace

void LegacySoundStream::setPackIds(uint32_t framework, uint32_t componentPack, uint32_t presetPack) {
  VL::GP::XmlNode root;
  if (!presetDocument.getRootElement(root)) return;
  root.setAttribute("framework-id", VL::GP::XmlValue::fromUInt(framework));
  root.setAttribute("component-pack-id", VL::GP::XmlValue::fromUInt(componentPack));
  root.setAttribute("preset-pack-id", VL::GP::XmlValue::fromUInt(presetPack));
}

int LegacySoundStream::readChunk(uint32_t id, VL::GP::IStorage& storage, uint64_t length, int32_t byteOrder) {
  if (length > kMaxChunkSize) return 0;
  Stream stream(&storage);
  stream.setByteOrder(byteOrder);
  if (id == kCtpg) {
    if (!readBytes(storage, length, ctpgChunk)) return 0;
    return 1;
  }
  if (id == kGuis) {
    if (!readBytes(storage, length, guiState)) {
      guiState.clear();
      return 0;
    }
    hasGuiState = true;
    return 1;
  }
  if (id == kInfo) {
    SoundInfo info;
    if (!readSoundInfoText(info, stream, length)) return 0;
    soundInfo = info;
    hasSoundInfo = true;
    return 1;
  }
  if (id == kPreset) {
    std::vector<uint8_t> bytes;
    if (!readBytes(storage, length, bytes)) return 0;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "AQwithVN", 8) == 0) {
      // A preset record of the oldest kind: carried, not read.
      presetDocument.clear();
      hasPreset = true;
      return 1;
    }
    VL::GP::MemoryStream block;
    block.setByteOrder(stream.byteOrder());
    if (!bytes.empty() &&
        !block.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size()))
      return 0;
    VL::GP::Document document;
    if (bytes.empty() || !document.readFromStream(block)) return 0;
    presetDocument = std::move(document);
    hasPreset = true;
    return 1;
  }
  return 0;
}

int LegacySoundStream::read(VL::GP::IStorage& storage) {
  hasPreset = hasSoundInfo = hasGuiState = false;
  presetDocument.clear();
  soundInfo.clear();
  guiState.clear();
  ctpgChunk.clear();
  documentVersion = 0;

  CompressedStorage document;
  if (!document.open(&storage, kTypeTag, kCurrentVersion)) return kReadCannotOpen;
  uint32_t version = 0;
  const int check = document.checkDocument(version);
  switch (check) {
    case 1:
      break;
    case -1:
      return document.hasDocumentHeader() ? kReadHeaderMismatch : kReadCannotOpen;
    case -4:
      return kReadNewerVersion;
    default:
      return kReadHeaderMismatch;
  }
  documentVersion = version != 0 ? version : kCurrentVersion;
  Stream stream(&document);
  stream.setByteOrder(document.byteOrder());

  // The opening frame: version, creator, product and, from version 2 on, a
  // reserved word.
  if (document.chunkType() != kOpenFrame) return kReadChunkRefused;
  const uint64_t frameLength = document.chunkSize();
  const int64_t frameStart = document.tell();
  if (frameLength < 12) return kReadChunkRefused;
  const uint32_t frameVersion = stream.readUInt32();
  (void)stream.readUInt32();  // creator
  (void)stream.readUInt32();  // product
  if (!stream.good() || frameVersion > 2) return kReadChunkRefused;
  if (frameVersion >= 2) {
    if (frameLength < 16) return kReadChunkRefused;
    (void)stream.readUInt32();
  }
  if (!stream.good()) return kReadChunkRefused;
  finishChunk(document, frameStart, frameLength);
  if (!document.good() || document.chunkType() != kInfo) return kReadHeaderMismatch;

  int level = 1;
  for (;;) {
    if (!document.good()) return kReadOk;
    const uint32_t id = document.chunkType();
    if (id == None) return kReadOk;
    const uint64_t length = document.chunkSize();
    const int64_t start = document.tell();
    if (id == kCloseFrame) {
      // The closing frame must be there whole: a stream cut anywhere is
      // refused.
      document.skipChunk();
      if (!document.good()) return kReadChunkRefused;
      if (level == 1) return kReadOk;
      --level;
      continue;
    }
    if (id == kOpenFrame) {
      ++level;
      document.skipChunk();
      continue;
    }
    if (readChunk(id, document, length, document.byteOrder()) == 0) return kReadChunkRefused;
    if (!document.good()) return kReadChunkRefused;
    finishChunk(document, start, length);
  }
}

int LegacySoundStream::write(VL::GP::IStorage& storage, uint32_t version) {
  if (version == 0) version = kCurrentVersion;
  if (version > kCurrentVersion) return kWriteFailed;
  CompressedStorage document;
  if (!document.open(&storage, kTypeTag, version)) return kWriteCannotOpen;
  document.setCompression(VL::GP::ChunkCode::Zlib);
  Stream stream(&document);

  auto frame = [&](uint32_t id) {
    if (!document.setChunkType(id)) return false;
    stream.writeUInt32(2);
    stream.writeUInt32(kCreator);
    stream.writeUInt32(kProduct);
    stream.writeUInt32(0);
    return stream.good();
  };
  if (!frame(kOpenFrame)) return kWriteFailed;

  // The sound info with the module and the attribute every stored sound
  // carries.
  SoundInfo info = soundInfo;
  addSoundInfoModule(info, "Ampora 4", true);
  addSoundInfoAttribute(info, "Effect", false);
  if (!document.setChunkType(kInfo) || !writeSoundInfoText(info, stream)) return kWriteFailed;

  if (!document.setChunkType(kPreset)) return kWriteFailed;
  if (!presetDocument.isEmpty() && !presetDocument.write(stream, true)) return kWriteFailed;

  if (!ctpgChunk.empty()) {
    if (!document.setChunkType(kCtpg) || stream.writeBytes(ctpgChunk.data(), ctpgChunk.size()) != ctpgChunk.size())
      return kWriteFailed;
  }
  if (!document.setChunkType(kGuis)) return kWriteFailed;
  if (!guiState.empty() && stream.writeBytes(guiState.data(), guiState.size()) != guiState.size()) return kWriteFailed;

  if (!frame(kCloseFrame)) return kWriteFailed;
  if (!document.close() || !storage.good()) return kWriteFailed;
  return kWriteOk;
}

}  // namespace VL::PM
