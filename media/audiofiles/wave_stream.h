#pragma once

// RIFF/WAVE reader and writer over the chunk list.
//
// The reader takes integer PCM of 8, 16, 20, 24 or 32 bits and 32-bit IEEE
// float (format tags 1 and 3, a basic fmt chunk of at least 16 bytes);
// WAVE_FORMAT_EXTENSIBLE and compressed tags are refused. Samples become
// floats as follows (little-endian): 8 bits u x 0.007874016 - 1; 16 bits
// s x 3.051851e-05; 20 and 24 bits the three bytes as the top of a 32-bit
// value x 2^-31; 32-bit integers x 2^-31; floats as they stand.
//
// The reader reports as frames only what the file holds: a data chunk that
// claims more bytes than the storage has left yields the bytes present, so
// a damaged header never sizes a caller's block beyond the file. Channel
// counts above a block's capacity and sample rates that do not fit the
// format record are refused.
//
// The writer clamps every value to [-1, 1] (NaN writes as 0) and rounds to
// the nearest step, ties to even: 8 bits (x + 1) x 127; 16 bits x x 32767;
// 20, 24 and 32-bit integers x x 2147483640 (24 bits keep the upper three
// bytes); floats as they stand. Its header is right on disk only after
// close. A data chunk cannot pass 4 GiB: a write that would is refused.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/chunk_list.h"
#include "platform/stream.h"

namespace VL::MEDIA {

namespace DETAIL {

// Converts `frames` frames from file bytes into the block's channels.
using WaveReadConverter = void (*)(const uint8_t* bytes, uint32_t frames, uint32_t frameSize, uint32_t channels,
                                   float* const* out);
// Converts `frames` frames of the channels into file bytes (channels the
// caller has not got are given as null and written as silence).
using WaveWriteConverter = void (*)(const float* const* in, uint32_t frames, uint32_t frameSize, uint32_t channels,
                                    uint8_t* bytes);

// The working state the reader and the writer share.
class WaveStreamTools {
 protected:
  WaveStreamTools() = default;
  ~WaveStreamTools() = default;

  // Bytes one sample takes in the file for a bit depth: 1, 2, 3 (20 and 24
  // bits) or 4; 0 for any other depth.
  static uint32_t containerBytes(int32_t bitsPerSample);
  // Drops the list, the parser and the chunk pointers.
  void releaseTools();

  ChunkList list_;
  std::unique_ptr<VL::GP::Stream> parser_;
  StreamedChunk* data_ = nullptr;
  WaveFormatChunk* fmt_ = nullptr;
  // Grows, never shrinks.
  std::vector<uint8_t> buffer_;
  uint32_t position_ = 0;  // frames
  uint32_t frameSize_ = 0;
  uint32_t container_ = 0;
};

}  // namespace DETAIL

class WaveDecoderStream final : public AudioDecoderStream, private DETAIL::WaveStreamTools {
 public:
  WaveDecoderStream() = default;
  ~WaveDecoderStream() override;

  // Creates the little-endian parser over the storage; false without one.
  bool attach(VL::GP::IStorage* storage, bool randomAccess, bool ownsStorage) override;
  void close() override;
  bool open() override;
  uint32_t read(VL::AB::AudioBlock& block) override;
  // Sets the frame position; the length is not checked.
  bool seek(uint32_t frame) override;

  uint32_t position() const { return position_; }

 private:
  DETAIL::WaveReadConverter convert_ = nullptr;
};

class WaveEncoderStream final : public AudioEncoderStream, private DETAIL::WaveStreamTools {
 public:
  WaveEncoderStream() = default;
  ~WaveEncoderStream() override;

  // Creates the little-endian parser over the storage and records the
  // storage's position as the file's start.
  bool attach(VL::GP::IStorage* storage, bool randomAccess, bool ownsStorage) override;
  // Writes the list again (now with the data chunk's final size), then
  // drops the parser and an owned storage.
  void close() override;
  // The first time: the RIFF header, the fmt chunk from the format and the
  // data chunk's header. False for a format it cannot write (tag other than
  // 1 or 3, depth other than 8, 16, 20, 24 or 32, no channels, more than a
  // block carries, a rate that is not positive).
  bool begin() override;
  // Takes the block's frames at the write position; answers the frames
  // taken (0 before begin, after a storage failure or past 4 GiB).
  uint32_t write(const VL::AB::AudioBlock& block) override;
  // Sets the write position.
  bool seek(uint32_t frame) override;

 private:
  DETAIL::WaveWriteConverter convert_ = nullptr;
  int64_t fileStart_ = -1;
  bool begun_ = false;
};

}  // namespace VL::MEDIA
