#pragma once

// The audio-file stream model: a stream with a format record and a list of
// metadata items, readers that fill audio blocks with 32-bit float samples
// and writers that take audio blocks.
//
// Calling order for a reader: create (audio_format_registry.h) -> attach ->
// open -> read repeatedly (seek at will) -> close -> destroy. For a writer:
// create -> attach -> setFormat -> begin -> write repeatedly -> close ->
// destroy. Nothing here throws for a malformed file: failures are answered
// as false or as 0 frames.
//
// Threads: a stream is used by one thread at a time (a media worker, or the
// thread that loads an impulse response). Only the metadata list takes a
// mutex, so that a user-interface thread can read names while a worker
// decodes. Never used on the audio thread: opening and reading allocate.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace VL::GP {
class IStorage;
}

namespace VL::AB {
class AudioBlock;
}

namespace VL::MEDIA {

// A four-character code with its first character in the most significant
// byte: fourCC("data") == 0x64617461.
constexpr uint32_t fourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

// WAVE format tags.
constexpr int32_t kFormatTagPcm = 1;
constexpr int32_t kFormatTagFloat = 3;

// The format record every stream carries.
struct AudioFormat {
  bool valid = false;  // a header was read or a format was given
  int32_t formatTag = kFormatTagPcm;
  int32_t sampleRate = 44100;  // frames per second
  int32_t frames = 0;          // length in sample frames
  int32_t channels = 2;
  int32_t bitsPerSample = 16;  // bits of one sample in the file
  int32_t bitRate = 705600;    // bits per second as the format reports it
  bool variableBitRate = false;
  int32_t framesPerBlock = 1024;
  int32_t blockCount = 0;
  bool seekable = false;
};

// Kinds of metadata values.
namespace MetadataKind {
constexpr int32_t Text = 4;    // a zero-terminated text, owned
constexpr int32_t Buffer = 5;  // an owned byte buffer
}  // namespace MetadataKind

// Names of the metadata items the readers fill.
constexpr const char* kTrackNameItem = "VL-TrackName";
constexpr const char* kTrackArtistItem = "VL-TrackArtist";

struct MetadataItem {
  std::string name;
  int32_t kind = MetadataKind::Text;
  std::string value;  // the text (without its terminator) or the bytes
};

// An ordered list of named items behind a mutex.
class Metadata {
 public:
  Metadata() = default;
  Metadata(const Metadata&) = delete;
  Metadata& operator=(const Metadata&) = delete;
  virtual ~Metadata();

  // Removes the first item of the same name, appends the item and marks the
  // list changed.
  void setItem(MetadataItem item);
  // Removes the first item of that name; false when there is none.
  bool removeItem(const std::string& name);
  // Copies the first item of that name into `out`; false when there is none.
  bool findItem(const std::string& name, MetadataItem& out) const;
  std::vector<MetadataItem> items() const;
  // The changed mark, cleared by the read.
  bool takeChanged();

 private:
  mutable std::mutex mutex_;
  std::vector<MetadataItem> items_;
  bool changed_ = false;
};

class AudioStream : public Metadata {
 public:
  AudioStream() = default;
  ~AudioStream() override;

  // Moves the frame position; false when the stream cannot.
  virtual bool seek(uint32_t frame) = 0;
  // Copies the whole record.
  virtual void setFormat(const AudioFormat& format);
  // Records the storage; readers and writers also create their parser over
  // it. The storage is deleted by close only when ownsStorage is set.
  // A failed attach takes no ownership: the storage stays the caller's.
  virtual bool attach(VL::GP::IStorage* storage, bool randomAccess, bool ownsStorage);
  // Deletes the parser and an owned storage; clears the storage.
  virtual void close();

  const AudioFormat& format() const { return format_; }
  bool isValid() const { return format_.valid; }
  VL::GP::IStorage* storage() const { return storage_; }
  bool randomAccess() const { return randomAccess_; }
  bool ownsStorage() const { return ownsStorage_; }

 protected:
  AudioFormat format_;
  VL::GP::IStorage* storage_ = nullptr;
  bool randomAccess_ = false;
  bool ownsStorage_ = false;
};

class AudioDecoderStream : public virtual AudioStream {
 public:
  // Reads the header, fills the format (valid set) and chooses the sample
  // converter; false when the file cannot be read.
  virtual bool open() = 0;
  // Whether the decoder streams from a source that grows while it reads;
  // every decoder here answers false.
  virtual bool isLive() const { return false; }
  // Fills the block from the current frame position with up to the block's
  // frame count and answers the frames delivered (0 at the end). Callers
  // size the block to the stream's channel count.
  virtual uint32_t read(VL::AB::AudioBlock& block) = 0;

  // Reads in pieces until the block's frame count is reached or a read
  // yields nothing; answers the frames read. Frames not reached keep what
  // the last piece converted.
  uint32_t processInSubBlocks(VL::AB::AudioBlock& block);
};

class AudioEncoderStream : public virtual AudioStream {
 public:
  // Writes the header; called once, after setFormat.
  virtual bool begin() { return true; }
  // Takes the block's frames; answers the frames taken.
  virtual uint32_t write(const VL::AB::AudioBlock& block) = 0;
};

// Sizes the block to the stream's channel count and frame count (growing
// only when it has fewer channels or less capacity) and reads every frame
// into it. Answers the frames read; 0 for a stream that is not valid, has
// no channels or frames, or more channels than a block can carry.
uint32_t readWholeStream(AudioDecoderStream& stream, VL::AB::AudioBlock& block);

}  // namespace VL::MEDIA
