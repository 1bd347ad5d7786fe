#include "media/audio_format_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dsp/base/audio_block.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/wave_stream.h"
#include "platform/storage.h"
#include "support/temp_folder.h"
#include "wav_images.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::MEDIA;
using ampora_media_test::Bytes;

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Readers that remember which factory made them, and one whose attach
// fails.
class TaggedDecoder : public AudioDecoderStream {
 public:
  explicit TaggedDecoder(int tag) : tag(tag) {}
  bool open() override { return false; }
  uint32_t read(VL::AB::AudioBlock&) override { return 0; }
  bool seek(uint32_t) override { return true; }
  const int tag;
};
AudioDecoderStream* makeFirst() { return new TaggedDecoder(1); }
AudioDecoderStream* makeSecond() { return new TaggedDecoder(2); }
AudioDecoderStream* makeThird() { return new TaggedDecoder(3); }

class RefusingDecoder : public TaggedDecoder {
 public:
  RefusingDecoder() : TaggedDecoder(0) {}
  bool attach(VL::GP::IStorage*, bool, bool) override { return false; }
};
AudioDecoderStream* makeRefusing() { return new RefusingDecoder(); }

// A storage that reports its own destruction.
class WatchedStorage : public VL::GP::IStorage {
 public:
  explicit WatchedStorage(bool& destroyed) : destroyed_(destroyed) {}
  ~WatchedStorage() override { destroyed_ = true; }
  uint64_t read(void*, uint64_t) override { return 0; }
  uint64_t write(const void*, uint64_t) override { return 0; }
  int64_t tell() override { return 0; }
  void seek(int64_t, int) override {}

 private:
  bool& destroyed_;
};

int tagOf(const std::unique_ptr<AudioDecoderStream>& reader) {
  auto* tagged = dynamic_cast<TaggedDecoder*>(reader.get());
  return tagged ? tagged->tag : -1;
}

class AudioFormatRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerWavDecoder();
    registerMp3Decoder();
    registerWavEncoder();
    registerImpulseResponseCodecs();
  }
  ampora_test::TempFolder folder{"ampora-format-registry"};
};

