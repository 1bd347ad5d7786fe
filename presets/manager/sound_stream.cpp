#include "presets/manager/sound_stream.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <system_error>
#include <xercesc/dom/DOM.hpp>

#include "platform/compressed_storage.h"
#include "platform/file_io.h"
#include "platform/stream.h"

namespace VL::PM::PRS {

using VL::GP::CompressedStorage;
using VL::GP::CompressedStream;
using VL::GP::fourCharCode;
using VL::GP::Stream;
using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOpenFrame = fourCharCode("ssnd");
constexpr uint32_t kCloseFrame = fourCharCode("SSND");
constexpr uint32_t kInfo = fourCharCode("info");
constexpr uint32_t kPreset = fourCharCode("prst");
constexpr uint32_t kCtpg = fourCharCode("ctpg");
constexpr uint32_t kGuis = fourCharCode("guis");
constexpr const char* kOrderingCollection = "preset-ordering-collection";

// Reads `length` bytes of the current chunk, refusing lengths the chunk
// cannot hold before allocating them all.
bool readBytes(Stream& stream, uint64_t length, std::vector<uint8_t>& out) {
  out.clear();
  if (length > kLegacySoundMaxChunkSize) return false;
  constexpr uint64_t kStep = 1 << 16;
  while (out.size() < length) {
    const size_t at = out.size();
    const size_t take = size_t(std::min<uint64_t>(length - at, kStep));
    out.resize(at + take);
    if (stream.readBytes(out.data() + at, take) != take) {
      out.clear();
      return false;
    }
  }
  return true;
}

// Moves to the next chunk. Reading a chunk to its very end already moves
// past it (the next chunk header is read on demand), so the rest is skipped
// only when something of the chunk is left.
void finishChunk(CompressedStorage& document, int64_t start, uint64_t length) {
  if (length == 0 || document.tell() < start + int64_t(length)) document.skipChunk();
}

bool writeFrameChunk(CompressedStream& stream, uint32_t id, const PresetFormatPMSD::Frame& frame) {
  if (!stream.compressedStorage().setChunkType(id)) return false;
  stream.writeUInt32(frame.version);
  stream.writeUInt32(frame.creator);
  stream.writeUInt32(frame.product);
  stream.writeUInt32(frame.reserved);
  return stream.good();
}

// Drops the layout text of a parsed document: whitespace-only text beside
// element children (a leaf's text stays, whatever it holds). Written out
// again, the document is laid out afresh, so loading and saving a sound
// again and again keeps it as it is instead of adding blank lines.
void removeLayoutText(VL::GP::Document& document) {
  namespace X = XERCES_CPP_NAMESPACE;
  X::DOMDocument* dom = document.domDocument();
  if (dom == nullptr || dom->getDocumentElement() == nullptr) return;
  auto whitespaceOnly = [](const XMLCh* text) {
    for (; text != nullptr && *text != 0; ++text)
      if (*text != u' ' && *text != u'\t' && *text != u'\n' && *text != u'\r') return false;
    return true;
  };
  try {
    std::vector<X::DOMNode*> pending{dom->getDocumentElement()};
    while (!pending.empty()) {
      X::DOMNode* element = pending.back();
      pending.pop_back();
      bool hasElements = false;
      for (X::DOMNode* c = element->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getNodeType() != X::DOMNode::ELEMENT_NODE) continue;
        hasElements = true;
        pending.push_back(c);
      }
      if (!hasElements) continue;
      for (X::DOMNode* c = element->getFirstChild(); c != nullptr;) {
        X::DOMNode* next = c->getNextSibling();
        if (c->getNodeType() == X::DOMNode::TEXT_NODE && whitespaceOnly(c->getNodeValue()))
          element->removeChild(c)->release();
        c = next;
      }
    }
  } catch (...) {
    // Layout text that cannot be removed only costs space.
  }
}

// The folder entry at `path`, following no link.
bool somethingAt(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

}  // namespace

// ---------------------------------------------------------------------------
// The reader and writer of one sound

PresetFormatPMSD::Frame PresetFormatPMSD::defaultWriteFrame() {
  Frame frame;
  frame.version = 2;
  frame.creator = fourCharCode("-VL-");
  frame.product = fourCharCode("Vl$A");
  frame.reserved = 0;
  return frame;
}

PresetFormatPMSD::PresetFormatPMSD() : writeFrame(defaultWriteFrame()) {}

void PresetFormatPMSD::clear() {
  readFrame = Frame();
  hasSoundInfo = hasPreset = hasGuiState = false;
  documentVersion = 0;
  clearSoundInfo(soundInfo);
  presetDocument.clear();
  presetOrdering.clear();
  guiState.clear();
  ctpgChunk.clear();
}

