#include "media/audiofiles/impulse_response_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "media/audio_format_registry.h"
#include "media/audiofiles/audio_stream.h"
#include "platform/storage.h"
#include "platform/stream.h"

namespace VL::MEDIA {

namespace {

// Growth step of the payload storage when the file's size is not known.
constexpr uint64_t kPayloadGrowthStep = 10485760;
constexpr uint64_t kUnsizedReadPiece = 65536;

inline uint32_t loadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void storeLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// XORs every whole little-endian word with the key, in place.
void scrambleWords(uint8_t* bytes, uint64_t wordCount) {
  for (uint64_t w = 0; w < wordCount; ++w, bytes += 4) storeLE32(bytes, loadLE32(bytes) ^ kImpulseResponseScrambleKey);
}

// The extension is compared byte for byte: "X.AQIR" is not an ".aqir" file.
bool hasImpulseResponseExtension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "aqir") == 0;
}

// Reads the rest of the file's whole words into the payload storage, sized
// exactly; false when nothing fits the limit or memory runs out.
bool readPayload(VL::GP::IStorage& file, VL::GP::MemoryStream& payload) {
  payload.release();
  const int64_t size = file.size();
  const int64_t pos = file.tell();
  if (size >= 0 && pos >= 0) {
    const uint64_t words = uint64_t(std::max<int64_t>(0, size - pos)) / 4;
    if (words == 0) return false;
    if (!payload.allocate(VL::GP::StorageMode::ReadWrite, words * 4, kPayloadGrowthStep)) return false;
    uint8_t* bytes = payload.memoryStorage().mutableData();
    if (file.read(bytes, words * 4) != words * 4) return false;
    scrambleWords(bytes, words);
    return true;
  }
  // A storage that cannot tell its size: bounded pieces up to the limit.
  std::vector<uint8_t> gathered;
  uint8_t piece[kUnsizedReadPiece];
  while (file.good()) {
    const uint64_t got = file.read(piece, sizeof piece);
    if (gathered.size() + got > kMaxImpulseResponseFileBytes) return false;
    gathered.insert(gathered.end(), piece, piece + got);
    if (got < sizeof piece) break;
  }
  const uint64_t words = gathered.size() / 4;
  if (words == 0) return false;
  if (!payload.allocate(VL::GP::StorageMode::ReadWrite, words * 4, kPayloadGrowthStep)) return false;
  uint8_t* bytes = payload.memoryStorage().mutableData();
  std::memcpy(bytes, gathered.data(), size_t(words * 4));
  scrambleWords(bytes, words);
  return true;
}

}  // namespace

std::unique_ptr<AudioDecoderStream> openImpulseResponseStorage(VL::GP::IStorage& file,
                                                               VL::GP::MemoryStream& payloadStream,
                                                               uint32_t expectedComponentId) {
  const int64_t size = file.size();
  const int64_t start = file.tell();
  if (size >= 0 && start >= 0 && uint64_t(size - std::min(size, start)) > kMaxImpulseResponseFileBytes) return nullptr;

  VL::GP::Stream stream(&file);
  stream.setByteOrder(1);
  const uint32_t magic = stream.readUInt32();
  const uint32_t version = stream.readUInt32();
  if (!stream.good() || version < kCabinetImpulseVersion) return nullptr;
  const uint32_t componentId = stream.readUInt32();
  for (uint32_t w = 3; w < kImpulseResponseHeaderWords; ++w) stream.readUInt32();
  if (!stream.good()) return nullptr;
  if (magic != kImpulseResponseMagic) return nullptr;
  if (componentId != expectedComponentId && componentId != kControlRoomComponentId) return nullptr;

  try {
    if (!readPayload(file, payloadStream)) return nullptr;
  } catch (const std::bad_alloc&) {
    payloadStream.release();
    return nullptr;
  }
  // The file was written whole: a payload shorter than the RIFF size it
  // declares was cut.
  VL::GP::MemoryStorage& payload = payloadStream.memoryStorage();
  const uint8_t* wav = payload.data();
  if (payload.bufferSize() < 8 || std::memcmp(wav, "RIFF", 4) != 0 ||
      uint64_t(loadLE32(wav + 4)) + 8 > payload.bufferSize())
    return nullptr;
  payload.seek(0, 0);
  auto reader = openAudioFileReader(kImpulseResponseTypeName, &payload, true, false);
  if (!reader || !reader->open()) return nullptr;
  return reader;
}

std::unique_ptr<AudioDecoderStream> openImpulseResponseFile(const std::filesystem::path& path,
                                                            VL::GP::MemoryStream& payloadStream,
                                                            uint32_t expectedComponentId) {
  if (!hasImpulseResponseExtension(path)) return nullptr;
  VL::GP::FileStorage file;
  if (!file.open(path.string(), VL::GP::StorageMode::Read, VL::GP::FileLock::None)) return nullptr;
  auto reader = openImpulseResponseStorage(file, payloadStream, expectedComponentId);
  file.close();
  return reader;
}

std::vector<uint8_t> encodeImpulseResponseFile(const std::vector<uint8_t>& wavImage, uint32_t version,
                                               uint32_t componentId) {
  const size_t words = (wavImage.size() + 3) / 4;
  std::vector<uint8_t> out(kImpulseResponseHeaderBytes + words * 4, 0);
  storeLE32(out.data(), kImpulseResponseMagic);
  storeLE32(out.data() + 4, version);
  storeLE32(out.data() + 8, componentId);
  uint8_t* payload = out.data() + kImpulseResponseHeaderBytes;
  if (!wavImage.empty()) std::memcpy(payload, wavImage.data(), wavImage.size());
  scrambleWords(payload, words);
  return out;
}

}  // namespace VL::MEDIA
