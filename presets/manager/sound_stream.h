#pragma once

// The legacy single-sound stream: the file format of rack presets written by
// earlier versions (file type "Ampora 4 Sound", extension "pmsd") and, to
// this day, the format of the plug-in state that the host stores.
//
// A compressed document (type tag "#VL#TonalCrate#Sound#", document version
// 1 to 325) whose chunks are, in order: 'ssnd' (opening frame: version,
// creator, product, and from version 2 on a reserved word), 'info' (the
// sound-info document as bare XML text), 'prst' (the preset document as an
// "XML " block), 'ctpg' (opaque bytes, only when present), 'guis' (the
// editor state bytes) and 'SSND' (closing frame). Either byte order is read;
// this program writes little-endian.
//
// The chunk loops are generic (readSoundChunks / writeSoundChunks over a
// reader or writer); PresetFormatPMSD is the reader and writer of a single
// sound. Reading never trusts the data: chunk sizes are limited and checked
// against what the chunk holds before anything is allocated, and a failed
// read reports its code and changes nothing outside the reader.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "presets/manager/sound_info.h"

namespace VL::GP {
class CompressedStream;
class IStorage;
class Stream;
}  // namespace VL::GP

namespace VL::SND {

// What readers and writers of sound files share.
class ReaderWriterBase {
 public:
  virtual ~ReaderWriterBase() = default;
};

// Reads the chunks of a sound, called by readSoundChunks.
class ISoundFileReader : public virtual ReaderWriterBase {
 public:
  // Results of readChunk.
  enum ChunkResult : int { ChunkError = 0, ChunkConsumed = 1, ChunkSkip = 2, ChunkStop = 3 };

  // The opening chunk: true when it is accepted (its frame read).
  virtual bool acceptSoundHeader(uint32_t chunkId, VL::GP::Stream& stream, uint32_t documentVersion) = 0;
  virtual void beginChunks(uint32_t documentVersion) = 0;
  // One chunk; `length` is its uncompressed length.
  virtual int readChunk(uint32_t chunkId, VL::GP::Stream& stream, uint64_t length) = 0;
  virtual void endChunks(bool success) = 0;
};

// Writes the chunks of a sound, called by writeSoundChunks.
class ISoundFileWriter : public virtual ReaderWriterBase {
 public:
  virtual bool beginSound() = 0;
  // Names the opening chunk and writes its frame.
  virtual bool writeSoundHeader(VL::GP::CompressedStream& stream) = 0;
  // The chunks after 'info', in order.
  virtual void chunkIds(std::vector<uint32_t>& ids) = 0;
  // Writes one chunk (already named).
  virtual bool writeChunk(uint32_t chunkId, VL::GP::Stream& stream) = 0;
  // Names the closing chunk and writes its frame.
  virtual bool writeSoundTrailer(VL::GP::CompressedStream& stream) = 0;
};

// A single sound: nothing to do around the chunks.
class SingleSoundReader : public ISoundFileReader {
 public:
  void beginChunks(uint32_t documentVersion) override { (void)documentVersion; }
  void endChunks(bool success) override { (void)success; }
};

class SingleSoundWriter : public ISoundFileWriter {
 public:
  bool beginSound() override { return true; }
};

}  // namespace VL::SND

namespace VL::PM::PRS {

constexpr uint32_t kLegacySoundVersion = 325;
constexpr const char* kLegacySoundTypeTag = "#VL#TonalCrate#Sound#";
// The largest chunk a reader accepts (a state document is far smaller;
// anything larger is corrupt or hostile).
constexpr uint64_t kLegacySoundMaxChunkSize = 64ull << 20;

// Result codes. Reading: 0 success; 1 cannot open, or the first header is
// unreadable; 2 the document is newer than 325; 3 any other header
// mismatch, or the chunk after the opening frame is not 'info'; 4 the reader
// refused the first chunk or a chunk (or the stream was cut). Writing: 0
// success; 1 cannot open for writing; 5 a chunk could not be written, the
// stream failed, or the version is out of range.
enum LegacySoundResult : int {
  LegacySoundOk = 0,
  LegacySoundCannotOpen = 1,
  LegacySoundNewerVersion = 2,
  LegacySoundHeaderMismatch = 3,
  LegacySoundChunkRefused = 4,
  LegacySoundWriteFailed = 5,
};

class PresetFormatPMSD : public VL::SND::SingleSoundReader, public VL::SND::SingleSoundWriter {
 public:
  struct Frame {
    uint32_t version = 2;
    uint32_t creator = 0;
    uint32_t product = 0;
    uint32_t reserved = 0;
  };
  // The frame this program writes: version 2, '-VL-', 'Vl$A' (the
  // plug-in's unique id), 0.
  static Frame defaultWriteFrame();

