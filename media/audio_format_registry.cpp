#include "media/audio_format_registry.h"

#include <algorithm>
#include <cctype>

#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/wave_stream.h"
#include "platform/storage.h"

namespace VL::MEDIA {

namespace {

struct Lists {
  std::mutex mutex;
  std::vector<AudioFormatEntry> byExtension;
  std::vector<AudioFormatEntry> byTypeName;
};

Lists& lists() {
  static Lists instance;
  return instance;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool sameEntry(const AudioFormatEntry& a, const AudioFormatEntry& b) {
  return a.description == b.description && a.key == b.key && a.isDecoder == b.isDecoder &&
         a.decoderFactory == b.decoderFactory && a.encoderFactory == b.encoderFactory && a.priority == b.priority;
}

// An entry under the key in lower case.
AudioFormatEntry makeEntry(const std::string& description, const std::string& key, bool isDecoder,
                           DecoderFactory decoderFactory, EncoderFactory encoderFactory, int32_t priority) {
  AudioFormatEntry entry;
  entry.description = description;
  entry.key = lowerCase(key);
  entry.isDecoder = isDecoder;
  entry.decoderFactory = decoderFactory;
  entry.encoderFactory = encoderFactory;
  entry.priority = priority;
  return entry;
}

void add(bool byExtension, AudioFormatEntry entry) {
  Lists& l = lists();
  std::lock_guard<std::mutex> lock(l.mutex);
  auto& list = byExtension ? l.byExtension : l.byTypeName;
  for (const AudioFormatEntry& existing : list) {
    if (sameEntry(existing, entry)) return;
  }
  list.push_back(std::move(entry));
}

constexpr const char* kWaveDescription = "Wave Audio File";
constexpr const char* kMp3Description = "MPEG Layer III (Frauenhofer)";
constexpr const char* kOggDescription = "Ogg Vorbis";
constexpr const char* kAiffDescription = "AIFF Audio File";

}  // namespace

void AudioFormatRegistry::registerDecoder(const std::string& description, const std::string& key, bool byExtension,
                                          DecoderFactory factory, int32_t priority) {
  add(byExtension, makeEntry(description, key, true, factory, nullptr, priority));
}

void AudioFormatRegistry::registerEncoder(const std::string& description, const std::string& key, bool byExtension,
                                          EncoderFactory factory, int32_t priority) {
  add(byExtension, makeEntry(description, key, false, nullptr, factory, priority));
}

std::optional<AudioFormatEntry> AudioFormatRegistry::find(bool byExtension, const std::string& key, bool isDecoder,
                                                          DecoderFactory decoderFactory, EncoderFactory encoderFactory,
                                                          bool remove) {
  const std::string wanted = lowerCase(key);
  auto matches = [&](const AudioFormatEntry& e) {
    return e.key == wanted && e.isDecoder == isDecoder && (!decoderFactory || e.decoderFactory == decoderFactory) &&
           (!encoderFactory || e.encoderFactory == encoderFactory);
  };
  Lists& l = lists();
  std::lock_guard<std::mutex> lock(l.mutex);
  auto& list = byExtension ? l.byExtension : l.byTypeName;
  if (remove) {
    list.erase(std::remove_if(list.begin(), list.end(), matches), list.end());
    return std::nullopt;
  }
  const AudioFormatEntry* best = nullptr;
  for (const AudioFormatEntry& e : list) {
    if (matches(e) && (!best || e.priority > best->priority)) best = &e;
  }
  if (!best) return std::nullopt;
  return *best;
}

void AudioFormatRegistry::unregisterDecoder(const std::string& key, bool byExtension, DecoderFactory factory) {
  find(byExtension, key, true, factory, nullptr, true);
}

std::vector<AudioFormatEntry> AudioFormatRegistry::entries(bool byExtension) {
  Lists& l = lists();
  std::lock_guard<std::mutex> lock(l.mutex);
  return byExtension ? l.byExtension : l.byTypeName;
}

namespace {

AudioDecoderStream* newWaveDecoder() { return new WaveDecoderStream(); }
AudioEncoderStream* newWaveEncoder() { return new WaveEncoderStream(); }

// The text after the file name's last dot, lower-cased; empty when there
// is none.
std::string extensionKey(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  return lowerCase(name.substr(dot + 1));
}

}  // namespace

std::unique_ptr<AudioDecoderStream> openAudioDecoder(const std::filesystem::path& path) {
  const std::string key = extensionKey(path);
  if (key.empty()) return nullptr;
  const auto entry = AudioFormatRegistry::find(true, key, true);
  if (!entry || !entry->decoderFactory) return nullptr;
  auto storage = std::make_unique<VL::GP::FileStorage>();
  if (!storage->open(path.string(), VL::GP::StorageMode::Read, VL::GP::FileLock::None)) return nullptr;
  std::unique_ptr<AudioDecoderStream> reader(entry->decoderFactory());
  if (!reader || !reader->attach(storage.get(), true, true)) return nullptr;
  storage.release();  // the reader owns it now
  return reader;
}

std::unique_ptr<AudioEncoderStream> openAudioEncoder(const std::filesystem::path& path) {
  const std::string key = extensionKey(path);
  if (key.empty()) return nullptr;
  const auto entry = AudioFormatRegistry::find(true, key, false);
  if (!entry || !entry->encoderFactory) return nullptr;
  auto storage = std::make_unique<VL::GP::FileStorage>();
  if (!storage->open(path.string(), VL::GP::StorageMode::Write, VL::GP::FileLock::None)) return nullptr;
  std::unique_ptr<AudioEncoderStream> writer(entry->encoderFactory());
  if (!writer || !writer->attach(storage.get(), true, true)) return nullptr;
  storage.release();
  return writer;
}

std::unique_ptr<AudioDecoderStream> openAudioFileReader(const std::string& typeName, VL::GP::IStorage* storage,
                                                        bool randomAccess, bool ownsStorage) {
  if (!storage) return nullptr;
  const auto entry = AudioFormatRegistry::find(false, typeName, true);
  if (!entry || !entry->decoderFactory) return nullptr;
  std::unique_ptr<AudioDecoderStream> reader(entry->decoderFactory());
  if (!reader || !reader->attach(storage, randomAccess, ownsStorage)) return nullptr;
  return reader;
}

DecoderFactory wavDecoderFactory() { return &newWaveDecoder; }

EncoderFactory wavEncoderFactory() { return &newWaveEncoder; }

void registerWavDecoder() {
  AudioFormatRegistry::registerDecoder(kWaveDescription, "wav", true, wavDecoderFactory(), kDefaultFormatPriority);
}

void registerMp3Decoder() {
  static const char* const kTypes[] = {"audio/mpeg",  "audio/x-mpeg", "audio/mp3",
                                       "audio/x-mp3", "audio/mpeg3",  "audio/x-mpeg3",
                                       "audio/mpg",   "audio/x-mpg",  "audio/x-mpegaudio"};
  for (const char* type : kTypes)
    AudioFormatRegistry::registerDecoder(kMp3Description, type, false, nullptr, kDefaultFormatPriority);
  AudioFormatRegistry::registerDecoder(kMp3Description, "mp3", true, nullptr, kDefaultFormatPriority);
}

void registerOggVorbisDecoder() {
  static const char* const kTypes[] = {"audio/x-ogg", "application/ogg", "application/x-ogg"};
  for (const char* type : kTypes)
    AudioFormatRegistry::registerDecoder(kOggDescription, type, false, nullptr, kDefaultFormatPriority);
  AudioFormatRegistry::registerDecoder(kOggDescription, "ogg", true, nullptr, kDefaultFormatPriority);
}

void registerWavEncoder() {
  AudioFormatRegistry::registerEncoder(kWaveDescription, "wav", true, wavEncoderFactory(), kDefaultFormatPriority);
}

void registerAiffDecoder() {
  AudioFormatRegistry::registerDecoder(kAiffDescription, "aif", true, nullptr, kDefaultFormatPriority);
  AudioFormatRegistry::registerDecoder(kAiffDescription, "aiff", true, nullptr, kDefaultFormatPriority);
}

void registerImpulseResponseCodecs() {
  AudioFormatRegistry::registerEncoder(kImpulseResponseDescription, kImpulseResponseTypeName, false,
                                       wavEncoderFactory(), kDefaultFormatPriority);
  AudioFormatRegistry::registerDecoder(kImpulseResponseDescription, kImpulseResponseTypeName, false,
                                       wavDecoderFactory(), kDefaultFormatPriority);
}

}  // namespace VL::MEDIA