bool PresetFormatPMSD::acceptSoundHeader(uint32_t chunkId, Stream& stream, uint32_t version) {
  if (chunkId != kOpenFrame) return false;
  documentVersion = version;
  Frame frame;
  frame.version = stream.readUInt32();
  frame.creator = stream.readUInt32();
  frame.product = stream.readUInt32();
  if (!stream.good() || frame.version > 2) return false;
  if (frame.version >= 2) frame.reserved = stream.readUInt32();
  if (!stream.good()) return false;
  readFrame = frame;
  return true;
}

int PresetFormatPMSD::readChunk(uint32_t chunkId, Stream& stream, uint64_t length) {
  if (length > kLegacySoundMaxChunkSize) return ChunkError;
  if (chunkId == kCtpg) {
    std::vector<uint8_t> bytes;
    if (!readBytes(stream, length, bytes)) return ChunkError;
    ctpgChunk = std::move(bytes);
    return ChunkConsumed;
  }
  if (chunkId == kGuis) {
    if (!readBytes(stream, length, guiState)) {
      guiState.clear();
      return ChunkError;
    }
    hasGuiState = true;
    return ChunkConsumed;
  }
  if (chunkId == kInfo) {
    AQSoundInfo info;
    if (!readSoundInfoText(info, stream, length)) return ChunkError;
    soundInfo = std::move(info);
    hasSoundInfo = true;
    return ChunkConsumed;
  }
  if (chunkId == kPreset) {
    std::vector<uint8_t> bytes;
    if (!readBytes(stream, length, bytes)) return ChunkError;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "AQwithVN", 8) == 0) {
      // A preset record of the oldest kind: recognised, not carried.
      presetDocument.clear();
      presetOrdering.clear();
      hasPreset = true;
      return ChunkConsumed;
    }
    // The "XML " block, its words in the document's byte order.
    VL::GP::MemoryStream block;
    block.setByteOrder(stream.byteOrder());
    if (bytes.empty() || !block.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size()))
      return ChunkError;
    VL::GP::Document document;
    if (!document.readFromStream(block)) return ChunkError;
    removeLayoutText(document);
    presetDocument = std::move(document);
    readPresetOrdering();
    hasPreset = true;
    return ChunkConsumed;
  }
  return ChunkError;
}

bool PresetFormatPMSD::writeSoundHeader(CompressedStream& stream) {
  return writeFrameChunk(stream, kOpenFrame, writeFrame);
}

void PresetFormatPMSD::chunkIds(std::vector<uint32_t>& ids) {
  ids.push_back(kPreset);
  if (hasCtpgChunk()) ids.push_back(kCtpg);
  ids.push_back(kGuis);
}

bool PresetFormatPMSD::writeChunk(uint32_t chunkId, Stream& stream) {
  if (chunkId == kInfo) {
    // Every stored sound carries this module and attribute.
    addSoundInfoModule(soundInfo, "Ampora 4", true);
    insertSoundInfoAttribute(soundInfo, "Effect");
    return writeSoundInfoText(soundInfo, stream);
  }
  if (chunkId == kPreset) {
    // An empty document writes nothing: the chunk is then left out.
    if (presetDocument.isEmpty()) return true;
    writePresetOrdering();
    return presetDocument.write(stream, true);
  }
  if (chunkId == kCtpg) {
    if (!hasCtpgChunk()) return false;
    return stream.writeBytes(ctpgChunk.data(), ctpgChunk.size()) == ctpgChunk.size();
  }
  if (chunkId == kGuis) {
    if (guiState.empty()) return true;
    return stream.writeBytes(guiState.data(), guiState.size()) == guiState.size();
  }
  return false;
}

bool PresetFormatPMSD::writeSoundTrailer(CompressedStream& stream) {
  return writeFrameChunk(stream, kCloseFrame, writeFrame);
}

int PresetFormatPMSD::read(VL::GP::IStorage& storage) {
  clear();
  return readLegacySoundStorage(*this, storage);
}

int PresetFormatPMSD::write(VL::GP::IStorage& storage, uint32_t version) {
  return writeLegacySoundStorage(*this, storage, version);
}

void PresetFormatPMSD::setPackIds(uint32_t framework, uint32_t componentPack, uint32_t presetPack) {
  XmlNode root;
  if (!presetDocument.getRootElement(root)) return;
  root.setAttribute("framework-id", XmlValue::fromUInt(framework));
  root.setAttribute("component-pack-id", XmlValue::fromUInt(componentPack));
  root.setAttribute("preset-pack-id", XmlValue::fromUInt(presetPack));
}

