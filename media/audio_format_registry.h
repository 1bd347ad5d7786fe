#pragma once

// The process-wide registry of audio-file readers and writers: two ordered
// lists of entries, one keyed by file-name extension (opening files by path)
// and one keyed by type name (MIME types and the impulse-response container's
// type). The application module fills it once at start-up; entries stay for
// the life of the process. Other subsystems may add and remove entries of
// their own at run time; every operation holds the lists' lock, so a lookup
// on a worker never sees a list being changed.
//
// The three opening operations are the one way the product opens an audio
// file. Formats whose codec is not written yet are registered with a null
// factory: they are listed, and opening them answers none.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VL::GP {
class IStorage;
}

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

// A new, attached but not yet opened reader for the file, chosen by the
// file name's extension (the text after its last dot, lower-cased; a name
// without one, or ending in a dot, opens nothing). The reader owns the file
// storage. None for an unknown extension, a null factory, a file that
// cannot be opened for reading or a failed attach.
std::unique_ptr<AudioDecoderStream> openAudioDecoder(const std::filesystem::path& path);
// A new, attached writer for the file (created or truncated), its format
// still to be set; chosen and failing as openAudioDecoder.
std::unique_ptr<AudioEncoderStream> openAudioEncoder(const std::filesystem::path& path);
// A new, attached but not yet opened reader over the caller's storage,
// chosen by type name (lower-cased). When attach fails the reader is
// destroyed and the storage stays the caller's.
std::unique_ptr<AudioDecoderStream> openAudioFileReader(const std::string& typeName, VL::GP::IStorage* storage,
                                                        bool randomAccess, bool ownsStorage);

// The codecs' factories (null for a codec not written yet).
DecoderFactory wavDecoderFactory();
EncoderFactory wavEncoderFactory();

// The type name and description of the product's impulse-response files:
// an ".aqir" file holds a WAV image, which its readers open by this name.
constexpr const char* kImpulseResponseTypeName = "aqir";
constexpr const char* kImpulseResponseDescription = "Ampora IR File";

// The start-up registrations of the product's formats, in the order the
// module makes them.
void registerWavDecoder();        // "wav", extension list, "Wave Audio File"
void registerMp3Decoder();        // the MPEG audio types and "mp3"
void registerOggVorbisDecoder();  // the Ogg types and "ogg"
void registerWavEncoder();        // "wav", extension list, writer
void registerAiffDecoder();       // "aif" and "aiff"
// "aqir" in the type-name list: the WAV writer, then the WAV reader (named
// types only, never chosen by extension).
void registerImpulseResponseCodecs();

}  // namespace VL::MEDIA