TEST_F(AudioFormatRegistryTest, FilesOpenByTheirLowerCasedExtension) {
  const Bytes wav = ampora_media_test::simpleWav(3, 1, 22050, 32, ampora_media_test::floatSamples({0.5f, -0.5f}));
  for (const char* name : {"Loop.WAV", "loop.wav", "Two.Dots.Wav", "Loop.", "Loop", "Loop.xyz", ".wav"})
    writeFile(folder.path() / name, wav);

  auto loop = openAudioDecoder(folder.path() / "Loop.WAV");
  ASSERT_TRUE(loop);
  EXPECT_NE(dynamic_cast<WaveDecoderStream*>(loop.get()), nullptr);
  EXPECT_TRUE(loop->ownsStorage());
  EXPECT_FALSE(loop->isValid()) << "attached, not yet opened";
  ASSERT_TRUE(loop->open());
  EXPECT_EQ(loop->format().sampleRate, 22050);
  EXPECT_EQ(loop->format().frames, 2);
  EXPECT_TRUE(openAudioDecoder(folder.path() / "Two.Dots.Wav"));
  EXPECT_TRUE(openAudioDecoder(folder.path() / ".wav"));

  for (const char* name : {"Loop.", "Loop", "Loop.xyz", "missing.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(openAudioDecoder(folder.path() / name));
  }
  // A folder is not a file.
  fs::create_directory(folder.path() / "folder.wav");
  EXPECT_FALSE(openAudioDecoder(folder.path() / "folder.wav"));
  // Readers registered without a codec are listed, but open nothing.
  writeFile(folder.path() / "song.mp3", wav);
  EXPECT_TRUE(AudioFormatRegistry::find(true, "MP3", true));
  EXPECT_FALSE(openAudioDecoder(folder.path() / "song.mp3"));
}

TEST_F(AudioFormatRegistryTest, TheFirstOfTheHighestPriorityWins) {
  const Bytes bytes(4, 0);
  writeFile(folder.path() / "a.tst1", bytes);
  writeFile(folder.path() / "a.tst2", bytes);
  AudioFormatRegistry::registerDecoder("First", "TST1", true, makeFirst, 128);
  AudioFormatRegistry::registerDecoder("Second", "tst1", true, makeSecond, 128);
  EXPECT_EQ(tagOf(openAudioDecoder(folder.path() / "a.tst1")), 1);
  AudioFormatRegistry::registerDecoder("Third", "tst1", true, makeThird, 129);
  EXPECT_EQ(tagOf(openAudioDecoder(folder.path() / "a.tst1")), 3);

  // Removal by factory leaves the other readers of the key.
  AudioFormatRegistry::unregisterDecoder("tst1", true, makeThird);
  EXPECT_EQ(tagOf(openAudioDecoder(folder.path() / "a.tst1")), 1);
  AudioFormatRegistry::unregisterDecoder("tst1", true, makeFirst);
  EXPECT_EQ(tagOf(openAudioDecoder(folder.path() / "a.tst1")), 2);
  // Extensions and type names are separate lists.
  AudioFormatRegistry::registerDecoder("Named", "tst2", false, makeFirst, 128);
  EXPECT_FALSE(openAudioDecoder(folder.path() / "a.tst2"));
  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_EQ(tagOf(openAudioFileReader("TST2", &storage, true, false)), 1);
  EXPECT_FALSE(openAudioFileReader("tst1", &storage, true, false));
}

TEST_F(AudioFormatRegistryTest, TypeNamesFindTheirReaders) {
  const auto mpeg = AudioFormatRegistry::find(false, "Audio/MPEG", true);
  ASSERT_TRUE(mpeg);
  EXPECT_EQ(mpeg->description, "MPEG Layer III (Frauenhofer)");
  EXPECT_FALSE(AudioFormatRegistry::find(false, "mp3", true));

  // The impulse-response type is the WAV reader over the caller's storage,
  // which stays the caller's.
  const Bytes wav = ampora_media_test::simpleWav(1, 2, 44100, 16, Bytes(8, 0));
  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(wav.data()), wav.size());
  {
    auto reader = openAudioFileReader("AQIR", &storage, true, false);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->ownsStorage());
    ASSERT_TRUE(reader->open());
    EXPECT_EQ(reader->format().frames, 2);
  }
  EXPECT_TRUE(storage.isOpen());
  EXPECT_FALSE(openAudioFileReader("aqir", nullptr, true, false));

  // A reader that refuses the storage is destroyed without taking it, even
  // when it was offered the ownership.
  AudioFormatRegistry::registerDecoder("Refusing", "refusing", false, makeRefusing, 128);
  bool destroyed = false;
  WatchedStorage watched(destroyed);
  EXPECT_FALSE(openAudioFileReader("refusing", &watched, true, true));
  EXPECT_FALSE(destroyed);
}

TEST_F(AudioFormatRegistryTest, TheWavWriterWritesWhatTheReaderReads) {
  const fs::path path = folder.path() / "Take.Wav";
  {
    auto writer = openAudioEncoder(path);
    ASSERT_TRUE(writer);
    AudioFormat format;
    format.formatTag = kFormatTagPcm;
    format.sampleRate = 48000;
    format.channels = 2;
    format.bitsPerSample = 24;
    writer->setFormat(format);
    ASSERT_TRUE(writer->begin());
    VL::AB::AudioBlock block;
    block.allocate(2, 100);
    for (uint32_t i = 0; i < 100; ++i) {
      block.channel(0)[i] = 0.5f;
      block.channel(1)[i] = -0.25f;
    }
    block.clearSilenceMask();
    EXPECT_EQ(writer->write(block), 100u);
    EXPECT_EQ(writer->write(block), 100u);
    writer->close();
  }
  EXPECT_EQ(fs::file_size(path), 44u + 200u * 6u);
  auto reader = openAudioDecoder(path);
  ASSERT_TRUE(reader && reader->open());
  EXPECT_EQ(reader->format().frames, 200);
  VL::AB::AudioBlock back;
  ASSERT_EQ(readWholeStream(*reader, back), 200u);
  EXPECT_EQ(back.channelCount, 2u);
  EXPECT_NEAR(back.channel(0)[199], 0.5f, 1e-6f);
  EXPECT_NEAR(back.channel(1)[0], -0.25f, 1e-6f);
  EXPECT_FALSE(openAudioEncoder(folder.path() / "no-extension"));
  EXPECT_FALSE(openAudioEncoder(folder.path() / "missing" / "x.wav"));
}

}  // namespace