void PresetFormatPMSD::readPresetOrdering() {
  presetOrdering.clear();
  XmlNode node;
  if (!presetDocument.getRootElement(node) || !node.firstChildElement()) return;
  do {
    if (!node.hasName(kOrderingCollection)) continue;
    // Every element child counts, whatever its name; an empty path is
    // skipped and a repeated one keeps its first number.
    XmlNode entry = node;
    if (entry.firstChildElement()) {
      do {
        std::string path, number;
        if (!entry.getAttribute("tag-path", path) || path.empty()) continue;
        const int32_t order = entry.getAttribute("order-number", number) ? XmlValue::toInt(number) : 0;
        presetOrdering.emplace(path, order);
      } while (entry.nextSiblingElement());
    }
    return;
  } while (node.nextSiblingElement());
}

void PresetFormatPMSD::writePresetOrdering() {
  XmlNode root;
  if (!presetDocument.getRootElement(root)) return;
  while (root.removeChildElement(kOrderingCollection)) {
  }
  XmlNode collection = root.appendChildElement(kOrderingCollection);
  for (const auto& entry : presetOrdering) {
    XmlNode ordering = collection.appendChildElement("preset-ordering");
    ordering.setAttribute("tag-path", entry.first);
    ordering.setAttribute("order-number", XmlValue::fromInt(entry.second));
  }
}

bool PresetFormatPMSD::loadPresetDocumentCopy(const VL::GP::Document& document) {
  VL::GP::MemoryStream copy(VL::GP::StorageMode::ReadWrite, 0, 1024);
  if (!document.write(copy, true)) return false;
  copy.seek(0, 0);
  VL::GP::Document parsed;
  if (!parsed.readFromStream(copy)) return false;
  removeLayoutText(parsed);
  presetDocument = std::move(parsed);
  readPresetOrdering();
  return true;
}

// ---------------------------------------------------------------------------
// The chunk loops

int readSoundChunks(CompressedStream& stream, VL::SND::ISoundFileReader& reader) {
  CompressedStorage& document = stream.compressedStorage();
  uint32_t version = 0;
  document.checkDocument(version);
  if (version == 0) version = kLegacySoundVersion;

  // The opening frame, read whole from its own chunk.
  const uint32_t firstId = document.chunkType();
  const uint64_t firstLength = document.chunkSize();
  const int64_t firstStart = document.tell();
  if (!reader.acceptSoundHeader(firstId, stream, version)) return LegacySoundChunkRefused;
  if (!document.good() || document.tell() > firstStart + int64_t(firstLength)) return LegacySoundChunkRefused;
  finishChunk(document, firstStart, firstLength);
  if (!document.good() || document.chunkType() != fourCharCode("info")) return LegacySoundHeaderMismatch;

  reader.beginChunks(version);
  int result = LegacySoundOk;
  int level = 1;
  for (;;) {
    if (!document.good()) break;
    const uint32_t id = document.chunkType();
    if (id == VL::GP::ChunkCode::None) break;
    const uint64_t length = document.chunkSize();
    const int64_t start = document.tell();
    if (id == kCloseFrame) {
      // The closing frame must be there whole: a stream cut inside it is
      // refused.
      document.skipChunk();
      if (!document.good()) {
        result = LegacySoundChunkRefused;
        break;
      }
      if (level == 1) break;
      --level;
      continue;
    }
    if (id == kOpenFrame) {
      ++level;
      document.skipChunk();
      continue;
    }
    const int answer = reader.readChunk(id, stream, length);
    if (answer == VL::SND::ISoundFileReader::ChunkStop) break;
    if (answer == VL::SND::ISoundFileReader::ChunkSkip) {
      document.skipChunk();
      if (!document.good()) {
        result = LegacySoundChunkRefused;
        break;
      }
      continue;
    }
    if (answer != VL::SND::ISoundFileReader::ChunkConsumed || !document.good()) {
      result = LegacySoundChunkRefused;
      break;
    }
    finishChunk(document, start, length);
  }
  reader.endChunks(result == LegacySoundOk);
  return result;
}

int writeSoundChunks(CompressedStream& stream, VL::SND::ISoundFileWriter& writer) {
  CompressedStorage& document = stream.compressedStorage();
  document.setCompression(VL::GP::ChunkCode::Zlib);
  if (!writer.beginSound() || !writer.writeSoundHeader(stream)) return LegacySoundWriteFailed;
  std::vector<uint32_t> ids;
  writer.chunkIds(ids);
  if (!document.setChunkType(kInfo) || !writer.writeChunk(kInfo, stream)) return LegacySoundWriteFailed;
  for (uint32_t id : ids) {
    if (!document.setChunkType(id) || !writer.writeChunk(id, stream)) return LegacySoundWriteFailed;
  }
  if (!writer.writeSoundTrailer(stream) || !stream.good()) return LegacySoundWriteFailed;
  return LegacySoundOk;
}

// ---------------------------------------------------------------------------
// Files and storages