  PresetFormatPMSD();

  // Reader operations.
  bool acceptSoundHeader(uint32_t chunkId, VL::GP::Stream& stream, uint32_t documentVersion) override;
  int readChunk(uint32_t chunkId, VL::GP::Stream& stream, uint64_t length) override;

  // Writer operations.
  bool writeSoundHeader(VL::GP::CompressedStream& stream) override;
  // 'prst', then 'ctpg' when there are such bytes, then 'guis'.
  void chunkIds(std::vector<uint32_t>& ids) override;
  bool writeChunk(uint32_t chunkId, VL::GP::Stream& stream) override;
  bool writeSoundTrailer(VL::GP::CompressedStream& stream) override;
  bool hasCtpgChunk() const { return !ctpgChunk.empty(); }

  // Empties everything read or set (the state after construction).
  void clear();
  // Reads one sound from the storage (positioned at its start), after
  // clear(); the result codes above.
  int read(VL::GP::IStorage& storage);
  // Writes the sound; version 0 means 325.
  int write(VL::GP::IStorage& storage, uint32_t version = 0);

  // Sets "framework-id", "component-pack-id" and "preset-pack-id" on the
  // preset document's root.
  void setPackIds(uint32_t framework, uint32_t componentPack, uint32_t presetPack);
  // The preset ordering entries: tag text (with scheme) to order number,
  // kept in the preset document's "preset-ordering-collection".
  void readPresetOrdering();
  // Makes the preset document a copy of `document` (serialised and parsed
  // back), then reads its ordering entries. False when the copy fails.
  bool loadPresetDocumentCopy(const VL::GP::Document& document);

  Frame readFrame;
  Frame writeFrame;
  bool hasSoundInfo = false;
  bool hasPreset = false;
  // A 'guis' chunk was read.
  bool hasGuiState = false;
  // The document version of the stream read (325 for a stream without a
  // document header).
  uint32_t documentVersion = 0;
  AQSoundInfo soundInfo;
  VL::GP::Document presetDocument;
  std::map<std::string, int32_t> presetOrdering;
  std::vector<uint8_t> guiState;
  // Opaque bytes carried from a loaded sound to its next save; empty when
  // absent.
  std::vector<uint8_t> ctpgChunk;

 private:
  // Rewrites the "preset-ordering-collection" child from presetOrdering.
  void writePresetOrdering();
};

// The chunk loops shared by files and in-memory storages. The stream is an
// open compressed document (for reading, positioned at its first chunk).
int readSoundChunks(VL::GP::CompressedStream& stream, VL::SND::ISoundFileReader& reader);
int writeSoundChunks(VL::GP::CompressedStream& stream, VL::SND::ISoundFileWriter& writer);

// Reads one sound from a file or from a storage (the host's state chunk).
int readLegacySoundFile(VL::SND::ISoundFileReader& reader, const std::filesystem::path& path);
int readLegacySoundStorage(VL::SND::ISoundFileReader& reader, VL::GP::IStorage& storage);
// Writes one sound; version 0 means 325, a version above 325 gives 5 before
// anything is touched. Over an existing file the old content is copied to
// the path with the extension "bak" while the new file is written; the new
// file replaces the old one only once it is complete (a failed write leaves
// the old file as it was, and no copy), and the copy is then removed. An
// existing file of the copy's name is never overwritten: no copy is made
// then.
int writeLegacySoundFile(VL::SND::ISoundFileWriter& writer, const std::filesystem::path& path, uint32_t version);
int writeLegacySoundStorage(VL::SND::ISoundFileWriter& writer, VL::GP::IStorage& storage, uint32_t version);

// Sets "major-version", "minor-version", "micro-version", "build-number"
// (decimal) and "time" on the element. Without a time text, the local time
// as the C library's asctime text without its line end.
void stampInstrumentChunkVersion(VL::GP::XmlNode& element, uint32_t major, uint32_t minor, uint32_t micro,
                                 uint32_t build);
void stampInstrumentChunkVersion(VL::GP::XmlNode& element, uint32_t major, uint32_t minor, uint32_t micro,
                                 uint32_t build, const std::string& time);
// The local time as the C library's asctime text without its line end.
std::string asctimeNow();

}  // namespace VL::PM::PRS
