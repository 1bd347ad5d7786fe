#pragma once

// The process-wide registry of audio-file readers and writers: two ordered
// lists of entries, one keyed by file-name extension (opening files by path)
// and one keyed by type name (MIME types and the impulse-response container's
// type). The application module fills it once at start-up; entries stay for
// the life of the process.
//
// The registry holds the format descriptors now; the readers and writers
// themselves (the factories) are added as the codecs are written, and until
// then the factories are null.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VL::MEDIA {

class AudioDecoderStream;
class AudioEncoderStream;

using DecoderFactory = AudioDecoderStream* (*)();
using EncoderFactory = AudioEncoderStream* (*)();

// The priority every start-up registration uses.
constexpr int32_t kDefaultFormatPriority = 128;

struct AudioFormatEntry {
  std::string description;
  std::string key;  // lower case
  bool isDecoder = true;
  DecoderFactory decoderFactory = nullptr;
  EncoderFactory encoderFactory = nullptr;
  int32_t priority = kDefaultFormatPriority;
};

class AudioFormatRegistry {
 public:
  // Appends a reader to the extension list (byExtension) or the type-name
  // list, with the key lower-cased. Registering an entry that is already
  // there (same list, key, description, factory and priority) changes
  // nothing, so that a module start-up repeated in one process does not
  // grow the lists.
  static void registerDecoder(const std::string& description, const std::string& key, bool byExtension,
                              DecoderFactory factory, int32_t priority);
  // The same for a writer.
  static void registerEncoder(const std::string& description, const std::string& key, bool byExtension,
                              EncoderFactory factory, int32_t priority);
  // The first matching entry of the highest priority; a factory given
  // (not null) must match too. With `remove` every matching entry is
  // erased and nothing is answered.
  static std::optional<AudioFormatEntry> find(bool byExtension, const std::string& key, bool isDecoder,
                                              DecoderFactory decoderFactory = nullptr,
                                              EncoderFactory encoderFactory = nullptr, bool remove = false);
  // Removes every reader entry of that key and factory from the list.
  static void unregisterDecoder(const std::string& key, bool byExtension, DecoderFactory factory);
  // A copy of one list, in order.
  static std::vector<AudioFormatEntry> entries(bool byExtension);
};

// The codecs' factories (null until the codec exists).
DecoderFactory wavDecoderFactory();
EncoderFactory wavEncoderFactory();

// The start-up registrations of the product's formats.
void registerWavDecoder();        // "wav", extension list, "Wave Audio File"
void registerMp3Decoder();        // the MPEG audio types and "mp3"
void registerOggVorbisDecoder();  // the Ogg types and "ogg"
void registerWavEncoder();        // "wav", extension list, writer
void registerAiffDecoder();       // "aif" and "aiff"

}  // namespace VL::MEDIA