namespace {

// Opens the document on the storage and checks its header.
int openForReading(CompressedStream& stream, VL::GP::IStorage& storage) {
  if (!stream.open(kLegacySoundTypeTag, kLegacySoundVersion, &storage)) return LegacySoundCannotOpen;
  CompressedStorage& document = stream.compressedStorage();
  uint32_t version = 0;
  switch (document.checkDocument(version)) {
    case 1:
      return LegacySoundOk;
    case -1:
      // No readable first header at all, or a header that is no document
      // header.
      return document.hasDocumentHeader() ? LegacySoundHeaderMismatch : LegacySoundCannotOpen;
    case -4:
      return LegacySoundNewerVersion;
    default:
      return LegacySoundHeaderMismatch;
  }
}

}  // namespace

int readLegacySoundStorage(VL::SND::ISoundFileReader& reader, VL::GP::IStorage& storage) {
  CompressedStream stream;
  const int opened = openForReading(stream, storage);
  if (opened != LegacySoundOk) return opened;
  return readSoundChunks(stream, reader);
}

int readLegacySoundFile(VL::SND::ISoundFileReader& reader, const fs::path& path) {
  VL::GP::FileStorage file;
  if (!file.open(path.string(), VL::GP::StorageMode::Read)) return LegacySoundCannotOpen;
  return readLegacySoundStorage(reader, file);
}

int writeLegacySoundStorage(VL::SND::ISoundFileWriter& writer, VL::GP::IStorage& storage, uint32_t version) {
  if (version == 0) version = kLegacySoundVersion;
  if (version > kLegacySoundVersion) return LegacySoundWriteFailed;
  CompressedStream stream;
  if (!stream.open(kLegacySoundTypeTag, version, &storage)) return LegacySoundCannotOpen;
  const int result = writeSoundChunks(stream, writer);
  const bool closed = stream.close();
  if (result != LegacySoundOk) return result;
  return closed && storage.good() ? LegacySoundOk : LegacySoundWriteFailed;
}

int writeLegacySoundFile(VL::SND::ISoundFileWriter& writer, const fs::path& path, uint32_t version) {
  if (version == 0) version = kLegacySoundVersion;
  if (version > kLegacySoundVersion) return LegacySoundWriteFailed;

  // The whole sound is made in memory first: nothing on disk changes when
  // it cannot be made.
  VL::GP::MemoryStream memory(VL::GP::StorageMode::ReadWrite, 0, 1 << 16);
  const int made = writeLegacySoundStorage(writer, *memory.storage(), version);
  if (made != LegacySoundOk) return made;
  const std::vector<uint8_t> bytes = memory.writtenBytes();

  // The previous file is kept as a copy with the extension "bak" until the
  // new one is complete.
  fs::path backup = path;
  backup.replace_extension("bak");
  bool backedUp = false;
  if (somethingAt(path) && backup != path && !somethingAt(backup)) {
    std::error_code error;
    backedUp = fs::copy_file(path, backup, fs::copy_options::none, error) && !error;
    // A copy cut short (a full disk) is no copy: it would pass for the old
    // sound and keep every later save from making one. A file that appeared
    // meanwhile under the copy's name is someone else's.
    if (!backedUp && error != std::errc::file_exists) {
      std::error_code ignored;
      fs::remove(backup, ignored);
    }
  }

  // Written beside the file and renamed over it once complete and flushed,
  // so a failure at any step leaves the old file as it was.
  std::string error;
  const bool written = VL::GP::writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0666, &error);
  if (backedUp) {
    std::error_code ignored;
    fs::remove(backup, ignored);
  }
  if (written) return LegacySoundOk;
  return error.rfind("cannot create", 0) == 0 ? LegacySoundCannotOpen : LegacySoundWriteFailed;
}

// ---------------------------------------------------------------------------
// The instrument's version stamp

std::string asctimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64] = {};
  if (asctime_r(&local, text) == nullptr) return std::string();
  std::string result(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return result;
}

void stampInstrumentChunkVersion(XmlNode& element, uint32_t major, uint32_t minor, uint32_t micro, uint32_t build,
                                 const std::string& time) {
  element.setAttribute("major-version", XmlValue::fromUInt(major));
  element.setAttribute("minor-version", XmlValue::fromUInt(minor));
  element.setAttribute("micro-version", XmlValue::fromUInt(micro));
  element.setAttribute("build-number", XmlValue::fromUInt(build));
  element.setAttribute("time", time);
}

void stampInstrumentChunkVersion(XmlNode& element, uint32_t major, uint32_t minor, uint32_t micro, uint32_t build) {
  stampInstrumentChunkVersion(element, major, minor, micro, build, asctimeNow());
}

}  // namespace VL::PM::PRS
